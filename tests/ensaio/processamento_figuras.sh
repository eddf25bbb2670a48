#!/usr/bin/env bash
# The processing run's figures from known samples (scripts/ensaio_processamento.awk): each delay is
# the time between the first samples that saw a position stored and saw its burnt point or alarm;
# the buffer's trend comes from the road's second half only; the check fails on a delay past the
# limit, on a growing buffer and when a kind was never seen.
set -euo pipefail
AWK=$(cd "$(dirname "$0")/../.." && pwd)/scripts/ensaio_processamento.awk
falhas=0
# Samples every second from t = 1000 for 20 s: position d (1..10) stored at 1000 + d, burnt
# `q` s and alarmed `a` s later; the buffer holds `b0` rows plus `db` per second; the road ends at 1020.
amostras() {
  local q=$1 a=$2 b0=$3 db=$4 t p
  for t in $(seq 1000 1020); do
    p=$(( t - 1000 )); (( p > 10 )) && p=10
    local pq=$(( t - 1000 - q )) pa=$(( t - 1000 - a ))
    (( pq > 10 )) && pq=10; (( pq < 0 )) && pq=0
    (( pa > 10 )) && pa=10; (( pa < 0 )) && pa=0
    echo "$t.0 V $p $pq $pa $p $p"
    echo "$t.0 B $(( b0 + db * (t - 1000) ))"
  done
  echo "1020.0 F"
}
caso() {  # name, expected lines (grep -E patterns, one per argument), then the awk variables via env
  local nome=$1; shift
  local saida padrao
  saida=$(awk -v queimas="$QUEIMAS" -v alarmes="$ALARMES" -v taxa=3000 -v limite=5 -f "$AWK" <(amostras $Q $A $B0 $DB))
  for padrao in "$@"; do
    if ! grep -qE "$padrao" <<< "$saida"; then
      echo "FAIL $nome: no line matching '$padrao' in:"; echo "$saida"; falhas=1
    fi
  done
}
TODOS="1 2 3 4 5 6 7 8 9 10"
QUEIMAS=$TODOS ALARMES=$TODOS Q=3 A=2 B0=100 DB=0 caso "within the limit" \
  '^compliance: 10 positions .* p50 3\.0 s, p95 3\.0 s, max 3\.0 s$' '^alarms: 10 positions .* max 2\.0 s$' \
  '^moved: 10 positions .* max 0\.0 s$' '^buffer rows: 100 at the start, max 100 .* 100 when the road ended; .* trend of the second half.s peaks \+0\.0 rows/s' \
  '^check: pass'
QUEIMAS=$TODOS ALARMES=$TODOS Q=3 A=7 B0=100 DB=0 caso "alarms late" \
  '^alarms: 10 positions .* max 7\.0 s$' '^check: fail \(alarms up to 7\.0 s behind\)$'
QUEIMAS="2 4 6" ALARMES=$TODOS Q=6 A=1 B0=100 DB=0 caso "only the positions that burnt count" \
  '^compliance: 3 positions .* max 6\.0 s$' '^check: fail \(compliance up to 6\.0 s behind\)$'
QUEIMAS=$TODOS ALARMES=$TODOS Q=1 A=1 B0=0 DB=100 caso "growing buffer" \
  '^buffer rows: 0 at the start, max 2000 .* trend of the second half.s peaks \+1[01][0-9]\.[0-9] rows/s' \
  '^check: fail \(the buffer grows 1[01][0-9]\.[0-9] rows/s\)$'
QUEIMAS="" ALARMES=$TODOS Q=1 A=1 B0=0 DB=0 caso "nothing burnt" '^check: fail \(no compliance seen\)$'
(( falhas == 0 )) && echo "ok"
exit $falhas
