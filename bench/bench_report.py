#!/usr/bin/python3
"""The table of scripts/bench: this project against scikit-image, task by task.

    /usr/bin/python3 bench/bench_report.py ours.json skimage.json

Times are processor seconds (median of the runs), the same measure on both
sides: on a machine shared with other work, the wall time mostly measures the
others. Prints a Markdown report: the machine, the dataset, one row per task
with both times, their ratio and the target, and the project's own budgets
(memory-bandwidth floor, session storage, export, peak memory).
"""
import json
import os
import platform
import subprocess
import sys

import numpy
import scipy
import skimage

# Task: (what it is, the scikit-image code, the least ratio wanted).
TASKS = [
    ("load", "read the image (2 channels) and the label image", "tifffile.imread", None),
    ("scan", "the label image into objects", "ndimage.find_objects", None),
    ("region_stats", "labels to objects, then voxel count, centroid, min/max/mean/sum of 2 channels",
     "regionprops_table", 25),
    ("surface_area", "the surface area of every object found", "marching_cubes + mesh_surface_area per padded crop",
     40),
    ("skeleton", "skeletal length and diameter of every object found", "skeletonize_3d per padded crop", 5),
    ("colocalise", "colocalise the objects' session with the spots' session",
     "joint label histogram + ndimage.label of the overlap", 5),
    ("measure", "`legacy-measurements measure` end to end (TIFF reading, every strategy, storing)",
     "the same measurements as a script, read to CSV", 10),
]


def median(result, task):
    entry = result["tasks"].get(task)
    return entry["median"] if entry else None


def computing_row(ours, other, target):
    """Colocalise without writing its output sessions to the library: the
    computation that the scikit-image code, which keeps its results in
    memory, is set against."""
    total, store = median(ours, "colocalise"), median(ours, "colocalise_store")
    if not total or not store or store >= total or not other:
        return
    mine = total - store
    ratio = other / mine
    outputs = len(ours["dataset"]["counts"].get("colocalise_outputs", []))
    print(f"| colocalise, computing: the row above less storing its {outputs} output sessions "
          f"({milliseconds(store)}) | {milliseconds(mine)} | {milliseconds(other)} | {ratio:.1f}× | "
          f"≥ {target}× {'✓' if ratio >= target else '✗'} |")


def milliseconds(seconds):
    return "–" if seconds is None else f"{seconds * 1000:,.0f} ms" if seconds >= 0.1 else f"{seconds * 1000:.1f} ms"


def machine():
    cpu = "unknown processor"
    try:
        for line in subprocess.run(["lscpu"], capture_output=True, text=True).stdout.splitlines():
            if line.startswith("Model name:"):
                cpu = line.split(":", 1)[1].strip()
    except OSError:
        pass
    with open("/proc/meminfo") as meminfo:
        memory = int(meminfo.readline().split()[1]) / 2**20
    compiler = subprocess.run(["c++", "--version"], capture_output=True, text=True).stdout.splitlines()[0]
    return (f"{cpu}, {os.cpu_count()} cores, {memory:.0f} GiB; {platform.platform()}; {compiler}; "
            f"Python {platform.python_version()}, scikit-image {skimage.__version__}, SciPy {scipy.__version__}, "
            f"NumPy {numpy.__version__}; load average {os.getloadavg()[0]:.1f} at the end of the run")


def main():
    ours, theirs = (json.load(open(path)) for path in sys.argv[1:3])
    dataset = ours["dataset"]
    z, y, x = dataset["size"]
    counts = dataset["counts"]
    print(f"Machine: {machine()}\n")
    print(f"Dataset: {z} x {y} x {x} voxels (z, y, x), 2 uint16 channels, {counts.get('objects')} objects, "
          f"{counts.get('spots')} spots; image {dataset['image_bytes'] / 2**20:.0f} MiB, labels "
          f"{dataset['label_bytes'] / 2**20:.0f} MiB. Processor time, median of {ours['repeat']} runs after a "
          f"warm-up (scikit-image: {theirs['repeat']} runs of load and colocalise, {theirs['slow_repeat']} of the "
          f"per-object tasks).\n")
    print("| Task | This project | scikit-image | Ratio | Target |")
    print("|---|---:|---:|---:|---|")
    for task, what, code, target in TASKS:
        mine, other = median(ours, task), median(theirs, task)
        if mine is None and other is None:
            continue
        ratio = other / mine if mine and other else None
        verdict = ""
        if target:
            verdict = f"≥ {target}×" + ("" if ratio is None else " ✓" if ratio >= target else " ✗")
        print(f"| {task}: {what} ({code}) | {milliseconds(mine)} | {milliseconds(other)} | "
              f"{'–' if ratio is None else f'{ratio:.1f}×'} | {verdict} |")
        if task == "colocalise":
            computing_row(ours, other, target)

    print("\n| Budget | Measured | Limit |")
    print("|---|---:|---|")
    floor, stats = median(ours, "floor"), median(ours, "region_stats")
    if floor and stats:
        ratio = stats / floor
        print(f"| region statistics / memory-bandwidth floor (one summing pass over labels and both channels: "
              f"{milliseconds(floor)}) | {ratio:.1f}× | ≤ 4× {'✓' if ratio <= 4 else '✗'} |")
        walk = median(ours, "region_stats_walk")
        if walk:
            print(f"| the same with each object's statistics walked on its own ({milliseconds(walk)}) / floor | "
                  f"{walk / floor:.1f}× | (for comparison) |")
    measure = median(ours, "measure")
    for task, what in (("session_write", "writing the measured session to the library"),
                       ("session_read", "reading it back"), ("csv_export", "exporting its table as CSV")):
        value = median(ours, task)
        if value is not None and measure:
            share = value / measure
            print(f"| {what}: {milliseconds(value)}, share of `measure` ({milliseconds(measure)}) | {share:.2f} | "
                  f"< 0.10 {'✓' if share < 0.1 else '✗'} |")
    entry = ours["tasks"].get("measure")
    if entry and "peak_rss_bytes" in entry:
        data = dataset["image_bytes"] + dataset["label_bytes"]
        ratio = entry["peak_rss_bytes"] / data
        print(f"| peak memory of `measure`: {entry['peak_rss_bytes'] / 2**20:.0f} MiB for {data / 2**20:.0f} MiB of "
              f"image and labels read | {ratio:.2f}× | ≤ 1.5× {'✓' if ratio <= 1.5 else '✗'} |")


if __name__ == "__main__":
    main()
