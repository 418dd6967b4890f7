#!/usr/bin/env bash
# Interpreter benchmarks: each program runs under mono's interpreter, mono's JIT and ilrun
# in the same run, interleaved, several times; the table shows the median time of each and
# ilrun's time as a fraction of each mono's, with the geometric means.
set -euo pipefail

usage() {
  cat <<'TEXT'
usage: bench/ilvm/run.sh [--ilrun PATH] [--reps N] [PROGRAM...]

Compiles the programs in bench/ilvm/programs (or the ones named, e.g. recursion) with mcs,
then runs each N times under "mono --interpreter", under mono's JIT and under ilrun,
interleaved, and prints the median wall time of each and ilrun's time as a fraction of
the interpreter's and of the JIT's ("0.40x" means ilrun takes 40 % of mono's time), with
the geometric means of the fractions. Outputs of the three runs must agree.

  --ilrun PATH  the ilrun executable (default: the newest build*/ilvm/ilrun/ilrun, then PATH)
  --reps N      repetitions per runtime (default 5)
  --help        show this text
TEXT
}

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
ilrun=""
reps=5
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

median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : int((v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
ratio() { awk -v i="$1" -v m="$2" 'BEGIN { printf "%.2f", i / (m > 0 ? m : 1) }'; }
geomean() { printf '%s\n' "$@" | awk '{ s += log($1) } END { printf "%.2f", exp(s / NR) }'; }

rows=()
vs_interp=()
vs_jit=()
failures=0
for name in "${names[@]}"; do
  source="$here/programs/$name.cs"
  [[ -f "$source" ]] || { echo "run.sh: no program $source" >&2; exit 2; }
  mcs -nologo -warn:0 -out:"$work/$name.exe" "$source"
  interp_times=(); jit_times=(); ilrun_times=(); note=""
  for ((rep = 1; rep <= reps; rep++)); do
    echo "  $name: run $rep of $reps" >&2
    t=$(time_run "$work/$name.mono" mono --interpreter "$work/$name.exe")
    [[ "$t" == FAIL ]] && { note="mono failed"; break; }
    interp_times+=("$t")
    t=$(time_run "$work/$name.jit" mono "$work/$name.exe")
    [[ "$t" == FAIL ]] && { note="mono's JIT failed"; break; }
    cmp -s "$work/$name.mono" "$work/$name.jit" || { note="mono's JIT and interpreter disagree"; break; }
    jit_times+=("$t")
    [[ -n "$ilrun" ]] || continue
    t=$(time_run "$work/$name.ilrun" "$ilrun" "$work/$name.exe")
    if [[ "$t" == FAIL ]]; then
      note="ILRUN FAILED: $(head -c 200 "$work/$name.ilrun.err" | tr '\n' ' ')"
      ilrun_times=()
      break
    fi
    if ! cmp -s "$work/$name.mono" "$work/$name.ilrun"; then
      note="OUTPUT DIFFERS: ilrun printed '$(head -c 80 "$work/$name.ilrun" | tr '\n' ' ')'"
      ilrun_times=()
      break
    fi
    ilrun_times+=("$t")
  done
  interp_ms=""; jit_ms=""
  [[ ${#interp_times[@]} -gt 0 ]] && interp_ms=$(median "${interp_times[@]}")
  [[ ${#jit_times[@]} -gt 0 ]] && jit_ms=$(median "${jit_times[@]}")
  if [[ -z "$note" && ${#ilrun_times[@]} -gt 0 ]]; then
    ilrun_ms=$(median "${ilrun_times[@]}")
    r_interp=$(ratio "$ilrun_ms" "$interp_ms")
    r_jit=$(ratio "$ilrun_ms" "$jit_ms")
    vs_interp+=("$r_interp")
    vs_jit+=("$r_jit")
    rows+=("$(printf '%-16s %10s %10s %10s %9sx %9sx' "$name" "$interp_ms" "$jit_ms" "$ilrun_ms" "$r_interp" "$r_jit")")
  else
    [[ -n "$ilrun" ]] && failures=$((failures + 1))
    ilrun_column=missing
    [[ -n "$ilrun" ]] && ilrun_column=-
    rows+=("$(printf '%-16s %10s %10s %10s %10s %10s  %s' "$name" "${interp_ms:--}" "${jit_ms:--}" "$ilrun_column" - - "$note")")
  fi
done

printf '%-16s %10s %10s %10s %10s %10s\n' program "interp ms" "jit ms" "ilrun ms" "/interp" "/jit"
printf '%s\n' "${rows[@]}"
if [[ ${#vs_interp[@]} -gt 0 ]]; then
  printf '%-16s %10s %10s %10s %9sx %9sx  (%d of %d programs)\n' "geometric mean" "" "" "" \
    "$(geomean "${vs_interp[@]}")" "$(geomean "${vs_jit[@]}")" "${#vs_interp[@]}" "${#names[@]}"
fi
[[ -n "$ilrun" ]] || echo "ilrun missing: no ratios measured" >&2
[[ $failures == 0 ]] || { echo "$failures program(s) failed under ilrun" >&2; exit 1; }
