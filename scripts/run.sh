#!/usr/bin/env bash
# The main job: installs what is missing, builds, then runs the example script
# in the headless host.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${FW_BUILD_DIR:-$ROOT/build}"
"$ROOT/scripts/bootstrap.sh"
"$ROOT/scripts/build.sh"
exec "$ROOT/examples/main.sh" "$BUILD"
