#!/usr/bin/env bash
# Runs the raw STOMP baseline on a private ActiveMQ (persistent messages to a durable subscriber,
# grouped as the tunnel groups its sends), then the tunnel benchmark on the same broker.
# usage: bench/tunel/run.sh [bench_tunel options]
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
cd "$ROOT"
# The baseline groups its sends as the tunnel does (--lote, default 50; 0 or 1: no groups).
LOTE=50
args=("$@")
for ((i = 0; i + 1 < ${#args[@]}; i++)); do
  [[ ${args[i]} == --lote ]] && LOTE=${args[i + 1]}
done
# Bodies of the size of the tunnel's "Processar" posts (bench_tunel prints it as "corpo medio").
TAMANHO=${TAMANHO_BASE:-286}
# Every link is a descriptor: raise the limit as far as the machine allows.
ulimit -n "$(ulimit -Hn)" || true
echo "limite de descritores: $(ulimit -n)"
VAR=$(mktemp -d /tmp/bench-tunel-var.XXXXXX)
SAIDA=$(mktemp /tmp/bench-tunel-saida.XXXXXX)
AMQ=$VAR/activemq
export AMQ_DIR=$AMQ AMQ_STOMP_PORT=61793 AMQ_OPENWIRE_PORT=61796
TRAB=$(mktemp -d /tmp/bench-tunel.XXXXXX)
trap 'cd "$ROOT"; scripts/broker.sh stop >/dev/null; rm -rf "$VAR" "$TRAB" "$SAIDA"' EXIT
scripts/broker.sh start
# The baseline first, on the fresh broker: the tunnel's runs leave a backlog on its durable
# subscription (it is saturated on purpose), which would slow whatever the broker does next.
if ((LOTE > 1)); then
  echo "--- linha de base: STOMP puro (bench/stomp), persistente, em transacoes de $LOTE, corpos de $TAMANHO bytes"
  GRUPO=(--transacao "$LOTE")
else
  echo "--- linha de base: STOMP puro (bench/stomp), persistente, sem grupos, corpos de $TAMANHO bytes"
  GRUPO=()
fi
NORVALE_VAR_DIR=$VAR "$ROOT/build/bench/stomp/bench_stomp" --porta 61793 --mensagens 20000 --rodadas 3 \
  --ida-volta 100 --tamanho "$TAMANHO" --persistente "${GRUPO[@]}" | tee "$SAIDA" || true
echo "--- tunel"
cd "$TRAB"
"$ROOT/build/bench/tunel/bench_tunel" --porta-stomp 61793 --credenciais "$AMQ/credenciais/norvale.ini" "$@" |
  tee -a "$SAIDA"
# The ratio of the tunnel's median to the baseline's, both of this run.
awk -v lote="$LOTE" '
  /^MEDIANAS:/ { t = $2 }
  /^MEDIAN em transacoes/ && lote > 1 { b = $4 }
  /^MEDIAN fluxo/ && lote <= 1 { b = $3 }
  END { if (t && b) printf "tunel / linha de base: %.0f / %.0f = %.2f\n", t, b, t / b }' "$SAIDA"
