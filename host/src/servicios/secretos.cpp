#include "comandos/comandos.hpp"
#include "comandos/pendiente.hpp"

namespace quelma {

Resultado<Json> comando_leer_secreto(const Json&, BaseDatos&) { return sin_construir("leer_secreto"); }
Resultado<Json> comando_guardar_secreto(const Json&, BaseDatos&) { return sin_construir("guardar_secreto"); }
Resultado<Json> comando_borrar_secreto(const Json&, BaseDatos&) { return sin_construir("borrar_secreto"); }

}  // namespace quelma
