#!/usr/bin/env bash
# The optimiser shared among MPI ranks: one rank and three ranks print the same JSON lines and
# save the same bytes, with one population and with islands (at different thread counts too), and SIGINT at rank 0, SIGUSR1 at mpirun or Ctrl+C at mpirun (which passes SIGTERM
# to the ranks) stops every rank after the running generation with the best so far saved.
# Usage: check.sh BRUSVIT_SIM_BINARY DESIGN.sv2 (a design with muscles)
set -euo pipefail

binary=$1
design=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The machine may run as root and has fewer cores than ranks.
mpi=(mpirun --oversubscribe --allow-run-as-root)
search=(--optimize --ticks 32 --budget 384 --seed 5 --rate-too --threads 1)

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

for ranks in 1 3; do
    "${mpi[@]}" -n "$ranks" "$binary" "$design" "${search[@]}" --save "$work/best-$ranks.sv2" \
        >"$work/out-$ranks" 2>"$work/err-$ranks" || fail "$ranks ranks: $(cat "$work/err-$ranks")"
done
# Four islands of 16 within a budget of 384: the first populations and five generations.
[ "$(wc -l <"$work/out-1")" -eq 6 ] || fail "one rank printed: $(cat "$work/out-1")"
grep -q '^{"generation":5,"evaluations":384,"best":' "$work/out-1" ||
    fail "one rank printed: $(cat "$work/out-1")"
cmp "$work/out-1" "$work/out-3" || fail "the JSON lines of 1 and 3 ranks differ"
cmp "$work/best-1.sv2" "$work/best-3.sv2" || fail "the saved designs of 1 and 3 ranks differ"
# Only rank 0 reports.
[ "$(grep -c '^generation 5:' "$work/err-3")" -eq 1 ] || fail "progress: $(cat "$work/err-3")"

# Three islands of 16, five generations and a migration; xnes asks for one fitness at a time,
# gaco for whole batches. One rank on one thread against three ranks on two threads each.
islands=(--optimize --ticks 32 --budget 300 --seed 5 --islands 3)
for algorithm in xnes gaco; do
    for run in "1 1" "3 2"; do
        read -r ranks threads <<<"$run"
        "${mpi[@]}" -n "$ranks" "$binary" "$design" "${islands[@]}" --algorithm "$algorithm" \
            --threads "$threads" --save "$work/isl-$ranks.sv2" >"$work/isl-out-$ranks" \
            2>"$work/isl-err-$ranks" || fail "$algorithm on $ranks ranks: $(cat "$work/isl-err-$ranks")"
    done
    grep -q '^{"generation":5,"evaluations":288,"best":' "$work/isl-out-1" ||
        fail "$algorithm on islands printed: $(cat "$work/isl-out-1")"
    cmp "$work/isl-out-1" "$work/isl-out-3" || fail "$algorithm: the islands' JSON lines differ"
    cmp "$work/isl-1.sv2" "$work/isl-3.sv2" || fail "$algorithm: the islands' designs differ"
done

# Stops a search far longer than the wait, started in the background as $runner, once it has
# printed a generation, with signal $1 to process $2 (a file holding the process id); every rank
# ends after the running generation, and rank 0 saves the best so far.
# mpirun itself exits 1 after Ctrl+C, whatever the ranks did: $3 "any" accepts that; $4 is
# what standard error must say.
stop_search() {
    local signal=$1 pidfile=$2 accept=${3:-zero} said=${4:-stopped by an interrupt} status=0
    for _ in $(seq 100); do
        [ -s "$work/out-stop" ] && [ -s "$pidfile" ] && break
        sleep 0.1
    done
    [ -s "$pidfile" ] || fail "the search did not start"
    kill "-$signal" "$(cat "$pidfile")"
    wait "$runner" || status=$?
    [ "$status" -eq 0 ] || [ "$accept" = any ] || fail "the search stopped by $signal exited $status: $(cat "$work/err-stop")"
    grep -q "$said" "$work/err-stop" ||
        fail "$signal at $(basename "$pidfile"): $(cat "$work/err-stop")"
    [ -s "$work/stopped.sv2" ] || fail "the search stopped by $signal saved nothing"
    rm -f "$work/stopped.sv2" "$work/out-stop"
}
long=(--optimize --ticks 8 --budget 100000000 --threads 1 --save "$work/stopped.sv2")

# Ctrl+C at rank 0 alone.
"${mpi[@]}" -n 3 sh -c 'if [ "$OMPI_COMM_WORLD_RANK" = 0 ]; then echo $$ >"$0/rank0"; fi
    exec "$@"' "$work" "$binary" "$design" "${long[@]}" >"$work/out-stop" 2>"$work/err-stop" &
runner=$!
stop_search INT "$work/rank0"

# SIGUSR1 at mpirun, which passes it on to every rank.
"${mpi[@]}" -n 3 "$binary" "$design" "${long[@]}" >"$work/out-stop" 2>"$work/err-stop" &
runner=$!
echo "$runner" >"$work/mpirun"
stop_search USR1 "$work/mpirun"

# Ctrl+C at mpirun: it sends SIGTERM to every rank and kills them a second later. Rank 0 saves
# the best so far at once and says so, although a generation of these long runs takes longer.
slow=(--optimize --ticks 1000000 --track long --budget 100000000 --threads 1
    --save "$work/stopped.sv2")
"${mpi[@]}" -n 3 "$binary" "$design" "${slow[@]}" >"$work/out-stop" 2>"$work/err-stop" &
runner=$!
echo "$runner" >"$work/mpirun"
stop_search INT "$work/mpirun" any "saved on the interrupt"

echo "1 and 3 ranks agree, with islands too; SIGINT at rank 0, SIGUSR1 and Ctrl+C at mpirun stop all ranks"
