#!/usr/bin/env bash
# The main job end to end: builds the shell and the release tools, publishes the demo
# content, starts shell-server on 127.0.0.1 over TLS with a local certificate, runs the
# shell from an empty persistent folder through the hand-off, and says where the
# screenshots of the launcher are.
set -euo pipefail

usage() {
  cat <<'TEXT'
usage: scripts/demo.sh [--no-build] [--build-dir DIR] [--language NAME] [--window] [OUTDIR]

  OUTDIR         where everything is written (default out/demo)
  --no-build     use the binaries already built
  --build-dir D  the CMake build folder (default build)
  --language N   the device's system language (default ChineseSimplified)
  --window       show the shell in a desktop window and leave the new-package offer and
                 everything after it to you; closing the window ends the demo
TEXT
}

build=1
build_dir=build
language=ChineseSimplified
out=out/demo
window=0
while [ $# -gt 0 ]; do
  case "$1" in
    -h|--help) usage; exit 0 ;;
    --no-build) build=0 ;;
    --build-dir) shift; build_dir=${1:?--build-dir needs a folder} ;;
    --language) shift; language=${1:?--language needs a name} ;;
    --window) window=1 ;;
    -*) usage >&2; echo "demo: unknown option $1" >&2; exit 2 ;;
    *) out=$1 ;;
  esac
  shift
done

cd "$(dirname "$0")/.."
root=$PWD
if [ "$build" -eq 1 ]; then
  scripts/setup.sh
  generator=()
  command -v ninja >/dev/null && generator=(-G Ninja)
  echo "demo: building"
  cmake -S . -B "$build_dir" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" >/dev/null
  cmake --build "$build_dir" -j "$(nproc)" --target shell shell-publish shell-server demo_content
fi
bin=$(cd "$build_dir" && pwd)
mkdir -p "$out"
out=$(cd "$out" && pwd)
rm -rf "$out/package" "$out/release" "$out/persistent" "$out/screenshots" "$out/resources" "$out/shell.log" "$out/shell.out"

echo "demo: publishing the demo content (the release with the files of examples/update)"
"$bin/tools/shell-publish" build --content "$bin/app/demo_content" --settings examples/publish.settings \
  --package "$out/package" 2>&1 | tail -n 1
rm -rf "$out/release-content"
cp -r "$bin/app/demo_content" "$out/release-content"
cp examples/update/*.ab "$out/release-content/"
"$bin/tools/shell-publish" build --content "$out/release-content" --settings examples/publish.settings \
  --release "$out/release" 2>&1 | tail -n 1
# A newer app package that the server offers; the run declines it and updates in place.
mkdir -p "$out/release/packages"
head -c 300000 /dev/urandom > "$out/release/packages/game_1.apk"
cp examples/server.settings "$out/server.settings"
[ -f "$out/certs/server.pem" ] || tools/make-certs.sh "$out/certs" 30 >/dev/null

echo "demo: starting shell-server on 127.0.0.1"
server_log=$out/server.log
"$bin/tools/shell-server" --root "$out/release" --settings "$out/server.settings" \
  --cert "$out/certs/server.pem" --key "$out/certs/server.key" --host 127.0.0.1 --port 0 --threads 4 \
  2> "$server_log" &
server=$!
trap 'kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true' EXIT
port=
for _ in $(seq 100); do
  port=$(sed -n 's/.*listening on 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$server_log" | head -n 1)
  [ -n "$port" ] && break
  kill -0 "$server" 2>/dev/null || { cat "$server_log" >&2; echo "demo: shell-server did not start" >&2; exit 1; }
  sleep 0.1
done
[ -n "$port" ] || { echo "demo: shell-server did not report its port" >&2; exit 1; }
echo "demo: shell-server listens on port $port"
cat >> "$out/server.settings" <<SETTINGS
min_app_version = 13
package_url = https://127.0.0.1:$port/packages/game_1.apk
package_desc = 发现新版本（1.0），安装包约 0.3 MB。现在下载吗？选择“取消”将继续使用当前版本。
SETTINGS
kill -HUP "$server"

mkdir -p "$out/resources"
cat > "$out/resources/cfg.asset" <<JSON
{ "type": "AppConfig",
  "fields": { "ips": ["https://127.0.0.1:$port"], "selectedIP": 0, "target_SERVER_VERSION": "falcon0704",
              "isNeedConnectServer": true, "sdks": ["def", "xxx"], "selectedSDK": 0 } }
JSON

# One log: the shell sees that its console is the log file and writes each line once, and
# whatever it prints before the log is open lands there too.
run=(--headless --stop-after-handoff --seconds 60 --decline-offer-after 1.5)
if [ "$window" -eq 1 ]; then
  run=(--window --seconds 600)
  echo "demo: running the shell in a window; close it to end the demo"
else
  echo "demo: running the shell through the hand-off"
fi
status=0
"$bin/app/shell" --resources "$out/resources" "${run[@]}" \
  --screenshots "$out/screenshots" --log-file "$out/shell.log" \
  --persistent-data-path="$out/persistent" --streaming-assets-path="$out/package" \
  --app-version=12 --platform=android --language="$language" \
  --setting=trusted_ca_file="$out/certs/ca.pem" >> "$out/shell.log" 2>&1 || status=$?
grep -F "=========================" "$out/shell.log" | sed 's/^/  /'
if [ "$status" -ne 0 ]; then
  tail -n 20 "$out/shell.log" >&2
  echo "demo: the shell stopped before the hand-off (exit $status); log: $out/shell.log" >&2
  exit 1
fi
echo "demo: hand-off reached; log: $out/shell.log"
echo "demo: screenshots of the launcher in $out/screenshots:"
ls "$out/screenshots" | sed 's/^/  /'
