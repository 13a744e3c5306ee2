#!/bin/sh
# Configures and builds one tree: build/ (default) or build-asan/ (ASAN=1).
set -e
cd "$(dirname "$0")/.."
if [ "${ASAN:-0}" = 1 ]; then
    dir=build-asan
    extra="-DTESMAR_SANITIZE=ON -DTESMAR_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug"
else
    dir=build
    extra="-DCMAKE_BUILD_TYPE=RelWithDebInfo"
fi
cmake -S . -B "$dir" $extra >/dev/null
cmake --build "$dir" -j"$(nproc)"
