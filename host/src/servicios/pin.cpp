#include "comandos/comandos.hpp"
#include "comandos/pendiente.hpp"

namespace quelma {

Resultado<Json> comando_calcular_hash_pin(const Json&, BaseDatos&) { return sin_construir("calcular_hash_pin"); }
Resultado<Json> comando_verificar_hash_pin(const Json&, BaseDatos&) { return sin_construir("verificar_hash_pin"); }

}  // namespace quelma
