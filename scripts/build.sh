#!/usr/bin/env bash
# Configures and builds into build/ (or $FW_BUILD_DIR).
# FW_SANITIZE=1 builds with the address and undefined-behaviour sanitizers into
# build-asan/ instead, so the two builds never share objects or a cache.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
source "$ROOT/scripts/sanitize.sh"
BUILD="${FW_BUILD_DIR:-$ROOT/$FW_DEFAULT_BUILD}"
export CCACHE_BASEDIR="$ROOT" CCACHE_NOHASHDIR=1 CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-5G}
JOBS="${FW_JOBS:-$(nproc)}"
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE="${FW_BUILD_TYPE:-$FW_DEFAULT_TYPE}" \
  "${FW_SANITIZE_CMAKE[@]}" >/dev/null
cmake --build "$BUILD" -j "$JOBS" "$@"
