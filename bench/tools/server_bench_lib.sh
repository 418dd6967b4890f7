# Shared by the shell-server load scripts (sourced, not run): a release folder
# with the check paths, certificates, a running server and the check load.
#   bench_args "$@"           --help prints the caller's usage and exits; no BUILD_DIR or an
#                             unknown option is an error
#   bench_need PACKAGE...     installs the Debian packages that are missing (apt-get, non-interactive)
#   bench_prepare WORK        certificates in WORK/certs, release in WORK/www, key and settings
#   bench_start_server BIN WORK [OPTIONS...]   sets $server_pid and $base (https://127.0.0.1:PORT)
#   bench_check_script WORK   WORK/check.lua: wrk's server check POST
#   bench_p99 FILE            the 99th-percentile latency in a wrk --latency report

bench_here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

bench_args() {
  case "${1:-}" in
    -h|--help) usage; exit 0 ;;
    "") usage >&2; exit 2 ;;
    -*) usage >&2; echo "$(basename "$0"): unknown option $1" >&2; exit 2 ;;
  esac
}

bench_need() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "installing ${missing[*]}"
  local sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -q >/dev/null
  "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}" >/dev/null
}

bench_prepare() {
  local work=$1
  "$bench_here/../../tools/make-certs.sh" "$work/certs" >/dev/null
  bench_release=$work/www/falcon0704/release/def/android/ver12
  mkdir -p "$bench_release"
  bench_key="bench-key-$(head -c 12 /dev/urandom | od -An -tx1 | tr -d ' \n')"
  printf 'access_key = %s\nserver_version = 12.3\n' "$bench_key" >"$work/server.conf"
}

bench_start_server() {
  local binary=$1 work=$2
  shift 2
  "$binary" --root "$work/www" --settings "$work/server.conf" --cert "$work/certs/server.pem" \
    --key "$work/certs/server.key" --port 0 "$@" 2>"$work/server.log" &
  server_pid=$!
  for _ in $(seq 50); do grep -q "listening on" "$work/server.log" && break; sleep 0.1; done
  bench_port=$(grep -o 'listening on 127.0.0.1:[0-9]*' "$work/server.log" | cut -d: -f2)
  base=https://127.0.0.1:$bench_port
}

bench_check_script() {
  cat >"$1/check.lua" <<LUA
wrk.method = "POST"
wrk.body = "psw=$bench_key&branch=release&sdk=def&platform=android&majorver=12&userver=12"
wrk.headers["Content-Type"] = "application/x-www-form-urlencoded"
LUA
}

bench_p99() { awk '$1 == "99%" {print $2}' "$1"; }
