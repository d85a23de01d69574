#!/usr/bin/env bash
# Arranque de la aplicación real bajo Xvfb: primer cuadro, memoria e ida y vuelta de una llamada.
set -uo pipefail
cd "$(dirname "$0")/.."
export QUELMA_SALIDA=${QUELMA_SALIDA:-$PWD/build/relwithdebinfo}
export QUELMA_BIN="$QUELMA_SALIDA/quelma"
[ -x "$QUELMA_BIN" ] || { echo "falta $QUELMA_BIN: corre make build"; exit 1; }
propia=0
if [ -z "${DISPLAY:-}" ]; then
  export SERVICIOS_DIR=${SERVICIOS_DIR:-$(mktemp -d /tmp/quelma-bench.XXXXXX)}
  source scripts/servicios/xvfb.sh
  iniciar_xvfb || exit 1
  propia=1
fi
echo "== arranque =="
node bench/arranque.mjs "${CORRIDAS:-7}"
codigo=$?
[ "$propia" = 1 ] && detener_xvfb
exit $codigo
