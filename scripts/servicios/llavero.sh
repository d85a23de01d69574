# Almacén de secretos para las pruebas: un bus de sesión de D-Bus propio y gnome-keyring-daemon
# con un llavero de prueba ya desbloqueado, todo bajo $SERVICIOS_DIR/llavero; el llavero real del
# usuario nunca se toca. Sin DISPLAY, un llavero bloqueado falla enseguida en lugar de mostrar un
# aviso. Exporta DBUS_SESSION_BUS_ADDRESS para ctest, Vitest y las suites; los servicios que se
# levantan después reutilizan este bus.

_llavero_bus_pid=""
_llavero_demonio_pid=""
_llavero_bus_anterior=""


iniciar_llavero() {
  local falta
  for falta in dbus-daemon gnome-keyring-daemon secret-tool dbus-send; do
    command -v "$falta" >/dev/null || { echo "falta $falta (paquetes dbus, gnome-keyring, libsecret-tools)"; return 1; }
  done
  local raiz="$SERVICIOS_DIR/llavero"
  mkdir -p "$raiz"/{casa,datos,config,cache,ejecucion}
  chmod 0700 "$raiz" "$raiz/ejecucion"
  _llavero_bus_anterior="${DBUS_SESSION_BUS_ADDRESS-}"
  # El entorno de los dos demonios: carpetas propias y sin pantalla.
  local entorno=(env -u DISPLAY -u WAYLAND_DISPLAY HOME="$raiz/casa" XDG_DATA_HOME="$raiz/datos"
    XDG_CONFIG_HOME="$raiz/config" XDG_CACHE_HOME="$raiz/cache" XDG_RUNTIME_DIR="$raiz/ejecucion")

  local salida
  salida=$("${entorno[@]}" dbus-daemon --session --fork --nopidfile \
    --address="unix:path=$raiz/bus" --print-address=1 --print-pid=1) || { echo "dbus-daemon no arrancó"; return 1; }
  local direccion
  direccion=$(sed -n 1p <<<"$salida")
  _llavero_bus_pid=$(sed -n 2p <<<"$salida")
  [ -n "$direccion" ] && [ -n "$_llavero_bus_pid" ] || { echo "dbus-daemon no dio dirección"; detener_llavero; return 1; }

  # La contraseña solo abre este llavero de prueba; con una vacía el demonio no crea el llavero.
  "${entorno[@]}" DBUS_SESSION_BUS_ADDRESS="$direccion" gnome-keyring-daemon --foreground --unlock \
    --components=secrets < <(printf 'quelma-pruebas') >"$raiz/demonio.log" 2>&1 &
  _llavero_demonio_pid=$!

  # Listo cuando el demonio tiene el nombre del servicio en el bus (antes, D-Bus arrancaría otro
  # por activación, con el llavero bloqueado).
  local i
  for ((i = 0; i < 100; i++)); do
    DBUS_SESSION_BUS_ADDRESS="$direccion" dbus-send --session --print-reply --dest=org.freedesktop.DBus \
      /org/freedesktop/DBus org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null |
      grep -q 'boolean true' && break
    kill -0 "$_llavero_demonio_pid" 2>/dev/null || break
    sleep 0.05
  done
  # Una vuelta completa con secret-tool: guardar, leer y borrar.
  local prueba=""
  prueba=$(printf 'listo' | DBUS_SESSION_BUS_ADDRESS="$direccion" timeout 10 secret-tool store \
      --label='prueba del llavero' quelma-llavero prueba 2>&1 &&
    DBUS_SESSION_BUS_ADDRESS="$direccion" timeout 10 secret-tool lookup quelma-llavero prueba 2>&1)
  DBUS_SESSION_BUS_ADDRESS="$direccion" timeout 10 secret-tool clear quelma-llavero prueba >/dev/null 2>&1
  if [ "$prueba" != "listo" ]; then
    echo "el llavero de prueba no funciona: $prueba"
    cat "$raiz/demonio.log" 2>/dev/null
    detener_llavero
    return 1
  fi
  export DBUS_SESSION_BUS_ADDRESS="$direccion"
}

detener_llavero() {
  if [ -n "$_llavero_demonio_pid" ]; then
    kill "$_llavero_demonio_pid" 2>/dev/null
    wait "$_llavero_demonio_pid" 2>/dev/null
    _llavero_demonio_pid=""
  fi
  if [ -n "$_llavero_bus_pid" ]; then
    # Hijo de otro proceso (--fork): se espera a que termine sin wait.
    kill "$_llavero_bus_pid" 2>/dev/null
    local i
    for ((i = 0; i < 50; i++)); do kill -0 "$_llavero_bus_pid" 2>/dev/null || break; sleep 0.05; done
    _llavero_bus_pid=""
  fi
  if [ -n "$_llavero_bus_anterior" ]; then
    export DBUS_SESSION_BUS_ADDRESS="$_llavero_bus_anterior"
  else
    unset DBUS_SESSION_BUS_ADDRESS
  fi
}
