#!/usr/bin/env bash
# Builds and runs every test against the real ActiveMQ and Firebird.
# Starts the broker and the database server when they are not running, and stops
# what it started when it ends (also on failure).  Extra arguments go to ctest.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
cd "$ROOT"
scripts/setup.sh
started=()
cleanup() { for s in "${started[@]}"; do "$ROOT/scripts/$s.sh" stop || true; done; }
trap cleanup EXIT
for s in broker database; do
  if ! scripts/$s.sh status >/dev/null 2>&1; then scripts/$s.sh start; started+=("$s"); fi
done
scripts/build.sh
cd build
ctest --output-on-failure --timeout 600 -j "$(nproc)" "$@"
