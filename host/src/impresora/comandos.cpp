#include "comandos/comandos.hpp"

#include <nlohmann/json.hpp>

#include "impresora/impresora.hpp"

namespace quelma {

// Ninguno de los dos toca la base de datos: el candado de impresión nunca convive con el de la base.

Resultado<Json> comando_listar_impresoras(const Json&, BaseDatos&) {
  auto lista = impresora::leer_impresoras(plataforma::cola_del_sistema());
  if (!lista) return fallo(lista.error());
  Json salida = Json::array();
  for (const auto& i : *lista) salida.push_back(impresora::serializar_impresora(i));
  return salida;
}

Resultado<Json> comando_imprimir_crudo(const Json& args, BaseDatos&) {
  if (auto r = impresora::imprimir_crudo_bloqueante(plataforma::cola_del_sistema(), args); !r) return fallo(r.error());
  return Json(nullptr);
}

}  // namespace quelma
