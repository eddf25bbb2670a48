#!/usr/bin/env bash
# Runs a window benchmark on a private ActiveMQ (ports 61797/61798), stopped at the end.
# usage: bench/janela/run.sh tunel|comandos [the benchmark's options]
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
cd "$ROOT"
case "${1:-}" in
  tunel | comandos) BENCH=bench_janela_$1; shift ;;
  *) echo "usage: $0 tunel|comandos [options]" >&2; exit 2 ;;
esac
ulimit -n "$(ulimit -Hn)" || true
VAR=$(mktemp -d "${TMPDIR:-/tmp}/bench-janela-var.XXXXXX")
AMQ=$VAR/activemq
export AMQ_DIR=$AMQ AMQ_STOMP_PORT=61797 AMQ_OPENWIRE_PORT=61798
trap 'cd "$ROOT"; scripts/broker.sh stop >/dev/null; rm -rf "$VAR"' EXIT
scripts/broker.sh start
cd "$VAR"
TMPDIR=$VAR "$ROOT/build/bench/janela/$BENCH" --porta-stomp 61797 --credenciais "$AMQ/credenciais/norvale.ini" "$@"
