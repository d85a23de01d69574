# Levanta y baja los servicios de prueba. Cada scripts/servicios/NOMBRE.sh define
# iniciar_NOMBRE y detener_NOMBRE; se levantan en orden alfabético.
SERVICIOS_DIR=${SERVICIOS_DIR:-$(mktemp -d /tmp/quelma-servicios.XXXXXX)}
export SERVICIOS_DIR
_servicios=()
for _s in "$(dirname "${BASH_SOURCE[0]}")"/servicios/*.sh; do
  [ -e "$_s" ] || continue
  source "$_s"
  _servicios+=("$(basename "$_s" .sh)")
done

iniciar_servicios() {
  for s in "${_servicios[@]}"; do
    echo "Levantando $s"
    "iniciar_$s" || { echo "No se pudo levantar $s"; return 1; }
  done
}

detener_servicios() {
  for ((i = ${#_servicios[@]} - 1; i >= 0; i--)); do "detener_${_servicios[$i]}" || true; done
}
