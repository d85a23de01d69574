#include "comandos/comandos.hpp"
#include "comandos/pendiente.hpp"

namespace quelma {

Resultado<Json> comando_abrir_base(const Json&, BaseDatos&) { return sin_construir("abrir_base"); }
Resultado<Json> comando_cerrar_base(const Json&, BaseDatos&) { return sin_construir("cerrar_base"); }
Resultado<Json> comando_consultar(const Json&, BaseDatos&) { return sin_construir("consultar"); }
Resultado<Json> comando_ejecutar_lote(const Json&, BaseDatos&) { return sin_construir("ejecutar_lote"); }

}  // namespace quelma
