#!/usr/bin/env bash
# Builds the fuzz targets of the project-file reader and of the JSON reader with clang in their
# own build folder and fuzzes each for a bounded time on a copy of its seeds. Exits non-zero
# when the fuzzer finds a crash.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build-fuzz}
seconds=${FUZZ_SECONDS:-20}
json_seconds=${FUZZ_JSON_SECONDS:-10}

cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++-14 \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRUSVIT_FUZZ=ON -DBRUSVIT_GUI=OFF -DBRUSVIT_BENCH=OFF
cmake --build "$build" --target fuzz_project_reader fuzz_design_json

corpus="$build/fuzz-corpus"
artifacts="$build/fuzz-artifacts"
json_corpus="$build/fuzz-json-corpus"
rm -rf "$corpus" "$json_corpus"
mkdir -p "$corpus" "$json_corpus" "$artifacts"
cp tests/fuzz/seeds/*.sv2 "$corpus"/
cp tests/fuzz/seeds/*.json "$json_corpus"/

# Inputs up to 64 KiB hold a few hundred points and links; no input may take more than 2 s
# or make the reader ask for more than 64 MB at once.
"$build/tests/fuzz/fuzz_project_reader" "$corpus" \
    -max_total_time="$seconds" -timeout=2 -max_len=65536 \
    -rss_limit_mb=512 -malloc_limit_mb=64 \
    -artifact_prefix="$artifacts/" -print_final_stats=1

# Texts up to 64 KiB hold several hundred points and links; the reader streams them. Tens of
# thousands of texts a second would fill AddressSanitizer's default quarantine of freed memory
# (256 MB) and take the run near its memory limit, so it keeps a smaller one.
ASAN_OPTIONS=${ASAN_OPTIONS:-quarantine_size_mb=64} \
    "$build/tests/fuzz/fuzz_design_json" "$json_corpus" \
    -max_total_time="$json_seconds" -timeout=2 -max_len=65536 \
    -rss_limit_mb=512 -malloc_limit_mb=64 \
    -dict=tests/fuzz/json.dict -artifact_prefix="$artifacts/json-" -print_final_stats=1
