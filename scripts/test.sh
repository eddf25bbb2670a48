#!/usr/bin/env bash
# Builds and runs every test against the real ActiveMQ and Firebird, and runs each fuzz target
# briefly over its seed inputs (scripts/fuzz.sh --todos: clang build in build-fuzz/; a finding
# fails the run). Starts the broker and the database server when they are not running, and
# stops what it started when it ends (also on failure). Checks the house rules first
# (scripts/regras.sh). Extra arguments go to ctest, and then only the tests run.
# NORVALE_FUZZ_SEGUNDOS: seconds per fuzz target (default 20; 0: none).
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
# The house rules (scripts/regras/README.md) and the include matrices; the format rule waits for
# the tree's one reformat, which adds .formato-aplicado.
if [ $# -eq 0 ]; then
  formato=--sem-formato; [ -f .formato-aplicado ] && formato=
  scripts/regras.sh $formato
fi
t=$(date +%s)
scripts/build.sh
echo "test: build took $(( $(date +%s) - t )) s"
# The fuzz targets go first, so that ctest's summary closes the output.
segundos=${NORVALE_FUZZ_SEGUNDOS:-20}
if [ $# -eq 0 ] && [ "$segundos" != 0 ]; then
  t=$(date +%s)
  scripts/fuzz.sh --todos "$segundos"
  echo "test: fuzzing (its build included) took $(( $(date +%s) - t )) s"
fi
cd build
# Most tests wait on the broker, the database or a child program rather than on the CPU: on a
# small machine a few more run side by side than there are cores.
jobs=$(nproc); [ "$jobs" -lt 4 ] && jobs=4
# Every start of an application server by a test leaves a line here (tests/suporte), so the run
# can say how many it made.
export NORVALE_PARTIDAS_PONTE="$PWD/Testing/partidas-ponte.txt"
mkdir -p Testing; : > "$NORVALE_PARTIDAS_PONTE"
inicio=$(date +%s)
set +e
ctest --output-on-failure --timeout 600 -j "$jobs" "$@" 2>&1 | tee Testing/primeira-passagem.txt
resultado=${PIPESTATUS[0]}
# A failed test runs again, alone with the other failures, up to two more times; each failed run
# stays in the output above. A test that passes only on a later run is named at the end: it is a
# fault to find, and the safety net does not hide it.
primeiras_falhas=()
[ -s Testing/Temporary/LastTestsFailed.log ] &&
  mapfile -t primeiras_falhas < <(cut -d: -f2- Testing/Temporary/LastTestsFailed.log)
for rodada in 2 3; do
  [ "$resultado" -ne 0 ] && [ -s Testing/Temporary/LastTestsFailed.log ] || break
  echo "test: run $rodada of the tests that failed: $(cut -d: -f2- Testing/Temporary/LastTestsFailed.log | tr '\n' ' ')"
  ctest --output-on-failure --timeout 600 -j "$jobs" --rerun-failed 2>&1 | tee -a Testing/reexecucoes.txt
  resultado=${PIPESTATUS[0]}
done
set -e
ainda=()
[ "$resultado" -ne 0 ] && [ -s Testing/Temporary/LastTestsFailed.log ] &&
  mapfile -t ainda < <(cut -d: -f2- Testing/Temporary/LastTestsFailed.log)
echo
echo "test: the 15 slowest tests:"
# (head closes the pipe early: under pipefail that is not a failure of the run)
{ sed -nE 's/^ *[0-9]+\/[0-9]+ Test +#[0-9]+: ([^ ]+) [. ]*(\*\*\*)?[A-Za-z ]+ +([0-9.]+) sec$/\3 \1/p' \
  Testing/primeira-passagem.txt | sort -rn | head -15 | awk '{printf "  %8.1f s  %s\n", $1, $2}'; } || true
echo "test: application servers started by the tests: $(wc -l < "$NORVALE_PARTIDAS_PONTE")" \
  "by $(awk '{print $2}' "$NORVALE_PARTIDAS_PONTE" | sort -u | wc -l) test executables; the most:"
{ awk '{print $2}' "$NORVALE_PARTIDAS_PONTE" | sort | uniq -c | sort -rn | head -10 |
  awk '{printf "  %4d  %s\n", $1, $2}'; } || true
rerun=()
for t in "${primeiras_falhas[@]}"; do
  [[ " ${ainda[*]} " == *" $t "* ]] || rerun+=("$t")
done
if [ ${#rerun[@]} -gt 0 ]; then
  echo "test: NEEDED A RERUN TO PASS (faults to find): ${rerun[*]}"
else
  echo "test: no test needed a rerun"
fi
echo "test: ctest took $(( $(date +%s) - inicio )) s"
exit "$resultado"
