#include "comandos/comandos.hpp"
#include "comandos/pendiente.hpp"

namespace quelma {

Resultado<Json> comando_datos_equipo(const Json&, BaseDatos&) { return sin_construir("datos_equipo"); }

}  // namespace quelma
