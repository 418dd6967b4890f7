#!/usr/bin/env bash
# The main job end to end: builds the shell and the release tools, publishes the demo
# content, starts shell-server on 127.0.0.1 over TLS with a local certificate, runs the
# shell from an empty persistent folder through the update to the downloaded game module
# running in the interpreter, tours the map the module opens (a scripted pan and zoom of its
# camera, a picture at each step) and says where the screenshots are. With --cold-update the run
# accepts the new-package offer instead: it downloads the package and ends at the Java
# bridge's install call.
set -euo pipefail

usage() {
  cat <<'TEXT'
usage: scripts/demo.sh [--no-build] [--build-dir DIR] [--language NAME] [--cold-update] [--window] [OUTDIR]

  OUTDIR         where everything is written (default out/demo)
  --no-build     use the binaries already built
  --build-dir D  the CMake build folder (default build)
  --language N   the device's system language (default ChineseSimplified)
  --cold-update  accept the new-package offer: download the package and hand it to the
                 installer through the Java bridge, instead of declining and updating
                 in place
  --window       show the shell in a desktop window and leave the new-package offer and
                 everything after it to you; closing the window ends the demo
TEXT
}

build=1
build_dir=build
language=ChineseSimplified
cold=0
out=out/demo
window=0
while [ $# -gt 0 ]; do
  case "$1" in
    -h|--help) usage; exit 0 ;;
    --no-build) build=0 ;;
    --build-dir) shift; build_dir=${1:?--build-dir needs a folder} ;;
    --language) shift; language=${1:?--language needs a name} ;;
    --cold-update) cold=1 ;;
    --window) window=1 ;;
    -*) usage >&2; echo "demo: unknown option $1" >&2; exit 2 ;;
    *) [ -z "${out_given:-}" ] || { usage >&2; echo "demo: one OUTDIR only, not also $1" >&2; exit 2; }
       out=$1; out_given=1 ;;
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
rm -rf "$out/package" "$out/release" "$out/persistent" "$out/screenshots" "$out/resources" "$out/shell.log" "$out/shell.out" "$out/events.jsonl"

echo "demo: publishing the demo content (the release with the files of examples/update)"
"$bin/tools/shell-publish" build --content "$bin/app/demo_content" --settings examples/publish.settings \
  --package "$out/package" 2>&1 | tail -n 1
rm -rf "$out/release-content"
cp -r "$bin/app/demo_content" "$out/release-content"
cp examples/update/*.ab "$out/release-content/"
"$bin/tools/shell-publish" build --content "$out/release-content" --settings examples/publish.settings \
  --release "$out/release" 2>&1 | tail -n 1
# A newer app package that the server offers; the run declines it and updates in place
# (or, with --cold-update, downloads it for installation).
mkdir -p "$out/release/packages"
head -c 300000 /dev/urandom > "$out/release/packages/game_1.apk"
cp examples/server.settings "$out/server.settings"
[ -f "$out/certs/server.pem" ] || tools/make-certs.sh "$out/certs" 30 >/dev/null

echo "demo: starting shell-server on 127.0.0.1"
server_log=$out/server.log
"$bin/tools/shell-server" --root "$out/release" --settings "$out/server.settings" \
  --cert "$out/certs/server.pem" --key "$out/certs/server.key" --host 127.0.0.1 --port 0 --threads 4 \
  --events "$out/events.jsonl" 2> "$server_log" &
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
sed -i '/^package_size_mb/d' "$out/server.settings"
cat >> "$out/server.settings" <<SETTINGS
package_size_mb = 0.29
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
if [ "$window" -eq 1 ]; then
  echo "demo: running the shell in a window; close it to end the demo"
  answer=(--window --seconds 600)
elif [ "$cold" -eq 1 ]; then
  echo "demo: running the shell through the cold update"
  answer=(--headless --seconds 60 --accept-offer-after 1.5)
else
  echo "demo: running the shell through the update to the game module"
  answer=(--headless --seconds 60 --stop-after-handoff --after-handoff-seconds 5 --decline-offer-after 1.5 --map-tour)
fi
status=0
"$bin/app/shell" --resources "$out/resources" "${answer[@]}" \
  --screenshots "$out/screenshots" --log-file "$out/shell.log" \
  --persistent-data-path="$out/persistent" --streaming-assets-path="$out/package" \
  --app-version=12 --platform=android --language="$language" \
  --setting=trusted_ca_file="$out/certs/ca.pem" \
  --setting=event_collector_url="https://127.0.0.1:$port/collect" \
  --setting=demo_billing_message='{"orderId":"GPA.0001-demo","productId":"gems_100","state":"purchased"}' \
  >> "$out/shell.log" 2>&1 || status=$?
grep -F "=========================" "$out/shell.log" | sed 's/^/  /'
if [ "$cold" -eq 1 ]; then
  if [ "$status" -ne 0 ] || ! grep -q "shell: the Java bridge was asked to install" "$out/shell.log"; then
    tail -n 20 "$out/shell.log" >&2
    echo "demo: the shell stopped before the install call (exit $status); log: $out/shell.log" >&2
    exit 1
  fi
  grep -F "shell: the Java bridge was asked to install" "$out/shell.log" | sed 's/^/  /'
  echo "demo: package downloaded and handed to the installer; log: $out/shell.log"
elif [ "$status" -ne 0 ]; then
  tail -n 20 "$out/shell.log" >&2
  echo "demo: the shell stopped before the game module was entered (exit $status); log: $out/shell.log" >&2
  exit 1
else
  echo "demo: the game module ran; its log lines (each also carries its module call stack):"
  sed -n '/hotfixptah=/,$p' "$out/shell.log" | grep '^\[' | grep -v '^\[info\] screenshot' | sed 's/^/  /'
  echo "demo: log: $out/shell.log"
  echo "demo: SDK events stored by shell-server's collector ($out/events.jsonl):"
  sed 's/^/  /' "$out/events.jsonl" 2>/dev/null || true
fi
echo "demo: screenshots in $out/screenshots:"
ls "$out/screenshots" | sed 's/^/  /'
