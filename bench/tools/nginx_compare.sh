#!/usr/bin/env bash
# shell-server against nginx on the same files (not run in CI): both serve one
# release folder over TLS with the same certificate, nginx with the
# deployment's configuration (tools/deploy/nginx.conf.in) and as many workers
# as shell-server has event loops. wrk with keep-alive fetches a small and a
# large file from each, in interleaved runs; the medians give the request-rate
# ratios, with CPU time per request and shell-server's resident memory.
set -euo pipefail

usage() {
  cat <<'TEXT'
usage: bench/tools/nginx_compare.sh BUILD_DIR [RUNS] [SECONDS]

BUILD_DIR holds tools/shell-server. RUNS interleaved rounds (default 5) of
SECONDS-long wrk runs (default 5), each round: shell-server small, nginx small,
shell-server large, nginx large (4 KiB and 64 MiB files, wrk -t4 -c4). Both
servers run 4 workers. Installs nginx, wrk and openssl when missing; writes only to
a temporary folder.
TEXT
}
. "$(dirname "$0")/server_bench_lib.sh"
bench_args "$@"
build=$1
runs=${2:-5}
seconds=${3:-5}
workers=4
server=$build/tools/shell-server
here=$(cd "$(dirname "$0")" && pwd)
[ -x "$server" ] || { echo "nginx_compare.sh: $server not built" >&2; exit 1; }
bench_need wrk nginx openssl
nginx=$(command -v nginx || echo /usr/sbin/nginx)

work=$(mktemp -d)
chmod 755 "$work"  # nginx workers started by root run as nobody
server_pid=""
cleanup() {
  [ -f "$work/nginx/nginx.pid" ] && kill -QUIT "$(cat "$work/nginx/nginx.pid")" 2>/dev/null || true
  [ -n "$server_pid" ] && kill -TERM "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

bench_prepare "$work"
chmod -R a+rX "$work/www" "$work/certs"
head -c 4096 /dev/urandom >"$bench_release/small.ab"
head -c $((64 * 1024 * 1024)) /dev/urandom >"$bench_release/large.ab"
bench_start_server "$server" "$work" --threads "$workers"
server_base=$base

mkdir -p "$work/nginx/tmp"
user_line=""
[ "$(id -u)" -eq 0 ] && user_line="user nobody nogroup;"
# A free port is only known by trying: nginx refuses a taken one.
for _ in $(seq 10); do
  nginx_port=$((40000 + RANDOM % 20000))
  sed -e "s|@USER_LINE@|$user_line|" -e "s|@PREFIX@|$work/nginx|g" -e "s|@LISTEN@|127.0.0.1:$nginx_port|" \
    -e "s|@SERVER_NAME@|localhost|" -e "s|@CERT@|$work/certs/server.pem|" -e "s|@CERT_KEY@|$work/certs/server.key|" \
    -e "s|@RELEASE_ROOT@|$work/www|" -e "s|@UPSTREAMS@|    server 127.0.0.1:$bench_port;|" \
    -e "s|@UPSTREAM_CA@|$work/certs/ca.pem|" -e "s|@UPSTREAM_NAME@|localhost|" \
    -e "s|^worker_processes .*|worker_processes $workers;|" \
    "$here/../../tools/deploy/nginx.conf.in" >"$work/nginx/nginx.conf"
  "$nginx" -p "$work/nginx" -c "$work/nginx/nginx.conf" -e "$work/nginx/error.log" 2>"$work/nginx/start.log" && break
done
for _ in $(seq 50); do [ -s "$work/nginx/nginx.pid" ] && break; sleep 0.1; done
[ -s "$work/nginx/nginx.pid" ] || { echo "nginx_compare.sh: nginx did not start" >&2; cat "$work/nginx/start.log" >&2; exit 1; }
nginx_base=https://127.0.0.1:$nginx_port
files=/falcon0704/release/def/android/ver12

# CPU ticks of a process and its children (nginx's workers).
cpu_ticks() {
  local total=0 p
  for p in "$1" $(pgrep -P "$1" || true); do
    total=$((total + $(awk '{print $14 + $15}' "/proc/$p/stat")))
  done
  echo "$total"
}
rss() { awk '/VmRSS/ {print $2}' "/proc/$server_pid/status"; }
nginx_pid=$(cat "$work/nginx/nginx.pid")

# one NAME PID URL: appends "rate ticks requests" to $work/NAME
one() {
  local before after
  before=$(cpu_ticks "$2")
  wrk -t4 -c4 -d"${seconds}s" --timeout 30s "$3" >"$work/last.txt"
  after=$(cpu_ticks "$2")
  local rate requests
  rate=$(awk '/^Requests\/sec:/ {print $2}' "$work/last.txt")
  requests=$(awk '/requests in/ {print $1}' "$work/last.txt")
  echo "$rate $((after - before)) $requests" >>"$work/$1"
  printf '  %-14s %10s req/s\n' "$1" "$rate"
}

echo "rss of shell-server at start: $(rss) kB"
for round in $(seq "$runs"); do
  echo "== round $round of $runs"
  one server-small "$server_pid" "$server_base$files/small.ab"
  one nginx-small "$nginx_pid" "$nginx_base$files/small.ab"
  one server-large "$server_pid" "$server_base$files/large.ab"
  one nginx-large "$nginx_pid" "$nginx_base$files/large.ab"
  echo "  rss of shell-server: $(rss) kB"
done

median() { sort -g | awk '{a[NR] = $1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }
rate_of() { awk '{print $1}' "$work/$1" | median; }
# CPU microseconds per request, summed over the runs (ticks are 10 ms).
cpu_of() { awk '{t += $2; r += $3} END {printf "%.1f", r ? t * 10000 / r : 0}' "$work/$1"; }
echo "== medians of $runs runs (wrk -t4 -c4, keep-alive, ${seconds}s each)"
for size in small large; do
  s=$(rate_of "server-$size")
  n=$(rate_of "nginx-$size")
  # Each round's pair ran back to back: the median of their ratios is the
  # figure least moved by other load on the machine.
  paired=$(paste -d' ' "$work/server-$size" "$work/nginx-$size" | awk '{print $1 / $4}' | median)
  printf '%s file: shell-server %s req/s, nginx %s req/s, ratio %s (median of round ratios %.2f); CPU per request %s us vs %s us\n' \
    "$size" "$s" "$n" "$(awk -v s="$s" -v n="$n" 'BEGIN {printf "%.2f", s / n}')" "$paired" \
    "$(cpu_of "server-$size")" "$(cpu_of "nginx-$size")"
done
echo "rss of shell-server at the end: $(rss) kB"
