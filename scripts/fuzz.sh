#!/usr/bin/env bash
# Bounded fuzz run of the IL loader: builds the libFuzzer target with clang into
# build-fuzz and runs it for FUZZ_SECONDS (default 60), seeded with the
# assemblies and debug files that mcs compiles from the loader's fixtures.
# A crash leaves its input in build-fuzz/crashes and fails the script; copy
# the input into tests/ilvm/fuzz/regressions/ once it is fixed.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${1:-}" = "--help" ] || [ "${1:-}" = "-h" ]; then
  sed -n '2,6p' "$0" | sed 's/^# \{0,1\}//'
  echo "usage: scripts/fuzz.sh   (environment: FUZZ_SECONDS, default 60)"
  exit 0
fi

seconds=${FUZZ_SECONDS:-60}
dir=build-fuzz
command -v clang++ >/dev/null || { echo "fuzz.sh: clang++ not found (Debian package clang)" >&2; exit 1; }
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)

mkdir -p "$dir"
echo "fuzz: building the loader's fuzz target with clang in $dir"
cmake -S . -B "$dir" "${generator[@]}" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address" \
  -DILVM_FUZZ=ON -DSHELL_BUILD_TESTS=ON -DSHELL_BUILD_BENCHMARKS=OFF >"$dir/configure.log" 2>&1 ||
  { cat "$dir/configure.log" >&2; exit 1; }
jobs=$(nproc); [ "$jobs" -gt 8 ] && jobs=8
cmake --build "$dir" --target ilvm_load_fuzzer -j "$jobs"

corpus=$dir/corpus
mkdir -p "$corpus" "$dir/crashes"
cp "$dir"/tests/ilvm/metadata/fixtures/{features,hello}* "$corpus"/ 2>/dev/null || echo "fuzz: no compiled fixtures (mcs missing?), seeding from regressions only"
if [ -d tests/ilvm/fuzz/regressions ]; then
  find tests/ilvm/fuzz/regressions -type f -exec cp {} "$corpus"/ \;
fi

echo "fuzz: running for ${seconds}s"
ASAN_OPTIONS=detect_leaks=1 "$dir/tests/ilvm/fuzz/ilvm_load_fuzzer" "$corpus" \
  -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
  -artifact_prefix="$dir/crashes/" -print_final_stats=1 2>"$dir/fuzz.log" ||
  { tail -60 "$dir/fuzz.log" >&2; echo "fuzz: FAILED, input in $dir/crashes" >&2; exit 1; }
grep -E "^stat::number_of_executed_units|^stat::peak_rss_mb" "$dir/fuzz.log" || true
echo "fuzz: no failures in ${seconds}s"
