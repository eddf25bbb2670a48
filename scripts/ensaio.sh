#!/usr/bin/env bash
# Fault drill of the position road: simulated units -> EnlaceTunel -> ActiveMQ -> PortaAVL ->
# ActiveMQ -> GravadorDispositivos -> Firebird rows. For each fault the simulator runs, the fault
# hits a third of the way in, and the drill waits until the row count stops changing; then it
# prints what the units sent (the simulator's own total), what was stored and what was lost.
#
#   scripts/ensaio.sh                      1,000 units, 60 s per fault, every fault
#   scripts/ensaio.sh --curto              200 units, 15 s per fault (the form CI runs)
#   scripts/ensaio.sh --unidades 19000 --duracao 60 --fases limpo
#   scripts/ensaio.sh --fases "firebird activemq" --parada-firebird 60
#   scripts/ensaio.sh --log stError        every program's log levels at stError
#   scripts/ensaio.sh --nao-persistente    unit data sent non-persistent (to measure what
#                                          persistence costs; the "activemq" fault then loses)
#   scripts/ensaio.sh --fases sobrecarga --sobrecarga-lote 25 --duracao-sobrecarga 60
#                                          the end-to-end benchmark (bench/cadeia/README.md)
#
# Faults (--fases, in this order by default):
#   limpo       nothing happens (the chain as it runs every day)
#   firebird    the Firebird server stops for --parada-firebird s (default 5) and starts again
#   activemq    the broker stops for --parada-activemq s (default 10) and starts again
#   tunel, avl, gravador
#               that program is killed with SIGKILL and started again 5 s later
#   sobrecarga  --sobrecarga-lote positions a second per unit (a fleet catching up on kept
#               positions) for 30 s (15 s with --curto); the default, 8 a second from 1,000 units,
#               is about twice what the chain drains on an 8-core machine (bench/cadeia/README.md)
# A fault's count is final when it reaches what was sent or has not moved for --espera s (90);
# after "tunel", whose loss is expected, when it has not moved for 20 s (or --espera, if less):
# nothing waits out a restart guard then (the broker stays up), so the road drains in seconds.
#
# Everything runs in its own place: a private broker (var/ensaio/amq, STOMP port ENSAIO_STOMP,
# default 61633), a database of its own on the local Firebird server (var/ensaio/ensaio.fdb, made
# anew each run: the demo fleet plus units up to --unidades), the programs' folders under
# var/ensaio/run/<Program>/ and the tunnel on port ENSAIO_PORTA (default 7390). Only the
# "firebird" fault touches something shared: it restarts the local Firebird server.
# Exit status: 0 when nothing was lost in any fault but "tunel" (whose loss is what the broker had
# not confirmed when the tunnel died), 1 otherwise.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
cd "$ROOT"

UNIDADES=1000
DURACAO=60
FASES="limpo firebird activemq tunel avl gravador sobrecarga"
PARADA_FB=5
PARADA_AMQ=10
LOTE_SOBRECARGA=8
ESPERA=90
DURACAO_SOBRECARGA=30
LOG=""
PERSISTENTE=T
while [ $# -gt 0 ]; do
  case "$1" in
    --curto) UNIDADES=200; DURACAO=15; LOTE_SOBRECARGA=20; DURACAO_SOBRECARGA=15 ;;
    --espera) ESPERA=$2; shift ;;
    --unidades) UNIDADES=$2; shift ;;
    --duracao) DURACAO=$2; shift ;;
    --fases) FASES=$2; shift ;;
    --parada-firebird) PARADA_FB=$2; shift ;;
    --parada-activemq) PARADA_AMQ=$2; shift ;;
    --sobrecarga-lote) LOTE_SOBRECARGA=$2; shift ;;
    --log) LOG=$2; shift ;;
    --duracao-sobrecarga) DURACAO_SOBRECARGA=$2; shift ;;
    --nao-persistente) PERSISTENTE=F ;;
    -h|--help) sed -n '2,30p' "$0"; exit 0 ;;
    *) echo "unknown option $1 (--help)" >&2; exit 2 ;;
  esac
  shift
done

E=${ENSAIO_DIR:-$ROOT/var/ensaio}
STOMP=${ENSAIO_STOMP:-61633}
OPENWIRE=${ENSAIO_OPENWIRE:-61636}
PORTA=${ENSAIO_PORTA:-7390}
B=${ENSAIO_BUILD:-$ROOT/build}
BANCO=$E/ensaio.fdb
PROGRAMAS=(GravadorDispositivos PortaAVL EnlaceTunel)
declare -A EXE=(
  [GravadorDispositivos]=$B/servidores/dbdispositivos/GravadorDispositivos
  [PortaAVL]=$B/servidores/avl/PortaAVL
  [EnlaceTunel]=$B/servidores/tunel/EnlaceTunel)
declare -A APELIDO=([tunel]=EnlaceTunel [avl]=PortaAVL [gravador]=GravadorDispositivos)
# Each unit and the tunel hold a descriptor per link.
want=$(( UNIDADES * 2 + 4096 )); hard=$(ulimit -Hn)
[ "$hard" != unlimited ] && (( want > hard )) && want=$hard
ulimit -n "$want" 2>/dev/null || true

broker() { AMQ_DIR=$E/amq AMQ_STOMP_PORT=$STOMP AMQ_OPENWIRE_PORT=$OPENWIRE scripts/broker.sh "$1" >/dev/null; }
programa() { "${EXE[$1]}" --config-dir "$E/run/$1" "${@:2}"; }
iniciar() { programa "$1" --daemon >/dev/null; }
pid_de() { cat "$E/run/$1/$1.pid" 2>/dev/null || true; }

contar() {  # rows of positions in the drill's database
  local n
  n=$(printf 'SET HEADING OFF;\nSELECT (SELECT COUNT(*) FROM RASTREAMENTO_PERIODICO_TEMP) + (SELECT COUNT(*) FROM RASTREAMENTO_PERIODICO) FROM RDB$DATABASE;\n' |
    ISC_USER=SYSDBA ISC_PASSWORD="$(head -1 var/firebird/sysdba.password)" isql-fb -q "127.0.0.1:$BANCO" 2>/dev/null | tr -d ' \n')
  [[ $n =~ ^[0-9]+$ ]] && echo "$n" || echo ""
}

# Waits until the count reaches `alvo` or has not changed for ESPERA s (at most `limite` s). The
# wait is long because a program that lost the broker waits out its restart guard (up to a minute)
# before it connects again: a pause is not a loss.
aguardar_estavel() {
  local alvo=$1 limite=${2:-600} espera=${3:-$ESPERA} ultimo="" parado=0 n inicio=$SECONDS
  while (( SECONDS - inicio < limite )); do
    n=$(contar)
    if [ -n "$n" ]; then
      (( n >= alvo )) && { echo "$n"; return; }
      if [ "$n" = "$ultimo" ]; then (( parado += 2 )); else parado=0; ultimo=$n; fi
      (( parado >= espera )) && { echo "$n"; return; }
    fi
    sleep 2
  done
  echo "${ultimo:-0}"
}

parar_tudo() {
  local i
  for (( i=${#PROGRAMAS[@]}-1; i>=0; i-- )); do
    [ -d "$E/run/${PROGRAMAS[$i]}" ] && programa "${PROGRAMAS[$i]}" --stop >/dev/null 2>&1 || true
  done
  broker stop || true
}

preparar() {
  if [ -z "${ENSAIO_SEM_BUILD:-}" ]; then  # ctest sets it: the build is already there
    scripts/setup.sh >/dev/null
    scripts/build.sh --target GravadorDispositivos PortaAVL EnlaceTunel SimuladorUnidades >/dev/null
  fi
  parar_tudo
  scripts/database.sh start >/dev/null
  mkdir -p "$E"
  rm -rf "$E/run" "$E/amq/data"
  rm -f "$BANCO"
  scripts/database.sh create "127.0.0.1:$BANCO" >/dev/null
  scripts/database.sh seed "127.0.0.1:$BANCO" >/dev/null
  # Units beyond the demo fleet's 100: each a tracker on a vehicle of its own.
  if (( UNIDADES > 100 )); then
    printf "SET TERM ^;\nEXECUTE BLOCK AS DECLARE I INTEGER = 101; BEGIN WHILE (I <= %d) DO BEGIN
      INSERT INTO DISPOSITIVOS (CODIGO, NUMERO_SERIE, CODIGOTIPODISPOSITIVO, CODIGOLOTE, CONECTADO, STATUS_EQUIPAMENTO, APAGADO)
        VALUES (:I, 'N' || LPAD(:I, 7, '0'), 1, 1, 'F', 'D', 'F');
      INSERT INTO VEICULOS (CODIGO, DESCRICAO, PLACA, CODIGOTIPO, CODIGOEMPRESA, APAGADO)
        VALUES (:I, 'ENSAIO ' || :I, 'NVE' || LPAD(:I, 5, '0'), 1, 1, 'F');
      INSERT INTO VEICULOS_DISPOSITIVOS (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, DESCRICAO, DATAHORA_ATIVACAO, REMOVIDO, CODIGOAVLS)
        VALUES (:I, :I, :I, 'RASTREADOR', TIMESTAMP '2024-01-01 00:00:00', 'F', 0);
      I = I + 1; END END^\nSET TERM ;^\nCOMMIT;\n" "$UNIDADES" |
      ISC_USER=SYSDBA ISC_PASSWORD="$(head -1 var/firebird/sysdba.password)" isql-fb -q -bail "127.0.0.1:$BANCO"
  fi
  broker start
  local login senha p
  login=$(sed -n 's/^Login=//p' "$E/amq/credenciais/norvale.ini")
  senha=$(sed -n 's/^Senha=//p' "$E/amq/credenciais/norvale.ini")
  (
    umask 077
    for p in "${PROGRAMAS[@]}"; do
      mkdir -p "$E/run/$p"
      printf '[ActiveMQ]\nIP=127.0.0.1\nPorta=%s\nLogin=%s\nSenha=%s\nEnvioPersistente=%s\n' "$STOMP" "$login" "$senha" \
        "$PERSISTENTE" > "$E/run/$p/$p.dat"
      if [ -n "$LOG" ]; then
        printf 'LogLevel=%s\nNivelLog=%s\n[Log]\nLevel=%s\n[EnvioMsg]\nNivelLog=%s\n' "$LOG" "$LOG" "$LOG" "$LOG" >> "$E/run/$p/$p.dat"
      fi
    done
    printf '[Configuracoes]\nPort=%s\n' "$PORTA" >> "$E/run/EnlaceTunel/EnlaceTunel.dat"
    printf 'FIB?Server=127.0.0.1;DATABASE=%s;USERID=SYSDBA;PASSWORD=%s;CHARSET=UTF8\n' \
      "$BANCO" "$(head -1 var/firebird/sysdba.password)" > "$E/run/GravadorDispositivos/GravadorDispositivos.con"
  )
  for p in "${PROGRAMAS[@]}"; do iniciar "$p"; done
}

# One drill: the simulator for DURACAO s, the fault at a third of it; prints a table row.
PERDAS=0
CONTAGEM=0  # rows when the previous drill ended (its count had stopped changing)
fase() {
  local nome=$1 antes=$CONTAGEM saida sim enviados guardados perdidos lote=1 duracao=$DURACAO t0 depois
  [ "$nome" = sobrecarga ] && { lote=$LOTE_SOBRECARGA; duracao=$DURACAO_SOBRECARGA; }
  saida=$E/simulador_$nome.txt
  "$B/ferramentas/simulador/SimuladorUnidades" --host 127.0.0.1 --porta "$PORTA" --quantidade "$UNIDADES" \
    --intervalo 1 --ping 60 --duracao "$duracao" --lote "$lote" --threads 4 --espera-reconexao 1 > "$saida" 2>&1 &
  sim=$!
  t0=$SECONDS
  sleep $(( duracao / 3 ))
  case "$nome" in
    firebird) scripts/database.sh stop >/dev/null; sleep "$PARADA_FB"; scripts/database.sh start >/dev/null ;;
    activemq) broker stop; sleep "$PARADA_AMQ"; broker start ;;
    tunel|avl|gravador)
      local p=${APELIDO[$nome]} pid
      pid=$(pid_de "$p")
      [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null || true
      while [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; do sleep 0.1; done
      sleep 5
      iniciar "$p" ;;
  esac
  wait "$sim" || true
  enviados=$(sed -n 's/.* posicoes=\([0-9]*\).*/\1/p' "$saida")
  enviados=${enviados:-0}
  local espera=$ESPERA
  [ "$nome" = tunel ] && (( espera > 20 )) && espera=20
  depois=$(aguardar_estavel $(( antes + enviados )) 900 "$espera")
  CONTAGEM=$depois
  guardados=$(( depois - antes ))
  perdidos=$(( enviados - guardados ))
  (( perdidos < 0 )) && perdidos=0
  local segundos=$(( SECONDS - t0 ))
  printf '| %-10s | %9d | %9d | %7d | %5d s | %7d | %s\n' "$nome" "$enviados" "$guardados" "$perdidos" "$segundos" \
    "$(( guardados / (segundos > 0 ? segundos : 1) ))" "$(sed -n 's/^unidades=[0-9]* //p' "$saida")"
  if [ "$nome" != tunel ] && (( perdidos > 0 )); then PERDAS=1; fi
}

trap parar_tudo EXIT
echo "preparing: private broker on $STOMP, database $BANCO with $UNIDADES units, programs under $E/run"
preparar
# Warm-up: the programs connect and make their durable subscriptions before the first count,
# which is taken once the warm-up's positions are all stored (or the count stopped moving).
inicial=$(contar)
"$B/ferramentas/simulador/SimuladorUnidades" --host 127.0.0.1 --porta "$PORTA" --quantidade 10 --intervalo 1 \
  --ping 60 --duracao 8 > "$E/simulador_aquecimento.txt" 2>&1 || true
aquecimento=$(sed -n 's/.* posicoes=\([0-9]*\).*/\1/p' "$E/simulador_aquecimento.txt")
CONTAGEM=$(aguardar_estavel $(( ${inicial:-0} + ${aquecimento:-999999999} )) 120)
echo "units: $UNIDADES at one position a second; $DURACAO s per fault; log levels: ${LOG:-defaults}"
printf '| %-10s | %9s | %9s | %7s | %7s | %7s | %s\n' fault sent stored lost "time" "rows/s" "simulator"
printf '|------------|-----------|-----------|---------|---------|---------|----------\n'
for f in $FASES; do fase "$f"; done
exit $PERDAS
