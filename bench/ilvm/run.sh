#!/usr/bin/env bash
# Interpreter benchmarks: each program runs under ilrun and under mono's interpreter in
# the same run, alternating, several times; the table shows the best time of each and
# the speed-up of ilrun (mono time / ilrun time), with the geometric mean.
set -euo pipefail

usage() {
  cat <<'TEXT'
usage: bench/ilvm/run.sh [--ilrun PATH] [--reps N] [PROGRAM...]

Compiles the programs in bench/ilvm/programs (or the ones named, e.g. recursion) with mcs,
then runs each N times under ilrun and under "mono --interpreter", alternating, and prints
the best wall time of each, the speed-up of ilrun and the geometric mean of the speed-ups.
A speed-up above 1 means ilrun is faster. Outputs of the two runtimes must agree.

  --ilrun PATH  the ilrun executable (default: the newest build*/ilvm/ilrun/ilrun, then PATH)
  --reps N      repetitions per runtime (default 3)
  --help        show this text
TEXT
}

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
ilrun=""
reps=3
names=()
while [[ $# -gt 0 ]]; do
  case "$1" in
    --ilrun) [[ $# -ge 2 ]] || { echo "run.sh: --ilrun needs a path" >&2; exit 2; }; ilrun="$2"; shift 2 ;;
    --reps) [[ $# -ge 2 && "$2" =~ ^[1-9][0-9]*$ ]] || { echo "run.sh: --reps needs a positive number" >&2; exit 2; }; reps="$2"; shift 2 ;;
    --help|-h) usage; exit 0 ;;
    -*) echo "run.sh: unknown option $1 (see --help)" >&2; exit 2 ;;
    *) names+=("${1%.cs}"); shift ;;
  esac
done

command -v mcs >/dev/null || { echo "run.sh: mcs not found (install mono-mcs)" >&2; exit 2; }
command -v mono >/dev/null || { echo "run.sh: mono not found (install mono-runtime)" >&2; exit 2; }
if [[ -z "$ilrun" ]]; then
  ilrun="$(ls -t "$root"/build*/ilvm/ilrun/ilrun 2>/dev/null | head -n 1 || true)"
  [[ -n "$ilrun" ]] || ilrun="$(command -v ilrun || true)"
fi
if [[ -z "$ilrun" || ! -x "$ilrun" ]]; then
  echo "run.sh: ilrun NOT FOUND${ilrun:+ at $ilrun}; build the ilrun target or pass --ilrun PATH." >&2
  echo "run.sh: timing mono only; the ilrun column shows 'missing'." >&2
  ilrun=""
fi
if [[ ${#names[@]} -eq 0 ]]; then
  for source in "$here"/programs/*.cs; do names+=("$(basename "$source" .cs)"); done
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export LC_ALL=C LANG=C

# Runs a command once; prints its wall time in milliseconds, or FAIL.
time_run() {
  local out="$1"; shift
  local start end
  start=$(date +%s%N)
  if "$@" > "$out" 2> "$out.err"; then
    end=$(date +%s%N)
    echo $(( (end - start) / 1000000 ))
  else
    echo FAIL
  fi
}

min() { if [[ "$1" == "" || "$2" -lt "$1" ]]; then echo "$2"; else echo "$1"; fi; }

rows=()
speedups=()
failures=0
for name in "${names[@]}"; do
  source="$here/programs/$name.cs"
  [[ -f "$source" ]] || { echo "run.sh: no program $source" >&2; exit 2; }
  mcs -nologo -warn:0 -out:"$work/$name.exe" "$source"
  best_mono=""; best_ilrun=""; note=""
  for ((rep = 1; rep <= reps; rep++)); do
    echo "  $name: run $rep of $reps" >&2
    t=$(time_run "$work/$name.mono" mono --interpreter "$work/$name.exe")
    [[ "$t" == FAIL ]] && { note="mono failed"; break; }
    best_mono=$(min "$best_mono" "$t")
    [[ -n "$ilrun" ]] || continue
    t=$(time_run "$work/$name.ilrun" "$ilrun" "$work/$name.exe")
    if [[ "$t" == FAIL ]]; then
      note="ILRUN FAILED: $(head -c 200 "$work/$name.ilrun.err" | tr '\n' ' ')"
      best_ilrun=""
      break
    fi
    if ! cmp -s "$work/$name.mono" "$work/$name.ilrun"; then
      note="OUTPUT DIFFERS: ilrun printed '$(head -c 80 "$work/$name.ilrun" | tr '\n' ' ')'"
      best_ilrun=""
      break
    fi
    best_ilrun=$(min "$best_ilrun" "$t")
  done
  if [[ -n "$best_mono" && -n "$best_ilrun" ]]; then
    speedup=$(awk -v m="$best_mono" -v i="$best_ilrun" 'BEGIN { printf "%.2f", m / (i > 0 ? i : 1) }')
    speedups+=("$speedup")
    rows+=("$(printf '%-16s %10s %10s %9sx' "$name" "$best_mono" "$best_ilrun" "$speedup")")
  else
    [[ -n "$ilrun" ]] && failures=$((failures + 1))
    ilrun_column=missing
    [[ -n "$ilrun" ]] && ilrun_column=-
    rows+=("$(printf '%-16s %10s %10s %10s  %s' "$name" "${best_mono:--}" "$ilrun_column" "-" "$note")")
  fi
done

printf '%-16s %10s %10s %10s\n' program "mono ms" "ilrun ms" speed-up
printf '%s\n' "${rows[@]}"
if [[ ${#speedups[@]} -gt 0 ]]; then
  geomean=$(printf '%s\n' "${speedups[@]}" | awk '{ s += log($1) } END { printf "%.2f", exp(s / NR) }')
  printf '%-16s %10s %10s %9sx  (%d of %d programs)\n' "geometric mean" "" "" "$geomean" "${#speedups[@]}" "${#names[@]}"
fi
[[ -n "$ilrun" ]] || echo "ilrun missing: no speed-ups measured" >&2
[[ $failures == 0 ]] || { echo "$failures program(s) failed under ilrun" >&2; exit 1; }
