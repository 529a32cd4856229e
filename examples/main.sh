#!/usr/bin/env bash
# Runs the example session in the headless host with the modeller module loaded:
# sketches, dimensions and extrudes a plate into an empty part, changes its width,
# measures it, saves, reopens, lists and pictures it. The assembly service, the command
# front end and the spreadsheet application (KVTABLE's workbooks) load with the modeller.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${1:-$ROOT/build}"
exec "$BUILD/bin/tsrn" --module "$BUILD/bin/libasmservice.so" --module "$BUILD/bin/libfw.so" \
    --module "$BUILD/bin/libfwui.so" --module "$BUILD/bin/libxlapp_module.so" --script "$ROOT/examples/demo.scr"
