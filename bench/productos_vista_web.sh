#!/usr/bin/env bash
# "Productos" y "Existencias" con 1,000, 5,000 y 20,000 productos en la aplicación real, medidas en calma (ver productos_vista_web.mjs).
set -uo pipefail
cd "$(dirname "$0")/.."
export QUELMA_SALIDA=${QUELMA_SALIDA:-$PWD/build/relwithdebinfo}
export QUELMA_BIN="$QUELMA_SALIDA/quelma"
[ -x "$QUELMA_BIN" ] || { echo "falta $QUELMA_BIN: corre make build"; exit 1; }
[ -n "${DISPLAY:-}" ] || { echo "productos_vista_web: sin DISPLAY, no se mide"; exit 0; }
command -v WebKitWebDriver >/dev/null || { echo "productos_vista_web: falta WebKitWebDriver"; exit 0; }
echo "== Productos y Existencias en calma en la vista web =="
exec node bench/productos_vista_web.mjs "${TAMANOS:-1000,5000,20000}"
