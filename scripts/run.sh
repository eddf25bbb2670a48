#!/usr/bin/env bash
# Sets up this machine and runs the system's main job: the real broker and database up,
# the main database made from bd/, every built server program started.
# Ctrl-C (or scripts/run.sh stop) stops them all.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
cd "$ROOT"
if [ "${1:-}" = stop ]; then scripts/broker.sh stop; scripts/database.sh stop; exit 0; fi
scripts/setup.sh
scripts/broker.sh start
scripts/database.sh start
scripts/database.sh main
scripts/build.sh
echo "broker:   stomp://127.0.0.1:61613 (users and passwords in var/activemq/credenciais/)"
echo "database: 127.0.0.1:$ROOT/var/firebird/data/norvale.fdb (SYSDBA password in var/firebird/sysdba.password)"
echo "The server programs join this run as they are built; stop with: scripts/run.sh stop"
