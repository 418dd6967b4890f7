#!/usr/bin/env bash
# shell-server under a slow-connection attack (not run in CI): the server
# check load of server_load.sh, first alone, then beside 2,000 idle TCP
# connections and 16 TLS connections dripping a header byte every 5 seconds,
# each dropped one opened again. Reports the p99 latency of the honest requests.
set -euo pipefail

usage() {
  cat <<'TEXT'
usage: bench/tools/slow_attack.sh BUILD_DIR [SECONDS] [IDLE] [PER_ADDRESS]

BUILD_DIR holds tools/shell-server and bench/tools/slow_clients (a build with
-DSHELL_BUILD_BENCHMARKS=ON). Each wrk run lasts SECONDS (default 20). IDLE
idle connections (default 2000) come PER_ADDRESS (default 50) from each of
127.0.10.1, 127.0.10.2, ...; 64 or more per address meets the server's cap.
Installs wrk and openssl when missing; writes only to a temporary folder.
TEXT
}
. "$(dirname "$0")/server_bench_lib.sh"
bench_args "$@"
build=$1
seconds=${2:-20}
idle=${3:-2000}
per_address=${4:-50}
server=$build/tools/shell-server
attacker=$build/bench/tools/slow_clients
here=$(cd "$(dirname "$0")" && pwd)
for binary in "$server" "$attacker"; do
  [ -x "$binary" ] || { echo "slow_attack.sh: $binary not built" >&2; exit 1; }
done
bench_need wrk openssl
ulimit -n "$(ulimit -Hn)"

work=$(mktemp -d)
server_pid=""
attack_pid=""
cleanup() {
  for p in $attack_pid $server_pid; do kill -TERM "$p" 2>/dev/null && wait "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

bench_prepare "$work"
bench_start_server "$server" "$work"
bench_check_script "$work"
check() {
  wrk -t4 -c32 -d"${seconds}s" --timeout 30s --latency -s "$work/check.lua" "$base/falcon0704/php/checkserver.php" \
    >"$work/$1.txt"
  cat "$work/$1.txt"
}

echo "== server check alone: 4 threads, 32 connections, ${seconds}s"
check alone

echo "== the same beside $idle idle connections ($per_address an address) and 16 drips"
"$attacker" --port "$bench_port" --idle "$idle" --drips 16 --drip-every 5 --per-address "$per_address" \
  >"$work/attack.log" &
attack_pid=$!
for _ in $(seq 300); do grep -q holding "$work/attack.log" && break; sleep 0.1; done
grep holding "$work/attack.log" || { echo "slow_attack.sh: the attack did not get its connections" >&2; cat "$work/attack.log"; exit 1; }
check attacked
tail -n 1 "$work/attack.log"
echo "server threads: $(ls "/proc/$server_pid/task" | wc -l), resident $(awk '/VmRSS/ {print $2}' "/proc/$server_pid/status") kB"
echo "p99 of the server check: $(bench_p99 "$work/alone.txt") alone, $(bench_p99 "$work/attacked.txt") under attack"
