#!/usr/bin/env bash
# Real Apache ActiveMQ 5.17 with a project-local configuration under var/activemq.
#   broker.sh start|stop|status|restart
# STOMP on 127.0.0.1:61613, openwire on 127.0.0.1:61616 (AMQ_STOMP_PORT / AMQ_OPENWIRE_PORT
# move them), authentication on.
# Users (generated once, passwords kept under var/activemq/credenciais/, mode 600):
#   norvale     the server programs
#   supervisao  the supervision programs (group "admins": the only ones whose
#               "InformarConfiguracoesGerais" the programs accept)
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
AMQ_DIR=${AMQ_DIR:-$ROOT/var/activemq}
AMQ_HOME=/usr/share/activemq
# Ports may be moved for a private test instance (AMQ_DIR elsewhere, e.g. a broker-restart test).
STOMP_PORT=${AMQ_STOMP_PORT:-61613}
OPENWIRE_PORT=${AMQ_OPENWIRE_PORT:-61616}
PIDFILE=$AMQ_DIR/activemq.pid
CRED=$AMQ_DIR/credenciais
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

write_config() {
  mkdir -p "$AMQ_DIR"/{conf,data,tmp}
  local pw_norvale pw_super
  pw_norvale=$(senha_de norvale); pw_super=$(senha_de supervisao)
  (umask 077; cat > "$AMQ_DIR/conf/activemq.xml" <<XML
<beans xmlns="http://www.springframework.org/schema/beans"
       xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"
       xsi:schemaLocation="http://www.springframework.org/schema/beans http://www.springframework.org/schema/beans/spring-beans.xsd
                           http://activemq.apache.org/schema/core http://activemq.apache.org/schema/core/activemq-core.xsd">
  <bean class="org.springframework.beans.factory.config.PropertyPlaceholderConfigurer"/>
  <broker xmlns="http://activemq.apache.org/schema/core" brokerName="norvale"
          useJmx="false" persistent="true" dataDirectory="\${activemq.data}"
          populateJMSXUserID="true" useAuthenticatedPrincipalForJMSXUserID="true">
    <plugins>
      <simpleAuthenticationPlugin anonymousAccessAllowed="false">
        <users>
          <authenticationUser username="norvale" password="$pw_norvale" groups="servers"/>
          <authenticationUser username="supervisao" password="$pw_super" groups="servers,admins"/>
        </users>
      </simpleAuthenticationPlugin>
    </plugins>
    <persistenceAdapter><kahaDB directory="\${activemq.data}/kahadb"/></persistenceAdapter>
    <!-- Persistent unit data crosses the broker twice (tunnel -> device server -> store). The store
         limit is kept well above what an outage of the store or an overload can pile up: when it is
         reached the broker holds every producer, the device servers' forwards included, and those
         then cannot acknowledge what would free it. -->
    <systemUsage><systemUsage>
      <memoryUsage><memoryUsage limit="256 mb"/></memoryUsage>
      <storeUsage><storeUsage limit="10 gb"/></storeUsage>
      <tempUsage><tempUsage limit="5 gb"/></tempUsage>
    </systemUsage></systemUsage>
    <!-- STOMP sockets send at once (no Nagle): a small frame written while the peer still holds
         back its acknowledgement of the previous one would otherwise wait for it, up to 40 ms,
         on every request-and-answer exchange between the programs. -->
    <transportConnectors>
      <transportConnector name="openwire" uri="tcp://127.0.0.1:$OPENWIRE_PORT"/>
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
  if running; then echo "activemq already running (pid $(cat "$PIDFILE"))"; exit 0; fi
  port_open $STOMP_PORT && { echo "port $STOMP_PORT already taken by another process" >&2; exit 1; }
  write_config
  nohup java -Xms64m -Xmx1024m -Djava.awt.headless=true \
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
status)
  if running; then echo "activemq running (pid $(cat "$PIDFILE"))"; else echo "activemq stopped"; exit 3; fi ;;
*) echo "usage: $0 start|stop|status|restart" >&2; exit 2 ;;
esac
