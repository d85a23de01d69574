#include "comandos/comandos.hpp"
#include "comandos/pendiente.hpp"

namespace quelma {

Resultado<Json> comando_listar_impresoras(const Json&, BaseDatos&) { return sin_construir("listar_impresoras"); }
Resultado<Json> comando_imprimir_crudo(const Json&, BaseDatos&) { return sin_construir("imprimir_crudo"); }

}  // namespace quelma
