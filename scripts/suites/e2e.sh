#!/usr/bin/env bash
# Recorridos de punta a punta: la aplicación real bajo Xvfb y openbox, manejada con WebKitWebDriver
# desde Vitest. Deja una captura de la ventana principal en build/artefactos/.
set -uo pipefail
cd "$(dirname "$0")/../.."
BUILD=${BUILD:-build}
export QUELMA_SALIDA=${QUELMA_SALIDA:-$PWD/build/relwithdebinfo}
export QUELMA_BIN="$QUELMA_SALIDA/quelma"
export QUELMA_ARTEFACTOS="$PWD/$BUILD/artefactos"
[ -x "$QUELMA_BIN" ] || { echo "falta $QUELMA_BIN: corre make build"; exit 1; }
command -v WebKitWebDriver >/dev/null || { echo "falta WebKitWebDriver (paquete webkit2gtk-driver)"; exit 1; }

# Con `make test` la pantalla ya está levantada; sola, la suite levanta la suya.
propia=0
if [ -z "${DISPLAY:-}" ]; then
  export SERVICIOS_DIR=${SERVICIOS_DIR:-$(mktemp -d /tmp/quelma-e2e.XXXXXX)}
  source scripts/servicios/xvfb.sh
  iniciar_xvfb || exit 1
  propia=1
fi

resumen=$(mktemp /tmp/quelma-e2e-resumen.XXXXXX.json)
(cd interfaz && npx vitest run --config vitest.e2e.config.ts --reporter=default --reporter=json --outputFile="$resumen")
codigo=$?
if [ -n "${RESUMEN_DIR:-}" ] && [ -s "$resumen" ]; then
  node -e 'const r=require(process.argv[1]);console.log(r.numPassedTests+" "+r.numFailedTests)' "$resumen" > "$RESUMEN_DIR/e2e"
fi
rm -f "$resumen"
[ "$propia" = 1 ] && detener_xvfb
exit $codigo
