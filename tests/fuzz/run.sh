#!/usr/bin/env bash
# Builds the project-file reader's fuzz target with clang in its own build folder and fuzzes
# it for a bounded time on a copy of the seeds. Exits non-zero when the fuzzer finds a crash.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build-fuzz}
seconds=${FUZZ_SECONDS:-20}

cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++-14 \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRUSVIT_FUZZ=ON -DBRUSVIT_GUI=OFF -DBRUSVIT_BENCH=OFF
cmake --build "$build" --target fuzz_project_reader

corpus="$build/fuzz-corpus"
artifacts="$build/fuzz-artifacts"
rm -rf "$corpus"
mkdir -p "$corpus" "$artifacts"
cp tests/fuzz/seeds/*.sv2 "$corpus"/

# Inputs up to 64 KiB hold a few hundred points and links; no input may take more than 2 s
# or make the reader ask for more than 64 MB at once.
"$build/tests/fuzz/fuzz_project_reader" "$corpus" \
    -max_total_time="$seconds" -timeout=2 -max_len=65536 \
    -rss_limit_mb=512 -malloc_limit_mb=64 \
    -artifact_prefix="$artifacts/" -print_final_stats=1
