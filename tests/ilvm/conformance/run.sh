#!/usr/bin/env bash
# Runs the conformance programs outside CTest, against any runtime, or rewrites the
# expected files from mono.
set -euo pipefail

usage() {
  cat <<'TEXT'
usage: run.sh [--runtime ilrun|mono|PATH] [--update] [PROGRAM...]

Compiles each program in programs/ (or the ones named, e.g. 03_control) with mcs into a
temporary folder and compares its output with programs/<name>.expected.

  --runtime R   run under R: "mono", "ilrun" (searched in build folders and PATH), or a path
                (default: mono)
  --update      write programs/<name>.expected from mono's output instead of comparing
  --help        show this text
TEXT
}

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
runtime=mono
update=0
names=()
while [[ $# -gt 0 ]]; do
  case "$1" in
    --runtime) [[ $# -ge 2 ]] || { echo "run.sh: --runtime needs a value" >&2; exit 2; }; runtime="$2"; shift 2 ;;
    --update) update=1; shift ;;
    --help|-h) usage; exit 0 ;;
    -*) echo "run.sh: unknown option $1 (see --help)" >&2; exit 2 ;;
    *) names+=("${1%.cs}"); shift ;;
  esac
done

if [[ "$update" == 1 ]]; then runtime=mono; fi
if [[ "$runtime" == ilrun ]]; then
  found="$(ls -t "$here"/../../../build*/ilvm/ilrun/ilrun 2>/dev/null | head -n 1 || true)"
  runtime="${found:-$(command -v ilrun || true)}"
  [[ -n "$runtime" ]] || { echo "run.sh: ilrun not found; build the ilrun target first" >&2; exit 2; }
fi
command -v mcs >/dev/null || { echo "run.sh: mcs not found (install mono-mcs)" >&2; exit 2; }
command -v "$runtime" >/dev/null || [[ -x "$runtime" ]] || { echo "run.sh: runtime $runtime not found" >&2; exit 2; }

if [[ ${#names[@]} -eq 0 ]]; then
  for source in "$here"/programs/*.cs; do names+=("$(basename "$source" .cs)"); done
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export LC_ALL=C LANG=C
failed=0
for name in "${names[@]}"; do
  source="$here/programs/$name.cs"
  [[ -f "$source" ]] || { echo "run.sh: no program $source" >&2; exit 2; }
  mcs -nologo -warn:0 -debug -out:"$work/$name.exe" "$source"
  status=0
  "$runtime" "$work/$name.exe" > "$work/$name.out" 2> "$work/$name.err" || status=$?
  if [[ "$update" == 1 ]]; then
    cp "$work/$name.out" "$here/programs/$name.expected"
    echo "updated $name.expected (exit $status)"
  elif diff -u "$here/programs/$name.expected" "$work/$name.out" > "$work/$name.diff" && [[ $status == 0 ]]; then
    echo "pass  $name"
  else
    echo "FAIL  $name (exit $status)"
    cat "$work/$name.diff"
    head -n 20 "$work/$name.err"
    failed=$((failed + 1))
  fi
done
if [[ "$update" == 0 ]]; then
  echo "${#names[@]} programs, $failed failed, runtime $runtime"
fi
[[ $failed == 0 ]]
