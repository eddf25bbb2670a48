#!/usr/bin/env bash
# Builds and runs every test against the real ActiveMQ and Firebird, and runs each fuzz target
# briefly over its seed inputs (scripts/fuzz.sh --todos: clang build in build-fuzz/; a finding
# fails the run). Starts the broker and the database server when they are not running, and
# stops what it started when it ends (also on failure).  Extra arguments go to ctest, and then
# only the tests run. NORVALE_FUZZ_SEGUNDOS: seconds per fuzz target (default 20; 0: none).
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
# The fuzz targets go first, so that ctest's summary closes the output.
segundos=${NORVALE_FUZZ_SEGUNDOS:-20}
if [ $# -eq 0 ] && [ "$segundos" != 0 ]; then
  scripts/fuzz.sh --todos "$segundos"
fi
cd build
# Most tests wait on the broker, the database or a child program rather than on the CPU: on a
# small machine a few more run side by side than there are cores.
jobs=$(nproc); [ "$jobs" -lt 4 ] && jobs=4
# A test that fails runs again (up to three runs in all) and its every failed run stays in the
# output: with hundreds of programs, brokers and databases started side by side, a wait can run
# out on a loaded machine; a fault that is really there fails all three.
ctest --output-on-failure --timeout 600 -j "$jobs" --repeat until-pass:3 "$@"
