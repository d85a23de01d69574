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

# Con `make test` los servicios de prueba (pantalla, CUPS y llavero) ya están levantados; sola, la
# suite levanta los suyos: así ninguna prueba toca la pantalla, las impresoras ni el llavero del usuario.
propia=0
if [ -z "${SERVICIOS_DIR:-}" ]; then
  source scripts/servicios.sh
  iniciar_servicios || { detener_servicios; exit 1; }
  propia=1
fi

# Cada aplicación tiene su carpeta de datos, su espacio en el almacén de secretos y su propia nube
# (ver interfaz/pruebas/e2e/webdriver.ts): los recorridos corren a la vez, a lo más E2E_TRABAJOS
# (JOBS, o 6: la máquina es compartida).
trabajos=${E2E_TRABAJOS:-${JOBS:-6}}
# Aparte, después y una por una, solo las que miden tiempos reales de la ventana contra la carga:
# - el arranque y el vigilante distinguen la ventana que muestra la página de la que muestra el host
#   a los 10 s: la página tiene que mostrarla antes de 9 s, y con otras aplicaciones arrancando a la
#   vez eso depende de la carga;
# - el tema espera con topes de segundos a que el gestor de ventanas y el servicio de ajustes de X de
#   su propio escritorio lleguen a GTK y a la vista web; con la máquina llena de otras aplicaciones el
#   tema en vivo llegó a tardar más de 10 s.
solos=(pruebas/e2e/arranque.e2e.test.ts pruebas/e2e/tema.e2e.test.ts pruebas/e2e/vigilante.e2e.test.ts)
excluir=()
for s in "${solos[@]}"; do excluir+=(--exclude "$s"); done
resumen=$(mktemp /tmp/quelma-e2e-resumen.XXXXXX.json)
resumen_solos=$(mktemp /tmp/quelma-e2e-resumen.XXXXXX.json)
(cd interfaz && npx vitest run --config vitest.e2e.config.ts --maxWorkers="$trabajos" "${excluir[@]}" --reporter=default --reporter=json --outputFile="$resumen")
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
[ "$propia" = 1 ] && detener_servicios
exit $codigo
