#!/usr/bin/env bash
# Builds everything and runs every test: once in a normal build, once under
# AddressSanitizer and UndefinedBehaviorSanitizer, then the bounded fuzz runs.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

jobs=$(nproc)
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)

run_suite() {
  local dir=$1; shift
  cmake -S . -B "$dir" "${generator[@]}" -DSHELL_WERROR=ON "$@"
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" -j "$jobs" --output-on-failure --timeout 300
}

# Optimised without debug information (the same flags as scripts/demo.sh, so the two share
# build/); the sanitizer build keeps assertions on and optimises lightly, which halves its
# compile time against -O2 -g and still runs the tests quickly.
echo "== tests =="
run_suite build -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
  -DSHELL_BUILD_TESTS=ON -DSHELL_BUILD_BENCHMARKS=ON
echo "== tests under address and undefined-behaviour sanitizers =="
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  run_suite build-sanitize -DSHELL_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1" \
  -DSHELL_BUILD_TESTS=ON -DSHELL_BUILD_BENCHMARKS=OFF

if [ -x scripts/fuzz.sh ]; then
  echo "== bounded fuzz runs =="
  scripts/fuzz.sh
fi
echo "all tests passed"
