#!/bin/sh
# Builds and runs the whole test suite twice: the normal build, then the
# AddressSanitizer + UndefinedBehaviorSanitizer build; then a short run of
# each fuzz target (scripts/fuzz.sh). Every test program
# runs on a private Xvfb of its own (scripts/private-x.sh), with or without
# $DISPLAY. Tests use SDL's dummy or disk audio driver.
set -e
cd "$(dirname "$0")/.."
root=$(pwd)
./scripts/install-deps.sh --farm
./scripts/check-layers.sh
./scripts/build.sh
ASAN=1 ./scripts/build.sh

export SDL_AUDIODRIVER=dummy
# Sanitizer reports get exit statuses of their own, so an exit-status test
# can never pass on a memory fault: 86 memory error, 87 leak, 88 undefined
# behaviour (the binaries carry the same defaults, engine/platform/exit.cpp;
# these add the suppressions).
export ASAN_OPTIONS="exitcode=86:detect_leaks=1:abort_on_error=0:allocator_may_return_null=1:intercept_tls_get_addr=0"
export LSAN_OPTIONS="exitcode=87:suppressions=$root/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="exitcode=88:halt_on_error=1:print_stacktrace=1:suppressions=$root/scripts/ubsan.supp"

jobs=${TEST_JOBS:-4}
status=0
ctest --test-dir build --output-on-failure -j"$jobs" || status=1
ctest --test-dir build-asan --output-on-failure -j"$jobs" || status=1
# A few seconds of each fuzz target (fixed seed), with clang when present.
FUZZ_SECONDS=5 FUZZ_SEED=1 FUZZ_FRESH=1 ./scripts/fuzz.sh || status=1
[ $status = 0 ] && echo "all tests passed (normal and sanitizer builds, fuzz targets)"
exit $status
