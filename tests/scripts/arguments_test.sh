#!/usr/bin/env bash
# Every script answers --help with its usage and exit status 0, and refuses an unknown
# option with status 2, before it builds, installs or starts anything.
set -euo pipefail
cd "$(dirname "$0")/../.."

scripts=(
  scripts/test.sh scripts/setup.sh scripts/fuzz.sh scripts/demo.sh scripts/check-format.sh
  tools/make-certs.sh bench/tools/server_load.sh bench/tools/slow_attack.sh bench/tools/nginx_compare.sh bench/tools/bake_compare.sh
  bench/ilvm/run.sh bench/shell/download_compare.sh tests/ilvm/conformance/run.sh hostapi/sdk/build-module.sh
)
failed=0
for script in "${scripts[@]}"; do
  if ! help=$(timeout 10 "$script" --help 2>&1) || [[ "$help" != *usage:* ]]; then
    echo "FAIL: $script --help: no usage text or a non-zero status" >&2
    failed=1
  fi
  set +e
  timeout 10 "$script" --no-such-option >/dev/null 2>&1
  status=$?
  set -e
  if [ "$status" -ne 2 ]; then
    echo "FAIL: $script --no-such-option exited with $status, not 2" >&2
    failed=1
  fi
done
exit "$failed"
