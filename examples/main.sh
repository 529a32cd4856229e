#!/usr/bin/env bash
# Runs the example session in the headless host: draws, saves, reopens, lists.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${1:-$ROOT/build}"
exec "$BUILD/bin/tsrn" --script "$ROOT/examples/demo.scr"
