#!/usr/bin/env bash
# Bounded fuzz runs: builds the libFuzzer targets with clang into build-fuzz and
# runs each under the address and undefined-behaviour sanitizers for its share
# of FUZZ_SECONDS (default 120 in all): the IL loader and translator (seeded with
# the assemblies and symbol files that mcs compiles from the fixtures and test
# programs), the asset-bundle reader, and the parsers of outside and local input:
# the update manifest, the check reply, the launcher texts, the package file list,
# JSON prefabs and data assets, the preferences file, PNG and JPEG, shell-server's
# settings file and number text, each seeded with real files; the nav-mesh and animator-controller readers and the
# interpreter host's load-and-run path.
# A crash leaves its input in build-fuzz/crashes/<target>/ and fails the
# script; once fixed, copy the input into the target's seed or regressions folder.
set -euo pipefail
cd "$(dirname "$0")/.."

case "${1:-}" in
  "") ;;
  -h|--help)
    sed -n '2,12p' "$0" | sed 's/^# \{0,1\}//'
    echo "usage: scripts/fuzz.sh   (environment: FUZZ_SECONDS, default 120; FUZZ_JOBS, parallel"
    echo "                          builds and runs, default the number of processors, at most 8)"
    exit 0 ;;
  *) echo "fuzz.sh: takes no arguments, not $1 (the time is FUZZ_SECONDS; see --help)" >&2; exit 2 ;;
esac

total=${FUZZ_SECONDS:-120}
dir=build-fuzz
command -v clang++ >/dev/null || { echo "fuzz.sh: clang++ not found (Debian package clang)" >&2; exit 1; }
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)

# name | CMake option | executable in the build tree | seed folders | share of the time
targets=(
  "ilvm_load_fuzzer|ILVM_FUZZ|tests/ilvm/fuzz/ilvm_load_fuzzer|$dir/tests/ilvm/metadata/fixtures $dir/tests/ilvm/runtime/fixtures/programs $dir/tests/ilvm/conformance tests/ilvm/fuzz/regressions|6"
  "engine_io_bundle_fuzzer|ENGINE_IO_FUZZ|tests/engine/io/engine_io_bundle_fuzzer|tests/engine/io/bundle_seeds|3"
  "shell_manifest_fuzzer|SHELL_FUZZ|tests/shell/updater/shell_manifest_fuzzer|tests/shell/updater/fuzz_seeds/manifest|1"
  "shell_check_reply_fuzzer|SHELL_FUZZ|tests/shell/updater/shell_check_reply_fuzzer|tests/shell/updater/fuzz_seeds/check_reply|1"
  "shell_lan_texts_fuzzer|SHELL_FUZZ|tests/shell/updater/shell_lan_texts_fuzzer|tests/shell/updater/fuzz_seeds/lan_texts|1"
  "shell_file_list_fuzzer|SHELL_FUZZ|tests/shell/updater/shell_file_list_fuzzer|tests/shell/updater/fuzz_seeds/file_list|1"
  "shell_json_asset_fuzzer|SHELL_FUZZ|tests/shell/updater/shell_json_asset_fuzzer|tests/shell/updater/fuzz_seeds/json_asset|1"
  "engine_preferences_fuzzer|SHELL_FUZZ|tests/engine/device/engine_preferences_fuzzer|tests/engine/device/fuzz_seeds|1"
  "engine_image_fuzzer|SHELL_FUZZ|tests/engine/render/engine_image_fuzzer|tests/engine/render/image_seeds|1"
  "tools_server_settings_fuzzer|SHELL_FUZZ|tests/tools/tools_server_settings_fuzzer|tests/tools/fuzz_seeds/server_settings|1"
  "ilvm_number_parse_fuzzer|SHELL_FUZZ|tests/ilvm/text/ilvm_number_parse_fuzzer|tests/ilvm/text/fuzz_seeds|1"
  "tools_reply_round_trip_fuzzer|SHELL_FUZZ|tests/tools/tools_reply_round_trip_fuzzer|tests/tools/fuzz/settings_seeds|1"
  "engine_nav_mesh_fuzzer|SHELL_FUZZ|tests/engine/navigation/engine_nav_mesh_fuzzer|tests/engine/navigation/mesh_seeds|1"
  "engine_anim_controller_fuzzer|SHELL_FUZZ|tests/engine/anim/engine_anim_controller_fuzzer|tests/engine/anim/controller_seeds|1"
  # The interpreter host's load-and-run path: any bytes as hotfix.dll, seeded with the host's test modules.
  "hotfix_host_load_fuzzer|HOTFIX_HOST_FUZZ|tests/shell/hotfix_host/hotfix_host_load_fuzzer|$dir/tests/shell/hotfix_host/modules tests/shell/hotfix_host/fuzz/regressions|1"
  "tools_request_fuzzer|SHELL_FUZZ|tests/tools/tools_request_fuzzer|tests/tools/fuzz/request_seeds|1"
)

options=()
names=()
for t in "${targets[@]}"; do
  IFS='|' read -r name option _ _ _ <<<"$t"
  options+=("-D$option=ON")
  names+=("$name")
done

mkdir -p "$dir"
echo "fuzz: building ${names[*]} with clang in $dir"
# The function-type check is left out: Debian's clang cannot emit it for some coroutines
# ("cannot represent a difference across sections"). Line tables are all the debug
# information a crash's stack trace needs, and cost far less to compile than -g.
cmake -S . -B "$dir" "${generator[@]}" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -gline-tables-only -DNDEBUG" \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize=function -fno-sanitize-recover=undefined" \
  "${options[@]}" -DSHELL_BUILD_TESTS=ON -DSHELL_BUILD_BENCHMARKS=OFF >"$dir/configure.log" 2>&1 ||
  { cat "$dir/configure.log" >&2; exit 1; }
parallel=${FUZZ_JOBS:-$(nproc)}
[[ "$parallel" =~ ^[1-9][0-9]*$ ]] || { echo "fuzz.sh: FUZZ_JOBS must be a positive number, not $parallel" >&2; exit 2; }
[ "$parallel" -gt 8 ] && parallel=8
cmake --build "$dir" --target "${names[@]}" -j "$parallel"
echo "fuzz: built in $((SECONDS / 60))m$((SECONDS % 60))s"

shares=0
for t in "${targets[@]}"; do
  IFS='|' read -r _ _ _ _ share <<<"$t"
  shares=$((shares + share))
done

# One target's run; its report is printed when it ends, so parallel runs do not interleave.
fuzz_one() {
  local name=$1 executable=$2 seeds=$3 seconds=$4
  local corpus=$dir/corpus/$name crashes=$dir/crashes/$name
  mkdir -p "$corpus" "$crashes"
  for seed in $seeds; do
    # The loader's generated thousand-class module is too large to be a useful seed.
    [ -d "$seed" ] && find "$seed" -maxdepth 1 -type f ! -name 'many.*' ! -name '*.actual' -exec cp {} "$corpus"/ \;
  done
  if ! ASAN_OPTIONS=detect_leaks=1 "$dir/$executable" "$corpus" \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
    -artifact_prefix="$crashes/" -print_final_stats=1 2>"$dir/$name.log"; then
    tail -60 "$dir/$name.log" >&2
    echo "fuzz: $name FAILED, input in $crashes" >&2
    return 1
  fi
  echo "fuzz: $name ran ${seconds}s, $(sed -n 's/^stat::number_of_executed_units: *//p' "$dir/$name.log") inputs"
}

# Each target keeps its share of the time; up to $parallel of them run side by side, one
# core each, so the runs take the total time divided by the cores rather than all of it.
echo "fuzz: ${total}s in all, $parallel at a time"
pids=()
for t in "${targets[@]}"; do
  IFS='|' read -r name _ executable seeds share <<<"$t"
  seconds=$((total * share / shares))
  [ "$seconds" -lt 1 ] && seconds=1
  while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do wait -n || true; done
  fuzz_one "$name" "$executable" "$seeds" "$seconds" &
  pids+=($!)
done
failed=0
for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
[ "$failed" -eq 0 ] || exit 1
echo "fuzz: no failures in ${total}s"
