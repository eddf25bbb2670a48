#!/usr/bin/env bash
# Runs the tunnel benchmark on a private ActiveMQ, then the raw STOMP baseline on the same machine.
# usage: bench/tunel/run.sh [bench_tunel options]
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
cd "$ROOT"
# Every link is a descriptor: raise the limit as far as the machine allows.
ulimit -n "$(ulimit -Hn)" || true
echo "limite de descritores: $(ulimit -n)"
VAR=$(mktemp -d /tmp/bench-tunel-var.XXXXXX)
AMQ=$VAR/activemq
export AMQ_DIR=$AMQ AMQ_STOMP_PORT=61793 AMQ_OPENWIRE_PORT=61796
trap 'cd "$ROOT"; scripts/broker.sh stop >/dev/null; rm -rf "$VAR"' EXIT
scripts/broker.sh start
cd "$(mktemp -d /tmp/bench-tunel.XXXXXX)"
"$ROOT/build/bench/tunel/bench_tunel" --porta-stomp 61793 --credenciais "$AMQ/credenciais/norvale.ini" "$@"
echo "--- linha de base: STOMP puro (bench/stomp) no mesmo broker privado"
NORVALE_VAR_DIR=$VAR "$ROOT/build/bench/stomp/bench_stomp" --porta 61793 --mensagens 20000 --rodadas 3 --ida-volta 1000 || true
