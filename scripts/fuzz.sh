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
# Targets: ase_reader, bin_scene, event_script, config_script and
# particle_file. Each starts from the
# project's fixtures and the sample production (read only, never written)
# and from the inputs it found in earlier runs (build-fuzz/corpus/TARGET). A
# run fails on a crash, a sanitizer report, a leak, an input that takes more
# than FUZZ_RSS_MB (default 512) of memory or one single allocation that large
# (what a few bytes announcing millions of records would do), or an input that
# runs longer than 20 seconds. Inputs are at most 64 KiB (longer seeds are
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
targets=${*:-"ase_reader bin_scene event_script config_script particle_file"}

if ! command -v clang++ >/dev/null 2>&1; then
    echo "fuzz: clang++ not found (scripts/install-deps.sh installs it); fuzz targets not run" >&2
    exit 0
fi
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DTESMAR_FUZZ=ON -DTESMAR_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
for t in $targets; do
    cmake --build build-fuzz -j"$(nproc)" --target "fuzz_$t" >/dev/null
done

# The seeds of each target: files of the tree, copied nowhere.
seeds() {
    case $1 in
    ase_reader) echo "$root/tests/fixtures/ase $root/sample/data/escenas" ;;
    event_script) echo "$root/sample/data/script.txt" ;;
    config_script) echo "$root/sample/preconfig.txt" ;;
    particle_file) echo "$root/sample/data/particulas" ;;
    bin_scene) find "$root/sample" "$root/tests/fixtures" -name '*.bin' -exec dirname {} \; | sort -u ;;
    esac
    [ -d "$root/tests/fixtures/fuzz/$1" ] && echo "$root/tests/fixtures/fuzz/$1"
    return 0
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
    if ! "build-fuzz/fuzz/fuzz_$t" -seed="$seed" -max_total_time="$seconds" -rss_limit_mb="$rss" \
            -malloc_limit_mb="$rss" -timeout=20 -close_fd_mask=3 -print_final_stats=1 \
            -max_len=65536 -dict="$root/fuzz/$t.dict" -artifact_prefix="$findings/" $jobs "$corpus" $seedDirs \
            >"$log" 2>&1; then
        echo "fuzz: $t FAILED, see $log and $findings/" >&2
        tail -n 40 "$log" >&2
        status=1
    else
        grep -E "^(stat::number_of_executed_units|stat::peak_rss_mb|#[0-9]+.*DONE)" "$log" | sed "s/^/fuzz: $t: /" >&2 || true
    fi
done
exit $status
