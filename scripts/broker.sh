#!/usr/bin/env bash
# Real Apache ActiveMQ 5.17 with a project-local configuration under var/activemq.
#   broker.sh start|stop|status|restart
#   broker.sh usuario <Program>   the broker user a program's settings name (e.g. PortaAVL: portas)
# STOMP on 127.0.0.1:61613, openwire on 127.0.0.1:61616 (AMQ_STOMP_PORT / AMQ_OPENWIRE_PORT
# move them), authentication and authorization on.
# Users (generated once, passwords kept under var/activemq/credenciais/<user>.ini, mode 600): one
# per program kind, named in broker_destinos.conf beside this script with the destinations each
# may read and write (nothing else), and "norvale", the broker's administration account (every
# destination), which no program's settings carry. AMQ_AUTORIZACAO=0 leaves destination rights
# out (every user may use every destination): only for measuring what they cost.
#
# A network of brokers (growing past one broker; scripts/README.md, "Past one broker"):
#   broker.sh rede start|stop|status N   the central broker (this script's usual one: AMQ_DIR and
#                                        its ports) and N road brokers, each in AMQ_DIR/rede-<k>
#                                        with STOMP on AMQ_REDE_STOMP + 10 (k - 1) (default the
#                                        central's STOMP port + 100) and openwire 3 above it
#   broker.sh rede porta <k>             road broker k's STOMP port
# Every broker of the network has the same users and passwords (the central's credentials folder)
# and a broker name of its own. The brokers' links are TLS with client certificates: each broker's
# openwire port is an ssl:// transport that takes only a peer showing a certificate of the
# network's own authority (needClientAuth), and each network connector dials ssl:// showing its
# broker's certificate, besides logging in as the administration account. The authority and one
# key store per broker are made once into AMQ_DIR/rede-tls (mode 700; their password in its file
# "senha", mode 600), each certificate naming 127.0.0.1 and localhost and the names in
# AMQ_REDE_NOMES ("dns:host1,dns:host2", for brokers on other machines); AMQ_REDE_TLS=0 leaves
# the links plain TCP (only for measuring what TLS costs). STOMP, which the programs use, is
# unchanged. The central forwards to each road broker what that broker's
# consumers subscribe to (commands for its units, orders for its servers), each road broker to
# the central what the central's consumers subscribe to (news for the application and processing
# servers), through ActiveMQ's own network connectors, one each way, authenticated as the
# administration account; the units' frames and the device servers' forwards never leave their
# road broker. A message carried across keeps the user the broker it was first sent to stamped on
# it (ActiveMQ keeps JMSXUserID on network connections), so the entitled-sender settings still hold.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
AMQ_DIR=${AMQ_DIR:-$ROOT/var/activemq}
AMQ_HOME=/usr/share/activemq
# Ports may be moved for a private test instance (AMQ_DIR elsewhere, e.g. a broker-restart test).
STOMP_PORT=${AMQ_STOMP_PORT:-61613}
# Each topic's memory limit (AMQ_LIMITE_TOPICO, ActiveMQ's units: "128 mb"); a test moves it down
# to see producers throttled without filling 128 MB.
LIMITE_TOPICO=${AMQ_LIMITE_TOPICO:-128 mb}
[[ $LIMITE_TOPICO =~ ^[0-9]+\ ?(kb|mb|gb)$ ]] || { echo "AMQ_LIMITE_TOPICO: '$LIMITE_TOPICO' is not like '128 mb'" >&2; exit 2; }
OPENWIRE_PORT=${AMQ_OPENWIRE_PORT:-61616}
# How long a topic without consumers or durable subscriptions is kept (ms), and how often the
# broker looks for such topics (ms); see the topics' policy below.
TOPICO_INATIVO=${AMQ_TOPICO_INATIVO:-10000}
PURGA_DESTINOS=${AMQ_PURGA_DESTINOS:-2000}
[[ $TOPICO_INATIVO =~ ^[1-9][0-9]*$ && $PURGA_DESTINOS =~ ^[1-9][0-9]*$ ]] ||
  { echo "AMQ_TOPICO_INATIVO / AMQ_PURGA_DESTINOS: milliseconds, above 0" >&2; exit 2; }
PIDFILE=$AMQ_DIR/activemq.pid
CRED=${AMQ_CREDENCIAIS:-$AMQ_DIR/credenciais}
NOME=${AMQ_NOME:-norvale}
# Set by "rede start" for each broker it starts: the openwire ports of the road brokers (on the
# central) or of the central (on a road broker).
REDE_TRECHOS=${AMQ_REDE_TRECHOS:-}
REDE_CENTRAL=${AMQ_REDE_CENTRAL:-}
REDE_STOMP=${AMQ_REDE_STOMP:-$(( STOMP_PORT + 100 ))}
# Set by "rede start" for each broker it starts (TLS on): the folder of the network's key stores.
REDE_TLS_DIR=${AMQ_REDE_TLS_DIR:-}
DESTINOS=$ROOT/scripts/broker_destinos.conf
AUTORIZACAO=${AMQ_AUTORIZACAO:-1}
port_open() { timeout 1 bash -c "exec 3<>/dev/tcp/127.0.0.1/$1" 2>/dev/null; }
# Whether process $1 itself listens on TCP port $2. An open port alone is no proof that the broker
# is up: a private instance's ports are found free, not reserved, and another process may take
# one while the JVM starts (a probe of a free port may even connect to itself).
listens() {
  local hex ino
  hex=$(printf ':%04X' "$2")
  for ino in $(awk -v p="$hex" '$4 == "0A" && substr($2, length($2) - 4) == p { print $10 }' \
                 /proc/net/tcp /proc/net/tcp6 2>/dev/null); do
    [ -n "$(find /proc/"$1"/fd -lname "socket:\[$ino\]" 2>/dev/null | head -1)" ] && return 0
  done
  return 1
}
# The broker user of each program (the users' destinations are in broker_destinos.conf).
usuario_de() {
  case "$1" in
    EnlaceTunel) echo tunel ;;
    PortaAVL|PortaCAN|PortaRFID|PortaMifare|PortaTeclado) echo portas ;;
    GravadorDispositivos) echo gravador ;;
    GravadorHistorico|AlimentadorStatusColeta) echo historico ;;
    MotorProcessos) echo processos ;;
    PonteCliente|ContadorTempoReal) echo aplicacao ;;  # the drill's counter stands in for PonteCliente
    RegravadorFirmware) echo ferramentas ;;
    DisparadorComandos) echo portas ;;      # it runs with PortaAVL.dat's settings
    ReprocessadorMacros) echo gravador ;;   # it runs with the store's settings
    VigiaServicos|PainelServicos|MonitorMemoria|ServidorNomes) echo supervisao ;;
    *) echo "no broker user for program '$1'" >&2; return 2 ;;
  esac
}
running() { [ -f "$PIDFILE" ] && kill -0 "$(cat "$PIDFILE")" 2>/dev/null; }

senha_de() {  # senha_de <user>: the user's password, made on first use
  local f=$CRED/$1.ini
  if [ ! -s "$f" ]; then
    mkdir -p "$CRED"; chmod 700 "$CRED"
    local pw; pw=$(head -c 18 /dev/urandom | od -An -tx1 | tr -d ' \n')
    (umask 077; printf '[ActiveMQ]\nLogin=%s\nSenha=%s\n' "$1" "$pw" > "$f")
  fi
  sed -n 's/^Senha=//p' "$f"
}

# The program users of broker_destinos.conf, in their order of appearance.
usuarios_programas() { awk '!/^[[:space:]]*(#|$)/ && !visto[$1]++ { print $1 }' "$DESTINOS"; }

# One <authenticationUser> per user: its own group (the rights below name groups) and "servers"
# (the advisory topics); the administration account's group "admins" holds every destination.
usuarios_xml() {
  local u
  printf '          <authenticationUser username="norvale" password="%s" groups="admins,servers"/>\n' "$(senha_de norvale)"
  for u in $(usuarios_programas); do
    printf '          <authenticationUser username="%s" password="%s" groups="%s,servers"/>\n' "$u" "$(senha_de "$u")" "$u"
  done
}

# The table's lines as one <authorizationEntry> per destination, the users' groups joined; whoever
# reads or writes a destination may also create it (admin), as the first to use it does.
direitos_xml() {
  awk '!/^[[:space:]]*(#|$)/ {
         if (NF < 4 || $2 !~ /^(r|w|rw)$/ || ($3 != "topic" && $3 != "queue")) {
           printf "broker_destinos.conf:%d: bad line: %s\n", NR, $0 > "/dev/stderr"; erro = 1; next }
         k = $3 " " $4
         if (!(k in ordem)) { ordem[k] = ++n; chave[n] = k }
         if ($2 ~ /r/ && index("," ler[k] ",", "," $1 ",") == 0) ler[k] = ler[k] "," $1
         if ($2 ~ /w/ && index("," escr[k] ",", "," $1 ",") == 0) escr[k] = escr[k] "," $1
         if (index("," adm[k] ",", "," $1 ",") == 0) adm[k] = adm[k] "," $1 }
       END {
         if (erro) exit 1
         for (i = 1; i <= n; ++i) {
           split(chave[i], p, " ")
           printf "            <authorizationEntry %s=\"%s\" read=\"admins%s\" write=\"admins%s\" admin=\"admins%s\"/>\n",
                  p[1], p[2], ler[chave[i]], escr[chave[i]], adm[chave[i]] } }' "$DESTINOS"
}

autorizacao_xml() {
  [ "$AUTORIZACAO" = 0 ] && return 0
  local entradas; entradas=$(direitos_xml)
  cat <<XML
      <authorizationPlugin><map><authorizationMap><authorizationEntries>
            <authorizationEntry topic=">" read="admins" write="admins" admin="admins"/>
            <authorizationEntry queue=">" read="admins" write="admins" admin="admins"/>
            <authorizationEntry topic="ActiveMQ.Advisory.>" read="servers" write="servers" admin="servers"/>
$entradas
      </authorizationEntries></authorizationMap></map></authorizationPlugin>
XML
}

# The road's own topics: the units' frames the tunnel writes and the device servers' forwards to
# the stores. They stay on the road broker where they were sent (its tunnel, servers and stores).
TOPICOS_ESTRADA="AvlQuorel TecladoQuorel MobileQuorel CanQuorel RfidQuorel SerialQuorel APCQuorel
  MifareQuorel ServidorGenerico DBDispositivos DBDispositivosHistorico"

# The network's certificate authority and one PKCS12 key store per broker name ($2...), in folder
# $1, made when missing; a broker's store holds its key, its certificate signed by the authority
# (client and server use: each link authenticates both ends) and the authority's certificate;
# confianca.p12 holds the authority's certificate alone, the only one a broker trusts.
rede_tls() {
  local d=$1 n pw san="ip:127.0.0.1,dns:localhost"; shift
  [ -n "${AMQ_REDE_NOMES:-}" ] && san+=",$AMQ_REDE_NOMES"
  mkdir -p "$d"; chmod 700 "$d"
  [ -s "$d/senha" ] || (umask 077; head -c 18 /dev/urandom | od -An -tx1 | tr -d ' \n' > "$d/senha")
  pw=$(cat "$d/senha")
  kt() { keytool "$@" -storepass "$pw" >/dev/null 2>&1; }
  if [ ! -s "$d/ca.p12" ] || [ ! -s "$d/confianca.p12" ]; then
    rm -f "$d"/*.p12 "$d"/*.pem
    (umask 077
     kt -genkeypair -alias ca -keyalg EC -groupname secp256r1 -sigalg SHA256withECDSA -validity 3650 \
       -dname "CN=norvale rede CA" -ext bc:c -keystore "$d/ca.p12" -storetype PKCS12
     kt -exportcert -rfc -alias ca -keystore "$d/ca.p12" -file "$d/ca.pem"
     kt -importcert -noprompt -alias ca -file "$d/ca.pem" -keystore "$d/confianca.p12" -storetype PKCS12) ||
      { echo "could not make the network's certificate authority in $d" >&2; return 1; }
  fi
  for n in "$@"; do
    [ -s "$d/$n.p12" ] && continue
    (umask 077
     kt -genkeypair -alias broker -keyalg EC -groupname secp256r1 -sigalg SHA256withECDSA -validity 3650 \
       -dname "CN=$n" -keystore "$d/$n.tmp.p12" -storetype PKCS12 &&
     kt -certreq -alias broker -keystore "$d/$n.tmp.p12" -file "$d/$n.csr" &&
     kt -gencert -alias ca -keystore "$d/ca.p12" -infile "$d/$n.csr" -outfile "$d/$n.pem" -rfc -validity 3650 \
       -ext "san=$san" -ext ku:c=digitalSignature -ext eku=serverAuth,clientAuth &&
     kt -importcert -noprompt -alias ca -file "$d/ca.pem" -keystore "$d/$n.tmp.p12" &&
     kt -importcert -alias broker -file "$d/$n.pem" -keystore "$d/$n.tmp.p12" &&
     mv "$d/$n.tmp.p12" "$d/$n.p12") || { rm -f "$d/$n.tmp.p12"; echo "could not make $n's key store in $d" >&2; return 1; }
    rm -f "$d/$n.csr"
  done
}

# The broker's TLS context for the network's links (its own key store, the authority as the only
# trusted one), when the network runs on TLS.
ssl_xml() {
  [ -z "$REDE_TLS_DIR" ] && return 0
  local pw; pw=$(cat "$REDE_TLS_DIR/senha")
  printf '    <sslContext><sslContext keyStore="file:%s/%s.p12" keyStorePassword="%s" keyStoreType="pkcs12"\n' "$REDE_TLS_DIR" "$NOME" "$pw"
  printf '        trustStore="file:%s/confianca.p12" trustStorePassword="%s" trustStoreType="pkcs12"/></sslContext>\n' "$REDE_TLS_DIR" "$pw"
}
# The openwire transport: with the network on TLS only peers with a certificate of its authority.
openwire_uri() {
  if [ -n "$REDE_TLS_DIR" ]; then echo "ssl://127.0.0.1:$OPENWIRE_PORT?transport.needClientAuth=true"
  else echo "tcp://127.0.0.1:$OPENWIRE_PORT"; fi
}

# One network connector, one way, to the broker on openwire port $2, named $1; $3: excluded topics.
conector_xml() {
  local t excluidos=""
  for t in $3; do excluidos+="<topic physicalName=\"norvale.$t\"/>"; done
  # Durable subscriptions made on the other side are carried as durable ones on this side, also
  # while their subscriber is away (syncDurableSubs brings them back after a restart), so nothing
  # persistent is dropped between brokers; one hop (networkTTL 1): a road broker's messages never
  # go on through the central to another road broker.
  local esquema=tcp
  [ -n "$REDE_TLS_DIR" ] && esquema=ssl
  printf '      <networkConnector name="%s" uri="static:(%s://127.0.0.1:%s)" networkTTL="1" syncDurableSubs="true"\n' "$1" "$esquema" "$2"
  printf '          userName="norvale" password="%s">\n' "$(senha_de norvale)"
  [ -n "$excluidos" ] && printf '        <excludedDestinations>%s</excludedDestinations>\n' "$excluidos"
  printf '      </networkConnector>\n'
}

rede_xml() {
  [ -z "$REDE_TRECHOS$REDE_CENTRAL" ] && return 0
  local p k=0
  echo "    <networkConnectors>"
  for p in $REDE_TRECHOS; do k=$(( k + 1 )); conector_xml "para-estrada-$k" "$p" ""; done
  [ -n "$REDE_CENTRAL" ] && conector_xml "para-central" "$REDE_CENTRAL" "$TOPICOS_ESTRADA"
  echo "    </networkConnectors>"
}

write_config() {
  mkdir -p "$AMQ_DIR"/{conf,data,tmp}
  local usuarios autorizacao rede ssl
  usuarios=$(usuarios_xml); autorizacao=$(autorizacao_xml); rede=$(rede_xml); ssl=$(ssl_xml)
  (umask 077; cat > "$AMQ_DIR/conf/activemq.xml" <<XML
<beans xmlns="http://www.springframework.org/schema/beans"
       xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"
       xsi:schemaLocation="http://www.springframework.org/schema/beans http://www.springframework.org/schema/beans/spring-beans.xsd
                           http://activemq.apache.org/schema/core http://activemq.apache.org/schema/core/activemq-core.xsd">
  <bean class="org.springframework.beans.factory.config.PropertyPlaceholderConfigurer"/>
  <broker xmlns="http://activemq.apache.org/schema/core" brokerName="$NOME"
          useJmx="false" persistent="true" dataDirectory="\${activemq.data}" schedulePeriodForDestinationPurge="$PURGA_DESTINOS"
          populateJMSXUserID="true" useAuthenticatedPrincipalForJMSXUserID="true">
    <plugins>
      <simpleAuthenticationPlugin anonymousAccessAllowed="false">
        <users>
$usuarios
        </users>
      </simpleAuthenticationPlugin>
$autorizacao
    </plugins>
    <persistenceAdapter><kahaDB directory="\${activemq.data}/kahadb"/></persistenceAdapter>
    <!-- Persistent unit data crosses the broker twice (tunnel -> device server -> store). The store
         limit is kept well above what an outage of the store or an overload can pile up: when it is
         reached the broker holds every producer, the device servers' forwards included, and those
         then cannot acknowledge what would free it. -->
    <!-- Every destination has a memory limit of its own, and their sum over the road's busy
         destinations stays under the broker's: a destination whose subscriber lags (or holds a
         full prefetch of unacknowledged messages) throttles only its own producers. With one
         shared pool, a lagging topic filled the broker's memory and held every producer of every
         topic, the device servers' forwards and the stores' own sends included; those then could
         not finish what they had received, so nothing was acknowledged and nothing freed memory:
         the road stopped for good. Durable subscribers keep what waits for them in the store (the
         messages are persistent), paging it in as they catch up. -->
    <!-- A topic with no consumer and no durable subscription is removed once it has been so for
         TOPICO_INATIVO ms (it holds nothing: a topic keeps messages only for subscribers). What
         this is for is the wildcard topic ActiveMQ 5.17 makes for a wildcard consumer (an
         administrator watching "norvale.>") and keeps, in its store too, after that consumer has
         gone: every later consumer of a matching topic is also subscribed to it and checked for
         read there, which no program user may, so every program of the road was refused its
         subscriptions until the broker's data was deleted. Removed, it is never met again; one
         kept by an earlier broker is removed this way a few seconds after the start. -->
    <destinationPolicy><policyMap><policyEntries>
      <policyEntry topic=">" producerFlowControl="true" memoryLimit="$LIMITE_TOPICO"
                   gcInactiveDestinations="true" inactiveTimoutBeforeGC="$TOPICO_INATIVO">
        <pendingDurableSubscriberPolicy><storeDurableSubscriberCursor/></pendingDurableSubscriberPolicy>
      </policyEntry>
      <policyEntry queue=">" producerFlowControl="true" memoryLimit="64 mb"/>
    </policyEntries></policyMap></destinationPolicy>
    <systemUsage><systemUsage>
      <memoryUsage><memoryUsage limit="1 gb"/></memoryUsage>
      <storeUsage><storeUsage limit="10 gb"/></storeUsage>
      <tempUsage><tempUsage limit="5 gb"/></tempUsage>
    </systemUsage></systemUsage>
$ssl
$rede
    <!-- STOMP sockets send at once (no Nagle): a small frame written while the peer still holds
         back its acknowledgement of the previous one would otherwise wait for it, up to 40 ms,
         on every request-and-answer exchange between the programs. -->
    <transportConnectors>
      <transportConnector name="openwire" uri="$(openwire_uri)"/>
      <transportConnector name="stomp"    uri="stomp://127.0.0.1:$STOMP_PORT?transport.closeAsync=false&amp;transport.tcpNoDelay=true"/>
    </transportConnectors>
  </broker>
</beans>
XML
)
  cat > "$AMQ_DIR/conf/log4j.properties" <<'L4J'
log4j.rootLogger=INFO, logfile
log4j.logger.org.springframework=WARN
log4j.logger.org.apache.xbean=WARN
log4j.appender.logfile=org.apache.log4j.RollingFileAppender
log4j.appender.logfile.file=${activemq.data}/activemq.log
log4j.appender.logfile.maxFileSize=1MB
log4j.appender.logfile.maxBackupIndex=2
log4j.appender.logfile.layout=org.apache.log4j.PatternLayout
log4j.appender.logfile.layout.ConversionPattern=%d | %-5p | %m | %c | %t%n
L4J
}

case "${1:-}" in
start)
  command -v java >/dev/null && [ -f $AMQ_HOME/bin/activemq.jar ] || "$ROOT/scripts/setup.sh"
  if running; then
    echo "activemq already running (pid $(cat "$PIDFILE"))"
    # A broker started before a user was added to the table knows nothing of that user.
    for u in $(usuarios_programas); do
      grep -q "username=\"$u\"" "$AMQ_DIR/conf/activemq.xml" 2>/dev/null ||
        echo "warning: the running broker has no user '$u' (broker_destinos.conf); restart it: $0 restart" >&2
    done
    exit 0
  fi
  port_open $STOMP_PORT && { echo "port $STOMP_PORT already taken by another process" >&2; exit 1; }
  write_config
  nohup java -Xms64m -Xmx2048m -Djava.awt.headless=true \
    -Dlog4j.configuration="file:$AMQ_DIR/conf/log4j.properties" \
    -Dactivemq.home=$AMQ_HOME -Dactivemq.base="$AMQ_DIR" \
    -Dactivemq.conf="$AMQ_DIR/conf" -Dactivemq.data="$AMQ_DIR/data" \
    -Djava.io.tmpdir="$AMQ_DIR/tmp" \
    -jar $AMQ_HOME/bin/activemq.jar start "xbean:file:$AMQ_DIR/conf/activemq.xml" \
    </dev/null >"$AMQ_DIR/data/console.log" 2>&1 &
  echo $! > "$PIDFILE"
  for _ in $(seq 1 300); do
    listens "$(cat "$PIDFILE")" $STOMP_PORT && { echo "activemq up (pid $(cat "$PIDFILE")), credentials in $CRED"; exit 0; }
    kill -0 "$(cat "$PIDFILE")" 2>/dev/null || break
    sleep 0.1
  done
  echo "activemq did not open $STOMP_PORT; see $AMQ_DIR/data/console.log and activemq.log" >&2
  tail -n 20 "$AMQ_DIR/data/console.log" "$AMQ_DIR/data/activemq.log" >&2 || true
  exit 1 ;;
stop)
  [ -f "$PIDFILE" ] || { echo "activemq not running"; exit 0; }
  pid=$(cat "$PIDFILE")
  if kill -0 "$pid" 2>/dev/null; then
    kill -TERM "$pid"
    for _ in $(seq 1 150); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$pid" 2>/dev/null && { echo "activemq still alive after 15 s, SIGKILL" >&2; kill -KILL "$pid"; }
  fi
  rm -f "$PIDFILE"; echo "activemq stopped" ;;
restart) "$0" stop; "$0" start ;;
rede)
  acao=${2:-}; n=${3:-}
  porta_estrada() { echo $(( REDE_STOMP + 10 * ($1 - 1) )); }
  [ "$acao" = porta ] && { [[ $n =~ ^[1-9][0-9]*$ ]] || { echo "rede porta <k>" >&2; exit 2; }; porta_estrada "$n"; exit 0; }
  [[ $n =~ ^[1-9][0-9]*$ ]] || { echo "usage: $0 rede start|stop|status N | rede porta <k>" >&2; exit 2; }
  tls=""
  [ "${AMQ_REDE_TLS:-1}" != 0 ] && tls=$AMQ_DIR/rede-tls
  estrada() {  # estrada <k> <action>: road broker k
    local s; s=$(porta_estrada "$1")
    AMQ_DIR="$AMQ_DIR/rede-$1" AMQ_CREDENCIAIS="$CRED" AMQ_NOME="$NOME-estrada-$1" AMQ_STOMP_PORT=$s \
      AMQ_OPENWIRE_PORT=$(( s + 3 )) AMQ_REDE_CENTRAL=$OPENWIRE_PORT AMQ_REDE_TRECHOS= AMQ_REDE_STOMP= \
      AMQ_REDE_TLS_DIR="$tls" "$0" "$2"
  }
  case "$acao" in
    start)
      trechos="" nomes="$NOME"
      for k in $(seq 1 "$n"); do trechos+="$(( $(porta_estrada "$k") + 3 )) "; nomes+=" $NOME-estrada-$k"; done
      if [ -n "$tls" ]; then
        command -v keytool >/dev/null || "$ROOT/scripts/setup.sh"
        # shellcheck disable=SC2086
        rede_tls "$tls" $nomes
      fi
      # The central first (the road brokers' connectors find it at once); the connectors of each
      # side retry on their own until the other side is up.
      AMQ_NOME="$NOME" AMQ_REDE_TRECHOS="$trechos" AMQ_REDE_CENTRAL= AMQ_REDE_TLS_DIR="$tls" "$0" start
      for k in $(seq 1 "$n"); do estrada "$k" start; done ;;
    stop)
      for k in $(seq "$n" -1 1); do estrada "$k" stop; done
      "$0" stop ;;
    status)
      rc=0
      "$0" status || rc=3
      for k in $(seq 1 "$n"); do estrada "$k" status || rc=3; done
      exit $rc ;;
    *) echo "usage: $0 rede start|stop|status N | rede porta <k>" >&2; exit 2 ;;
  esac ;;
usuario) usuario_de "${2:-}" ;;
status)
  if running; then echo "activemq running (pid $(cat "$PIDFILE"))"; else echo "activemq stopped"; exit 3; fi ;;
*) echo "usage: $0 start|stop|status|restart|usuario <Program>|rede start|stop|status N" >&2; exit 2 ;;
esac
