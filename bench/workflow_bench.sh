#!/usr/bin/env bash
# The batch workflow against measuring the same images one after another.
#
#     bench/workflow_bench.sh [--cores N] [--count N] [--size WxHxD]
#
# Makes the images once (workflow-data: 8 images of 512 x 512 x 16 voxels, two
# channels, with label images), then times in wall-clock seconds:
#   sequential  import + measure of every image, one after another, into one library
#   workflow    snakemake --cores N on workflows/measure up to the merged library
#               (the measuring jobs and the merge: what sequential measuring gives)
#   merge       the merge job's command alone, on the jobs' libraries
#   tables      the workflow's remaining tables job (the CSV files)
# and prints them with the ratios the targets name (workflow / sequential at
# most 0.6 with 2 cores; merge under 10 % of the workflow). Builds in BUILD_DIR
# (default build-bench/ in the checkout, Release); data in DATA_DIR.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cores=2 count=8 size=512x512x16
while [ $# -gt 0 ]; do
  case "$1" in
    --cores) cores="$2"; shift ;;
    --count) count="$2"; shift ;;
    --size) size="$2"; shift ;;
    -h|--help) sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
    *) echo "usage: bench/workflow_bench.sh [--cores N] [--count N] [--size WxHxD]" >&2; exit 2 ;;
  esac
  shift
done
build="$(realpath -m "${BUILD_DIR:-$root/build-bench}")"
data="$(realpath -m "${DATA_DIR:-$build/workflow-bench/$count-$size}")"
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLM_BUILD_BENCH=ON >/dev/null
fi
cmake --build "$build" --target legacy-measurements workflow-data >/dev/null
program="$build/bin/legacy-measurements"
[ -f "$data/images/image01.tif" ] || "$build/bin/workflow-data" --output "$data/images" --count "$count" --size "$size"

now() { date +%s.%N; }
since() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.3f", b - a }'; }
ratio() { awk -v a="$1" -v b="$2" -v k="$3" 'BEGIN { printf "%.3f", k * a / b }'; }
run="$data/run"
rm -rf "$run" && mkdir -p "$run"
cd "$run"

start=$(now)
for image in "$data"/images/image[0-9][0-9].tif; do
  name=$(basename "$image" .tif)
  "$program" --library sequential.lmlib import "$image" --name "$name" >/dev/null
  "$program" --library sequential.lmlib measure "$name" --labels "${image%.tif}-labels.tif" --name Nuclei >/dev/null
done
sequential=$(since "$start")

cat >config.yaml <<CONFIG
program: $program
images: $data/images
session: Nuclei
CONFIG
start=$(now)
snakemake results/measurements.lmlib --snakefile "$root/workflows/measure/Snakefile" --configfile config.yaml \
  --cores "$cores" --quiet all >snakemake.log 2>&1 || { cat snakemake.log >&2; exit 1; }
workflow=$(since "$start")
start=$(now)
if snakemake --snakefile "$root/workflows/measure/Snakefile" --configfile config.yaml --cores "$cores" \
  --quiet all >>snakemake.log 2>&1; then
  tables=$(printf '%.2f s' "$(since "$start")")
else
  tables="failed (see $run/snakemake.log)"
fi

start=$(now)
"$program" merge-libraries --join-sessions merged-again.lmlib work/*/all.lmlib >/dev/null
merge=$(since "$start")

objects=$("$program" --library results/measurements.lmlib sessions | awk 'NR > 1 { n += $3 } END { print n }')
printf '%-28s %10s\n' "images" "$count x $size x 2 channels" "objects" "$objects" "cores" "$cores"
printf '%-28s %10.2f s\n' "sequential" "$sequential" "workflow (jobs + merge)" "$workflow" "merge job alone" "$merge"
printf '%-28s %10s\n' "tables job" "$tables" "load average (1 min)" "$(cut -d' ' -f1 /proc/loadavg)"
printf '%-28s %10.2f (target <= 0.60)\n' "workflow / sequential" "$(ratio "$workflow" "$sequential" 1)"
printf '%-28s %10.1f %% (target < 10 %%)\n' "merge / workflow" "$(ratio "$merge" "$workflow" 100)"
