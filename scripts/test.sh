#!/usr/bin/env bash
# The test command: installs what is missing, builds, runs every test.
# Extra arguments go to ctest (for example: -L platform.tsdb).
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${FW_BUILD_DIR:-$ROOT/build}"
"$ROOT/scripts/bootstrap.sh"
"$ROOT/scripts/build.sh"
cd "$BUILD"
ctest --output-on-failure -j "${FW_JOBS:-$(nproc)}" "$@"
