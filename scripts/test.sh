#!/usr/bin/env bash
# Builds Orvane with its tests under a preset (dev unless named) and runs every test.
# Extra arguments go to ctest, e.g. `scripts/test.sh soft -R battle`.
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-dev}"
[ $# -gt 0 ] && shift
scripts/setup.sh
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
ctest --preset "$preset" "$@"
