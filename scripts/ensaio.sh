#!/usr/bin/env bash
# Fault drill of the unit-data roads: simulated units -> EnlaceTunel -> ActiveMQ -> PortaAVL and
# PortaTeclado -> ActiveMQ -> GravadorDispositivos and GravadorHistorico -> Firebird rows, with
# MotorProcessos moving the buffered positions. Besides a position a second, each carrying its
# point as history, every unit raises an event (alarm), sends real-time records and has its keypad
# send macro answers and driver texts. For each fault the simulator runs, the fault hits a third
# of the way in, and the drill waits until the counts stop changing; then it prints, per kind,
# what the units sent (the simulator's own totals), what was stored and what was lost.
#
#   scripts/ensaio.sh                      1,000 units, 60 s per fault, every fault
#   scripts/ensaio.sh --curto              200 units, 15 s per fault, every fault, and no fault-free
#                                          run (the form CI runs, beside its fault-free run:
#                                          --curto --fases limpo)
#   scripts/ensaio.sh --unidades 19000 --duracao 60 --fases limpo
#   scripts/ensaio.sh --fases "firebird activemq" --parada-firebird 60
#   scripts/ensaio.sh --log stDebug        every program's log levels at stDebug (by default the
#                                          broker readers' and writers' logs are at stError: their
#                                          errors, connection attempts, refused ACKs and a line per
#                                          message, not each handler's steps, which made most of
#                                          the drill folder's gigabytes; the other logs at the
#                                          programs' own defaults)
#   scripts/ensaio.sh --escoamento 1800    how long a fault's counts may keep rising after its units
#                                          stop (900 s); what is unstored when that limit cuts a fault
#                                          short is marked "not drained" (it still fails the drill)
#   scripts/ensaio.sh --so-posicoes        positions only, as the drill once was
#   scripts/ensaio.sh --sem-historico      positions without history (no GravadorHistorico)
#   scripts/ensaio.sh --nao-persistente    unit data sent non-persistent (to measure what
#                                          persistence costs; the "activemq" fault then loses)
#   scripts/ensaio.sh --lote-transacao 0   every program's [ActiveMQ] LoteTransacao (0: each batch
#                                          without a transaction; by default the programs' own
#                                          default, grouped sends)
#   scripts/ensaio.sh --threads-historico 4  each history store's workers ([Configuracoes]
#                                          MaximoThreadsHistoricoSimultaneas, 2 to 20; by default the
#                                          store's 10), one database attachment each
#   scripts/ensaio.sh --fases sobrecarga --sobrecarga-lote 25 --duracao-sobrecarga 60
#                                          the end-to-end benchmark (bench/cadeia/README.md)
#   scripts/ensaio.sh --processamento      the processing server at the road's full rate (3,000 units at a
#                                          position a second, every kind, by default) for
#                                          --duracao-processamento s (600) with no fault: the buffer's
#                                          rows sampled every 5 s, and a test vehicle driving its
#                                          sector's route inside a fence with a periodic alarm rule,
#                                          how far behind its stored positions its sector compliance
#                                          and its alarms come (see "processamento" below); with
#                                          --so-posicoes the fleet sends positions only, the test
#                                          vehicle its history too
#   scripts/ensaio.sh --contar-broker      each fault also counts the messages that cross the broker
#                                          (bench/cadeia/contar_broker.py: a subscriber on every
#                                          topic and queue, each message seen once) and prints them a
#                                          second over the fault's time, beside what bench_stomp
#                                          measures as the broker's ceiling; one broker only
#   scripts/ensaio.sh --brokers 2          the road as 2 shards on a network of brokers
#                                          (scripts/README.md, "Past one broker"): broker.sh's central broker
#                                          (the processing server, the application server's
#                                          counter) and 2 road brokers, each with a tunnel (port
#                                          ENSAIO_PORTA + k - 1), its device servers and stores,
#                                          one Firebird; the units split in equal runs across the
#                                          tunnels; the device servers set as shards
#                                          ([Configuracao] SoUnidadesDoTrecho), the brokers' links
#                                          on TLS. Counts per shard follow each fault's rows; the
#                                          "activemq" fault restarts road broker 1, the kills hit
#                                          shard 1's program
#
# Kinds and where each is counted (the stored count of a fault is the growth over the fault):
#   posicoes    a position a second          rows of RASTREAMENTO_PERIODICO_TEMP + RASTREAMENTO_PERIODICO;
#               while MotorProcessos runs (the "processos" fault is in the list), which keeps
#               only each vehicle's last position in RASTREAMENTO_PERIODICO: rows of
#               RASTREAMENTO_PERIODICO_TEMP + the distinct positions it announced to the
#               application server's topic (what it moved out of the buffer), counted by
#               ContadorTempoReal
#   alarmes     an event every --outros s    rows of ALARMES_TEMPOREAL of the drill's event
#   macros      an answer every --outros s   rows of TABELAS_REPOSITORIO (the keypad's packets in
#               sequence: after a gap the store asks the keypad again, which the simulator
#               does not answer, so, as with history below, a frame lost in the tunnel's kill
#               loses that keypad's later answers)
#   mensagens   a text every --outros s      rows of MENSAGENS (every text the units send is
#               unlike any other, so a text stored twice, as a copy the tunnel's journal sends
#               again after its kill or the broker brings again, shows as more stored than sent,
#               which fails the drill: one send is one row)
#   tempo_real  a record every --tempo-real s  distinct records forwarded to the application
#               server's topic, counted by ContadorTempoReal (the store keeps none of them)
#   historicos  each position's point        rows of RASTREAMENTO_HISTORICO (the history store
#               takes a unit's packets only in their sequence: the drill gives every device the
#               packet number before the simulator's first). A unit whose frame died unread in
#               the killed tunnel's socket has a gap in its packets: the store refuses its history
#               from there and asks for a download, which only the application server (not in
#               the drill) would bring, so that unit's history is lost for the rest of the drill:
#               the tunnel's kill comes last
#
# Faults (--fases, in this order by default):
#   limpo       nothing happens (the chain as it runs every day)
#   firebird    the drill's Firebird server stops for --parada-firebird s (default 5) and starts again
#   activemq    the broker stops for --parada-activemq s (default 10) and starts again
#   avl, gravador, historico, processos
#               PortaAVL, GravadorDispositivos, GravadorHistorico or MotorProcessos is killed with
#               SIGKILL and started again 5 s later
#   sobrecarga  --sobrecarga-lote positions a second per unit (a fleet catching up on kept
#               positions, which carry no history) for 30 s (15 s with --curto); the default, 8 a
#               second from 1,000 units, is about twice what the chain drains on an 8-core machine
#               (bench/cadeia/README.md)
#   tunel       EnlaceTunel is killed with SIGKILL and started again 5 s later
#   processamento  (only by itself: --processamento) no fault; the run lasts --duracao-processamento s
#               with MotorProcessos running. Besides the table, it prints the buffer
#               (RASTREAMENTO_PERIODICO_TEMP) rows at the start, their maximum, at the end of the
#               road, the buffer's peak in each tenth of the road (it fills between the server's
#               reads and empties at each) and the fitted trend of the second half's peaks; and,
#               for the test vehicle
#               (vehicle 1, unit N0000001, in a simulator of its own: its open run of a sector of
#               900 pacman points 10 m apart on a street it drives at 36 km/h, its history with each
#               position and its keypad's macro answer every second, as the burn goes only up to a
#               vehicle's last valid status, its last macro packet; and an alarm set whose persistent periodic rule
#               alarms inside a fence round that street; scripts/ensaio_processamento.sql), per
#               position that burnt a point or raised an alarm, the time from its stored row (in the
#               buffer or moved) to the burnt point's row and to its alarm row, p50, p95 and max.
#               Each is the first of the samples, twice a second, that saw it (the newest of each
#               kind is read: the server writes a vehicle's rows in its positions' order), so a
#               figure is good to about half a second; the same for its positions moved out of the
#               buffer and its history points stored, to show where the time goes. The check passes
#               when the peaks' trend is under 1% of the road's rate and the max of both delays is
#               within --atraso-maximo s (5). MotorProcessos runs with its sector thread on
#               ([HABILITADO] Setores=T, off in the other runs) and its buffer read on the 15-second
#               rule ([PERIODICOS] MinutosEntreVerificacao=0, its shortest), as in every run here
# A fault's counts are final when each kind reaches what was sent or none has moved for --espera s (90).
#
# Everything runs in its own place, so the drill runs beside other tests: a private broker
# (var/ensaio/amq, STOMP port ENSAIO_STOMP, default 61633), a Firebird server of its own
# (var/ensaio/firebird: its own root and settings, security database, SYSDBA password generated at
# each set-up, lock folder; 127.0.0.1 port ENSAIO_FIREBIRD, default 3390) holding the drill's
# database (var/ensaio/ensaio.fdb, made anew each run: the demo fleet plus units up to
# --unidades and the warm-up's ten after them, a macro tree and the units' macro rows), the
# programs' folders under var/ensaio/run/<Program>/ and the tunnel on port ENSAIO_PORTA (default
# 7390). The "firebird" fault restarts that server only.
# Exit status: 0 when nothing of any kind was lost in any fault and no driver text was stored
# twice, 1 otherwise; but for what units
# wrote into the killed tunnel's sockets and it never read (at most about a frame per unit: the
# link has no acknowledgement of data frames) and those units' history and macro answers after
# that gap, which the table names on its row.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
cd "$ROOT"

UNIDADES=1000
DURACAO=60
FASES=""
CURTO=""
PARADA_FB=5
PARADA_AMQ=10
LOTE_SOBRECARGA=8
ESPERA=90
DURACAO_SOBRECARGA=30
LOG=""
PERSISTENTE=T
LOTE_TRANSACAO=""
THREADS_HISTORICO=""
BROKERS=1      # road brokers (1: the whole drill on one broker)
OUTROS=10      # s between one unit's alarms, macro answers and driver texts
TEMPO_REAL=5   # s between one unit's real-time records
SO_POSICOES=""
HISTORICO=1
PROCESSAMENTO=""
DURACAO_PROCESSAMENTO=600
ATRASO_MAXIMO=5
ESCOAMENTO=900   # s a fault's counts may keep rising after its units stop
UNIDADES_DADAS=""
CONTAR_BROKER=""
while [ $# -gt 0 ]; do
  case "$1" in
    --curto) CURTO=1; UNIDADES=200; DURACAO=15; LOTE_SOBRECARGA=20; DURACAO_SOBRECARGA=15; OUTROS=3; TEMPO_REAL=2 ;;
    --espera) ESPERA=$2; shift ;;
    --escoamento) ESCOAMENTO=$2; shift ;;
    --unidades) UNIDADES=$2; UNIDADES_DADAS=1; shift ;;
    --processamento) PROCESSAMENTO=1 ;;
    --duracao-processamento) DURACAO_PROCESSAMENTO=$2; shift ;;
    --atraso-maximo) ATRASO_MAXIMO=$2; shift ;;
    --duracao) DURACAO=$2; shift ;;
    --fases) FASES=$2; shift ;;
    --parada-firebird) PARADA_FB=$2; shift ;;
    --parada-activemq) PARADA_AMQ=$2; shift ;;
    --sobrecarga-lote) LOTE_SOBRECARGA=$2; shift ;;
    --log) LOG=$2; shift ;;
    --duracao-sobrecarga) DURACAO_SOBRECARGA=$2; shift ;;
    --outros) OUTROS=$2; shift ;;
    --tempo-real) TEMPO_REAL=$2; shift ;;
    --so-posicoes) SO_POSICOES=1 ;;
    --sem-historico) HISTORICO="" ;;
    --nao-persistente) PERSISTENTE=F ;;
    --lote-transacao) LOTE_TRANSACAO=$2; shift ;;
    --threads-historico) THREADS_HISTORICO=$2; shift ;;
    --brokers) BROKERS=$2; shift ;;
    --contar-broker) CONTAR_BROKER=1 ;;
    -h|--help) sed -n '2,/^set -euo pipefail$/{/^#/p}' "$0"; exit 0 ;;
    *) echo "unknown option $1 (--help)" >&2; exit 2 ;;
  esac
  shift
done
[ -n "$SO_POSICOES" ] && HISTORICO=""
if [ -n "$PROCESSAMENTO" ]; then
  [ -z "$FASES" ] || [ "$FASES" = processamento ] || { echo "--processamento runs by itself (no --fases)" >&2; exit 2; }
  FASES=processamento
  [ -n "$UNIDADES_DADAS" ] || UNIDADES=3000
elif [[ " $FASES " == *" processamento "* ]]; then
  echo "the processamento run is asked for with --processamento" >&2; exit 2
fi
[[ $ESCOAMENTO =~ ^[1-9][0-9]*$ ]] || { echo "--escoamento takes seconds (1 or more)" >&2; exit 2; }
[[ $BROKERS =~ ^[1-9][0-9]*$ ]] || { echo "--brokers takes a count of road brokers (1 or more)" >&2; exit 2; }
[ -z "$THREADS_HISTORICO" ] || { [[ $THREADS_HISTORICO =~ ^[0-9]+$ ]] && (( THREADS_HISTORICO >= 2 && THREADS_HISTORICO <= 20 )); } ||
  { echo "--threads-historico takes 2 to 20 workers" >&2; exit 2; }
# On a network a subscriber on every topic would draw every message across the brokers' links.
[ -n "$CONTAR_BROKER" ] && (( BROKERS > 1 )) && { echo "--contar-broker counts one broker (no --brokers N)" >&2; exit 2; }
if [ -z "$FASES" ]; then
  # The short form leaves the fault-free run to its own (CI runs both side by side).
  FASES="firebird activemq avl gravador"
  [ -z "$CURTO" ] && FASES="limpo $FASES"
  # The short drill too: every store and the processing server are killed under grouped sends.
  [ -n "$HISTORICO" ] && FASES+=" historico"
  FASES+=" processos"
  # The tunnel's kill last: see the history and macro packets above.
  FASES+=" sobrecarga tunel"
fi
if [[ " $FASES " == *" historico "* ]] && [ -z "$HISTORICO" ]; then
  echo "the historico fault needs the history (no --sem-historico, no --so-posicoes)" >&2; exit 2
fi

E=${ENSAIO_DIR:-$ROOT/var/ensaio}
STOMP=${ENSAIO_STOMP:-61633}
OPENWIRE=${ENSAIO_OPENWIRE:-61636}
PORTA=${ENSAIO_PORTA:-7390}
FB_PORTA=${ENSAIO_FIREBIRD:-3390}
# Road broker k's STOMP port: ENSAIO_REDE_STOMP + 10 (k - 1), its openwire 3 above (broker.sh rede).
REDE_STOMP=${ENSAIO_REDE_STOMP:-$(( STOMP + 100 ))}
B=${ENSAIO_BUILD:-$ROOT/build}
BANCO=$E/ensaio.fdb
FB=$E/firebird
ALVO="127.0.0.1/$FB_PORTA:$BANCO"
# Start order. The history store comes with the history, the processing server with its fault
# (while it runs, the positions it moved are counted from what it announced: see the kinds above).
# With road brokers, each road program runs once per shard k as the instance "<Program>.k" (its
# folder run/<Program>.k), on road broker k; the processing server on the central broker.
ESTRADA=(GravadorDispositivos)
# The processing run's test vehicle carries its history whatever the fleet sends: the sector's
# burn reads it.
{ [ -n "$HISTORICO" ] || [ -n "$PROCESSAMENTO" ]; } && ESTRADA+=(GravadorHistorico)
PROCESSOS=0
[[ " $FASES " == *" processos "* ]] && PROCESSOS=1
[ -n "$PROCESSAMENTO" ] && PROCESSOS=1
PROGRAMAS=()
if (( BROKERS == 1 )); then
  PROGRAMAS=("${ESTRADA[@]}")
  (( PROCESSOS )) && PROGRAMAS+=(MotorProcessos)
  PROGRAMAS+=(PortaAVL PortaTeclado EnlaceTunel)
else
  (( PROCESSOS )) && PROGRAMAS+=(MotorProcessos)
  for k in $(seq 1 "$BROKERS"); do
    for p in "${ESTRADA[@]}" PortaAVL PortaTeclado EnlaceTunel; do PROGRAMAS+=("$p.$k"); done
  done
fi
base() { echo "${1%.*}"; }                                    # PortaAVL.2 -> PortaAVL
trecho() { [[ $1 == *.* ]] && echo "${1##*.}" || echo 0; }   # its shard (0: the central broker)
porta_broker() { (( $1 == 0 )) && echo "$STOMP" || echo $(( REDE_STOMP + 10 * ($1 - 1) )); }
declare -A EXE=(
  [GravadorDispositivos]=$B/servidores/dbdispositivos/GravadorDispositivos
  [GravadorHistorico]=$B/servidores/historico/GravadorHistorico
  [MotorProcessos]=$B/servidores/processos/MotorProcessos
  [PortaAVL]=$B/servidores/avl/PortaAVL
  [PortaTeclado]=$B/servidores/perifericos/PortaTeclado
  [EnlaceTunel]=$B/servidores/tunel/EnlaceTunel)
declare -A APELIDO=([tunel]=EnlaceTunel [avl]=PortaAVL [gravador]=GravadorDispositivos
  [historico]=GravadorHistorico [processos]=MotorProcessos)
# With road brokers the kills hit shard 1's programs.
if (( BROKERS > 1 )); then for f in tunel avl gravador historico; do APELIDO[$f]=${APELIDO[$f]}.1; done; fi
TIPOS=(posicoes alarmes macros mensagens tempo_real historicos)
# The warm-up's units come after the drill's: what the warm-up loses before the subscriptions are
# made would otherwise leave a gap in a drill unit's history packets, and the history store would
# refuse that unit's history from there on, waiting for a download the drill cannot bring.
AQUECIMENTO=10
EVENTO=30  # the event the simulated units raise
# Each unit and the tunel hold a descriptor per link.
want=$(( UNIDADES * 2 + 4096 )); hard=$(ulimit -Hn)
[ "$hard" != unlimited ] && (( want > hard )) && want=$hard
ulimit -n "$want" 2>/dev/null || true

amq() { AMQ_DIR=$E/amq AMQ_STOMP_PORT=$STOMP AMQ_OPENWIRE_PORT=$OPENWIRE AMQ_REDE_STOMP=$REDE_STOMP scripts/broker.sh "$@" >/dev/null; }
# The broker, or the whole network (a start leaves running brokers as they are).
broker() { if (( BROKERS == 1 )); then amq "$1"; else amq rede "$1" "$BROKERS"; fi; }
# One road broker of the network stopped (brought back by "broker start").
parar_estrada() { AMQ_DIR=$E/amq/rede-$1 scripts/broker.sh stop >/dev/null; }
programa() { "${EXE[$(base "$1")]}" --config-dir "$E/run/$1" "${@:2}"; }
iniciar() { programa "$1" --daemon >/dev/null; }
pid_de() { cat "$E/run/$1/$(base "$1").pid" 2>/dev/null || true; }

# --- The drill's own Firebird server -------------------------------------------------------------
# A root of its own (settings, messages, plugins, the character-set module copied: as a link it
# fails to load), a security database of its own with a SYSDBA password made for this run, a lock
# folder of its own and a port of its own on 127.0.0.1: stopping it touches nothing shared.
FB_LIB=/usr/lib/x86_64-linux-gnu/firebird/3.0
fb_env() { env FIREBIRD="$FB/root" FIREBIRD_LOCK="$FB/lock" "$@"; }
fb_porta_aberta() { timeout 1 bash -c "exec 3<>/dev/tcp/127.0.0.1/$FB_PORTA" 2>/dev/null; }
fb_senha() { head -1 "$FB/sysdba.password"; }
sql() {  # isql-fb on the drill's database, SQL on stdin; the password through the environment
  ISC_USER=SYSDBA ISC_PASSWORD="$(fb_senha)" timeout 120 isql-fb -q -ch UTF8 "$@" "$ALVO"
}
fb_preparar() {
  [ -x /usr/sbin/firebird ] && command -v isql-fb >/dev/null || scripts/setup.sh >/dev/null
  rm -rf "$FB"
  mkdir -p "$FB/root/intl" "$FB/lock"
  chmod 700 "$FB"
  cp "$FB_LIB/intl/libfbintl.so" "$FB_LIB/intl/fbintl.conf" "$FB/root/intl/"
  local f
  for f in plugins UDF firebird.msg plugins.conf; do ln -s "$FB_LIB/$f" "$FB/root/$f"; done
  printf 'ServerMode = Super\nRemoteBindAddress = 127.0.0.1\nRemoteServicePort = %s\nSecurityDatabase = %s\nUdfAccess = None\n' \
    "$FB_PORTA" "$FB/root/security3.fdb" > "$FB/root/firebird.conf"
  (umask 077; head -c 12 /dev/urandom | od -An -tx1 | tr -d ' \n' > "$FB/sysdba.password"; echo >> "$FB/sysdba.password")
  # Embedded, before the server runs: the security database and its SYSDBA.
  { printf "CREATE DATABASE '%s' USER 'SYSDBA';\n" "$FB/root/security3.fdb"
    cat /usr/share/firebird/3.0/security.sql
    printf "COMMIT;\nCREATE USER SYSDBA PASSWORD '%s' USING PLUGIN Srp;\nCOMMIT;\n" "$(fb_senha)"; } |
    fb_env timeout 60 isql-fb -q -bail >/dev/null
}
fb_iniciar() {
  fb_porta_aberta && { echo "127.0.0.1:$FB_PORTA is taken by another process (ENSAIO_FIREBIRD)" >&2; return 1; }
  # Started directly (not through a function, which would put a subshell's pid in the file).
  FIREBIRD="$FB/root" FIREBIRD_LOCK="$FB/lock" nohup /usr/sbin/firebird </dev/null >>"$FB/firebird.out" 2>&1 &
  echo $! > "$FB/firebird.pid"
  local i
  for i in $(seq 1 100); do
    fb_porta_aberta && return 0
    kill -0 "$(cat "$FB/firebird.pid")" 2>/dev/null || break
    sleep 0.1
  done
  echo "the drill's Firebird server did not open $FB_PORTA" >&2
  tail -20 "$FB/firebird.out" "$FB/root/firebird.log" >&2 2>/dev/null || true
  return 1
}
fb_parar() {
  local pid i
  pid=$(cat "$FB/firebird.pid" 2>/dev/null) || return 0
  if kill -0 "$pid" 2>/dev/null; then
    kill -TERM "$pid"
    for i in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$pid" 2>/dev/null && kill -KILL "$pid"
  fi
  rm -f "$FB/firebird.pid"
}

# --- Counts --------------------------------------------------------------------------------------
# One line of counts in the order of TIPOS, or nothing when the database does not answer.
contar() {
  local n tr per movidas=" + (SELECT COUNT(*) FROM RASTREAMENTO_PERIODICO)"
  (( PROCESSOS )) && movidas=""
  # What the processing server announced is read before the buffer is counted: a position it moves
  # between the two reads is then missed once, never counted twice (out of the buffer in the query,
  # in the announcements in the file read after it). A count never runs ahead of what is stored, so
  # a fault's count that reaches what was sent is exact and the next fault starts from the truth.
  tr=$(sed -n 's/^tempo_real=\([0-9]*\)$/\1/p' "$E/tempo_real.txt" 2>/dev/null)
  per=$(sed -n 's/^periodicos=\([0-9]*\)$/\1/p' "$E/tempo_real.txt" 2>/dev/null)
  n=$(printf "SET HEADING OFF;\nSELECT (SELECT COUNT(*) FROM RASTREAMENTO_PERIODICO_TEMP)$movidas,
      (SELECT COUNT(*) FROM ALARMES_TEMPOREAL WHERE IDENTIFICADOR_EVENTO = '%s'), (SELECT COUNT(*) FROM TABELAS_REPOSITORIO),
      (SELECT COUNT(*) FROM MENSAGENS WHERE ORIGEM = 'M'), (SELECT COUNT(*) FROM RASTREAMENTO_HISTORICO)
      FROM RDB\$DATABASE;\n" "$EVENTO" | sql 2>/dev/null | tr -s ' \n' ' ' | sed 's/^ //; s/ $//')
  [[ $n =~ ^[0-9]+\ [0-9]+\ [0-9]+\ [0-9]+\ [0-9]+$ ]] || return 0
  set -- $n
  # The buffer's rows beside the count: the processing server announces a batch before it commits
  # the batch's removal from the buffer, so while a batch is on its way it shows in both.
  (( PROCESSOS )) && { echo "$1" > "$E/buffer_contado"; set -- $(( $1 + ${per:-0} )) "${@:2}"; }
  echo "$1 $2 $3 $4 ${tr:-0} $5"
}

# Waits until every count reaches its target or none has changed for `espera` s (at most
# `limite` s); prints the last counts. A program that lost the broker may wait before it connects
# again: a pause is not a loss. Stopped by the limit (the counts still moving), it leaves
# "$E/nao_escoado" behind: what is unstored then may still be on its way.
aguardar_estavel() {
  local alvos=($1) limite=${2:-600} espera=${3:-$ESPERA} ultimo="" parado=0 n inicio=$SECONDS k todos
  rm -f "$E/nao_escoado"
  while (( SECONDS - inicio < limite )); do
    n=$(contar)
    if [ -n "$n" ]; then
      local v=($n)
      todos=1
      for k in "${!alvos[@]}"; do (( v[k] >= alvos[k] )) || todos=0; done
      # With the processing server, a count that reached its target is final only once the buffer
      # is empty: until then a batch announced but not yet committed is counted twice.
      (( todos && PROCESSOS )) && [ "$(cat "$E/buffer_contado" 2>/dev/null)" != 0 ] && todos=0
      (( todos )) && { echo "$n"; return; }
      if [ "$n" = "$ultimo" ]; then (( parado += 2 )); else parado=0; ultimo=$n; fi
      (( parado >= espera )) && { echo "$n"; return; }
    fi
    sleep 2
  done
  [ -n "$ultimo" ] && : > "$E/nao_escoado"
  echo "${ultimo:-0 0 0 0 0 0}"
}

CONTADOR_PID=""
# The counter's pid is also kept in a file: a drill killed outright (SIGKILL) runs no trap, and its
# counter would go on under the same client id and output file, writing its old counts over the
# next drill's and holding the subscription's client id on the next broker.
CONTADOR_PIDFILE=$E/contador_tempo_real.pid
parar_tudo() {
  local i d p
  for (( i=${#PROGRAMAS[@]}-1; i>=0; i-- )); do
    [ -d "$E/run/${PROGRAMAS[$i]}" ] && programa "${PROGRAMAS[$i]}" --stop >/dev/null 2>&1 || true
  done
  # Also the programs of an earlier drill of another form (another --brokers, another --fases),
  # whose folders the next set-up removes along with their pid files.
  for d in "$E"/run/*/; do
    [ -d "$d" ] || continue
    p=$(basename "$d")
    [ -n "${EXE[$(base "$p")]:-}" ] && programa "$p" --stop >/dev/null 2>&1 || true
  done
  if [ -n "$CONTADOR_PID" ]; then kill -TERM "$CONTADOR_PID" 2>/dev/null || true; wait "$CONTADOR_PID" 2>/dev/null || true; fi
  CONTADOR_PID=""
  if p=$(cat "$CONTADOR_PIDFILE" 2>/dev/null) && [[ $p =~ ^[0-9]+$ ]] &&
     tr '\0' ' ' 2>/dev/null < "/proc/$p/cmdline" | grep -q "ContadorTempoReal .*--saida $E/tempo_real.txt"; then
    kill -TERM "$p" 2>/dev/null || true
    for i in $(seq 1 100); do kill -0 "$p" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$p" 2>/dev/null || true
  fi
  rm -f "$CONTADOR_PIDFILE"
  broker stop || true
  fb_parar || true
}

preparar() {
  if [ -z "${ENSAIO_SEM_BUILD:-}" ]; then  # ctest sets it: the build is already there
    scripts/setup.sh >/dev/null
    local alvos=() q
    for q in "${PROGRAMAS[@]}"; do [[ " ${alvos[*]} " == *" $(base "$q") "* ]] || alvos+=("$(base "$q")"); done
    scripts/build.sh --target "${alvos[@]}" SimuladorUnidades ContadorTempoReal >/dev/null
  fi
  parar_tudo
  mkdir -p "$E"
  rm -rf "$E/run" "$E/amq/data" "$E"/amq/rede-*/data "$E"/simulador_* "$E"/estado_unidades*.txt "$E/estado_teste.txt" "$E/tempo_real.txt" \
    "$E/contador_tempo_real.txt"
  rm -f "$BANCO"
  fb_preparar
  fb_iniciar
  FB_DIR=$FB scripts/database.sh create "$ALVO" >/dev/null
  FB_DIR=$FB scripts/database.sh seed "$ALVO" >/dev/null
  # The programs' database users, each with its program's role (SYSDBA only makes the database).
  FB_DIR=$FB scripts/database.sh usuarios "$ALVO" >/dev/null
  # Units beyond the demo fleet's 100: each a tracker on a vehicle of its own, with its history row;
  # their codes start at 100101, clear of the demo's (its readers and keypads hold 1001 to 1040).
  if (( UNIDADES + AQUECIMENTO > 100 )); then
    printf "SET TERM ^;\nEXECUTE BLOCK AS DECLARE I INTEGER = 101; DECLARE C INTEGER; BEGIN WHILE (I <= %d) DO BEGIN
      C = 100000 + I;
      INSERT INTO DISPOSITIVOS (CODIGO, NUMERO_SERIE, CODIGOTIPODISPOSITIVO, CODIGOLOTE, CONECTADO, STATUS_EQUIPAMENTO, APAGADO)
        VALUES (:C, 'N' || LPAD(:I, 7, '0'), 1, 1, 'F', 'D', 'F');
      INSERT INTO DISPOSITIVOS_INFO_HISTORICOS (CODIGODISPOSITIVO) VALUES (:C);
      INSERT INTO VEICULOS (CODIGO, DESCRICAO, PLACA, CODIGOTIPO, CODIGOEMPRESA, APAGADO)
        VALUES (:C, 'ENSAIO ' || :I, 'NVE' || LPAD(:I, 5, '0'), 1, 1, 'F');
      INSERT INTO VEICULOS_DISPOSITIVOS (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, DESCRICAO, DATAHORA_ATIVACAO, REMOVIDO, CODIGOAVLS)
        VALUES (:C, :C, :C, 'RASTREADOR', TIMESTAMP '2024-01-01 00:00:00', 'F', 0);
      I = I + 1; END END^\nSET TERM ;^\nCOMMIT;\n" "$(( UNIDADES + AQUECIMENTO ))" | sql -bail
  fi
  # The units' history packets: a device without a packet number has every numbered packet refused
  # and asks for a download, which only the application server (not in the drill) sends to the
  # unit; the simulator's first packet is 1, which follows 127.
  # The keypads' macros: every vehicle in one configuration group, the tracker type with its
  # odometer-factor parameter, a macro row per unit (no packet yet) and the tree the simulated
  # keypads answer from (version 1, checksum 0x1234): function 01 with the text field 0101.
  printf "UPDATE DISPOSITIVOS_INFO_HISTORICOS SET ULTIMO_PACOTE_PERIODICO = 127;
    INSERT INTO CG_GERAL (CODIGO, DESCRICAO, CODIGO_EMPRESA, APAGADO) VALUES (9001, 'ENSAIO', 1, 'F');
    UPDATE VEICULOS SET CODIGO_GRUPO_CG = 9001;
    INSERT INTO TIPOS_DISPOSITIVOS_CG (CODIGO, CODIGOTIPO_DISPOSITIVO, DESCRICAO, IDENTIFICAO) VALUES (9001, 1, 'FATOR K', '\$51');
    INSERT INTO DISPOSITIVOS_INFO_MACROS (CODIGODISPOSITIVO, ULTIMO_PACOTE_TR, DATAHORA_ULTIMO_PACOTE_TR)
      SELECT D.CODIGO, 0, TIMESTAMP '2024-01-01 00:00:00' FROM DISPOSITIVOS D WHERE D.CODIGOTIPODISPOSITIVO = 1
      AND NOT EXISTS (SELECT 1 FROM DISPOSITIVOS_INFO_MACROS M WHERE M.CODIGODISPOSITIVO = D.CODIGO);
    INSERT INTO TAB_VERT_CAMPOS_TIPOS (CODIGO, DESCRICAO) VALUES (9901, 'STRING');
    INSERT INTO TAB_VERT_CAMPOS (CODIGO, DESCRICAO, CODIGO_CAMPO_TIPO) VALUES (9901, 'TEXTO', 9901);
    INSERT INTO MACROS (CODIGO, VERSAO, CRC, ALTERADO, APAGADO) VALUES (9001, 1, 4660, 'F', 'F');
    INSERT INTO MACROS_ARVORE (CODIGO, CODIGO_MACRO, POSICAO, TIPO, DESCRICAO, APAGADO) VALUES (9101, 9001, '01', 'F', 'ENSAIO', 'F');
    INSERT INTO MACROS_ARVORE (CODIGO, CODIGO_MACRO, POSICAO, TIPO, DESCRICAO, APAGADO, CAMPO_TABELA)
      VALUES (9102, 9001, '0101', 'C', 'TEXTO', 'F', 9901);
    COMMIT;\n" | sql -bail
  # The processing run's test vehicle: its sector run and its alarm rule.
  [ -n "$PROCESSAMENTO" ] && sql -bail < scripts/ensaio_processamento.sql
  # As an installation does after a large load (scripts/run.sh at each start): the indexes were
  # made on empty tables, and with their creation's figures Firebird scans whole tables per unit.
  FB_DIR=$FB scripts/database.sh estatisticas "$ALVO" >/dev/null
  broker start
  local login senha p b dat
  (
    umask 077
    for p in "${PROGRAMAS[@]}"; do
      mkdir -p "$E/run/$p"
      b=$(base "$p"); dat=$E/run/$p/$b.dat
      # Each program on its own broker user, as the main run has them, on its shard's broker.
      login=$(scripts/broker.sh usuario "$b")
      senha=$(sed -n 's/^Senha=//p' "$E/amq/credenciais/$login.ini")
      printf '[ActiveMQ]\nIP=127.0.0.1\nPorta=%s\nLogin=%s\nSenha=%s\nEnvioPersistente=%s\n' "$(porta_broker "$(trecho "$p")")" \
        "$login" "$senha" "$PERSISTENTE" > "$dat"
      [ -n "$LOTE_TRANSACAO" ] && printf 'LoteTransacao=%s\n' "$LOTE_TRANSACAO" >> "$dat"
      if [ -n "$LOG" ]; then
        printf 'LogLevel=%s\nNivelLog=%s\n[Log]\nLevel=%s\n[EnvioMsg]\nNivelLog=%s\n' "$LOG" "$LOG" "$LOG" "$LOG" >> "$dat"
      else
        printf 'LogLevel=stError\nNivelLog=stError\n[EnvioMsg]\nNivelLog=stError\n' >> "$dat"
      fi
      # Shard k's tunnel on ENSAIO_PORTA + k - 1.
      [ "$b" = EnlaceTunel ] && printf '[Configuracoes]\nPort=%s\n' "$(porta_tunel "$(trecho "$p")")" >> "$dat"
      # A shard's device servers leave the commands for units their tunnel does not hold to the
      # shard that holds them (every shard gets every command).
      if (( BROKERS > 1 )) && [[ $b == PortaAVL || $b == PortaTeclado ]]; then
        printf '[Configuracao]\nSoUnidadesDoTrecho=T\n' >> "$dat"
      fi
      [ "$b" = GravadorDispositivos ] && printf '[HABILITADO]\nTeclado=T\nALARME_V1=T\n' > "$E/run/$p/ConfigNorvaleServers.dat"
      # Each history store's workers, one database attachment each (2 to 20; the store's default 10).
      [ "$b" = GravadorHistorico ] && [ -n "$THREADS_HISTORICO" ] &&
        printf '[Configuracoes]\nMaximoThreadsHistoricoSimultaneas=%s\n' "$THREADS_HISTORICO" >> "$dat"
    done
    # The position rows no unit points at are cleared as late as the setting allows (40 min); the
    # buffer is read every 15 s rather than every minute, so its kill is likelier to hit a batch.
    [ -d "$E/run/MotorProcessos" ] && printf '[PERIODICOS]\nMinutosEntreLimpeza=40\nMinutosEntreVerificacao=0\n' >> "$E/run/MotorProcessos/MotorProcessos.dat"
    # The processing run burns its test vehicle's sector: the sector thread on (off by default).
    [ -n "$PROCESSAMENTO" ] && printf '[HABILITADO]\nSetores=T\nRotas=F\n' > "$E/run/MotorProcessos/ConfigNorvaleServers.dat"
    # Each program as its own database user, with its role (";ROLE": the program's setting RoleBD).
    local -A usuario_bd=([GravadorDispositivos]=norvale_gravador [GravadorHistorico]=norvale_historico
      [MotorProcessos]=norvale_processos)
    for p in "${PROGRAMAS[@]}"; do
      b=$(base "$p")
      [ -n "${usuario_bd[$b]:-}" ] || continue
      printf 'FIB?Server=127.0.0.1/%s;DATABASE=%s;USERID=%s;PASSWORD=%s;CHARSET=UTF8;ROLE\n' \
        "$FB_PORTA" "$BANCO" "${usuario_bd[$b]^^}" "$(head -1 "$FB/${usuario_bd[$b]}.password")" > "$E/run/$p/$b.con"
    done
  )
  # The counter's output starts empty before the counter is started: the shell truncates it in the
  # background job after the fork, so an earlier drill's "inscrito" could still be read there and
  # the programs started before the subscription existed (or the check after the wait found the
  # file truncated by then and failed the drill a moment after the broker started).
  rm -f "$E/contador_tempo_real.txt" "$E/tempo_real.txt"
  : > "$E/contador_tempo_real.txt"
  "$B/ferramentas/simulador/ContadorTempoReal" --porta "$STOMP" --credenciais "$E/amq/credenciais/$(scripts/broker.sh usuario ContadorTempoReal).ini" \
    --saida "$E/tempo_real.txt" >> "$E/contador_tempo_real.txt" 2>&1 &
  CONTADOR_PID=$!
  echo "$CONTADOR_PID" > "$CONTADOR_PIDFILE"
  local i
  for i in $(seq 1 300); do
    grep -qs '^inscrito' "$E/contador_tempo_real.txt" && break
    kill -0 "$CONTADOR_PID" 2>/dev/null || break
    sleep 0.2
  done
  if ! grep -qs '^inscrito' "$E/contador_tempo_real.txt"; then
    echo "ContadorTempoReal did not subscribe$(kill -0 "$CONTADOR_PID" 2>/dev/null || echo " (it ended)"):" >&2
    tail -n 5 "$E/contador_tempo_real.txt" >&2
    return 1
  fi
  for p in "${PROGRAMAS[@]}"; do iniciar "$p"; done
}

porta_tunel() { (( $1 <= 1 )) && echo "$PORTA" || echo $(( PORTA + $1 - 1 )); }
# The shards of `quantidade` units from `inicio`: "k first count" a line, in equal runs (the last
# takes the rest); one line "0 first count" on one broker.
trechos() {
  local inicio=$1 quantidade=$2 k n cada
  if (( BROKERS == 1 )); then echo "0 $inicio $quantidade"; return; fi
  cada=$(( quantidade / BROKERS )); (( cada > 0 )) || cada=1
  for k in $(seq 1 "$BROKERS"); do
    n=$cada; (( k == BROKERS )) && n=$(( quantidade - cada * (BROKERS - 1) ))
    (( n > 0 )) && echo "$k $inicio $n"
    inicio=$(( inicio + n ))
  done
}
# The simulator for `duracao` s with `lote` positions per second and the other kinds at their rates;
# with road brokers one per shard, side by side, each on its shard's tunnel (output `saida`.k).
simular() {
  local saida=$1 quantidade=$2 duracao=$3 lote=$4 marca=$5 inicio=${6:-1}
  local outros=() k i n pids=() arq estado
  if [ -z "$SO_POSICOES" ]; then
    outros=(--alarmes "$OUTROS" --macros "$OUTROS" --mensagens "$OUTROS" --tempo-real "$TEMPO_REAL")
  fi
  [ -n "$HISTORICO" ] && outros+=(--historico)
  if [ "$marca" = ENSAIO-processamento ]; then
    # The test vehicle (the fleet's first unit) in a simulator of its own: its route, and its
    # keypad's macro answer every second, whatever the fleet sends. The sector thread burns a
    # vehicle's history only up to its last valid status, its keypad's last macro packet.
    "$B/ferramentas/simulador/SimuladorUnidades" --host 127.0.0.1 --porta "$(porta_tunel "$(trechos "$inicio" "$quantidade" | head -1 | cut -d' ' -f1)")" \
      --quantidade 1 --inicio "$inicio" --intervalo 1 --ping 60 --duracao "$duracao" --espera-reconexao 1 --marca "$marca" \
      --estado "$E/estado_teste.txt" --rotas "$E/rotas.txt" --velocidade-rota 36 --macros 1 > "$saida.teste" 2>&1 &
    pids+=($!)
    inicio=$(( inicio + 1 )); quantidade=$(( quantidade - 1 ))
  fi
  while read -r k i n; do
    arq=$saida; estado=$E/estado_unidades.txt
    (( k > 0 )) && { arq=$saida.$k; estado=$E/estado_unidades.$k.txt; }
    "$B/ferramentas/simulador/SimuladorUnidades" --host 127.0.0.1 --porta "$(porta_tunel "$k")" --quantidade "$n" --inicio "$i" \
      --intervalo 1 --ping 60 --duracao "$duracao" --lote "$lote" --threads 4 --espera-reconexao 1 \
      --marca "$marca" --estado "$estado" "${outros[@]}" > "$arq" 2>&1 &
    pids+=($!)
  done < <(trechos "$inicio" "$quantidade")
  local rc=0
  for k in "${pids[@]}"; do wait "$k" || rc=1; done
  return $rc
}
# The simulators' output files of one run (one, or one per shard).
# (and the processing run's test vehicle's, "<file>.teste").
saidas_de() { if (( BROKERS == 1 )); then echo "$1"; [ ! -e "$1.teste" ] || echo "$1.teste"; else ls "$1".* 2>/dev/null; fi; }
# What the simulators sent, in the order of TIPOS.
enviados_de() {
  local chave v t r="" f
  for chave in posicoes alarmes macros mensagens tempo_real historicos; do
    t=0
    for f in $(saidas_de "$1"); do v=$(sed -n "s/.* $chave=\([0-9]*\).*/\1/p" "$f"); t=$(( t + ${v:-0} )); done
    r+="$t "
  done
  echo "${r% }"
}
# Positions stored per shard (by the units' serials, N0000001 on), one number per shard, while the
# processing server does not run (it keeps each vehicle's last position only).
contar_trechos() {
  local k i n somas="" cond
  while read -r k i n; do
    cond=$(printf "D.NUMERO_SERIE BETWEEN 'N%07d' AND 'N%07d'" "$i" $(( i + n - 1 )))
    somas+="${somas:+, }(SELECT COUNT(*) FROM RASTREAMENTO_PERIODICO_TEMP T JOIN DISPOSITIVOS D ON D.CODIGO = T.CODIGODISPOSITIVO WHERE $cond)"
    somas+=" + (SELECT COUNT(*) FROM RASTREAMENTO_PERIODICO T JOIN DISPOSITIVOS D ON D.CODIGO = T.CODIGODISPOSITIVO WHERE $cond)"
  done < <(trechos 1 "$UNIDADES")
  printf "SET HEADING OFF;\nSELECT %s FROM RDB\$DATABASE;\n" "$somas" | sql 2>/dev/null | tr -s ' \n' ' ' | sed 's/^ //; s/ $//'
}

# --- The processing run's samples ---------------------------------------------------------------
# Twice a second, the test vehicle's newest stored position (buffer or moved), newest burnt pacman
# point, newest alarm of its rule, newest position moved out of the buffer and newest history
# point stored, as seconds since 2000 of their positions' times: "<t> V p q a m h",
# t the wall clock halfway through the read; every 5 s the buffer's rows: "<t> B n". Until
# amostras.fim exists.
SEGUNDOS_2000="DATEDIFF(SECOND FROM TIMESTAMP '2000-01-01 00:00:00' TO"
# A pacman point burns at the midpoint in time of the two positions around it, a half second: the
# later of the two, whose arrival lets it burn, is the position it counts for.
queima_2000() { echo "CAST(CEILING(DATEDIFF(MILLISECOND FROM TIMESTAMP '2000-01-01 00:00:00' TO $1) / 1000.000) AS BIGINT)"; }
amostrar() {
  local saida=$1 n=0 a b linha
  local veiculo="SELECT COALESCE($SEGUNDOS_2000 MAXVALUE(
        COALESCE((SELECT MAX(DATAHORA) FROM RASTREAMENTO_PERIODICO_TEMP WHERE CODIGODISPOSITIVO = 1), TIMESTAMP '2000-01-01 00:00:00'),
        COALESCE((SELECT MAX(DATAHORA) FROM RASTREAMENTO_PERIODICO WHERE CODIGOVEICULO = 1), TIMESTAMP '2000-01-01 00:00:00'))), 0),
      COALESCE((SELECT $(queima_2000 "MAX(DATAHORA)") FROM SETORES_CUMPRIMENTO_PACMAN WHERE CODIGOVEICULO = 1 AND CUMPRIDO = 'T'), 0),
      COALESCE((SELECT $SEGUNDOS_2000 MAX(DATAHORA_ALARME)) FROM VEICULOS_ALARMES WHERE CODIGOVEICULO = 1 AND CODIGOALARMEEVENTO = 9001), 0),
      COALESCE((SELECT $SEGUNDOS_2000 MAX(DATAHORA)) FROM RASTREAMENTO_PERIODICO WHERE CODIGOVEICULO = 1), 0),
      COALESCE((SELECT $SEGUNDOS_2000 MAX(DATAHORA)) FROM RASTREAMENTO_HISTORICO WHERE CODIGOVEICULO = 1), 0)"
  while [ ! -e "$E/amostras.fim" ]; do
    a=$(date +%s%N)
    if (( n % 10 == 0 )); then
      linha=$(printf "SET HEADING OFF;\n%s, (SELECT COUNT(*) FROM RASTREAMENTO_PERIODICO_TEMP) FROM RDB\$DATABASE;\n" "$veiculo" |
        sql 2>/dev/null | tr -s ' \n' ' ' | sed 's/^ //; s/ $//')
    else
      linha=$(printf "SET HEADING OFF;\n%s FROM RDB\$DATABASE;\n" "$veiculo" | sql 2>/dev/null | tr -s ' \n' ' ' | sed 's/^ //; s/ $//')
    fi
    b=$(date +%s%N)
    local t=$(( (a + b) / 2 )) v
    v=($linha)
    # The machine's load beside the buffer: the 1-minute load average, and the CPU counters at the
    # first sample (the road's end adds the last).
    (( n % 10 == 0 )) && printf '%d.%09d L %s\n' $(( t / 1000000000 )) $(( t % 1000000000 )) "$(cut -d' ' -f1 /proc/loadavg)" >> "$saida"
    (( n == 0 )) && echo "$(date +%s.%N) C $(sed -n 's/^cpu  *//p' /proc/stat)" >> "$saida"
    if (( ${#v[@]} >= 5 )); then
      printf '%d.%09d V %s %s %s %s %s\n' $(( t / 1000000000 )) $(( t % 1000000000 )) "${v[@]:0:5}" >> "$saida"
      (( ${#v[@]} == 6 )) && printf '%d.%09d B %s\n' $(( t / 1000000000 )) $(( t % 1000000000 )) "${v[5]}" >> "$saida"
    fi
    n=$(( n + 1 ))
    # The sampling period, not a wait for something to happen.
    sleep 0.5
  done
}

# The processing run's figures from the samples (`amostras`), `posicoes` sent in `duracao` s. Sets
# PERDAS when the check fails.
relatorio_processamento() {
  local amostras=$1 posicoes=$2 duracao=$3 queimas alarmes r
  # The positions that burnt a point, and that raised an alarm, by their times.
  queimas=$(printf "SET HEADING OFF;\nSELECT DISTINCT $(queima_2000 DATAHORA) FROM SETORES_CUMPRIMENTO_PACMAN
      WHERE CODIGOVEICULO = 1 AND CUMPRIDO = 'T';\n" | sql 2>/dev/null | tr -s ' \n' '\n' | sort -n | tr '\n' ' ')
  alarmes=$(printf "SET HEADING OFF;\nSELECT DISTINCT $SEGUNDOS_2000 DATAHORA_ALARME) FROM VEICULOS_ALARMES
      WHERE CODIGOVEICULO = 1 AND CODIGOALARMEEVENTO = 9001;\n" | sql 2>/dev/null | tr -s ' \n' '\n' | sort -n | tr '\n' ' ')
  r=$(awk -v queimas="$queimas" -v alarmes="$alarmes" -v taxa="$(( posicoes / (duracao > 0 ? duracao : 1) ))" \
      -v limite="$ATRASO_MAXIMO" -f scripts/ensaio_processamento.awk "$amostras")
  echo "$r" | sed 's/^/| processamento: /'
  grep -q '^check: pass' <<< "$r" || PERDAS=1
}

# One drill: the simulator for DURACAO s, the fault at a third of it; prints a table row per kind.
PERDAS=0
CONTAGEM=""  # counts when the previous drill ended (they had stopped changing)
TRECHOS=""   # positions stored per shard then (road brokers, without the processing server)
fase() {
  local nome=$1 saida sim lote=1 duracao=$DURACAO t0 depois k lacunas=0
  local antes=($CONTAGEM) antesTrechos=($TRECHOS)
  [ "$nome" = sobrecarga ] && { lote=$LOTE_SOBRECARGA; duracao=$DURACAO_SOBRECARGA; }
  saida=$E/simulador_$nome.txt
  local amostrador=""
  if [ "$nome" = processamento ]; then
    duracao=$DURACAO_PROCESSAMENTO
    # The test vehicle's street, east from its first pacman point's west end (see the seed).
    echo "N0000001 1 -23.55,-46.63 -23.55,-46.5418" > "$E/rotas.txt"
    rm -f "$E/amostras.txt" "$E/amostras.fim"
    amostrar "$E/amostras.txt" &
    amostrador=$!
  fi
  local contagem=$E/broker_$nome.txt contador=""
  if [ -n "$CONTAR_BROKER" ]; then
    rm -f "$contagem"
    python3 bench/cadeia/contar_broker.py --porta "$STOMP" --credenciais "$E/amq/credenciais" --saida "$contagem" \
      --intervalo 2 >> "$E/contar_broker.log" 2>&1 &
    contador=$!
  fi
  simular "$saida" "$UNIDADES" "$duracao" "$lote" "ENSAIO-$nome" &
  sim=$!
  t0=$SECONDS
  sleep $(( duracao / 3 ))
  case "$nome" in
    firebird) fb_parar; sleep "$PARADA_FB"; fb_iniciar ;;
    activemq)
      # With road brokers, road broker 1 of the running network (its shard's programs and the
      # network connectors reconnect).
      if (( BROKERS == 1 )); then broker stop; else parar_estrada 1; fi
      sleep "$PARADA_AMQ"; broker start ;;
    tunel|avl|gravador|historico|processos)
      local p=${APELIDO[$nome]} pid
      pid=$(pid_de "$p")
      [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null || true
      while [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; do sleep 0.1; done
      sleep 5
      iniciar "$p" ;;
  esac
  wait "$sim" || true
  [ -n "$amostrador" ] && { echo "$(date +%s.%N) C $(sed -n 's/^cpu  *//p' /proc/stat)" >> "$E/amostras.txt"; echo "$(date +%s.%N) F" >> "$E/amostras.txt"; }
  local enviados=($(enviados_de "$saida")) alvos=()
  for k in "${!TIPOS[@]}"; do alvos+=($(( antes[k] + enviados[k] ))); done
  # After the tunnel's kill the road drains in seconds (the broker stayed up): 20 s still is final.
  local espera=$ESPERA
  [ "$nome" = tunel ] && (( espera > 20 )) && espera=20
  depois=$(aguardar_estavel "${alvos[*]}" "$ESCOAMENTO" "$espera")
  CONTAGEM=$depois
  if [ -n "$amostrador" ]; then
    # The last positions' compliance and alarms come after the buffer drains: a few seconds more.
    sleep 10
    : > "$E/amostras.fim"
    wait "$amostrador" || true
  fi
  local agora=($depois) segundos=$(( SECONDS - t0 ))
  if [ -n "$contador" ]; then
    kill -TERM "$contador" 2>/dev/null || true
    wait "$contador" 2>/dev/null || true
    local total persist
    total=$(sed -n 's/^total=//p' "$contagem" 2>/dev/null)
    persist=$(awk -F= '/ persistente=/ {n += $NF} END {print n + 0}' "$contagem" 2>/dev/null)
    printf '| %-10s | broker: %s messages (%s persistent) in %d s: %d a second, %d persistent (per destination: %s)\n' \
      "$nome" "${total:-0}" "${persist:-0}" "$segundos" "$(( ${total:-0} / (segundos > 0 ? segundos : 1) ))" \
      "$(( ${persist:-0} / (segundos > 0 ? segundos : 1) ))" "$contagem"
  fi
  for k in "${!TIPOS[@]}"; do
    (( enviados[k] == 0 )) && [ "${TIPOS[$k]}" != posicoes ] && continue
    local guardados=$(( agora[k] - antes[k] )) perdidos
    perdidos=$(( enviados[k] - guardados ))
    (( perdidos < 0 )) && perdidos=0
    # The units' link has no acknowledgement of data frames: what a unit had written into the
    # killed tunnel's socket and the tunnel had not read yet dies with the socket, and the unit
    # cannot know it. At most about a frame per unit; everything the tunnel read is journalled.
    # Such a frame carried a position and its history point: the unit's later history is refused
    # (a gap in its packets) for the rest of the fault, at most a point a second; a keypad's later
    # macro answers likewise, within the bound of a frame per unit.
    local nota="" aceito=0
    if (( perdidos > 0 )) && [ "$nome" = tunel ]; then
      case "${TIPOS[$k]}" in
        posicoes) (( perdidos <= UNIDADES )) && aceito=1; lacunas=$perdidos ;;
        historicos) (( perdidos <= lacunas * (duracao + 1) )) && aceito=1 ;;
        *) (( perdidos <= UNIDADES )) && aceito=1 ;;
      esac
      nota=" unread in the killed sockets"
      [ "${TIPOS[$k]}" = historicos ] && nota+=", and those units' history after the gap"
    fi
    (( perdidos > 0 && ! aceito )) && { PERDAS=1; nota=""; }
    (( perdidos > 0 )) && [ -e "$E/nao_escoado" ] && nota=" not drained in $ESCOAMENTO s: still storing when the drill stopped waiting"
    if [ "${TIPOS[$k]}" = mensagens ] && (( guardados > enviados[k] )); then
      PERDAS=1
      nota=" $(( guardados - enviados[k] )) stored twice"
    fi
    printf '| %-10s | %-10s | %9d | %9d | %7d | %5d s | %7d |%s\n' "$nome" "${TIPOS[$k]}" "${enviados[k]}" "$guardados" \
      "$perdidos" "$segundos" "$(( guardados / (segundos > 0 ? segundos : 1) ))" "$nota"
  done
  local f
  for f in $(saidas_de "$saida"); do
    printf '| %-10s | simulator%s: %s\n' "$nome" "$([ "$f" = "$saida" ] || echo " ${f##*.}")" "$(sed -n 's/^unidades=[0-9]* //p' "$f")"
  done
  [ -n "$amostrador" ] && relatorio_processamento "$E/amostras.txt" "${enviados[0]}" "$duracao"
  # Per shard: what its simulator sent, what its units' rows grew by.
  if (( BROKERS > 1 )) && ! (( PROCESSOS )); then
    local agoraTrechos=($(contar_trechos)) kk=0 env g
    for f in $(saidas_de "$saida"); do
      env=$(sed -n "s/.* posicoes=\([0-9]*\).*/\1/p" "$f"); env=${env:-0}
      g=$(( ${agoraTrechos[kk]:-0} - ${antesTrechos[kk]:-0} ))
      printf '| %-10s | shard %-4s | %9d | %9d | %7d | %5d s | %7d |\n' "$nome" "${f##*.}" "$env" "$g" \
        "$(( env > g ? env - g : 0 ))" "$segundos" "$(( g / (segundos > 0 ? segundos : 1) ))"
      kk=$(( kk + 1 ))
    done
    TRECHOS="${agoraTrechos[*]}"
  fi
}

trap parar_tudo EXIT
(( BROKERS > 1 )) && echo "network of brokers: the central on $STOMP, $BROKERS road brokers on STOMP $REDE_STOMP + 10 (k - 1), tunnels on $PORTA + k - 1"
echo "preparing: private broker on $STOMP, Firebird server of its own on 127.0.0.1:$FB_PORTA with $BANCO ($UNIDADES units), programs under $E/run"
preparar
# Warm-up: the programs connect and make their durable subscriptions before the first count,
# which is taken once the warm-up's data is all stored (or the counts stopped moving).
inicial=$(contar)
simular "$E/simulador_aquecimento.txt" "$AQUECIMENTO" 8 1 ENSAIO-aquecimento $(( UNIDADES + 1 )) || true
aq=($(enviados_de "$E/simulador_aquecimento.txt")) ini=(${inicial:-0 0 0 0 0 0}) alvos=()
for k in "${!TIPOS[@]}"; do alvos+=($(( ini[k] + aq[k] ))); done
# What the warm-up loses while the subscriptions are being made is no fault: 10 s still is enough.
CONTAGEM=$(aguardar_estavel "${alvos[*]}" 120 10)
(( BROKERS > 1 )) && ! (( PROCESSOS )) && TRECHOS=$(contar_trechos)
echo "units: $UNIDADES at one position a second$([ -z "$SO_POSICOES" ] && echo ", an alarm, a macro answer and a driver text every $OUTROS s, a real-time record every $TEMPO_REAL s")$([ -n "$HISTORICO" ] && echo ", history with each position")$([ -n "$PROCESSAMENTO" ] && echo "; the test vehicle N0000001 on its sector's street, $DURACAO_PROCESSAMENTO s with no fault" || echo "; $DURACAO s per fault"); log levels: ${LOG:-the broker logs at stError, the others at their defaults}"
echo "warm-up counts (${TIPOS[*]}): $CONTAGEM (sent: ${aq[*]})"
printf '| %-10s | %-10s | %9s | %9s | %7s | %7s | %7s |\n' fault kind sent stored lost "time" "rows/s"
printf '|------------|------------|-----------|-----------|---------|---------|---------|\n'
for f in $FASES; do fase "$f"; done
exit $PERDAS
