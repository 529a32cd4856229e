#!/usr/bin/env bash
# The main job: installs what is missing, builds, then runs the example script
# in the headless host (FW_SANITIZE=1: the sanitizer build, see build.sh).
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
source "$ROOT/scripts/sanitize.sh"
BUILD="${FW_BUILD_DIR:-$ROOT/$FW_DEFAULT_BUILD}"
"$ROOT/scripts/bootstrap.sh"
"$ROOT/scripts/build.sh"
exec "$ROOT/examples/main.sh" "$BUILD"
