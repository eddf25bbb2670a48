#!/usr/bin/env bash
# The tunnel's frames/s with the journal's name in the IdentificadorEnvio header beside the earlier
# form (the name in the body), on a private ActiveMQ (ports AMQ_STOMP_PORT/AMQ_OPENWIRE_PORT,
# default 61893/61896, data in a scratch folder), rounds alternating, in one run.
# usage: bench/tunel/run_cabecalho.sh [bench_tunel_cabecalho options]
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
cd "$ROOT"
ulimit -n "$(ulimit -Hn)" || true
VAR=$(mktemp -d /tmp/bench-tunel-cab-var.XXXXXX)
TRAB=$(mktemp -d /tmp/bench-tunel-cab.XXXXXX)
export AMQ_DIR=$VAR/activemq AMQ_STOMP_PORT=${AMQ_STOMP_PORT:-61893} AMQ_OPENWIRE_PORT=${AMQ_OPENWIRE_PORT:-61896}
trap 'cd "$ROOT"; scripts/broker.sh stop >/dev/null; rm -rf "$VAR" "$TRAB"' EXIT
scripts/broker.sh start
cd "$TRAB"
"$ROOT/build/bench/tunel/bench_tunel_cabecalho" --porta-stomp "$AMQ_STOMP_PORT" \
  --credenciais "$AMQ_DIR/credenciais/norvale.ini" "$@"
