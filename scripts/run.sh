#!/usr/bin/env bash
# Sets up this machine and runs the system's main job:
#   the real ActiveMQ and Firebird servers, the main database made from bd/ with its demo fleet,
#   then the device-data store (GravadorDispositivos), the history store (GravadorHistorico), the
#   collection-status feeder (AlimentadorStatusColeta), the
#   processing server (MotorProcessos), the
#   application server (PonteCliente, remote calls on port 10103), the AVL device server (PortaAVL),
#   the CAN, RFID and Mifare reader servers (PortaCAN, PortaRFID, PortaMifare), the keypad server
#   (PortaTeclado)
#   and the device tunnel (EnlaceTunel) as daemons, the map gateway of the demo (GatewayMapas on
#   127.0.0.1:11115, PORTA_GATEWAY another port: PonteCliente's addresses, geocodes and routes,
#   answered from the demo city's streets), and the unit
#   simulator: 100 trucks (N0000001 ...) that log in to the tunnel and report positions, which the
#   store buffers and the processing server moves into the position table.
#
#   scripts/run.sh                 set up, start everything, simulate for 60 s, leave servers up
#   SIMULACAO=300 scripts/run.sh   simulate longer (seconds); 0 = no simulation; every truck's positions
#                                  carry their points as history (its packet sequence kept beside the
#                                  database, <database>.simulador)
#   SIMULACAO_ROTAS=1 scripts/run.sh
#                                  the trucks of today's open sector runs drive their sectors' routes
#                                  (from the first point not yet burnt), their positions carrying
#                                  history, and their keypads reporting a status every 10 s, so the
#                                  processing server burns the sectors and sends the forecast live
#   DEMO_INICIO=agora SIMULACAO_ROTAS=1 scripts/run.sh
#                                  the demonstration's day laid again around now (or DEMO_INICIO=HH:MM,
#                                  local time) instead of 08:00 at the earliest, so before 08:00 too
#                                  the trucks burn the running sectors' points as they drive
#   INTEGRADOR=1 scripts/run.sh    the application server dials the customer's integration service
#                                  (port 10112), which the demonstration does not have (off by default)
#   scripts/run.sh stop            stop the programs, the broker and the database
#   scripts/run.sh status          state of each program (the map gateway too)
#   scripts/run.sh parar           stop only the programs (broker and database stay up)
#   scripts/run.sh cliente         open the desktop client (CentralFrota) on this run's application
#                                  server, its base map the demo city's streets (drawn once by the
#                                  main run into <run>/Mapa/ruas-demo.mbtiles, scripts/ruas_demo.sh);
#                                  "cliente --captura <file.png>" logs in offscreen as the
#                                  user its settings remember and saves a picture of the main window
# The database also gets the screens' demonstration (scripts/database.sh demo): today's sector runs,
# alarms, itineraries, customers ... and DIAS_HISTORICO days (30) of the fleet's positions.
# Each program runs from its own folder under var/run/<Program>/ (settings ".dat", ".con" and Logs/).
# RUN_DIR=<folder> puts those folders elsewhere, BANCO=<abs path> names another database file of
# the local server (made and seeded when missing) and PORTA_TUNEL the units' port (739): a second
# run beside the main one.
# Each program that opens the database connects as its own database user holding its own role
# (scripts/database.sh usuarios): the store NORVALE_GRAVADOR (NMTSSJ), the history store
# NORVALE_HISTORICO (HISTORICO), the feeder NORVALE_STATUS_COLETA (STATUS_COLETA), the processing
# server NORVALE_PROCESSOS (PROCESSOS), the application server NORVALE_CLIENTE (TERVIA), so each
# runs with the rights bd/900_direitos.sql gives its role.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
cd "$ROOT"
RUN=${RUN_DIR:-$ROOT/var/run}
B=$ROOT/build
PROGRAMAS=(GravadorDispositivos GravadorHistorico AlimentadorStatusColeta MotorProcessos PonteCliente PortaAVL PortaCAN PortaRFID PortaMifare PortaTeclado EnlaceTunel)  # start order; stop in reverse
declare -A EXE=(
  [GravadorDispositivos]=$B/servidores/dbdispositivos/GravadorDispositivos
  [GravadorHistorico]=$B/servidores/historico/GravadorHistorico
  [AlimentadorStatusColeta]=$B/servidores/historico/AlimentadorStatusColeta
  [MotorProcessos]=$B/servidores/processos/MotorProcessos
  [PonteCliente]=$B/servidores/dbclient/PonteCliente
  [PortaAVL]=$B/servidores/avl/PortaAVL
  [PortaCAN]=$B/servidores/perifericos/PortaCAN
  [PortaRFID]=$B/servidores/perifericos/PortaRFID
  [PortaMifare]=$B/servidores/perifericos/PortaMifare
  [PortaTeclado]=$B/servidores/perifericos/PortaTeclado
  [EnlaceTunel]=$B/servidores/tunel/EnlaceTunel)
BANCO=${BANCO:-$ROOT/var/firebird/data/norvale.fdb}
PORTA_TUNEL=${PORTA_TUNEL:-739}
# The map gateway the installation has outside the system, here the demo's own (ferramentas/gatewaymapas).
GATEWAY=$B/ferramentas/gatewaymapas/GatewayMapas
PORTA_GATEWAY=${PORTA_GATEWAY:-11115}

parar_programas() {
  local i
  for (( i=${#PROGRAMAS[@]}-1; i>=0; i-- )); do
    local p=${PROGRAMAS[$i]}
    [ -x "${EXE[$p]}" ] && [ -d "$RUN/$p" ] && "${EXE[$p]}" --config-dir "$RUN/$p" --stop >/dev/null 2>&1 || true
  done
  [ -x "$GATEWAY" ] && [ -d "$RUN/GatewayMapas" ] && "$GATEWAY" --config-dir "$RUN/GatewayMapas" --stop >/dev/null 2>&1 || true
}

# Sets <key> of <section> in a settings file when it is missing or empty there (a program writes
# a missing key back empty), leaving every other line as it is.
definir_se_vazio() {
  local arq=$1 secao=$2 chave=$3 valor=$4
  awk -v s="[$secao]" -v k="$chave" -v v="$valor" '
    { l = $0; sub(/\r$/, "", l) }
    l == s { print; dentro = 1; next }
    l ~ /^\[/ { if (dentro && !feito) { print k "=" v; feito = 1 } dentro = 0 }
    dentro && !feito && index(l, k "=") == 1 { print (l == k "=" ? k "=" v : $0); feito = 1; next }
    { print }
    END { if (!feito) { if (!dentro) print s; print k "=" v } }' "$arq" > "$arq.novo" && mv "$arq.novo" "$arq"
}
# Same, whatever value the key holds.
definir() {
  local arq=$1 secao=$2 chave=$3 valor=$4
  [ -f "$arq" ] || : > "$arq"  # a settings file the first run writes (the map gateway's)
  awk -v s="[$secao]" -v k="$chave" -v v="$valor" '
    { l = $0; sub(/\r$/, "", l) }
    l == s { print; dentro = 1; next }
    l ~ /^\[/ { if (dentro && !feito) { print k "=" v; feito = 1 } dentro = 0 }
    dentro && !feito && index(l, k "=") == 1 { print k "=" v; feito = 1; next }
    { print }
    END { if (!feito) { if (!dentro) print s; print k "=" v } }' "$arq" > "$arq.novo" && mv "$arq.novo" "$arq"
}
# The desktop client's settings folder: its server is the PonteCliente of this run (127.0.0.1 and
# its [Servidor] PortaServer), and a new folder opens the login with the demonstration company
# and user. Written once; the client adds its other settings itself.
CLIENTE=$RUN/CentralFrota
# The demo city's streets (scripts/ruas_demo.sh), the client's base map unless it names another.
RUAS_DEMO=$RUN/Mapa/ruas-demo.mbtiles
# The same streets by name, for the map gateway (and the simulated trucks without a route).
RUAS_TEXTO=$RUN/Mapa/ruas-demo.txt
preparar_cliente() {
  local dat=$CLIENTE/CentralFrota.dat
  porta_ponte=$(sed -n 's/^PortaServer=\([0-9]*\).*/\1/p' "$RUN/PonteCliente/PonteCliente.dat" 2>/dev/null | head -1)
  porta_ponte=${porta_ponte:-10103}
  mkdir -p "$CLIENTE"
  grep -qs '^\[ServidorDB\]' "$dat" || printf '[ServidorDB]\nHost=127.0.0.1\nPorta=%s\n' "$porta_ponte" >> "$dat"
  # The run's own self-signed certificate, trusted by its fingerprint.
  local impressao
  impressao=$(openssl x509 -noout -fingerprint -sha256 -in "$ROOT/var/tls/PonteCliente.crt" | sed 's/^[^=]*=//')
  definir_se_vazio "$dat" ServidorDB CertificadoServidor "$impressao"
  grep -qs '^\[Login\]' "$dat" || printf '[Login]\nEmpresa=DEMO\nUsuario=ADMIN\n' >> "$dat"
  if [ -s "$RUAS_DEMO" ]; then definir_se_vazio "$dat" Mapa TilesVetorial "$RUAS_DEMO"; fi
}

case "${1:-}" in
stop) parar_programas; scripts/broker.sh stop; scripts/database.sh stop; exit 0 ;;
parar) parar_programas; exit 0 ;;
cliente)
  "${EXE[PonteCliente]}" --config-dir "$RUN/PonteCliente" --status >/dev/null 2>&1 ||
    { echo "PonteCliente is not running: start the main run first (${RUN_DIR:+RUN_DIR=$RUN }scripts/run.sh)" >&2; exit 1; }
  # The client's own set-up first (its map pages' scripts): a build folder configured before them
  # picks them up on this build.
  scripts/setup.sh
  scripts/build.sh --target CentralFrota
  umask 077
  preparar_cliente
  CF=$B/cliente/CentralFrota
  if [ "${2:-}" = --captura ]; then
    [ -n "${3:-}" ] || { echo "usage: $0 cliente --captura <file.png>" >&2; exit 2; }
    png=$3; [[ $png = /* ]] || png=$OLDPWD/$png  # relative to where the command was given
    # The demonstration users' password, on standard input only.
    head -1 var/firebird/demo.password | "$CF" --config-dir "$CLIENTE" --captura "$png"
    exit $?
  fi
  if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    echo "no display here: open the client from a desktop session with" >&2
    echo "  $CF --config-dir $CLIENTE" >&2
    echo "or save a picture of its logged-in main window: $0 cliente --captura <file.png>" >&2
    exit 1
  fi
  exec "$CF" --config-dir "$CLIENTE" ;;
status)
  for p in "${PROGRAMAS[@]}"; do
    printf '%-22s ' "$p"; "${EXE[$p]}" --config-dir "$RUN/$p" --status 2>&1 || true
  done
  printf '%-22s ' GatewayMapas; "$GATEWAY" --config-dir "$RUN/GatewayMapas" --status 2>&1 || true
  scripts/broker.sh status || true; scripts/database.sh status || true; exit 0 ;;
"") ;;
*) echo "usage: $0 [stop|status|parar|cliente [--captura <file.png>]]" >&2; exit 2 ;;
esac

scripts/setup.sh
scripts/broker.sh start
scripts/database.sh start
if [ ! -e "$BANCO" ]; then
  mkdir -p "$(dirname "$BANCO")"
  scripts/database.sh create "127.0.0.1:$BANCO"
  scripts/database.sh seed "127.0.0.1:$BANCO"
else
  # An older database takes the schema changes and the demo fleet as it is now (the seed matches
  # rows by code, so the fleet's serials, groups and bookkeeping rows follow).
  scripts/database.sh migrate "127.0.0.1:$BANCO"
  scripts/database.sh seed "127.0.0.1:$BANCO"
fi
# The screens' demonstration: loaded once a day (a later run the same day keeps what the programs
# did to it), with the positions of the days still missing.
scripts/database.sh demo "127.0.0.1:$BANCO" "${DIAS_HISTORICO:-30}"
scripts/database.sh usuarios "127.0.0.1:$BANCO" >/dev/null
# Trucks driving their routes: the macro store lists their keypads, whose statuses they send.
if [ "${SIMULACAO_ROTAS:-0}" = 1 ]; then
  ISC_USER=SYSDBA ISC_PASSWORD="$(head -1 var/firebird/sysdba.password)" isql-fb -q -bail "127.0.0.1:$BANCO" \
    -i scripts/rotas_teclados.sql
fi
# The fleet's odometer calibration: the device-data store keeps the units' statistics (the fleet
# statistics reports' distance, times and events) only for vehicles it knows calibrated so.
ISC_USER=SYSDBA ISC_PASSWORD="$(head -1 var/firebird/sysdba.password)" isql-fb -q -bail "127.0.0.1:$BANCO" \
  -i scripts/calibracao_demo.sql
# Index selectivity as the tables are now (Firebird keeps the figure of each index's creation).
scripts/database.sh estatisticas "127.0.0.1:$BANCO" >/dev/null
# The demo city's street map for the client's maps, drawn once from the demo's own geometry.
# A run of before the named streets draws both again (the tiles' style changed with them).
[ -s "$RUAS_DEMO" ] && [ -s "$RUAS_TEXTO" ] || scripts/ruas_demo.sh "127.0.0.1:$BANCO" "$RUAS_DEMO" "$RUAS_TEXTO"
scripts/build.sh --target GravadorDispositivos GravadorHistorico AlimentadorStatusColeta MotorProcessos PonteCliente PortaAVL PortaCAN PortaRFID PortaMifare PortaTeclado EnlaceTunel SimuladorUnidades GatewayMapas

# login_broker <file> <user> <password>: the [ActiveMQ] Login and Senha of a settings file (the
# password never on a command line). The entitled-sender lists an older run wrote back with their
# old default ("norvale", the one user every program had) go, so the program writes back the
# users that now send it those functions; a list set otherwise stays.
login_broker() {
  local l secao= saida=
  while IFS= read -r l || [ -n "$l" ]; do
    case $l in
      \[*) secao=$l ;;
      Login=*) [ "$secao" = "[ActiveMQ]" ] && l="Login=$2" ;;
      Senha=*) [ "$secao" = "[ActiveMQ]" ] && l="Senha=$3" ;;
      UsuariosComandos=norvale|UsuariosAplicacao=norvale|UsuariosRespostas=norvale|UsuariosConfiguracao=norvale)
        [ "$secao" = "[ActiveMQ]" ] && continue ;;
    esac
    saida+=$l$'\n'
  done < "$1"
  printf '%s' "$saida" > "$1"
}
# Settings: written once; the programs add every missing key with its default on first start. Each
# program logs in to the broker as its own user (scripts/broker.sh usuario); a folder of an older
# run that names another user gets its own user's login and password.
umask 077
for p in "${PROGRAMAS[@]}"; do
  mkdir -p "$RUN/$p"
  u=$(scripts/broker.sh usuario "$p")
  senha=$(sed -n 's/^Senha=//p' "var/activemq/credenciais/$u.ini")
  if [ ! -s "$RUN/$p/$p.dat" ]; then
    printf '[ActiveMQ]\nIP=127.0.0.1\nPorta=61613\nLogin=%s\nSenha=%s\n' "$u" "$senha" > "$RUN/$p/$p.dat"
  elif ! grep -qx "Login=$u" "$RUN/$p/$p.dat"; then
    login_broker "$RUN/$p/$p.dat" "$u" "$senha"
  fi
  # The entitled-sender lists an older run wrote back with the defaults that still named the
  # broker's administration account "norvale" go too, so the program writes back today's.
  sed -i -E '/^(UsuariosComandos=(portas,ferramentas|aplicacao,ferramentas|portas,aplicacao,ferramentas|portas,processos,aplicacao,ferramentas|historico,gravador|gravador,portas,processos,historico)|UsuariosAplicacao=aplicacao|UsuariosRespostas=tunel,portas,gravador,historico),norvale\r?$/d' \
    "$RUN/$p/$p.dat"
done
# The application server's TLS: a self-signed key and certificate made once under var/tls/ (the
# key readable by its owner only) that PonteCliente serves with; the desktop client of this run
# trusts the certificate's SHA-256 fingerprint (README: TLS, for a real certificate).
TLS_DIR=$ROOT/var/tls
if [ ! -s "$TLS_DIR/PonteCliente.key" ] || [ ! -s "$TLS_DIR/PonteCliente.crt" ]; then
  mkdir -p "$TLS_DIR"
  openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 825 -subj "/CN=$(hostname)" \
    -addext "subjectAltName=DNS:$(hostname),DNS:localhost,IP:127.0.0.1" \
    -keyout "$TLS_DIR/PonteCliente.key" -out "$TLS_DIR/PonteCliente.crt" 2>/dev/null
  echo "TLS: made a self-signed certificate for PonteCliente in $TLS_DIR"
fi
chmod 600 "$TLS_DIR/PonteCliente.key"
definir_se_vazio "$RUN/PonteCliente/PonteCliente.dat" Servidor Certificado "$TLS_DIR/PonteCliente.crt"
definir_se_vazio "$RUN/PonteCliente/PonteCliente.dat" Servidor ChavePrivada "$TLS_DIR/PonteCliente.key"
T=$RUN/EnlaceTunel/EnlaceTunel.dat
grep -q '^\[Configuracoes\]' "$T" || printf '[Configuracoes]\nPort=%s\n' "$PORTA_TUNEL" >> "$T"
G=$RUN/GravadorDispositivos
# The store's connection: its own user and its role (";ROLE": the role named by its setting RoleBD,
# "nmtssj" by default). Written again when it names another user (older runs used SYSDBA) or another
# database (a run folder used before with another BANCO).
grep -qsF "DATABASE=$BANCO;USERID=NORVALE_GRAVADOR;" "$G/GravadorDispositivos.con" ||
  printf 'FIB?Server=127.0.0.1;DATABASE=%s;USERID=NORVALE_GRAVADOR;PASSWORD=%s;CHARSET=UTF8;ROLE\n' \
    "$BANCO" "$(head -1 var/firebird/norvale_gravador.password)" > "$G/GravadorDispositivos.con"
[ -s "$G/ConfigNorvaleServers.dat" ] || printf '[HABILITADO]\nTeclado=T\n' > "$G/ConfigNorvaleServers.dat"
# The store's workers of the CAN, RFID and Mifare readers (PortaCAN, PortaRFID, PortaMifare).
for k in CAN RFID Mifare; do
  grep -q "^$k=" "$G/ConfigNorvaleServers.dat" || sed -i "/^\[HABILITADO\]/a $k=T" "$G/ConfigNorvaleServers.dat"
done
# The history store, the collection-status feeder and the processing server: each its own user and
# role (their setting RoleBD: "historico", "status_coleta", "processos"); written again when the
# ".con" names another user or database, or the settings of an earlier run name the application
# server's role.
H=$RUN/GravadorHistorico
A=$RUN/AlimentadorStatusColeta
M=$RUN/MotorProcessos
for par in "$H/GravadorHistorico NORVALE_HISTORICO historico" "$A/AlimentadorStatusColeta NORVALE_STATUS_COLETA status_coleta" \
           "$M/MotorProcessos NORVALE_PROCESSOS processos"; do
  read -r arq usuario papel <<< "$par"
  grep -qsF "DATABASE=$BANCO;USERID=$usuario;" "$arq.con" ||
    printf 'FIB?Server=127.0.0.1;DATABASE=%s;USERID=%s;PASSWORD=%s;CHARSET=UTF8;ROLE\n' \
      "$BANCO" "$usuario" "$(head -1 "var/firebird/$(echo "$usuario" | tr 'A-Z' 'a-z').password")" > "$arq.con"
  sed -i "s/^RoleBD=tervia\r\?$/RoleBD=$papel/" "$arq.dat"
done
C=$RUN/PonteCliente
# The application server's connection: its own user, with the role of its setting RoleBD ("tervia"),
# on this run's database.
grep -qsF "DATABASE=$BANCO;USERID=NORVALE_CLIENTE;" "$C/PonteCliente.con" ||
  printf 'FIB?Server=127.0.0.1;DATABASE=%s;USERID=NORVALE_CLIENTE;PASSWORD=%s;CHARSET=UTF8;ROLE\n' \
    "$BANCO" "$(head -1 var/firebird/norvale_cliente.password)" > "$C/PonteCliente.con"
# The operating company, whose administrators have the "Sistema" menu: the seed's NORVALE (4000), so
# the demonstration customer DEMO sees only its own menus; EMPRESA_OPERADORA=<code> names another.
# Written at every start, since the server writes its default (1) into the file when it is missing.
definir "$C/PonteCliente.dat" ConsultaSQL EmpresaOperadora "${EMPRESA_OPERADORA:-4000}"
# The customer's integration service (route sheets on port 10112) is no part of the demonstration:
# the application server does not dial it, so its log shows no refused connection at every pass.
# INTEGRADOR=1 when one runs beside it. Written at every start, like the operating company.
definir "$C/PonteCliente.dat" AcessoRemoto Integrador "$([ "${INTEGRADOR:-0}" = 1 ] && echo 1 || echo 0)"
# The commands the servers raise themselves wait in one list of the application server ([Comandos]
# NumeroComandos, 15 by default; beyond it a new one is dropped). The history store asks a unit whose
# packets it lost for a download and asks it again only after the command's time-out (10 minutes):
# with 15 the demo fleet of 100 got its downloads 15 every 10 minutes. Room for the whole fleet,
# written at every start like the operating company.
definir "$C/PonteCliente.dat" Comandos NumeroComandos 120
# The map gateway: the demo city's streets on 127.0.0.1, where PonteCliente asks for addresses
# ([MapLink] Host and Port, written when missing; the server writes its defaults back).
mkdir -p "$RUN/GatewayMapas"
definir "$RUN/GatewayMapas/GatewayMapas.dat" Gateway Host 127.0.0.1
definir "$RUN/GatewayMapas/GatewayMapas.dat" Gateway Porta "$PORTA_GATEWAY"
definir "$RUN/GatewayMapas/GatewayMapas.dat" Gateway Ruas "$RUAS_TEXTO"
definir_se_vazio "$C/PonteCliente.dat" MapLink Host 127.0.0.1
definir_se_vazio "$C/PonteCliente.dat" MapLink Port "$PORTA_GATEWAY"
# Trucks driving their routes: the processing server's sector thread burns their points and moves
# the forecast; the program writes it off ([HABILITADO] Setores=F) when its setting is missing.
if [ "${SIMULACAO_ROTAS:-0}" = 1 ]; then
  mkdir -p "$M"
  touch "$M/ConfigNorvaleServers.dat"
  definir "$M/ConfigNorvaleServers.dat" HABILITADO Setores T
fi

# The installed-services table the watchdog (supervisao/VigiaServicos) reads from its folder: one
# section per service, its program and the folder it runs from.
declare -A SERVICO=([GravadorDispositivos]=PalvoxDBDispositivos [GravadorHistorico]=PalvoxDBDispositivosHistorico
  [AlimentadorStatusColeta]=GrupoTerviaHistoricoStatusColeta
  [MotorProcessos]=PalvoxServidorProcessos
  [PonteCliente]=PalvoxDBClient [PortaAVL]=PalvoxAVLQuorel [PortaCAN]=PalvoxCANQuorel [PortaRFID]=PalvoxRFIDQuorel
  [PortaMifare]=PalvoxMifareQuorel [PortaTeclado]=PalvoxTecladoQuorel [EnlaceTunel]=PalvoxTunelQuorel)
mkdir -p "$RUN/VigiaServicos"
for p in "${PROGRAMAS[@]}"; do
  printf '[%s]\nExecutavel=%s\nPastaConfig=%s\n\n' "${SERVICO[$p]}" "${EXE[$p]}" "$RUN/$p"
done > "$RUN/VigiaServicos/Servicos.dat"

iniciados=0
if "$GATEWAY" --config-dir "$RUN/GatewayMapas" --status >/dev/null 2>&1; then
  echo "GatewayMapas already running"
else
  "$GATEWAY" --config-dir "$RUN/GatewayMapas" --daemon
  echo "GatewayMapas started (127.0.0.1:$PORTA_GATEWAY, streets $RUAS_TEXTO)"
fi
for p in "${PROGRAMAS[@]}"; do
  if "${EXE[$p]}" --config-dir "$RUN/$p" --status >/dev/null 2>&1; then
    echo "$p already running"
  else
    "${EXE[$p]}" --config-dir "$RUN/$p" --daemon
    echo "$p started (folder $RUN/$p, logs in $RUN/$p/Logs)"
    iniciados=1
  fi
done
# A topic keeps nothing for a subscriber that is not there yet: give the programs' start-up
# timers time to connect and subscribe before the trucks start talking.
[ $iniciados = 0 ] || sleep 5

sql() {  # one number from the database
  printf 'SET HEADING OFF;\n%s\n' "$1" |
    ISC_USER=SYSDBA ISC_PASSWORD="$(head -1 var/firebird/sysdba.password)" isql-fb -q "127.0.0.1:$BANCO" 2>/dev/null | tr -d ' \n'
}
# Positions the store has buffered so far (every buffer row takes a key from this sequence) and
# positions still in the buffer; the processing server deletes a buffer row in the transaction that
# writes its position, so buffered minus still waiting is what reached RASTREAMENTO_PERIODICO (a
# vehicle's row there is updated by each newer position of its unit).
buferizados() { sql 'SELECT GEN_ID(GEN_RASTREAMENTO_PERIODICO_TEMP, 0) FROM RDB$DATABASE;'; }
no_buffer() { sql 'SELECT COUNT(*) FROM RASTREAMENTO_PERIODICO_TEMP;'; }
# The telemetry records the store has written (the statistics rows).
estatisticos() { sql 'SELECT COUNT(*) FROM ESTATISTICOS_ZORO;'; }

# The routes of today's open sector runs, one truck a line: its serial, the history packet after
# the last one the history store holds, and its route's points from the first one not yet burnt.
rotas() {
  printf 'SET HEADING OFF;\n%s\n' "SELECT TRIM(D.NUMERO_SERIE) || ' ' || (MOD(COALESCE(DIH.ULTIMO_PACOTE_PERIODICO, 0), 127) + 1)
      || ' ' || CAST(P.LATITUDE / 1000000.000000 AS VARCHAR(20))
      || ',' || CAST(P.LONGITUDE / 1000000.000000 AS VARCHAR(20))
    FROM SETORES_REALIZADOS SR
    JOIN VEICULOS_DISPOSITIVOS VD ON VD.CODIGOVEICULO = SR.CODIGOVEICULO AND VD.CODIGOAVLS = 0 AND VD.REMOVIDO = 'F'
    JOIN DISPOSITIVOS D ON D.CODIGO = VD.CODIGODISPOSITIVO
    LEFT JOIN DISPOSITIVOS_INFO_HISTORICOS DIH ON DIH.CODIGODISPOSITIVO = D.CODIGO
    JOIN SETORES_ROTAS R ON R.CODIGOSETOR = SR.CODIGOSETOR AND R.ATIVO = 'T' AND R.APAGADO = 'F'
    JOIN SETORES_ROTAS_TRECHOS_PONTOS P ON P.CODIGOROTA = R.CODIGO
   WHERE SR.DATAHORA_FIM IS NULL AND SR.DATA_EXECUCAO >= DATEADD(-1 DAY TO CURRENT_DATE)
     AND P.SEQUENCIA >= COALESCE((SELECT MIN(SCP.ORDEM_ESPERADO) FROM SETORES_CUMPRIMENTO_PACMAN SCP
           WHERE SCP.CODIGOCUMPRIMENTO = SR.CODIGO_SETORES_CUMPRIMENTO AND SCP.CUMPRIDO = 'F'), 1)
   ORDER BY D.NUMERO_SERIE, SR.CODIGO, P.SEQUENCIA;" |
    ISC_USER=SYSDBA ISC_PASSWORD="$(head -1 var/firebird/sysdba.password)" isql-fb -q "127.0.0.1:$BANCO" |
    awk 'NF == 3 { if ($1 != serial) { if (serial != "") print linha; serial = $1; linha = $1 " " $2 }
                   if ($1 == serial && !(($1, $3) in visto)) { linha = linha " " $3; visto[$1, $3] = 1 } }
         END { if (serial != "") print linha }'
}

SIMULACAO=${SIMULACAO:-60}
if [ "$SIMULACAO" -gt 0 ]; then
  echo "simulating 100 units for ${SIMULACAO} s (position every 5 s, real-time record every 10 s, telemetry every 60 s each) ..."
  antes=$(buferizados); buffer_antes=$(no_buffer); estatisticos_antes=$(estatisticos)
  opcoes_rotas=()
  if [ "${SIMULACAO_ROTAS:-0}" = 1 ]; then
    rotas > "$RUN/rotas.txt"
    echo "  $(wc -l < "$RUN/rotas.txt") trucks drive their sectors' routes ($RUN/rotas.txt)"
    # Their keypads report a status every 10 s: the processing server burns a truck's points and
    # sends the forecast's partials up to its latest status.
    opcoes_rotas=(--rotas "$RUN/rotas.txt" --status-rotas 10)
  fi
  # Every truck's positions carry their points as history, as a real unit's do: the position
  # table keeps only each unit's last one, and the day's record (Periódicos, Histórico ...) is the
  # history. The units' packet sequences are kept beside the database across runs, so the history
  # store takes the next run's packets as the ones that follow. The trucks without a route drive or
  # stand on the demo city's streets. Each truck sends its telemetry record (code 100) every minute,
  # as a real unit does: what it measured since the previous one (distance, moving and engine time,
  # top speed, bands), which the store keeps as the statistics the "Estatístico" reports read.
  "$B/ferramentas/simulador/SimuladorUnidades" --host 127.0.0.1 --porta "$PORTA_TUNEL" --quantidade 100 \
    --intervalo 5 --tempo-real 10 --telemetria 60 --ping 60 --duracao "$SIMULACAO" --historico \
    --estado "${BANCO%.fdb}.simulador" \
    --ruas "$RUAS_TEXTO" "${opcoes_rotas[@]}" &
  sim=$!
  while kill -0 $sim 2>/dev/null; do
    sleep 10
    echo "  $(date +%H:%M:%S) positions buffered: $(( $(buferizados) - antes )), in the buffer now: $(no_buffer)"
  done
  wait $sim || true
  sleep 3
  # The last positions: the store's batch, then the processing server's next read (15 s rule).
  for _ in $(seq 1 30); do
    [ "$(no_buffer)" -le "$buffer_antes" ] && break
    sleep 2
  done
  total=$(( $(buferizados) - antes ))
  movidos=$(( total - $(no_buffer) + buffer_antes ))
  echo "positions stored during the simulation: $total; moved into RASTREAMENTO_PERIODICO: $movidos"
  echo "telemetry records stored as statistics: $(( $(estatisticos) - estatisticos_antes ))"
fi
echo "broker:   stomp://127.0.0.1:61613 (users and passwords in var/activemq/credenciais/)"
echo "database: 127.0.0.1:$BANCO (SYSDBA password in var/firebird/sysdba.password)"
echo "servers keep running; stop everything with: scripts/run.sh stop"
preparar_cliente
echo "desktop client: ${RUN_DIR:+RUN_DIR=$RUN }scripts/run.sh cliente"
echo "  settings folder $CLIENTE (server 127.0.0.1:$porta_ponte)"
echo "  log in with company DEMO, user ADMIN or OPERADOR (or company NORVALE, user ADMNORVALE, for the"
echo "  \"Sistema\" menu); the password is in var/firebird/demo.password"
