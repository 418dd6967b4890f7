#!/usr/bin/env bash
# Load figures of shell-server on loopback (not run in CI): wrk request rates and
# latencies for the server check and a 10 MB file, and the server's resident
# memory while it serves a 500 MB file.
set -euo pipefail

usage() {
  cat <<'TEXT'
usage: bench/tools/server_load.sh BUILD_DIR [SECONDS]

BUILD_DIR holds tools/shell-server (for example build-tools). Each wrk run lasts
SECONDS (default 10). Installs wrk and openssl when missing; writes only to a
temporary folder, which it removes.
TEXT
}
. "$(dirname "$0")/server_bench_lib.sh"
bench_args "$@"
build=$1
seconds=${2:-10}
[[ "$seconds" =~ ^[1-9][0-9]*$ ]] || { echo "server_load.sh: SECONDS must be a positive number" >&2; exit 2; }
server=$build/tools/shell-server
here=$(cd "$(dirname "$0")" && pwd)
[ -x "$server" ] || { echo "server_load.sh: $server not built" >&2; exit 1; }
bench_need wrk openssl

work=$(mktemp -d)
pid=""
cleanup() {
  [ -n "$pid" ] && kill -TERM "$pid" 2>/dev/null && wait "$pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

echo "== preparing release, certificates, 10 MB and 500 MB files"
bench_prepare "$work"
release=$bench_release
head -c $((10 * 1024 * 1024)) /dev/urandom >"$release/big10.ab"
head -c $((500 * 1024 * 1024)) /dev/zero >"$release/big500.ab"
bench_start_server "$server" "$work" --threads 4
pid=$server_pid
echo "shell-server pid $pid on port $bench_port"
bench_check_script "$work"

rss() { awk '/VmRSS/ {print $2}' "/proc/$pid/status"; }

echo "== server check: POST checkserver.php, 4 threads, 32 connections, ${seconds}s"
wrk -t4 -c32 -d"${seconds}s" --latency -s "$work/check.lua" "$base/falcon0704/php/checkserver.php"

echo "== 10 MB file: GET, 4 threads, 8 connections, ${seconds}s"
wrk -t4 -c8 -d"${seconds}s" --latency "$base/falcon0704/release/def/android/ver12/big10.ab"

echo "== 500 MB file: GET, 2 connections, ${seconds}s, resident memory sampled every second"
before=$(rss)
wrk -t2 -c2 -d"${seconds}s" --timeout 60s "$base/falcon0704/release/def/android/ver12/big500.ab" >"$work/wrk500.txt" &
wrk_pid=$!
peak=$before
while kill -0 "$wrk_pid" 2>/dev/null; do
  now=$(rss)
  [ "$now" -gt "$peak" ] && peak=$now
  echo "  RSS ${now} kB"
  sleep 1
done
wait "$wrk_pid" || true
cat "$work/wrk500.txt"
echo "RSS before ${before} kB, peak during ${peak} kB, after $(rss) kB"
