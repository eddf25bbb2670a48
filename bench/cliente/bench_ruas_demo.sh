#!/usr/bin/env bash
# The demo city's street map (scripts/ruas_demo.sh): build time and file size over several runs.
#   bench/cliente/bench_ruas_demo.sh <path | 127.0.0.1:/abs/path> [runs=3]
# Needs a database with the demo's screens loaded (scripts/database.sh demo). Writes under
# /tmp/norvale-testes/ and removes what it wrote.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
[ $# -ge 1 ] || { echo "usage: $0 <path | 127.0.0.1:/abs/path> [runs=3]" >&2; exit 2; }
alvo=$1
execucoes=${2:-3}
saida=/tmp/norvale-testes/bench_ruas_demo-$$
mkdir -p "$saida"
trap 'rm -rf "$saida"' EXIT
tempos=()
for ((i = 1; i <= execucoes; i++)); do
  rm -f "$saida/ruas.mbtiles"
  inicio=$(date +%s.%N)
  "$ROOT/scripts/ruas_demo.sh" "$alvo" "$saida/ruas.mbtiles" >/dev/null
  fim=$(date +%s.%N)
  t=$(echo "$fim - $inicio" | bc)
  tempos+=("$t")
  printf 'run %d: %.1f s\n' "$i" "$t"
done
mediana=$(printf '%s\n' "${tempos[@]}" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}')
tamanho=$(stat -c %s "$saida/ruas.mbtiles")
por_zoom=$(python3 -c 'import sqlite3, sys
print(" ".join("%d:%d" % r for r in sqlite3.connect(sys.argv[1]).execute(
    "SELECT zoom_level, COUNT(*) FROM tiles GROUP BY 1 ORDER BY 1")))' "$saida/ruas.mbtiles")
printf 'demo street map: median %.1f s to build, %.1f MB, tiles by zoom %s\n' "$mediana" \
  "$(echo "$tamanho / 1048576" | bc -l)" "$por_zoom"
