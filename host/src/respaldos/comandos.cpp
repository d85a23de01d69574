#include "comandos/comandos.hpp"
#include "comandos/pendiente.hpp"

namespace quelma {

Resultado<Json> comando_borrar_base(const Json&, BaseDatos&) { return sin_construir("borrar_base"); }
Resultado<Json> comando_crear_copia(const Json&, BaseDatos&) { return sin_construir("crear_copia"); }
Resultado<Json> comando_listar_copias(const Json&, BaseDatos&) { return sin_construir("listar_copias"); }
Resultado<Json> comando_borrar_copia(const Json&, BaseDatos&) { return sin_construir("borrar_copia"); }
Resultado<Json> comando_copiar_a(const Json&, BaseDatos&) { return sin_construir("copiar_a"); }
Resultado<Json> comando_preparar_copia(const Json&, BaseDatos&) { return sin_construir("preparar_copia"); }
Resultado<Json> comando_consultar_copia(const Json&, BaseDatos&) { return sin_construir("consultar_copia"); }
Resultado<Json> comando_restaurar_copia(const Json&, BaseDatos&) { return sin_construir("restaurar_copia"); }

}  // namespace quelma
