#!/usr/bin/env bash
# The islands across MPI ranks on one machine: the same search on 3 ranks of 5 threads and on
# one process of 15 threads, its runs per second in each, and the ratio of the two, measured in
# one go. Both print the same JSON lines, which the script checks.
# Usage: bench/mpi_islands.sh BRUSVIT_SIM_OF_AN_MPI_BUILD [DESIGN.sv2] [ISLANDS] [BUDGET]
# (an MPI build: cmake -DBRUSVIT_MPI=ON; the walker example, 16 islands and 8192 runs unless
# given). RANKS and THREADS in the environment change the split (3 and 5).
set -euo pipefail

binary=$1
design=${2:-$(dirname "$0")/../examples/walker.sv2}
islands=${3:-16}
budget=${4:-8192}
ranks=${RANKS:-3}
threads=${THREADS:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
search=(--optimize --budget "$budget" --islands "$islands" --seed 1)

# Seconds the command took.
timed() {
    local start end
    start=$(date +%s.%N)
    "$@" >"$work/out" 2>"$work/err" || { cat "$work/err" >&2; exit 1; }
    end=$(date +%s.%N)
    echo "$end - $start" | bc
}

one=$(timed "$binary" "$design" "${search[@]}" --threads $((ranks * threads)) \
    --save "$work/one.sv2")
mv "$work/out" "$work/one.out"
played=$(sed -n '$s/.*"evaluations":\([0-9]*\).*/\1/p' "$work/one.out")
many=$(timed mpirun --oversubscribe --allow-run-as-root -n "$ranks" "$binary" "$design" \
    "${search[@]}" --threads "$threads" --save "$work/many.sv2")
cmp -s "$work/one.out" "$work/out" || { echo "the ranks found another result" >&2; exit 1; }

printf '%-28s %10s %10s\n' "" seconds "runs/s"
printf '%-28s %10.2f %10.0f\n' "1 process x $((ranks * threads)) threads" "$one" \
    "$(echo "$played / $one" | bc -l)"
printf '%-28s %10.2f %10.0f\n' "$ranks ranks x $threads threads" "$many" \
    "$(echo "$played / $many" | bc -l)"
printf 'ranks against one process: %.3f\n' "$(echo "$one / $many" | bc -l)"
