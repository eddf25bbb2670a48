#!/usr/bin/env bash
# Build time of the desktop client's libraries from a cold compiler cache, for each commit given.
# Each commit is exported to a fresh folder and configured; everything the client libraries depend
# on is built first with the machine's compiler cache (warm), then the client's objects are
# deleted and compiled again with the cache off (CCACHE_DISABLE=1), 3 jobs: that second build is
# the figure, so that only the client's own sources count.
#   bench/ci/tempo_compilacao_cliente.sh [--rodadas N] [--jobs J] [--alvos "T1 T2 ..."] <commit> ...
# --alvos names the client library targets to build (default: every norvale_cliente_* library of
# the commit); on a busy machine a few folders' libraries give a figure within the hour.
# Results go to stdout and to bench/ci/compilacao-cliente-<date>.txt.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
rodadas=1 jobs=3 escolhidos=
while [ $# -gt 0 ]; do
  case "$1" in
    --rodadas) rodadas=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    --alvos) escolhidos=$2; shift 2 ;;
    *) break ;;
  esac
done
[ $# -gt 0 ] || { sed -n '2,10p' "$0"; exit 2; }
saida=$ROOT/bench/ci/compilacao-cliente-$(date +%Y%m%d-%H%M%S).txt
for commit in "$@"; do
  pasta=$(mktemp -d /tmp/compilacao-cliente.XXXXXX)
  git -C "$ROOT" archive "$commit" | tar -x -C "$pasta"
  # The map page's script libraries are installed, not committed: the export takes this checkout's.
  if [ -d "$ROOT/cliente/web/node_modules" ] && [ ! -e "$pasta/cliente/web/node_modules" ]; then
    ln -s "$(readlink -f "$ROOT/cliente/web/node_modules")" "$pasta/cliente/web/node_modules"
  fi
  cmake -S "$pasta" -B "$pasta/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNORVALE_QT=ON \
    -DNORVALE_TESTS=OFF -DNORVALE_BENCH=OFF >/dev/null
  # The client's library targets, read from the commit's own CMake files (or those asked for).
  if [ -n "$escolhidos" ]; then read -ra alvos <<< "$escolhidos"; else mapfile -t alvos < <(grep -rhoE 'add_library\(norvale_cliente_[A-Za-z0-9_]+' "$pasta/cliente" --include=CMakeLists.txt |
    sed 's/add_library(//' | sort -u | while read -r a; do
      grep -q "^build [^:]*lib$a\.a:" "$pasta/build/build.ninja" && echo "$a"; done); fi
  CCACHE_BASEDIR="$pasta" CCACHE_NOHASHDIR=1 cmake --build "$pasta/build" -j "$jobs" --target "${alvos[@]}" >/dev/null
  for r in $(seq 1 "$rodadas"); do
    find "$pasta/build/cliente" \( -name '*.o' -o -name '*.a' \) -delete
    inicio=$(date +%s.%N)
    CCACHE_DISABLE=1 cmake --build "$pasta/build" -j "$jobs" --target "${alvos[@]}" >/dev/null
    fim=$(date +%s.%N)
    objetos=$(find "$pasta/build/cliente" -name '*.o' | wc -l)
    linha="$(git -C "$ROOT" rev-parse --short "$commit") round=$r targets=${#alvos[@]} objects=$objetos jobs=$jobs seconds=$(echo "$fim - $inicio" | bc) load=$(cut -d' ' -f1 /proc/loadavg)"
    echo "$linha" | tee -a "$saida"
  done
  rm -rf "$pasta"
done
