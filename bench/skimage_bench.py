#!/usr/bin/python3
"""The scikit-image side of the side-by-side benchmarks (scripts/bench).

    /usr/bin/python3 bench/skimage_bench.py --data FOLDER [--repeat N] [--slow-repeat M] [--only TASK,...]

Times, on the reference dataset, the scikit-image (and SciPy) code a user
would write for each task of bench-driver, and prints one JSON object with
each task's median and samples in seconds (processor time, and wall time
beside it). Every task runs once to warm up (the slow per-object tasks, and
`measure`, warm up on the surface areas of the first 200 objects) and then
N times (whole-image tasks, default 3) or M times (per-object tasks and
`measure`, default 1). Tasks: load, floor, scan (find_objects),
region_stats, surface_area, skeleton, colocalise, measure.
"""
import argparse
import json
import logging
import os
import statistics
import sys
import time

import numpy as np
import tifffile
from scipy import ndimage
from skimage import measure, morphology

SLOW_WARMUP_OBJECTS = 200


def timed(repeat, work, warmup=None):
    """The median processor time ("median"; wall times beside it): on a machine
    shared with other work the wall time mostly measures the others."""
    (warmup or work)()
    samples, wall = [], []
    for _ in range(repeat):
        start, cpu_start = time.perf_counter(), time.process_time()
        work()
        samples.append(time.process_time() - cpu_start)
        wall.append(time.perf_counter() - start)
    return {"median": statistics.median(samples), "samples": samples,
            "wall_median": statistics.median(wall), "wall": wall}


def load(path):
    return tifffile.imread(path)


def object_masks(labels, boxes=None, limit=None):
    """Each object's mask on its own box grown by one voxel: a padded crop of the
    boxes find_objects gives (found here unless given)."""
    if boxes is None:
        boxes = ndimage.find_objects(labels)
    for index, box in enumerate(boxes[:limit]):
        if box is None:
            continue
        yield np.pad(labels[box] == index + 1, 1)


def region_stats(labels, image):
    # Channels last, as regionprops takes a multichannel intensity image.
    return measure.regionprops_table(
        labels, intensity_image=np.moveaxis(image, 1, -1),
        properties=("label", "area", "centroid", "intensity_mean", "intensity_min", "intensity_max"))


def surface_areas(labels, spacing, boxes=None, limit=None):
    areas = []
    for mask in object_masks(labels, boxes, limit):
        verts, faces, _, _ = measure.marching_cubes(mask.astype(np.uint8), 0.5, spacing=spacing)
        areas.append(measure.mesh_surface_area(verts, faces))
    return areas


def skeletons(labels, boxes=None, limit=None):
    return [morphology.skeletonize_3d(mask) for mask in object_masks(labels, boxes, limit)]


def colocalise(labels, spots):
    """The overlap of two label images: which objects touch, the joint label
    histogram of the common voxels, and the connected pieces of each pair."""
    both = (labels > 0) & (spots > 0)
    one, two = labels[both].astype(np.int64), spots[both].astype(np.int64)
    pairs, counts = np.unique(one * (int(spots.max()) + 1) + two, return_counts=True)
    touching_one, touching_two = np.unique(one), np.unique(two)
    # Objects of one image do not touch each other, so no two pairs' pieces are neighbours.
    pieces, count = ndimage.label(both, structure=np.ones((3, 3, 3), bool))
    return pairs, counts, touching_one, touching_two, count


def measure_end_to_end(files, calibration, output):
    """What `legacy-measurements measure` does, in scikit-image: read the image
    and its label image, then per object the voxel count and volume, centroid,
    intensity minimum, maximum, mean and sum of both channels, the surface
    area and the skeleton (its voxel count standing for the length); the table
    is written as CSV."""
    image, labels = load(files["image"]), load(files["labels"])
    table = region_stats(labels, image)
    voxel_volume = calibration[0] * calibration[1] * calibration[2]
    table["volume"] = table["area"] * voxel_volume
    for channel in range(image.shape[1]):
        table[f"intensity_sum-{channel}"] = table[f"intensity_mean-{channel}"] * table["area"]
    areas, lengths = [], []
    for mask in object_masks(labels):
        verts, faces, _, _ = measure.marching_cubes(mask.astype(np.uint8), 0.5, spacing=calibration)
        areas.append(measure.mesh_surface_area(verts, faces))
        lengths.append(int(morphology.skeletonize_3d(mask).astype(bool).sum()))
    table["surface_area"] = np.array(areas)
    table["skeleton_voxels"] = np.array(lengths)
    columns = list(table)
    np.savetxt(output, np.column_stack([table[c] for c in columns]), delimiter=",", header=",".join(columns),
               comments="")


def main():
    logging.getLogger("tifffile").setLevel(logging.ERROR)
    parser = argparse.ArgumentParser()
    parser.add_argument("--data", required=True)
    parser.add_argument("--repeat", type=int, default=3)
    parser.add_argument("--slow-repeat", type=int, default=1)
    parser.add_argument("--only", default="")
    args = parser.parse_args()
    only = set(filter(None, args.only.split(",")))
    wants = lambda task: not only or task in only

    files = {name: f"{args.data}/{name}.tif" for name in ("image", "labels", "spots")}
    with tifffile.TiffFile(files["image"]) as tif:
        spacing = (tif.imagej_metadata or {}).get("spacing", 1.0)
        x_resolution = tif.pages[0].tags["XResolution"].value
    pixel = x_resolution[1] / x_resolution[0]
    calibration = (spacing, pixel, pixel)

    tasks = {}
    data = {}

    def run(task, work, repeat, warmup=None):
        if wants(task):
            print(f"skimage_bench: {task}", file=sys.stderr)
            tasks[task] = timed(repeat, work, warmup)

    def load_image_and_labels():
        data["image"], data["labels"] = load(files["image"]), load(files["labels"])

    def load_spots():
        data["spots"] = load(files["spots"])

    run("load", load_image_and_labels, args.repeat)
    run("load_spots", load_spots, args.repeat)
    if "image" not in data:
        load_image_and_labels()
    if "spots" not in data:
        load_spots()
    image, labels, spots = data["image"], data["labels"], data["spots"]

    run("floor", lambda: (int(labels.sum(dtype=np.uint64)) + int(image.sum(dtype=np.uint64))), args.repeat)
    run("scan", lambda: ndimage.find_objects(labels), args.repeat)
    run("region_stats", lambda: region_stats(labels, image), args.repeat)
    # The shape measurements of objects already found: find_objects is the scan task.
    boxes = ndimage.find_objects(labels)
    run("surface_area", lambda: surface_areas(labels, calibration, boxes), args.slow_repeat,
        lambda: surface_areas(labels, calibration, boxes, SLOW_WARMUP_OBJECTS))
    run("skeleton", lambda: skeletons(labels, boxes), args.slow_repeat,
        lambda: skeletons(labels, boxes, SLOW_WARMUP_OBJECTS))
    run("colocalise", lambda: colocalise(labels, spots), args.repeat)
    output = f"{args.data}/work/skimage-measure.csv"
    os.makedirs(os.path.dirname(output), exist_ok=True)
    run("measure", lambda: measure_end_to_end(files, calibration, output), args.slow_repeat,
        lambda: surface_areas(labels, calibration, boxes, SLOW_WARMUP_OBJECTS))

    print(json.dumps({"repeat": args.repeat, "slow_repeat": args.slow_repeat, "tasks": tasks}, indent=2))


if __name__ == "__main__":
    main()
