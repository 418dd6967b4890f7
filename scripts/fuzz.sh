#!/usr/bin/env bash
# Bounded fuzz runs: builds the libFuzzer targets with clang into build-fuzz and
# runs each for its share of FUZZ_SECONDS (default 60 in all): the IL loader and
# translator (two thirds, seeded with the assemblies and symbol files that mcs
# compiles from the fixtures and test programs) and the asset-bundle reader (one third).
# A crash leaves its input in build-fuzz/crashes/<target>/ and fails the
# script; once fixed, copy the input into the target's regressions folder.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${1:-}" = "--help" ] || [ "${1:-}" = "-h" ]; then
  sed -n '2,7p' "$0" | sed 's/^# \{0,1\}//'
  echo "usage: scripts/fuzz.sh   (environment: FUZZ_SECONDS, default 60)"
  exit 0
fi

total=${FUZZ_SECONDS:-60}
dir=build-fuzz
command -v clang++ >/dev/null || { echo "fuzz.sh: clang++ not found (Debian package clang)" >&2; exit 1; }
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)

# name | CMake option | executable in the build tree | seed folders | share of the time (thirds)
targets=(
  "ilvm_load_fuzzer|ILVM_FUZZ|tests/ilvm/fuzz/ilvm_load_fuzzer|$dir/tests/ilvm/metadata/fixtures $dir/tests/ilvm/runtime/fixtures/programs $dir/tests/ilvm/conformance tests/ilvm/fuzz/regressions|2"
  "engine_io_bundle_fuzzer|ENGINE_IO_FUZZ|tests/engine/io/engine_io_bundle_fuzzer|tests/engine/io/bundle_seeds|1"
  "tools_reply_round_trip_fuzzer|TOOLS_FUZZ|tests/tools/tools_reply_round_trip_fuzzer|tests/tools/fuzz/settings_seeds|1"
  "tools_request_fuzzer|TOOLS_FUZZ|tests/tools/tools_request_fuzzer|tests/tools/fuzz/request_seeds|1"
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
cmake -S . -B "$dir" "${generator[@]}" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address" \
  "${options[@]}" -DSHELL_BUILD_TESTS=ON -DSHELL_BUILD_BENCHMARKS=OFF >"$dir/configure.log" 2>&1 ||
  { cat "$dir/configure.log" >&2; exit 1; }
jobs=$(nproc); [ "$jobs" -gt 8 ] && jobs=8
cmake --build "$dir" --target "${names[@]}" -j "$jobs"

shares=0
for t in "${targets[@]}"; do
  IFS='|' read -r _ _ _ _ share <<<"$t"
  shares=$((shares + share))
done

for t in "${targets[@]}"; do
  IFS='|' read -r name _ executable seeds share <<<"$t"
  seconds=$((total * share / shares))
  [ "$seconds" -lt 1 ] && seconds=1
  corpus=$dir/corpus/$name
  crashes=$dir/crashes/$name
  mkdir -p "$corpus" "$crashes"
  for seed in $seeds; do
    # The loader's generated thousand-class module is too large to be a useful seed.
    [ -d "$seed" ] && find "$seed" -maxdepth 1 -type f ! -name 'many.*' ! -name '*.actual' -exec cp {} "$corpus"/ \;
  done
  echo "fuzz: $name for ${seconds}s"
  ASAN_OPTIONS=detect_leaks=1 "$dir/$executable" "$corpus" \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
    -artifact_prefix="$crashes/" -print_final_stats=1 2>"$dir/$name.log" ||
    { tail -60 "$dir/$name.log" >&2; echo "fuzz: $name FAILED, input in $crashes" >&2; exit 1; }
  grep -E "^stat::number_of_executed_units" "$dir/$name.log" || true
done
echo "fuzz: no failures in ${total}s"
