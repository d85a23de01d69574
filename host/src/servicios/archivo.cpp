#include "comandos/comandos.hpp"
#include "comandos/pendiente.hpp"

namespace quelma {

Resultado<Json> comando_guardar_archivo(const Json&, BaseDatos&) { return sin_construir("guardar_archivo"); }

}  // namespace quelma
