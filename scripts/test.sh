#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: unit, runner and GUI (offscreen),
# the end-to-end test under Xvfb, the unit tests again under AddressSanitizer and
# UndefinedBehaviorSanitizer, and a short bounded fuzzing run of the project-file reader.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
jobs=$(nproc)

echo "== build"
scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo
echo "== unit, runner and GUI tests"
ctest --test-dir build -j "$jobs" --output-on-failure --timeout 300

echo "== end-to-end test under Xvfb"
tests/e2e/run.sh build

echo "== sanitizer build"
scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DBRUSVIT_SANITIZE=ON \
    -DBRUSVIT_GUI=OFF -DBRUSVIT_BENCH=OFF
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build-asan -j "$jobs" --output-on-failure --timeout 600

if [ -x tests/fuzz/run.sh ]; then
    echo "== fuzzing the project-file reader"
    tests/fuzz/run.sh build-fuzz
fi
echo "== all tests passed"
