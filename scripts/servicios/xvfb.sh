# Pantalla virtual para las pruebas con ventanas: Xvfb con openbox (sin gestor de ventanas,
# maximizar y minimizar no hacen nada). Exporta DISPLAY para ctest, Vitest y las suites.
# No levanta D-Bus: WebKitGTK no lo necesita y el almacén de secretos arranca el suyo.

_xvfb_pid=""
_openbox_pid=""

iniciar_xvfb() {
  command -v Xvfb >/dev/null || { echo "falta Xvfb (paquete xvfb)"; return 1; }
  local n
  for n in $(seq 91 140); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1366x768x24 -nolisten tcp -noreset >"$SERVICIOS_DIR/xvfb.log" 2>&1 &
    _xvfb_pid=$!
    local i
    for ((i = 0; i < 100; i++)); do
      [ -e "/tmp/.X11-unix/X$n" ] && break
      kill -0 "$_xvfb_pid" 2>/dev/null || break
      sleep 0.05
    done
    if [ -e "/tmp/.X11-unix/X$n" ] && kill -0 "$_xvfb_pid" 2>/dev/null; then
      export DISPLAY=":$n"
      break
    fi
    kill "$_xvfb_pid" 2>/dev/null
    wait "$_xvfb_pid" 2>/dev/null
    _xvfb_pid=""
  done
  [ -n "$_xvfb_pid" ] || { echo "no se pudo levantar Xvfb"; cat "$SERVICIOS_DIR/xvfb.log" 2>/dev/null; return 1; }
  # Sin puente de accesibilidad: sin D-Bus de sesión solo produce avisos.
  export NO_AT_BRIDGE=1
  if command -v openbox >/dev/null; then
    openbox --sm-disable >"$SERVICIOS_DIR/openbox.log" 2>&1 &
    _openbox_pid=$!
  fi
}

detener_xvfb() {
  if [ -n "$_openbox_pid" ]; then
    kill "$_openbox_pid" 2>/dev/null
    wait "$_openbox_pid" 2>/dev/null
    _openbox_pid=""
  fi
  if [ -n "$_xvfb_pid" ]; then
    kill "$_xvfb_pid" 2>/dev/null
    wait "$_xvfb_pid" 2>/dev/null
    _xvfb_pid=""
  fi
  unset DISPLAY
}
