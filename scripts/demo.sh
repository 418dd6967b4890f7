#!/usr/bin/env bash
# Builds the shell and runs its main job on the embedded demo content.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
cmake -S . -B build "${generator[@]}"
cmake --build build -j "$(nproc)" --target shell
build/app/shell --demo "$@"
