#!/usr/bin/env bash
# Runs the example session in the headless host with the modeller module loaded:
# shows the module's settings, draws, saves, reopens, lists, undoes and redoes.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${1:-$ROOT/build}"
exec "$BUILD/bin/tsrn" --module "$BUILD/bin/libfw.so" --script "$ROOT/examples/demo.scr"
