#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, AddressSanitizer and UndefinedBehaviorSanitizer into
# build-fuzz/ and runs them.
#   scripts/fuzz.sh <target> [seconds] [libFuzzer args]   one target for a while (default 60 s)
#   scripts/fuzz.sh --todos [seconds]                     every target, each for a short while
#                                                         (default 20 s), as CI does
# Each target starts from the seed inputs kept in fuzz/corpus/<target>/ (never written to);
# what it finds goes to build-fuzz/corpus/<target>/. A crash, a leak, a sanitizer report or a
# time-out leaves its input in build-fuzz/artefatos/ and makes the script fail.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
cd "$ROOT"
# ccache's results serve every checkout on the machine (CI builds a fresh clone each time).
export CCACHE_BASEDIR="$ROOT" CCACHE_NOHASHDIR=1

configurar() {
  if [ ! -f build-fuzz/build.ninja ]; then
    command -v clang++ >/dev/null || scripts/setup.sh
    # -O1 and line tables only: what libFuzzer's authors advise, and a quicker build for CI.
    CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only -DNDEBUG" \
      -DNORVALE_FUZZ=ON -DNORVALE_TESTS=OFF -DNORVALE_BENCH=OFF \
      -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer -fsanitize=fuzzer-no-link" >/dev/null
  fi
}

# rodar <target> <executable> <seconds> [libFuzzer args]: 0 when the run found nothing.
rodar() {
  local alvo=$1 exe=$2 segundos=$3; shift 3
  local sementes="fuzz/corpus/$alvo"
  [ -d "$sementes" ] || { echo "fuzz: $alvo has no seed folder $sementes" >&2; return 1; }
  mkdir -p "build-fuzz/corpus/$alvo" build-fuzz/artefatos
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 "$exe" -max_total_time="$segundos" \
    -timeout=25 -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="build-fuzz/artefatos/$alvo-" "$@" \
    "build-fuzz/corpus/$alvo" "$sementes"
}

if [ "${1:-}" = --todos ]; then
  segundos=${2:-20}
  configurar
  inicio=$(date +%s)
  cmake --build build-fuzz --target fuzz_todos
  echo "fuzz: built in $(( $(date +%s) - inicio )) s"
  # Each libFuzzer run is one single-threaded process: the targets run side by side, as many at
  # a time as there are cores, so the whole set takes about one target's time on a large machine.
  falhas=()
  alvos=()
  max=$(nproc)
  while IFS='=' read -r alvo exe; do
    [ -n "$alvo" ] || continue
    while [ "$(jobs -rp | wc -l)" -ge "$max" ]; do wait -n || true; done
    rm -f "build-fuzz/$alvo.rc"
    ( if rodar "$alvo" "$exe" "$segundos" >"build-fuzz/$alvo.log" 2>&1; then echo 0; else echo 1; fi \
        >"build-fuzz/$alvo.rc" ) </dev/null &
    alvos+=("$alvo")
  done < build-fuzz/fuzz/alvos.txt
  wait
  for alvo in "${alvos[@]}"; do
    log="build-fuzz/$alvo.log"
    if [ "$(cat "build-fuzz/$alvo.rc" 2>/dev/null)" = 0 ]; then
      echo "fuzz: $alvo ok ($(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1) inputs in $segundos s)"
    else
      echo "fuzz: $alvo FAILED (input kept in build-fuzz/artefatos/, log $log):" >&2
      tail -40 "$log" >&2
      falhas+=("$alvo")
    fi
  done
  [ ${#falhas[@]} -eq 0 ] || { echo "fuzz: failed: ${falhas[*]}" >&2; exit 1; }
  echo "fuzz: every target ran ${segundos} s without a finding ($(( $(date +%s) - inicio )) s in all)"
  exit 0
fi

alvo=${1:?usage: scripts/fuzz.sh <target> [seconds] [libFuzzer args] | scripts/fuzz.sh --todos [seconds]}
segundos=${2:-60}; shift $(( $# >= 2 ? 2 : 1 ))
configurar
cmake --build build-fuzz --target "$alvo"
exe=$(sed -n "s/^$alvo=//p" build-fuzz/fuzz/alvos.txt)
[ -n "$exe" ] || { echo "fuzz: unknown target $alvo" >&2; exit 2; }
rodar "$alvo" "$exe" "$segundos" "$@"
