#!/usr/bin/env bash
# Builds Orvane (optimised) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release --target orvane
exec build/release/src/app/orvane
