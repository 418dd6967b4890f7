#!/usr/bin/env bash
# Checks that every C++ file the repository tracks is formatted as .clang-format says, and
# names the ones that are not (scripts/test.sh runs it first).
set -euo pipefail

usage() {
  cat <<'TEXT'
usage: scripts/check-format.sh [--fix]

Runs clang-format over every tracked .cpp and .h file and fails, naming them, when any
would change. With --fix, formats them in place instead.

  --fix    rewrite the files that are not formatted
  --help   show this text
TEXT
}

fix=0
case "${1:-}" in
  "") ;;
  -h|--help) usage; exit 0 ;;
  --fix) fix=1 ;;
  *) usage >&2; echo "check-format.sh: unknown argument $1" >&2; exit 2 ;;
esac
[ $# -le 1 ] || { usage >&2; echo "check-format.sh: one argument at most" >&2; exit 2; }

cd "$(dirname "$0")/.."
command -v clang-format >/dev/null || { echo "check-format.sh: clang-format not found (Debian package clang-format)" >&2; exit 1; }
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [ "$fix" -eq 1 ]; then
  clang-format -i "${files[@]}"
  exit 0
fi
if ! report=$(clang-format --dry-run -Werror "${files[@]}" 2>&1); then
  echo "not formatted as .clang-format says (scripts/check-format.sh --fix):" >&2
  grep -o '^[^:]*:[0-9]*:[0-9]*: error' <<<"$report" | cut -d: -f1 | sort -u | sed 's/^/  /' >&2
  exit 1
fi
echo "check-format: ${#files[@]} files formatted"
