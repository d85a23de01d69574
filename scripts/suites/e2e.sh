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

# Los recorridos de la cuenta y de compras usan el puerto de la nube local y la sesión del almacén seguro, que
# son uno solo para todas las aplicaciones; los del tema y del vigilante miden el foco y los tiempos
# de la ventana, que otras ventanas en la misma pantalla les mueven; los demás de esta lista guardan
# su propia sesión en ese almacén (el del catálogo grande siembra además 20,000 productos): corren
# después, uno por uno.
solos=(pruebas/e2e/terminal.e2e.test.ts pruebas/e2e/cuenta.e2e.test.ts pruebas/e2e/tema.e2e.test.ts
  pruebas/e2e/vigilante.e2e.test.ts pruebas/e2e/ventasDelDia.e2e.test.ts pruebas/e2e/compras.e2e.test.ts
  pruebas/e2e/catalogoGrande.e2e.test.ts pruebas/e2e/importacion.e2e.test.ts
  pruebas/e2e/preciosEtiquetas.e2e.test.ts pruebas/e2e/reportesMenu.e2e.test.ts
  pruebas/e2e/recorridoPantallas.e2e.test.ts)
excluir=()
for s in "${solos[@]}"; do excluir+=(--exclude "$s"); done
resumen=$(mktemp /tmp/quelma-e2e-resumen.XXXXXX.json)
resumen_solos=$(mktemp /tmp/quelma-e2e-resumen.XXXXXX.json)
(cd interfaz && npx vitest run --config vitest.e2e.config.ts "${excluir[@]}" --reporter=default --reporter=json --outputFile="$resumen")
codigo=$?
(cd interfaz && npx vitest run --config vitest.e2e.config.ts --no-file-parallelism "${solos[@]}" --reporter=default --reporter=json --outputFile="$resumen_solos") || codigo=1
if [ -n "${RESUMEN_DIR:-}" ]; then
  node -e '
    let p = 0, f = 0;
    for (const a of process.argv.slice(1)) {
      try { const r = require(a); p += r.numPassedTests; f += r.numFailedTests; } catch { f += 1; }
    }
    console.log(p + " " + f);' "$resumen" "$resumen_solos" > "$RESUMEN_DIR/e2e"
fi
rm -f "$resumen" "$resumen_solos"
[ "$propia" = 1 ] && detener_xvfb
exit $codigo
