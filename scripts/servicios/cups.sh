# cupsd privado para las pruebas de impresión: su propia configuración y su socket bajo
# $SERVICIOS_DIR, sin tocar el servicio del sistema. Exporta CUPS_SERVER para que libcups
# (pruebas del host y quelma-comandos) hable con él. Colas:
#   quelma-archivo       escribe cada trabajo RAW en $QUELMA_CUPS_SALIDA/quelma-archivo/<id>.bin
#   quelma-falla         el backend falla; el trabajo se aborta
#   quelma-sin-conexion  el backend informa que la impresora está sin conexión y no termina
# Las pruebas pueden crear colas propias con lpadmin y los mismos backends
# (quelma-archivo:/carpeta, quelma-falla:/, quelma-sin-conexion:/).

_cups_pid=""

iniciar_cups() {
  local raiz="$SERVICIOS_DIR/cups"
  local fuentes
  fuentes="$(cd "$(dirname "${BASH_SOURCE[0]}")/../cups" && pwd)"
  command -v cupsd >/dev/null || { echo "falta cupsd (paquete cups)"; return 1; }
  mkdir -p "$raiz"/{etc/ppd,etc/ssl,spool/tmp,cache,estado,log,salida,bin/backend}
  # ServerBin propio: los programas del sistema salvo los backends, que son solo los nuestros.
  local d
  for d in /usr/lib/cups/*; do
    [ "$(basename "$d")" = backend ] && continue
    ln -sfn "$d" "$raiz/bin/$(basename "$d")"
  done
  # Con permisos 0700 y dueño root, cupsd corre el backend como root (puede escribir aquí).
  install -m 0700 "$fuentes"/backend/* "$raiz/bin/backend/"
  chmod 0755 "$raiz" "$raiz/bin" "$raiz/bin/backend"
  chmod 0777 "$raiz/salida" "$raiz/spool/tmp"
  : >"$raiz/etc/printers.conf"
  : >"$raiz/etc/classes.conf"
  cat >"$raiz/etc/cups-files.conf" <<CONF
ServerRoot $raiz/etc
ServerBin $raiz/bin
DataDir /usr/share/cups
DocumentRoot /usr/share/cups/doc-root
RequestRoot $raiz/spool
TempDir $raiz/spool/tmp
CacheDir $raiz/cache
StateDir $raiz/estado
ErrorLog $raiz/log/error_log
AccessLog $raiz/log/access_log
PageLog $raiz/log/page_log
FileDevice No
Sandboxing Relaxed
SystemGroup root
CONF
  cat >"$raiz/etc/cupsd.conf" <<CONF
Listen $raiz/cups.sock
LogLevel warn
MaxLogSize 0
Browsing No
BrowseLocalProtocols none
WebInterface No
DefaultAuthType None
PreserveJobHistory Yes
MaxJobs 0
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
  cupsd -f -c "$raiz/etc/cupsd.conf" -s "$raiz/etc/cups-files.conf" >"$raiz/log/cupsd.salida" 2>&1 &
  _cups_pid=$!
  # CUPS_SERVER se exporta solo con el servicio listo: si no levanta, las pruebas se saltan.
  local socket="$raiz/cups.sock"
  local i
  for ((i = 0; i < 100; i++)); do
    CUPS_SERVER="$socket" lpstat -r >/dev/null 2>&1 && break
    kill -0 "$_cups_pid" 2>/dev/null || break
    sleep 0.1
  done
  if ! CUPS_SERVER="$socket" lpstat -r >/dev/null 2>&1; then
    echo "cupsd no respondió"
    cat "$raiz/log/cupsd.salida" "$raiz/log/error_log" 2>/dev/null
    detener_cups
    return 1
  fi
  if ! CUPS_SERVER="$socket" _cups_colas "$raiz"; then
    detener_cups
    return 1
  fi
  export CUPS_SERVER="$socket"
  export QUELMA_CUPS_SALIDA="$raiz/salida"
}

_cups_colas() {
  local raiz=$1
  _cups_admin -p quelma-archivo -v "quelma-archivo:$raiz/salida/quelma-archivo" -E &&
    _cups_admin -p quelma-falla -v "quelma-falla:/" -o printer-error-policy=abort-job -E &&
    _cups_admin -p quelma-sin-conexion -v "quelma-sin-conexion:/" -E &&
    _cups_admin -d quelma-archivo
}

# Recién levantado, cupsd a veces corta la primera conexión de administración: se reintenta.
_cups_admin() {
  local i
  for ((i = 0; i < 5; i++)); do
    lpadmin "$@" 2>/dev/null && return 0
    sleep 0.2
  done
  lpadmin "$@"
}

detener_cups() {
  [ -n "$_cups_pid" ] || return 0
  kill "$_cups_pid" 2>/dev/null
  wait "$_cups_pid" 2>/dev/null
  _cups_pid=""
  unset CUPS_SERVER QUELMA_CUPS_SALIDA
}
