#!/usr/bin/env bash
# The islands across MPI ranks on one machine: the same search on 3 ranks of 5 threads and on
# one process of 15 threads, the runs per second of each (as the runner measures them from the
# search's start, so that starting the ranks does not count) and the ratio of the two, measured
# in one go. Both print the same JSON lines, which the script checks.
# Usage: bench/mpi_islands.sh BRUSVIT_SIM_OF_AN_MPI_BUILD [DESIGN.sv2] [ISLANDS] [BUDGET]
# (an MPI build: cmake -DBRUSVIT_MPI=ON; the walker example, 16 islands and 8192 runs unless
# given). RANKS and THREADS in the environment change the split (3 and 5). The ranks are not
# bound to cores: OpenMPI binds each of two ranks or fewer to one core, which would hold all
# of a rank's threads on it.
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

# The runs per second of the search's last generation line on standard error.
rate() { grep '^generation ' "$1" | tail -n 1 | sed 's/.* \([0-9]*\) runs\/s$/\1/'; }

"$binary" "$design" "${search[@]}" --threads $((ranks * threads)) --save "$work/one.sv2" \
    >"$work/one.out" 2>"$work/one.err" || { cat "$work/one.err" >&2; exit 1; }
mpirun --oversubscribe --allow-run-as-root --bind-to none -n "$ranks" "$binary" "$design" "${search[@]}" \
    --threads "$threads" --save "$work/many.sv2" >"$work/many.out" 2>"$work/many.err" ||
    { cat "$work/many.err" >&2; exit 1; }
cmp -s "$work/one.out" "$work/many.out" || { echo "the ranks found another result" >&2; exit 1; }

one=$(rate "$work/one.err")
many=$(rate "$work/many.err")
printf '%-28s %10s\n' "" "runs/s"
printf '%-28s %10s\n' "1 process x $((ranks * threads)) threads" "$one"
printf '%-28s %10s\n' "$ranks ranks x $threads threads" "$many"
printf 'ranks against one process: %.3f\n' "$(echo "$many / $one" | bc -l)"
