#!/usr/bin/env bash
# The update flow's download and start-up through the real `shell` process, each beside curl
# against the same shell-server in the same run, interleaved:
#   download: `shell` from an empty persistent folder with one large content file, to the
#             hand-off, against curl fetching that file; the shell's time without the run
#             that has nothing to download is its download phase
#   start-up: `shell` to the hand-off against a second server whose release is the start-up
#             content alone (nothing to download, nothing large to hash), against the
#             flow's own one-second "check passed" wait plus curl doing the flow's two
#             script POSTs in one process
# curl fetches the file twice per round: to /dev/null and to a file as the flow must write it.
# Prints medians, ratios and the shell's peak resident memory: all of it (GNU time), which
# counts the pages of the shared libraries it maps, and its own (anonymous) memory, sampled.
set -euo pipefail

usage() {
  cat <<'TEXT'
usage: bench/shell/download_compare.sh [--shell P] [--runs N] [--mib M] [--work DIR] BUILD_DIR

  BUILD_DIR   a build folder with app/shell, tools/shell-server and tools/shell-publish
  --shell P   run this `shell` build instead of BUILD_DIR's; given again, each is run in
              turn within every round, to compare builds
  --runs N    interleaved runs of each side (default 5)
  --mib M     size of the content file in MiB (default 500)
  --work DIR  where the release, the persistent folders and the logs go
              (default a new folder under the temp folder, removed at the end)
TEXT
}

runs=5
mib=500
work=
build_dir=
shells=()
while [ $# -gt 0 ]; do
  case "$1" in
    -h|--help) usage; exit 0 ;;
    --shell) shift; shells+=("${1:?--shell needs a program}") ;;
    --runs) shift; runs=${1:?--runs needs a number} ;;
    --mib) shift; mib=${1:?--mib needs a number} ;;
    --work) shift; work=${1:?--work needs a folder} ;;
    -*) usage >&2; echo "download_compare: unknown option $1" >&2; exit 2 ;;
    *) [ -z "$build_dir" ] || { usage >&2; echo "download_compare: one BUILD_DIR only" >&2; exit 2; }
       build_dir=$1 ;;
  esac
  shift
done
[ -n "$build_dir" ] || { usage >&2; exit 2; }
bin=$(cd "$build_dir" && pwd)
[ ${#shells[@]} -gt 0 ] || shells=("$bin/app/shell")
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)

# shellcheck source=../tools/server_bench_lib.sh
source "$root/bench/tools/server_bench_lib.sh"
bench_need curl time

server_pids=()
if [ -z "$work" ]; then
  work=$(mktemp -d)
  trap 'kill "${server_pids[@]}" 2>/dev/null || true; rm -rf "$work"' EXIT
else
  mkdir -p "$work"
  work=$(cd "$work" && pwd)
  trap 'kill "${server_pids[@]}" 2>/dev/null || true' EXIT
fi

"$root/tools/make-certs.sh" "$work/certs" >/dev/null
rm -rf "$work/package" "$work/release" "$work/release-content"
"$bin/tools/shell-publish" build --content "$bin/app/demo_content" --settings "$root/examples/publish.settings" \
  --package "$work/package" >/dev/null 2>&1
cp -r "$bin/app/demo_content" "$work/release-content"
head -c "$((mib * 1024 * 1024))" /dev/urandom >"$work/release-content/big_pack.ab"
"$bin/tools/shell-publish" build --content "$work/release-content" --settings "$root/examples/publish.settings" \
  --release "$work/release" >/dev/null 2>&1
rm -rf "$work/release-content" "$work/release-small"
"$bin/tools/shell-publish" build --content "$bin/app/demo_content" --settings "$root/examples/publish.settings" \
  --release "$work/release-small" >/dev/null 2>&1

key="bench-key-$(head -c 12 /dev/urandom | od -An -tx1 | tr -d ' \n')"
cat "$root/examples/server.settings" >"$work/server.settings"
printf 'access_key = %s\n' "$key" >>"$work/server.settings"
# Starts shell-server on release folder $1 with log $2; sets $started to its base address.
start_server() {
  "$bin/tools/shell-server" --root "$1" --settings "$work/server.settings" --cert "$work/certs/server.pem" \
    --key "$work/certs/server.key" --host 127.0.0.1 --port 0 --threads 4 >/dev/null 2>"$2" &
  server_pids+=($!)
  for _ in $(seq 100); do grep -q "listening on" "$2" && break; sleep 0.1; done
  local port
  port=$(grep -o 'listening on 127.0.0.1:[0-9]*' "$2" | cut -d: -f2)
  [ -n "$port" ] || { cat "$2" >&2; echo "download_compare: shell-server did not start" >&2; exit 1; }
  started=https://127.0.0.1:$port
}
start_server "$work/release" "$work/server.log"
base=$started
start_server "$work/release-small" "$work/server-small.log"
small_base=$started

# Resources folder $1 pointing the shell at $2.
write_config() {
  mkdir -p "$1"
  cat >"$1/cfg.asset" <<JSON
{ "type": "AppConfig",
  "fields": { "ips": ["$2"], "selectedIP": 0, "target_SERVER_VERSION": "falcon0704",
              "isNeedConnectServer": true, "sdks": ["def"], "selectedSDK": 0 } }
JSON
}
write_config "$work/resources" "$base"
write_config "$work/resources-small" "$small_base"

file_url=$base/falcon0704/release/def/android/ver12/big_pack.ab
form="psw=$key&branch=release&sdk=def&platform=android&majorver=12"

now() { date +%s.%N; }

# Runs $shell_program with resources $1 on an empty persistent folder to the hand-off;
# prints "seconds peak_kib peak_anonymous_kib".
run_shell() {
  local resources=$1 log=$work/shell.log timer shell_pid anonymous peak_anonymous=0
  rm -rf "$work/persistent"
  /usr/bin/time -f "%e %M" -o "$work/time.out" "$shell_program" --resources "$resources" --headless \
    --seconds 600 --stop-after-handoff --persistent-data-path="$work/persistent" \
    --streaming-assets-path="$work/package" --app-version=12 --platform=android --setting=my_psw="$key" \
    --setting=trusted_ca_file="$work/certs/ca.pem" >"$log" 2>&1 &
  timer=$!
  while kill -0 "$timer" 2>/dev/null; do
    shell_pid=$(pgrep -P "$timer" | head -n 1) || true
    anonymous=$(awk '/^RssAnon:/ { print $2 }' "/proc/${shell_pid:-0}/status" 2>/dev/null) || true
    [ -n "$anonymous" ] && [ "$anonymous" -gt "$peak_anonymous" ] && peak_anonymous=$anonymous
    sleep 0.02
  done
  wait "$timer" || { tail -n 20 "$log" >&2; echo "download_compare: the shell stopped before the hand-off" >&2; exit 1; }
  echo "$(cat "$work/time.out") $peak_anonymous"
}

# Fetches the file to $1 (/dev/null, or a file beside the shell's as the flow writes it).
run_curl_file() {
  local start end
  start=$(now)
  curl -s --fail --cacert "$work/certs/ca.pem" -o "$1" "$file_url"
  end=$(now)
  rm -f "$work/curl.out"
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f\n", b - a }'
}

run_curl_posts() {
  local start end
  start=$(now)
  curl -s --fail --cacert "$work/certs/ca.pem" -o /dev/null -d "$form&userver=12" "$base/falcon0704/php/checkserver.php" \
    --next -s --fail --cacert "$work/certs/ca.pem" -o /dev/null -d "$form" "$base/falcon0704/php/getablist.php"
  end=$(now)
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f\n", b - a }'
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

bytes=$((mib * 1024 * 1024))
rm -f "$work"/*.txt
for i in $(seq "$runs"); do
  line="run $i:"
  for s in "${!shells[@]}"; do
    shell_program=${shells[$s]}
    read -r seconds kib anonymous_kib < <(run_shell "$work/resources")
    [ "$(stat -c %s "$work/persistent/big_pack.ab")" -eq "$bytes" ] ||
      { echo "download_compare: the content file did not arrive whole" >&2; exit 1; }
    echo "$seconds" >>"$work/full$s.txt"
    echo "$kib" >>"$work/rss$s.txt"
    echo "$anonymous_kib" >>"$work/anon$s.txt"
    read -r idle idle_kib idle_anonymous_kib < <(run_shell "$work/resources-small")
    echo "$idle" >>"$work/idle$s.txt"
    echo "$idle_kib" >>"$work/idle_rss$s.txt"
    echo "$idle_anonymous_kib" >>"$work/idle_anon$s.txt"
    line+=" shell$s $seconds s (peak $((kib / 1024)) MB), nothing to download $idle s;"
  done
  run_curl_file /dev/null >>"$work/curl_null.txt"
  run_curl_file "$work/curl.out" >>"$work/curl_file.txt"
  run_curl_posts >>"$work/curl_posts.txt"
  echo "$line curl $(tail -n 1 "$work/curl_null.txt") s, to a file $(tail -n 1 "$work/curl_file.txt") s," \
    "POSTs $(tail -n 1 "$work/curl_posts.txt") s"
done

curl_null=$(median <"$work/curl_null.txt")
curl_file=$(median <"$work/curl_file.txt")
curl_posts=$(median <"$work/curl_posts.txt")
awk -v cn="$curl_null" -v cf="$curl_file" -v cp="$curl_posts" -v mib="$mib" -v n="$runs" 'BEGIN {
  printf "medians of %d interleaved runs, one %d MiB file\n", n, mib
  printf "  curl -o /dev/null:                  %7.3f s  %7.1f MB/s\n", cn, mib * 1.048576 / cn
  printf "  curl -o file:                       %7.3f s  %7.1f MB/s\n", cf, mib * 1.048576 / cf
  printf "  curl, the two POSTs:                %7.3f s  (anchor with the 1 s wait: %.3f s)\n", cp, 1 + cp
}'
for s in "${!shells[@]}"; do
  full=$(median <"$work/full$s.txt")
  idle=$(median <"$work/idle$s.txt")
  rss_mb=$(sort -n "$work/rss$s.txt" | tail -n 1 | awk '{ printf "%.1f", $1 / 1024 }')
  idle_rss_mb=$(sort -n "$work/idle_rss$s.txt" | tail -n 1 | awk '{ printf "%.1f", $1 / 1024 }')
  anon_mb=$(sort -n "$work/anon$s.txt" | tail -n 1 | awk '{ printf "%.1f", $1 / 1024 }')
  idle_anon_mb=$(sort -n "$work/idle_anon$s.txt" | tail -n 1 | awk '{ printf "%.1f", $1 / 1024 }')
  awk -v name="${shells[$s]}" -v s="$s" -v full="$full" -v idle="$idle" -v cn="$curl_null" -v cf="$curl_file" \
    -v cp="$curl_posts" -v mib="$mib" -v rss="$rss_mb" -v idle_rss="$idle_rss_mb" -v anon="$anon_mb" -v idle_anon="$idle_anon_mb" 'BEGIN {
    download = full - idle  # the waits and POSTs of start-up are in both
    printf "shell%d: %s\n", s, name
    printf "  empty folder to hand-off:           %7.3f s  %.2fx curl -o /dev/null throughput\n", full, cn / full
    printf "  its download phase:                 %7.3f s  %7.1f MB/s  %.2fx curl -o /dev/null, %.2fx curl -o file\n",
      download, mib * 1.048576 / download, cn / download, cf / download
    printf "  peak resident memory:               %7.1f MB (the highest of the runs; %.1f MB with nothing to download)\n", rss, idle_rss
    printf "  its own (anonymous) part:           %7.1f MB (%.1f MB with nothing to download)\n", anon, idle_anon
    printf "  nothing to download, to hand-off:   %7.3f s  %.2fx the anchor\n", idle, idle / (1 + cp)
  }'
done
