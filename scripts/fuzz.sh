#!/bin/sh
# Builds the libFuzzer targets (build-fuzz/, clang with AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each for a while.
#
#   scripts/fuzz.sh                     every target for FUZZ_SECONDS (default 5), seed 1
#   FUZZ_SECONDS=3600 scripts/fuzz.sh ase_reader
#                                       one target for an hour (any seed, FUZZ_SEED)
#   FUZZ_WORKERS=2 ...                  that many processes per target
#   FUZZ_FRESH=1 ...                    from the seeds alone, into an emptied
#                                       corpus (the short runs of scripts/test.sh)
#
# Targets: ase_reader, bin_scene, event_script, config_script,
# particle_file, music_file and event_dispatch. Each starts from the
# project's fixtures, from seeds the fuzz build makes itself (its own copy of
# the sample production in build-fuzz/sample, made as the normal build makes
# sample/data; short music files of every kind in build-fuzz/seeds/music)
# and from the inputs it found in earlier runs (build-fuzz/corpus/TARGET); a
# seed that cannot be made fails the run. config_script and event_dispatch
# load GL resources: they run on a private X server (scripts/private-x.sh),
# each with one window for the whole run. A
# run fails on a crash, a sanitizer report, a leak, an input that takes more
# than FUZZ_RSS_MB (default 512) of memory or one single allocation that large
# (what a few bytes announcing millions of records would do), or an input that
# runs longer than 20 seconds. music_file runs in pieces of at most 2
# minutes (see below). Inputs are at most 64 KiB (longer seeds are
# cut), which keeps runs fast; the tests of tests/robustness cover the
# larger hostile files. The input is then written to
# build-fuzz/findings/TARGET/; it belongs under tests/fixtures/ with a test.
set -e
cd "$(dirname "$0")/.."
root=$(pwd)
seconds=${FUZZ_SECONDS:-5}
seed=${FUZZ_SEED:-1}
workers=${FUZZ_WORKERS:-1}
rss=${FUZZ_RSS_MB:-512}
targets=${*:-"ase_reader bin_scene event_script config_script particle_file music_file event_dispatch"}

if ! command -v clang++ >/dev/null 2>&1; then
    echo "fuzz: clang++ not found (scripts/install-deps.sh installs it); fuzz targets not run" >&2
    exit 0
fi
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DTESMAR_FUZZ=ON -DTESMAR_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
buildJobs=$(nproc)
[ "$buildJobs" -gt 4 ] && buildJobs=4
for t in $targets; do
    cmake --build build-fuzz -j"$buildJobs" --target "fuzz_$t" >/dev/null
done

# The seeds the build makes: the sample production's data (scenes, BIN scene,
# particle files, pictures, music) and the short music files.
sample=$root/build-fuzz/sample
music=$root/build-fuzz/seeds/music
if ! cmake --build build-fuzz -j"$buildJobs" --target sample_data make-music-seeds >"$root/build-fuzz/seeds.log" 2>&1; then
    echo "fuzz: the seeds could not be made, see build-fuzz/seeds.log" >&2
    tail -n 20 "$root/build-fuzz/seeds.log" >&2
    exit 1
fi
rm -rf "$music" && mkdir -p "$music"
ASAN_OPTIONS=detect_leaks=0 build-fuzz/fuzz/make-music-seeds "$music" 2>>"$root/build-fuzz/seeds.log" || true

# The seeds of each target: files of the tree (fuzz/seeds/TARGET: inputs
# written to reach every command or event quickly) and of build-fuzz/,
# copied nowhere.
seeds() {
    case $1 in
    ase_reader) echo "$root/tests/fixtures/ase $sample/data/escenas" ;;
    event_script) echo "$root/sample/data/script.txt" ;;
    event_dispatch) echo "$root/sample/data/script.txt $root/fuzz/seeds/event_dispatch" ;;
    config_script) echo "$root/sample/preconfig.txt $root/fuzz/seeds/config_script" ;;
    particle_file) echo "$sample/data/particulas" ;;
    bin_scene) echo "$sample/data/escenas/tunel.bin" ;;
    music_file) echo "$music $sample/data/musica/tema.ogg" ;;
    esac
    [ -d "$root/tests/fixtures/fuzz/$1" ] && echo "$root/tests/fixtures/fuzz/$1"
    return 0
}

# Every seed named must be there, and no folder of seeds empty: a target
# started from nothing would find little and say nothing of it.
for t in $targets; do
    for s in $(seeds "$t"); do
        if [ ! -e "$s" ] || { [ -d "$s" ] && [ -z "$(ls -A "$s")" ]; }; then
            echo "fuzz: $t: seed $s is missing or empty (see build-fuzz/seeds.log)" >&2
            exit 1
        fi
    done
done

# The dictionary of each target (the dispatch reads event scripts).
dictionary() {
    case $1 in
    event_dispatch) echo "$root/fuzz/event_script.dict" ;;
    *) echo "$root/fuzz/$1.dict" ;;
    esac
}

# The targets that need a window, and how they are run.
runner() {
    case $1 in
    config_script|event_dispatch) echo "$root/scripts/private-x.sh" ;;
    esac
}

# A small quarantine keeps the memory a run shows close to what the code holds.
export ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=1:abort_on_error=0:quarantine_size_mb=32"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$root/scripts/ubsan.supp"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0"
export SDL_AUDIODRIVER=dummy
status=0
for t in $targets; do
    corpus=$root/build-fuzz/corpus/$t
    log=$root/build-fuzz/$t.log
    if [ "${FUZZ_FRESH:-0}" = 1 ]; then
        corpus=$root/build-fuzz/fresh/$t
        log=$root/build-fuzz/fresh-$t.log
        rm -rf "$corpus"
    fi
    findings=$root/build-fuzz/findings/$t
    mkdir -p "$corpus" "$findings"
    # Single files of seeds go in through a folder of links.
    seedDirs=""
    for s in $(seeds "$t"); do
        if [ -d "$s" ]; then
            seedDirs="$seedDirs $s"
        else
            mkdir -p "build-fuzz/seeds/$t"
            ln -sf "$s" "build-fuzz/seeds/$t/$(basename "$s")"
            seedDirs="$seedDirs $root/build-fuzz/seeds/$t"
        fi
    done
    echo "fuzz: $t for ${seconds}s" >&2
    jobs=""
    [ "$workers" -gt 1 ] && jobs="-jobs=$workers -workers=$workers"
    # libsndfile keeps the Vorbis set-up state of each Ogg file it rejects
    # after the identification header (scripts/lsan.supp): over minutes of
    # such inputs it passes the memory bound. The music target runs in
    # pieces of at most 2 minutes, each a new process on the corpus so far.
    piece=$seconds
    [ "$t" = music_file ] && [ "$piece" -gt 120 ] && piece=120
    left=$seconds
    round=0
    : >"$log"
    while [ "$left" -gt 0 ]; do
        now=$((left < piece ? left : piece))
        # LP_NUM_THREADS: llvmpipe draws with one thread, which keeps a
        # window's memory small and its runs repeatable.
        if ! LP_NUM_THREADS=1 $(runner "$t") "build-fuzz/fuzz/fuzz_$t" -seed="$((seed + round))" -max_total_time="$now" \
                -rss_limit_mb="$rss" -malloc_limit_mb="$rss" -timeout=20 -close_fd_mask=3 -print_final_stats=1 \
                -max_len=65536 -dict="$(dictionary "$t")" -artifact_prefix="$findings/" $jobs "$corpus" $seedDirs \
                >>"$log" 2>&1; then
            echo "fuzz: $t FAILED, see $log and $findings/" >&2
            tail -n 40 "$log" >&2
            status=1
            break
        fi
        left=$((left - now))
        round=$((round + 1))
    done
    [ "$left" -gt 0 ] || grep -E "^(stat::number_of_executed_units|stat::peak_rss_mb|#[0-9]+.*DONE)" "$log" | sed "s/^/fuzz: $t: /" >&2 || true
done
exit $status
