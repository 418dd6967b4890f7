#!/usr/bin/env bash
# Builds everything and runs every test: once in a normal build, once under
# AddressSanitizer and UndefinedBehaviorSanitizer, the suites that hand work to other threads
# (the log printers, the body file's writer) under ThreadSanitizer, then the bounded fuzz runs.
set -euo pipefail

usage() {
  cat <<'TEXT'
usage: scripts/test.sh [--jobs N]

Installs what is missing (scripts/setup.sh), checks the format of every C++ file
(scripts/check-format.sh), then builds and runs every test in build/,
again under the address and undefined-behaviour sanitizers in build-sanitize/, the
on-screen log printers (logged to from eight threads) and the web layer's body file writer
(a worker thread) under ThreadSanitizer in build-tsan/,
and runs the bounded fuzz runs (scripts/fuzz.sh, into build-fuzz/). Stops at the first
failure. Each phase prints its wall time as it ends, and the run closes with all of them.

  --jobs N   parallel compile and test jobs (default: the number of processors)
  --help     show this text
TEXT
}

jobs=$(nproc)
while [ $# -gt 0 ]; do
  case "$1" in
    -h|--help) usage; exit 0 ;;
    -j|--jobs)
      [[ $# -ge 2 && "$2" =~ ^[1-9][0-9]*$ ]] || { echo "test.sh: --jobs needs a positive number" >&2; exit 2; }
      jobs=$2; shift ;;
    *) usage >&2; echo "test.sh: unknown argument $1" >&2; exit 2 ;;
  esac
  shift
done

cd "$(dirname "$0")/.."

# Each phase prints its wall time when it ends; the run ends with all of them.
phase_name=
phase_began=$SECONDS
durations=()
minutes() { printf '%dm%02ds' $(($1 / 60)) $(($1 % 60)); }
end_phase() {
  [ -n "$phase_name" ] || return 0
  local took=$((SECONDS - phase_began))
  echo "== $phase_name: $(minutes "$took") =="
  durations+=("$(printf '%-62s %s' "$phase_name" "$(minutes "$took")")")
  phase_name=
}
phase() {
  end_phase
  phase_name=$1
  phase_began=$SECONDS
  echo "== $phase_name =="
}

phase "packages"
scripts/setup.sh
phase "format"
scripts/check-format.sh

generator=()
command -v ninja >/dev/null && generator=(-G Ninja)

run_suite() {
  local name=$1 dir=$2; shift 2
  phase "$name: build"
  cmake -S . -B "$dir" "${generator[@]}" -DSHELL_WERROR=ON "$@"
  cmake --build "$dir" -j "$jobs"
  phase "$name: run"
  ctest --test-dir "$dir" -j "$jobs" --output-on-failure --timeout 300
}

# Optimised without debug information (the same flags as scripts/demo.sh, so the two share
# build/); the sanitizer builds keep assertions on and optimise with -Og, which compiles in
# about 60% of -O1's time (the instrumented code is what costs) and runs the tests as fast.
run_suite "tests" build -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
  -DSHELL_BUILD_TESTS=ON -DSHELL_BUILD_BENCHMARKS=ON
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  run_suite "tests under address and undefined-behaviour sanitizers" build-sanitize \
  -DSHELL_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-Og" -DSHELL_BUILD_TESTS=ON -DSHELL_BUILD_BENCHMARKS=OFF

phase "log printers and body file writer under ThreadSanitizer: build"
cmake -S . -B build-tsan "${generator[@]}" -DSHELL_WERROR=ON -DSHELL_SANITIZE_THREAD=ON -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS_DEBUG="-Og" -DSHELL_BUILD_TESTS=ON -DSHELL_BUILD_BENCHMARKS=OFF
cmake --build build-tsan -j "$jobs" --target shell_diagnostics_tests engine_net_tests
phase "log printers and body file writer under ThreadSanitizer: run"
TSAN_OPTIONS=halt_on_error=1 build-tsan/tests/shell/diagnostics/shell_diagnostics_tests --gtest_filter='LogPrinters.*'
TSAN_OPTIONS=halt_on_error=1 build-tsan/tests/engine/net/engine_net_tests --gtest_filter='BodySinkTest.*'

if [ -x scripts/fuzz.sh ]; then
  phase "bounded fuzz runs"
  FUZZ_JOBS=$jobs scripts/fuzz.sh
fi
end_phase
printf '%s\n' "${durations[@]}"
printf '%-62s %s\n' "all" "$(minutes "$SECONDS")"
echo "all tests passed"
