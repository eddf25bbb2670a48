#!/usr/bin/env bash
# Runs tests with the machine's clock set to the hours where the company's day and the UTC day
# differ: 21:30 and 23:59 of the company's zone (FUSO_HORARIO, default America/Sao_Paulo, as the
# programs' [Configuracoes] FusoHorario), and 00:30 of the next day there (still the evening
# before on a host west of it), each on today's date, through libfaketime (Debian's faketime,
# installed by scripts/setup.sh). Each clock starts at that moment and runs on, so waits and
# time-outs behave; every process the tests start (the application server, isql, date) inherits
# it and sees the same moment whatever its zone.
# The broker and the database server are not moved: no statement or seed reads their clock.
#
#   scripts/relogio.sh                     the suites whose data and screens depend on "today"
#   scripts/relogio.sh -R <regex> ...      other ctest arguments instead
#   RELOGIO="21:30 00:30" scripts/relogio.sh   other local hours
#
# Builds nothing: run scripts/build.sh (or ninja) first. Fails when any run fails, after all.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
FUSO=${FUSO_HORARIO:-America/Sao_Paulo}
BIB=$(ls /usr/lib/*/faketime/libfaketime.so.1 2>/dev/null | head -1 || true)
[ -n "$BIB" ] || { echo "relogio: libfaketime is missing (scripts/setup.sh installs faketime)" >&2; exit 2; }
[ -d "$ROOT/build" ] || { echo "relogio: no build/ (scripts/build.sh)" >&2; exit 2; }
args=("$@")
if [ ${#args[@]} -eq 0 ]; then
  # The demonstration's seed (today's runs, alarms, itineraries ...) and the screens the menu
  # opens on it (the sector screens' "today", the texts of every screen).
  args=(-R '^(cliente_principal_telas_test|Demonstracao\.)')
fi
hoje=$(TZ=$FUSO date +%Y-%m-%d)
falhas=0
for hora in ${RELOGIO:-21:30 23:59 00:30}; do
  dia=$hoje
  # 00:30 is the small hours after the evening of today.
  [ "${hora%%:*}" -lt 12 ] && dia=$(TZ=$FUSO date -d "$hoje 12:00 +1 day" +%Y-%m-%d)
  alvo=$(TZ=$FUSO date -d "$dia $hora:00" +%s)
  utc=$(TZ=UTC date -d "@$alvo" '+%Y-%m-%d %H:%M:%S')
  echo "relogio: $dia $hora in $FUSO ($utc UTC)"
  # The clock is moved by an offset in seconds, not set to a date: libfaketime reads a date in
  # each process's own zone, so the programs (TZ=UTC) and a `TZ=$FUSO date` (the seeds' and the
  # tests' "today") would run three hours apart and disagree on the day.
  desvio=$((alvo - $(date +%s)))
  [ "$desvio" -lt 0 ] || desvio=+$desvio
  if ! (cd "$ROOT/build" && env TZ=UTC LD_PRELOAD="$BIB" FAKETIME="$desvio" FAKETIME_DONT_RESET=1 \
      FAKETIME_NO_CACHE=0 ctest --output-on-failure -j "${JOBS:-4}" "${args[@]}"); then
    echo "relogio: failed at $dia $hora ($FUSO)" >&2
    falhas=$((falhas + 1))
  fi
done
[ "$falhas" -eq 0 ] || { echo "relogio: $falhas clock(s) failed" >&2; exit 1; }
echo "relogio: every clock passed"
