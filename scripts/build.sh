#!/usr/bin/env bash
# Configures (once) and builds into build/ with Ninja and ccache. NORVALE_QT=1 adds the Qt parts.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
cd "$ROOT"
# ccache's results serve every checkout on the machine (CI builds a fresh clone each time).
export CCACHE_BASEDIR="$ROOT" CCACHE_NOHASHDIR=1 CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-10G}
qt=OFF; [ "${NORVALE_QT:-0}" = 1 ] && qt=ON
if [ ! -f build/build.ninja ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNORVALE_QT=$qt >/dev/null
fi
cmake --build build -j "$(nproc)" "$@"
