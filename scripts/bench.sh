#!/bin/sh
# Builds the tree (build/) and runs the benchmarks of bench/ on a private X
# server, then prints one table of ratios: each row measured in one run on
# the same data, as min, median and max of ratios taken pair by pair from
# interleaved runs. The programs' own detail goes to build/bench/bench.log.
# Takes a few minutes; nothing here runs in the test command.
set -e
cd "$(dirname "$0")/.."
if [ -z "$TESMAR_BENCH_ON_X" ]; then
    ./scripts/build.sh >/dev/null
    TESMAR_BENCH_ON_X=1 exec ./scripts/private-x.sh "$0" "$@"
fi

root=$(pwd)
bin="$root/build"
log="$bin/bench/bench.log"
work=$(mktemp -d "${TMPDIR:-/tmp}/tesmar-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
: >"$log"
rows="$work/rows"

run() {
    echo "== $*" >>"$log"
    "$@" >"$work/out" 2>>"$log" || echo "bench: $1 failed (see $log)" >&2
    cat "$work/out" >>"$log"
    grep '^ratio	' "$work/out" >>"$rows" || true
}

# Drawing: the scene pass against the reference program. Blur, layers and
# particles join bench_frame as scenarios when they exist.
run "$bin/bench/bench_frame" 7 10
run "$bin/bench/bench_deform"
run "$bin/bench/bench_ase_read" 5
run "$bin/bench/bench_seek" 60 3
# tesmar-author at 20 s of the sample: a saved file to the frame it shows.
run "$bin/bench/bench_live_reload" "$bin/tesmar-author" 3

# Whole processes on the sample production (66 s at 60 frames per second).
# Every capture row runs over one fixed range of frames, named in the row;
# drawing alone is the same range drawn with nothing read back or written.
capture="$bin/tesmar-capture"
last_frame() { awk -v t="$1" 'BEGIN { print int(t * 60 + 1e-9) }'; }  # at 60 frames a second
to=19.5
frames="frames 0 to $(last_frame $to) (0 to $to s)"
busy_to=5
busy_frames="frames 0 to $(last_frame $busy_to) (0 to $busy_to s)"
mem_at=19
mem_frames="frames 0 to $(last_frame $mem_at), one written"
data_bytes=$(find sample/data -type f -printf '%s\n' | awk '{ n += $1 } END { print n }')
run "$bin/bench/bench_process" fps "capture to PNG / drawing alone, time per frame" \
    "sample, $frames, 800x600" 3 sample \
    "$capture --to $to --out $work/png" "$capture --to $to --discard"
run "$bin/bench/bench_process" fps "capture to PNG / drawing alone, two cores" \
    "sample, $frames, taskset -c 0,1" 3 sample \
    "taskset -c 0,1 $capture --to $to --out $work/png" "taskset -c 0,1 $capture --to $to --discard"
# To video at the default quality and preset: whole processes (the encoder's
# last frames and the muxing come after the last frame drawn), each run making
# a fresh file.
video="rm -f $work/v.mp4 && exec $capture --to $to --video $work/v.mp4"
run "$bin/bench/bench_process" wall "capture to video / drawing alone, wall time" \
    "sample, $frames, 800x600, whole processes" 3 sample \
    "sh -c '$video'" "$capture --to $to --discard"
run "$bin/bench/bench_process" wall "capture to video / drawing alone, two cores" \
    "sample, $frames, taskset -c 0,1, whole processes" 3 sample \
    "taskset -c 0,1 sh -c '$video'" "taskset -c 0,1 $capture --to $to --discard"
# The same beside a busy loop on every core at normal priority: the encoders
# take their share of a machine full of other work.
run "$bin/bench/bench_process" fps-busy "capture to PNG / drawing alone, busy machine" \
    "sample, $busy_frames, a busy loop per core" 3 sample \
    "$capture --to $busy_to --out $work/busy" "$capture --to $busy_to --discard"
# Frames F times the window's size each way (--scale): the time per frame
# against scale 1, written as PNGs, and drawn alone.
scale_to=5
scale_frames="frames 0 to $(last_frame $scale_to) (0 to $scale_to s)"
for f in 2 4; do
    run "$bin/bench/bench_process" fps "capture to PNG at --scale $f / at --scale 1, time per frame" \
        "sample, $scale_frames, $((800 * f))x$((600 * f)) against 800x600" 3 sample \
        "$capture --to $scale_to --scale $f --out $work/scale$f" "$capture --to $scale_to --out $work/scale1"
    run "$bin/bench/bench_process" fps "drawing alone at --scale $f / at --scale 1, time per frame" \
        "sample, $scale_frames, --discard" 3 sample \
        "$capture --to $scale_to --scale $f --discard" "$capture --to $scale_to --discard"
done
# The player itself on the sample, every swap timed (66 s a run, on every
# core and on two, in turn).
run "$bin/bench/bench_frame_times" 2 "$root/sample" "$bin/tesmar" "$bin/bench/swap_times.so"
run "$bin/bench/bench_process" wall "start-up to the first frame: sample / empty GL window" \
    "whole processes, exit included" 5 sample \
    "$capture --frame 0 --out $work/first" "$bin/bench/bench_empty_window"
run "$bin/bench/bench_process" rss "peak memory: sample / its data files" \
    "$data_bytes bytes in sample/data; $mem_frames" 3 sample "$capture --frame $mem_at --out $work/mem" "$data_bytes"
run "$bin/bench/bench_process" rss "peak memory: sample / empty GL window" \
    "the GL driver's share; $mem_frames" 3 sample "$capture --frame $mem_at --out $work/mem" \
    "$bin/bench/bench_empty_window"

# The render farm on this machine: the whole sample in 4 segments, each a
# process, joined, against one capture of the same frames. The farm never
# overwrites an output, so each of its runs starts from none.
printf '#!/bin/sh\nrm -rf "%s/farm" "%s/farm.segments"\nexec "%s" local --segments 4 --out "%s/farm"\n' \
    "$work" "$work" "$bin/tesmar-farm" "$work" >"$work/farm.sh"
run "$bin/bench/bench_process" wall "farm of 4 segments here / one capture, wall time" \
    "sample, every frame to its FX_STOP, to PNG; $(nproc) cores" 3 sample \
    "sh $work/farm.sh" "$capture --out $work/whole"

echo "Ratios (min, median, max of pairs; lower is better for the engine, except the speed-up row):"
awk -F'\t' '
    BEGIN { printf "| %-62s | %7s | %7s | %7s | %s |\n", "ratio", "min", "median", "max", "measured on";
            printf "|%s|---------|---------|---------|---|\n", "----------------------------------------------------------------" }
    { printf "| %-62s | %7s | %7s | %7s | %s |\n", $2, $3, $4, $5, $6 }' "$rows"
