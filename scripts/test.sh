#!/usr/bin/env bash
# The test command: installs what is missing, builds, runs every test.
# Extra arguments go to ctest (for example: -L platform.tsdb).
# FW_SANITIZE=1 builds and tests with the address and undefined-behaviour
# sanitizers in build-asan/.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
source "$ROOT/scripts/sanitize.sh"
BUILD="${FW_BUILD_DIR:-$ROOT/$FW_DEFAULT_BUILD}"
"$ROOT/scripts/bootstrap.sh"
"$ROOT/scripts/build.sh"
cd "$BUILD"
ctest --output-on-failure -j "${FW_JOBS:-$(nproc)}" "$@"
