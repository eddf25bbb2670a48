#!/usr/bin/env bash
# Builds one libFuzzer target with clang, AddressSanitizer and UndefinedBehaviorSanitizer into
# build-fuzz/ and runs it for a while.  usage: scripts/fuzz.sh <target> [seconds] [libFuzzer args]
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
cd "$ROOT"
alvo=${1:?usage: scripts/fuzz.sh <target> [seconds]}; segundos=${2:-60}; shift $(( $# >= 2 ? 2 : 1 ))
if [ ! -f build-fuzz/build.ninja ]; then
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DNORVALE_FUZZ=ON -DNORVALE_TESTS=OFF -DNORVALE_BENCH=OFF \
    -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-omit-frame-pointer -fsanitize=fuzzer-no-link" >/dev/null
fi
cmake --build build-fuzz --target "$alvo"
exe=$(find build-fuzz/fuzz -type f -name "$alvo" -perm -u+x | head -1)
mkdir -p "build-fuzz/corpus/$alvo"
ASAN_OPTIONS=detect_leaks=1 "$exe" -max_total_time="$segundos" -print_final_stats=1 "$@" "build-fuzz/corpus/$alvo"
