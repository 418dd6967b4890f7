#!/usr/bin/env bash
# Builds a game module against the host API with mcs: hotfix.dll and its debug file.
set -euo pipefail

usage() {
  cat <<'TEXT'
usage: hostapi/sdk/build-module.sh [--reference HOSTAPI.dll] [-o OUT.dll] SOURCE.cs...

Compiles the C# sources into a game module (a library assembly) that references the host
API, with its debug file beside it (OUT.dll.mdb). The module needs the classes the host
calls by name: Hotfix.UnityEnterPoint with a static Run(SceneObject host, double
serverTime), and Hotfix.SDKCalls with static OnAdShow, OnAdClose and OnPayMsg (string).

  --reference FILE  the host API's reference assembly (default: build/hostapi/hostapi.dll)
  -o FILE           the module to write (default: hotfix.dll)
  --help            show this text
TEXT
}

root=$(cd "$(dirname "$0")/../.." && pwd)
reference="$root/build/hostapi/hostapi.dll"
out=hotfix.dll
sources=()
while [ $# -gt 0 ]; do
  case "$1" in
    --help) usage; exit 0 ;;
    --reference) [ $# -ge 2 ] || { echo "build-module: --reference needs a file" >&2; exit 2; }; reference=$2; shift 2 ;;
    -o) [ $# -ge 2 ] || { echo "build-module: -o needs a file" >&2; exit 2; }; out=$2; shift 2 ;;
    -*) echo "build-module: unknown option $1 (see --help)" >&2; exit 2 ;;
    *) sources+=("$1"); shift ;;
  esac
done
[ ${#sources[@]} -gt 0 ] || { usage >&2; exit 2; }
[ -f "$reference" ] || { echo "build-module: no reference assembly at $reference (build the project first, or pass --reference)" >&2; exit 2; }
command -v mcs >/dev/null || { echo "build-module: mcs is missing (scripts/setup.sh installs it)" >&2; exit 2; }

mkdir -p "$(dirname "$out")"
exec mcs -nologo -target:library -debug -r:"$reference" -out:"$out" "${sources[@]}"
