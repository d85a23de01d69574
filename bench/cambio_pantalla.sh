#!/usr/bin/env bash
# Cambiar de pantalla en la aplicación real con la relectura de las alertas (ver cambio_pantalla.mjs).
set -uo pipefail
cd "$(dirname "$0")/.."
export QUELMA_SALIDA=${QUELMA_SALIDA:-$PWD/build/relwithdebinfo}
export QUELMA_BIN="$QUELMA_SALIDA/quelma"
[ -x "$QUELMA_BIN" ] || { echo "falta $QUELMA_BIN: corre make build"; exit 1; }
[ -n "${DISPLAY:-}" ] || { echo "cambio_pantalla: sin DISPLAY, no se mide"; exit 0; }
command -v WebKitWebDriver >/dev/null || { echo "cambio_pantalla: falta WebKitWebDriver"; exit 0; }
echo "== cambio de pantalla =="
exec node bench/cambio_pantalla.mjs "${PRODUCTOS:-50000}"
