#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: unit, runner and GUI (offscreen), the
# browser player under node and its page in headless Chromium, the end-to-end test under Xvfb,
# the Debian package unpacked into a scratch root, the unit tests again under AddressSanitizer and
# UndefinedBehaviorSanitizer, the threaded tests under ThreadSanitizer, the optimiser across
# MPI ranks, and a short bounded fuzzing run of the project-file reader.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
jobs=$(nproc)
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT

# Runs ctest and keeps its summary line for the closing count.
run_ctest() {
    local name=$1
    shift
    ctest "$@" 2>&1 | tee "$logs/$name.log"
    return "${PIPESTATUS[0]}"
}

echo "== build"
scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo
# The browser player's tests run with the others; a build without it would leave them out.
if [ ! -f build/web/brusvit-player.html ]; then
    echo "the browser player was not built: is emscripten installed (scripts/setup.sh)?" >&2
    exit 1
fi
echo "== unit, runner, GUI and browser-player tests"
run_ctest main --test-dir build -j "$jobs" --output-on-failure --timeout 300

echo "== end-to-end test under Xvfb"
tests/e2e/run.sh build
e2e_passed=1

echo "== the Debian package, installed into a scratch root"
tests/package/check.sh build
package_passed=1

echo "== sanitizer build"
scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DBRUSVIT_SANITIZE=ON \
    -DBRUSVIT_GUI=OFF -DBRUSVIT_BENCH=OFF
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    run_ctest asan --test-dir build-asan -j "$jobs" --output-on-failure --timeout 600

# The tests whose code runs on threads of its own, under ThreadSanitizer.
echo "== thread sanitizer build"
thread_tests=(unit_project_background_load unit_sim_parallel_tick unit_view_raster_surface
    unit_view_picture_hashes unit_encode_png_writer unit_optimize_timing unit_sim_race
    unit_sim_played_state_queue)
if [ ! -f build-tsan/build.ninja ]; then
    cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRUSVIT_TSAN=ON \
        -DBRUSVIT_GUI=OFF -DBRUSVIT_BENCH=OFF >/dev/null
fi
cmake --build build-tsan -j "$jobs" --target "${thread_tests[@]}"
TSAN_OPTIONS="halt_on_error=1 suppressions=$PWD/tests/tsan.supp" run_ctest tsan \
    --test-dir build-tsan -j "$jobs" --output-on-failure --timeout 600 \
    -R "^(BackgroundLoad|TickEngine|PaceChooser|RasterSurface|PictureHashes|FrameEncoder|Optimize|Race\.|PlayedStateQueue)"

# The optimiser shared among MPI ranks: one rank and three give the same result.
echo "== the optimiser across MPI ranks"
if [ ! -f build-mpi/build.ninja ]; then
    cmake -S . -B build-mpi -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRUSVIT_MPI=ON \
        -DBRUSVIT_GUI=OFF -DBRUSVIT_BENCH=OFF >/dev/null
fi
cmake --build build-mpi -j "$jobs" --target brusvit-sim
run_ctest mpi --test-dir build-mpi --output-on-failure -R "^mpi_optimize$"

if [ -x tests/fuzz/run.sh ]; then
    echo "== fuzzing the project-file reader"
    tests/fuzz/run.sh build-fuzz
fi
passed=$(cat "$logs"/*.log | sed -n 's/.*tests passed, 0 tests failed out of \([0-9]*\).*/\1/p' |
    awk '{ sum += $1 } END { print sum + 0 }')
echo "== all tests passed"
echo "$((passed + e2e_passed + package_passed)) passed, 0 failed"
