#!/usr/bin/env bash
# CI's time on this machine: each commit given is cloned fresh (as CI does) and its .ci/run timed,
# whole and split into build, fuzzing and tests, on eight cores (all, or taskset -c 0-7 where the
# machine has more) and then on two (taskset -c 0,1).
# The compiler cache is the machine's, as CI's is: run each commit once beforehand (or read the
# second round) to compare warm-cache times.
#   bench/ci/tempo_ci.sh [--rodadas N] [--so-8|--so-2] <commit> [<commit> ...]
# Needs the broker and the database stopped (.ci/run starts its own). Results go to stdout and to
# bench/ci/resultados-<date>.txt of the first clone's repository.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
rodadas=1 modos="8 2"
while [ $# -gt 0 ]; do
  case "$1" in
    --rodadas) rodadas=$2; shift 2 ;;
    --so-8) modos=8; shift ;;
    --so-2) modos=2; shift ;;
    *) break ;;
  esac
done
[ $# -gt 0 ] || { sed -n '2,8p' "$0"; exit 2; }
saida=$ROOT/bench/ci/resultados-$(date +%Y%m%d-%H%M%S).txt
for commit in "$@"; do
  for modo in $modos; do
    for r in $(seq 1 "$rodadas"); do
      pasta=$(mktemp -d /tmp/tempo-ci.XXXXXX)
      git clone -q "$ROOT" "$pasta/repo"
      git -C "$pasta/repo" checkout -q "$commit"
      # On a machine with more than 8 cores the 8-core run keeps to the first 8, so that figures
      # from machines of other sizes compare.
      prefixo=(); [ "$modo" = 2 ] && prefixo=(taskset -c 0,1)
      [ "$modo" = 8 ] && [ "$(nproc)" -gt 8 ] && prefixo=(taskset -c 0-7)
      inicio=$(date +%s)
      set +e
      (cd "$pasta/repo" && "${prefixo[@]}" bash .ci/run) > "$pasta/ci.log" 2>&1
      rc=$?
      set -e
      total=$(( $(date +%s) - inicio ))
      parte() { sed -nE "s/^test: $1 took ([0-9]+) s$/\\1/p" "$pasta/ci.log" | tail -1; }
      linha="$(git -C "$pasta/repo" rev-parse --short HEAD) cores=$modo round=$r rc=$rc total=${total}s build=$(parte build)s fuzz=$(parte 'fuzzing \(its build included\)')s ctest=$(parte ctest)s"
      echo "$linha" | tee -a "$saida"
      grep -E "^test: (application servers|NEEDED|no test needed)" "$pasta/ci.log" | sed 's/^/    /' | tee -a "$saida"
      sed -n '/^test: the 15 slowest tests:/,/^test: application/p' "$pasta/ci.log" | sed '$d' | sed 's/^/    /' |
        tee -a "$saida"
      [ "$rc" = 0 ] || { tail -40 "$pasta/ci.log"; echo "log kept: $pasta/ci.log"; continue; }
      rm -rf "$pasta"
    done
  done
done
