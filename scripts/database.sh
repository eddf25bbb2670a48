#!/usr/bin/env bash
# Local Firebird 3 server on 127.0.0.1:3050 and databases made from bd/.
#   database.sh start|stop|status|restart
#   database.sh create <target>   target: a plain path (embedded, no server needed)
#                                 or 127.0.0.1:/abs/path.fdb (through the running server)
#   database.sh main              creates var/firebird/data/norvale.fdb through the server if missing
#   database.sh migrate <target>  applies the files of bd/migracoes/ the database has not recorded yet
#   database.sh seed <target>     reference rows and the demonstration fleet (bd/seed/), safe to repeat;
#                                 demonstration users get the password kept in var/firebird/demo.password
#   database.sh demo <target> [days]
#                                 the screens' demonstration (bd/seed/telas/: sectors, runs of today,
#                                 alarms, customers, itineraries ...) and the last <days> days of the
#                                 demonstration fleet's positions (default 1); loads over a seeded
#                                 database, safe to repeat (a later day adds that day);
#                                 DEMO_INICIO=agora|HH:MM places the day's runs around that moment
#                                 (local time) instead of 08:00 or later, and loads the day again
#   database.sh escala <target> [days]
#                                 a reference installation at a real fleet's size over the demonstration
#                                 (seed and demo first, bd/seed/escala/): 2,000 vehicles of DEMO in 10
#                                 operations and a second company of 200, 600 sectors with today's runs,
#                                 20,000 customers, 5,000 references, 300 itineraries, 100 travel plans,
#                                 20,000 alarms (500 pending), <days> days (default 30) of positions of
#                                 vehicles 101-300 and today's of every vehicle; safe to repeat (a later
#                                 day adds that day); prints its counts, time and size on disk
#   database.sh usuarios <target> the programs' database users on the running server, each holding
#                                 only its program's role (NORVALE_GRAVADOR: NMTSSJ, NORVALE_HISTORICO:
#                                 HISTORICO, NORVALE_STATUS_COLETA: STATUS_COLETA, NORVALE_PROCESSOS:
#                                 PROCESSOS, NORVALE_CLIENTE: TERVIA and the query console's CONSULTA_SQL);
#                                 passwords generated once, kept in var/firebird/<user>.password
#   database.sh estatisticas <target>
#                                 recomputes every index's selectivity (SET STATISTICS INDEX): Firebird
#                                 keeps the figure of the index's creation, on an empty table, and then
#                                 plans joins as if every table were tiny; run it after a large load and
#                                 from time to time as the fleet grows (scripts/run.sh runs it at each start)
# The SYSDBA password is generated once and kept in var/firebird/sysdba.password (mode 600);
# it never appears on a command line (isql-fb reads it from its environment).
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
FB_DIR=${FB_DIR:-$ROOT/var/firebird}
PIDFILE=$FB_DIR/firebird.pid
PWFILE=$FB_DIR/sysdba.password
SECDB=/var/lib/firebird/3.0/system/security3.fdb
CONF=/etc/firebird/3.0/firebird.conf
MAIN_DB=$FB_DIR/data/norvale.fdb
port_open() { timeout 1 bash -c "exec 3<>/dev/tcp/127.0.0.1/3050" 2>/dev/null; }
running() { [ -f "$PIDFILE" ] && kill -0 "$(cat "$PIDFILE")" 2>/dev/null; }

schema_sql() {  # the whole schema, in file-name order
  local f
  for f in "$ROOT"/bd/[0-9]*.sql; do
    [ -e "$f" ] || continue
    printf -- '-- %s\n' "$(basename "$f")"; cat "$f"; printf '\n'
  done
}

create_db() {
  local target=$1
  case "$target" in
    *:/*) : ;;                                     # host:/path, through the server
    /*) [ -e "$target" ] && { echo "$target already exists" >&2; return 1; }
        mkdir -p "$(dirname "$target")" ;;
    *) echo "create: target must be an absolute path or host:/abs/path" >&2; return 2 ;;
  esac
  local env=(ISC_USER=SYSDBA)
  if [[ $target == *:/* ]]; then env+=("ISC_PASSWORD=$(cat "$PWFILE")"); fi
  { printf "SET SQL DIALECT 3;\nCREATE DATABASE '%s' PAGE_SIZE 8192 DEFAULT CHARACTER SET WIN1252;\n" "$target"
    schema_sql
    printf "COMMIT;\n"; } | env "${env[@]}" timeout 120 isql-fb -q -bail -ch UTF8 >/dev/null
  echo "database created: $target"
}

# The company's local moment (its zone FUSO_HORARIO, default America/Sao_Paulo, as the programs'
# [Configuracoes] FusoHorario), "YYYY-MM-DD HH:MM:SS": the seeds' "today" and "now". The database
# host's CURRENT_DATE is another day between 21:00 and midnight there, so no seed reads it.
agora_empresa() { TZ=${FUSO_HORARIO:-America/Sao_Paulo} date '+%Y-%m-%d %H:%M:%S'; }

# isql-fb on an existing database (plain path: embedded; host:/path: through the server), SQL on
# stdin; the session's context variable AGORA_EMPRESA holds agora_empresa.
isql_on() {
  local target=$1; shift
  local env=(ISC_USER=SYSDBA)
  if [[ $target == *:/* ]]; then env+=("ISC_PASSWORD=$(cat "$PWFILE")"); fi
  { printf "CONNECT '%s';\n" "${target//\'/\'\'}"
    printf "SET TERM ^ ;\nEXECUTE BLOCK AS DECLARE X INTEGER; BEGIN X = RDB\$SET_CONTEXT('USER_SESSION', 'AGORA_EMPRESA', '%s'); END^\nSET TERM ; ^\n" \
      "$(agora_empresa)"
    cat; } | env "${env[@]}" timeout 300 isql-fb -q -bail -ch UTF8 "$@"
}

check_target() {
  case "$1" in
    *:/*) : ;;
    /*) [ -e "$1" ] || { echo "$1 does not exist" >&2; return 1; } ;;
    *) echo "target must be an absolute path or host:/abs/path" >&2; return 2 ;;
  esac
}

# Migrations: bd/migracoes/NNNN_what.sql, applied in number order; each applied file is recorded as a
# row of VERSAO_BANCO (VERSAO = NNNN). The base schema (bd/[0-9]*.sql) is always the latest: a change
# goes both into a migration and into the base files, and 000_versao.sql records its number.
migrate_db() {
  local target=$1 dir=${NORVALE_MIGRACOES:-$ROOT/bd/migracoes} f n applied=0
  check_target "$target" || return $?
  local have
  have=$(printf "SET HEADING OFF;\nSELECT LIST(VERSAO, ' ') FROM VERSAO_BANCO;\n" | isql_on "$target" | tr -s ' \n' ' ')
  for f in "$dir"/[0-9]*.sql; do
    [ -e "$f" ] || continue
    n=$(basename "$f"); n=${n%%[!0-9]*}; n=$((10#$n))
    case " $have " in *" $n "*) continue ;; esac
    { cat "$f"; printf "\nCOMMIT;\nINSERT INTO VERSAO_BANCO (VERSAO, DESCRICAO) VALUES (%d, '%s');\nCOMMIT;\n" \
        "$n" "$(basename "$f" .sql)"; } | isql_on "$target" >/dev/null
    echo "applied $(basename "$f")"; applied=$((applied + 1))
  done
  # The application server's role is made from its statements (bd/910_direitos_aplicacao.sql, made
  # again whenever they change): given again whole, so a database takes the grants of this checkout
  # without a migration of its own for each change of them.
  { cat <<'SQL'
SET TERM ^;
EXECUTE BLOCK AS
  DECLARE p CHAR(1);
  DECLARE o VARCHAR(63);
  DECLARE t SMALLINT;
BEGIN
  FOR SELECT DISTINCT TRIM(RDB$PRIVILEGE), TRIM(RDB$RELATION_NAME), RDB$OBJECT_TYPE FROM RDB$USER_PRIVILEGES
      WHERE RDB$USER = 'TERVIA' AND RDB$USER_TYPE = 13 INTO :p, :o, :t DO
    EXECUTE STATEMENT 'REVOKE ' || DECODE(:p, 'S', 'SELECT', 'I', 'INSERT', 'U', 'UPDATE', 'D', 'DELETE',
      'R', 'REFERENCES', 'X', 'EXECUTE', 'G', 'USAGE') || ' ON ' ||
      DECODE(:t, 5, 'PROCEDURE ', 14, 'SEQUENCE ', 15, 'FUNCTION ', '') || '"' || :o || '" FROM ROLE TERVIA';
END^
SET TERM ;^
COMMIT;
SQL
    cat "$ROOT/bd/910_direitos_aplicacao.sql"; printf "\nCOMMIT;\n"; } | isql_on "$target" >/dev/null
  echo "database up to date ($applied applied): $target"
}

# Salted hash of a password read on stdin: pbkdf2_sha256$<iterations>$<salt base64>$<hash base64>.
hash_senha() {
  python3 -c 'import sys,os,hashlib,base64
p=sys.stdin.readline().rstrip("\n").encode(); s=os.urandom(16); n=210000
h=hashlib.pbkdf2_hmac("sha256",p,s,n)
print("pbkdf2_sha256$%d$%s$%s"%(n,base64.b64encode(s).decode(),base64.b64encode(h).decode()))'
}

estatisticas_db() {
  local target=$1 indices
  check_target "$target" || return $?
  indices=$(printf "SET HEADING OFF;\nSELECT TRIM(RDB\$INDEX_NAME) FROM RDB\$INDICES WHERE COALESCE(RDB\$SYSTEM_FLAG, 0) = 0 AND COALESCE(RDB\$INDEX_INACTIVE, 0) = 0;\n" |
    isql_on "$target" | tr -s ' \n' '\n' | grep -E '^[A-Z0-9_$]+$' || true)
  { for i in $indices; do printf 'SET STATISTICS INDEX %s;\n' "$i"; done; printf 'COMMIT;\n'; } | isql_on "$target" >/dev/null
  echo "index statistics recomputed: $(wc -w <<< "$indices") indexes of $target"
}

seed_db() {
  local target=$1 f
  check_target "$target" || return $?
  for f in "$ROOT"/bd/seed/[0-9]*.sql; do
    [ -e "$f" ] || continue
    isql_on "$target" < "$f" >/dev/null
  done
  local pwfile=$FB_DIR/demo.password
  if [ ! -s "$pwfile" ]; then
    mkdir -p "$FB_DIR"
    (umask 077; head -c 9 /dev/urandom | od -An -tx1 | tr -d ' \n' > "$pwfile"; echo >> "$pwfile")
  fi
  # Only users without a password get one: running seed again changes nothing.
  local codigo hash
  for codigo in 1 2 4000; do  # each user its own salt
    hash=$(head -1 "$pwfile" | hash_senha)
    printf "UPDATE USUARIOS SET SENHA = '%s' WHERE CODIGO = %d AND SENHA IS NULL;\nCOMMIT;\n" "$hash" "$codigo" |
      isql_on "$target" >/dev/null
  done
  echo "seeded: $target (demonstration users ADMIN and OPERADOR of company DEMO, ADMNORVALE of the operating company NORVALE, password in $pwfile)"
}

# The screens' demonstration over a seeded database: its files in name order, the position history
# file told how many days to cover through a session variable.
demo_db() {
  local target=$1 dias=${2:-1} f
  check_target "$target" || return $?
  case "$dias" in ''|*[!0-9]*) echo "demo: days must be a number" >&2; return 2 ;; esac
  # The day's runs sit around a moment of the company's day: by default now, but not before 08:00,
  # so a load in the small hours keeps today's work ahead. DEMO_INICIO=agora takes the present
  # moment whatever the hour (the simulator's trucks then burn points as they drive), HH:MM a
  # chosen time of today; either replaces a day already loaded.
  local inicio=${DEMO_INICIO:-}
  case "$inicio" in
  ''|agora) ;;
  [0-2][0-9]:[0-5][0-9]) [ "${inicio%%:*}" -le 23 ] || { echo "demo: DEMO_INICIO hour out of range: $inicio" >&2; return 2; } ;;
  *) echo "demo: DEMO_INICIO must be agora or HH:MM, not: $inicio" >&2; return 2 ;;
  esac
  for f in "$ROOT"/bd/seed/telas/[0-9]*.sql; do
    [ -e "$f" ] || continue
    { printf "SELECT RDB\$SET_CONTEXT('USER_SESSION', 'DIAS_HISTORICO', %d) FROM RDB\$DATABASE;\n" "$dias"
      if [ -n "$inicio" ]; then
        printf "SELECT RDB\$SET_CONTEXT('USER_SESSION', 'DEMO_INICIO', '%s') FROM RDB\$DATABASE;\n" "$inicio"
      fi
      cat "$f"; } |
      isql_on "$target" >/dev/null
  done
  echo "demonstration loaded: $target ($dias day(s) of positions)"
}

# The reference installation: the demonstration first, then bd/seed/escala/ in name order, the
# position history (040_historico.sql) a day and a slice of vehicles per statement, told which
# through session variables, so no statement runs long; last the index statistics and the counts.
escala_db() {
  local target=$1 dias=${2:-30} f d v inicio=$SECONDS
  check_target "$target" || return $?
  case "$dias" in ''|*[!0-9]*) echo "escala: days must be a number" >&2; return 2 ;; esac
  seed_db "$target"
  demo_db "$target"
  for f in "$ROOT"/bd/seed/escala/[0-9]*.sql; do
    [ -e "$f" ] || continue
    case "$f" in */040_historico.sql) continue ;; esac
    isql_on "$target" < "$f" >/dev/null
  done
  historico() {  # <days back> <first vehicle> <last vehicle>
    { printf "SELECT RDB\$SET_CONTEXT('USER_SESSION', 'ESCALA_DIAS_ATRAS', %d), RDB\$SET_CONTEXT('USER_SESSION', 'ESCALA_VEICULO_DE', %d), RDB\$SET_CONTEXT('USER_SESSION', 'ESCALA_VEICULO_ATE', %d) FROM RDB\$DATABASE;\n" "$1" "$2" "$3"
      cat "$ROOT/bd/seed/escala/040_historico.sql"; } | isql_on "$target" >/dev/null
  }
  for ((d = dias; d >= 1; d--)); do
    for v in 101 201; do historico "$d" "$v" $((v + 99)); done
    echo "positions: day -$d of vehicles 101-300"
  done
  for ((v = 1; v <= 2200; v += 200)); do historico 0 "$v" $((v + 199)); done
  echo "positions: today of vehicles 1-2200"
  estatisticas_db "$target"
  # The programs' own users hold their roles here too, so PonteCliente runs on it as installed.
  if [[ $target == *:/* ]]; then usuarios_db "$target" >/dev/null; fi
  printf '%s\n' "SET HEADING OFF;" \
    "SELECT 'vehicles of DEMO: ' || COUNT(*) FROM VEICULOS WHERE CODIGOEMPRESA = 1 AND APAGADO = 'F';" \
    "SELECT 'vehicles of the second company: ' || COUNT(*) FROM VEICULOS WHERE CODIGOEMPRESA = 2 AND APAGADO = 'F';" \
    "SELECT 'operations of DEMO: ' || COUNT(*) FROM OPERACOES WHERE CODIGOEMPRESA = 1;" \
    "SELECT 'collection sectors: ' || COUNT(*) || ' (' || (SELECT COUNT(*) FROM SETORES_ROTAS_PACMAN WHERE CODIGOROTA BETWEEN 30001 AND 30600) || ' pacman points)' FROM SETORES WHERE CODIGO BETWEEN 30001 AND 30600;" \
    "SELECT 'today''s runs: ' || COUNT(*) || ' (' || SUM(IIF(DATAHORA_FIM IS NOT NULL, 1, 0)) || ' executed, ' || (SELECT COUNT(*) FROM SETORES_COLETA C JOIN SETORES_REALIZADOS R ON R.CODIGO = C.CODIGOSETORREALIZADO WHERE R.CODIGO BETWEEN 30001 AND 30600 AND C.DATAHORA_FIM IS NULL) || ' collecting)' FROM SETORES_REALIZADOS WHERE CODIGO BETWEEN 30001 AND 30600 AND DATA_EXECUCAO = CAST(CAST(CAST(RDB\$GET_CONTEXT('USER_SESSION', 'AGORA_EMPRESA') AS TIMESTAMP) AS DATE) AS TIMESTAMP);" \
    "SELECT 'customers: ' || COUNT(*) FROM CLIENTES WHERE CODIGO BETWEEN 100001 AND 120000;" \
    "SELECT 'references: ' || COUNT(*) FROM REFERENCIAS WHERE CODIGO BETWEEN 30001 AND 35000;" \
    "SELECT 'itineraries: ' || COUNT(*) FROM ITINERARIOS WHERE CODIGO BETWEEN 30001 AND 30300;" \
    "SELECT 'travel plans: ' || COUNT(*) FROM PLANOS WHERE CODIGO BETWEEN 30001 AND 30100;" \
    "SELECT 'alarms: ' || COUNT(*) || ' (' || SUM(IIF(STATUS = 'P', 1, 0)) || ' pending)' FROM VEICULOS_ALARMES WHERE CODIGO BETWEEN 30000001 AND 30020000;" \
    "SELECT 'positions: ' || COUNT(*) FROM RASTREAMENTO_HISTORICO;" \
    "SELECT 'vehicles with positions today: ' || COUNT(*) FROM DISPOSITIVOS_INFO_HISTORICOS WHERE DATAHORA_ULTIMO_HISTORICO >= DATEADD(3 HOUR TO CAST(CAST(CAST(RDB\$GET_CONTEXT('USER_SESSION', 'AGORA_EMPRESA') AS TIMESTAMP) AS DATE) AS TIMESTAMP));" |
    isql_on "$target" | sed '/^ *$/d; s/^ *//; s/ *$//'
  local arquivo=${target#*:}
  [ -f "$arquivo" ] && echo "size on disk: $(du -h "$arquivo" | cut -f1) ($arquivo)"
  echo "reference installation loaded: $target in $((SECONDS - inicio)) s"
}

# The programs' own database users: one per program, so a program runs with its role's rights only.
# The user is made (or its password set again) in the server's security database; the role is
# granted in the target database, and any other role the user held (an earlier release gave the
# processing server TERVIA) is taken back. Safe to repeat.
declare -A PAPEL_DO_USUARIO=([NORVALE_GRAVADOR]=NMTSSJ [NORVALE_HISTORICO]=HISTORICO
  [NORVALE_STATUS_COLETA]=STATUS_COLETA [NORVALE_PROCESSOS]=PROCESSOS [NORVALE_CLIENTE]="TERVIA CONSULTA_SQL"
  [NORVALE_FERRAMENTAS]=FERRAMENTAS)
usuarios_db() {
  local target=$1 u pwfile pw papel tinha
  case "$target" in
    *:/*) : ;;
    *) echo "usuarios: target must be 127.0.0.1:/abs/path (users live in the server)" >&2; return 2 ;;
  esac
  for u in "${!PAPEL_DO_USUARIO[@]}"; do
    pwfile=$FB_DIR/$(echo "$u" | tr 'A-Z' 'a-z').password
    if [ ! -s "$pwfile" ]; then
      (umask 077; head -c 12 /dev/urandom | od -An -tx1 | tr -d ' \n' > "$pwfile"; echo >> "$pwfile")
    fi
    pw=$(head -1 "$pwfile")
    tinha=$(printf "SET HEADING OFF;\nSELECT TRIM(RDB\$RELATION_NAME) FROM RDB\$USER_PRIVILEGES WHERE RDB\$USER = '%s' AND RDB\$PRIVILEGE = 'M';\n" \
      "$u" | isql_on "$target" | tr -s ' \n' ' ')
    { printf "CREATE OR ALTER USER %s PASSWORD '%s' USING PLUGIN Srp;\nCOMMIT;\n" "$u" "$pw"
      for papel in $tinha; do
        case " ${PAPEL_DO_USUARIO[$u]} " in *" $papel "*) ;; *) printf "REVOKE %s FROM USER %s;\n" "$papel" "$u" ;; esac
      done
      for papel in ${PAPEL_DO_USUARIO[$u]}; do printf "GRANT %s TO USER %s;\n" "$papel" "$u"; done
      printf "COMMIT;\n"; } | isql_on "$target" >/dev/null
    echo "user $u with role ${PAPEL_DO_USUARIO[$u]} (password in $pwfile)"
  done
}

case "${1:-}" in
start)
  [ -x /usr/sbin/firebird ] && command -v isql-fb >/dev/null || "$ROOT/scripts/setup.sh"
  if running; then echo "firebird already running (pid $(cat "$PIDFILE"))"; exit 0; fi
  port_open && { echo "127.0.0.1:3050 is taken by another process" >&2; exit 1; }
  grep -Eq '^\s*RemoteBindAddress\s*=\s*(localhost|127\.0\.0\.1)\s*$' "$CONF" ||
    echo 'RemoteBindAddress = 127.0.0.1' >> "$CONF"
  mkdir -p "$FB_DIR/data"; chmod 700 "$FB_DIR"
  if [ ! -s "$PWFILE" ]; then
    (umask 077; head -c 12 /dev/urandom | od -An -tx1 | tr -d ' \n' > "$PWFILE"; echo >> "$PWFILE")
  fi
  pw=$(head -1 "$PWFILE")
  # The server is down, so the security database opens embedded (no password needed as root).
  printf "CREATE OR ALTER USER SYSDBA PASSWORD '%s' USING PLUGIN Srp;\nCOMMIT;\n" "${pw//\'/\'\'}" |
    timeout 30 isql-fb -q -user SYSDBA "$SECDB" >/dev/null
  # No -p: it would listen on every address; the port comes from firebird.conf (3050).
  nohup /usr/sbin/firebird </dev/null >"$FB_DIR/firebird.out" 2>&1 &
  echo $! > "$PIDFILE"
  for _ in $(seq 1 100); do
    port_open && { echo "firebird up (pid $(cat "$PIDFILE")), SYSDBA password in $PWFILE"; exit 0; }
    kill -0 "$(cat "$PIDFILE")" 2>/dev/null || break; sleep 0.1
  done
  echo "firebird did not open 3050" >&2
  tail -20 /var/log/firebird/firebird3.0.log "$FB_DIR/firebird.out" >&2 || true; exit 1 ;;
stop)
  [ -f "$PIDFILE" ] || { echo "firebird not running"; exit 0; }
  pid=$(cat "$PIDFILE")
  if kill -0 "$pid" 2>/dev/null; then
    kill -TERM "$pid"
    for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$pid" 2>/dev/null && { echo "firebird still alive after 10 s, SIGKILL" >&2; kill -KILL "$pid"; }
  fi
  rm -f "$PIDFILE"; echo "firebird stopped" ;;
restart) "$0" stop; "$0" start ;;
status)
  if running; then echo "firebird running (pid $(cat "$PIDFILE"))"; else echo "firebird stopped"; exit 3; fi ;;
create)
  [ -n "${2:-}" ] || { echo "usage: $0 create <path | 127.0.0.1:/abs/path>" >&2; exit 2; }
  create_db "$2" ;;
main)
  if [ -e "$MAIN_DB" ]; then echo "database present: $MAIN_DB"; exit 0; fi
  running || { echo "firebird is not running; start it first" >&2; exit 1; }
  create_db "127.0.0.1:$MAIN_DB" ;;
schema) schema_sql ;;
migrate)
  [ -n "${2:-}" ] || { echo "usage: $0 migrate <path | 127.0.0.1:/abs/path>" >&2; exit 2; }
  migrate_db "$2" ;;
seed)
  [ -n "${2:-}" ] || { echo "usage: $0 seed <path | 127.0.0.1:/abs/path>" >&2; exit 2; }
  seed_db "$2" ;;
demo)
  [ -n "${2:-}" ] || { echo "usage: $0 demo <path | 127.0.0.1:/abs/path> [days]" >&2; exit 2; }
  demo_db "$2" "${3:-1}" ;;
escala)
  [ -n "${2:-}" ] || { echo "usage: $0 escala <path | 127.0.0.1:/abs/path> [days]" >&2; exit 2; }
  escala_db "$2" "${3:-30}" ;;
estatisticas)
  [ -n "${2:-}" ] || { echo "usage: $0 estatisticas <path | 127.0.0.1:/abs/path>" >&2; exit 2; }
  estatisticas_db "$2" ;;
consulta)
  # SQL on standard input, its rows on standard output without headings (for the run's tools).
  [ -n "${2:-}" ] || { echo "usage: $0 consulta <path | 127.0.0.1:/abs/path> < query.sql" >&2; exit 2; }
  { printf "SET HEADING OFF;\n"; cat; } | isql_on "$2" ;;
usuarios)
  [ -n "${2:-}" ] || { echo "usage: $0 usuarios 127.0.0.1:/abs/path" >&2; exit 2; }
  running || { echo "firebird is not running; start it first" >&2; exit 1; }
  usuarios_db "$2" ;;
*) echo "usage: $0 start|stop|status|restart|create <target>|main|schema|migrate <target>|seed <target>|demo <target> [days]|escala <target> [days]|usuarios <target>|estatisticas <target>|consulta <target>" >&2; exit 2 ;;
esac
