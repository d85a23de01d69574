// Ejecutable solo de pruebas: la misma configuración, permisos y tabla de comandos que la
// aplicación. Lee una llamada JSON por línea en stdin y escribe una respuesta por línea en stdout.
//   entrada: {"id": 1, "ventana": "main", "comando": "consultar", "args": {...}}
//   salida:  {"id": 1, "ok": <valor>}  o  {"id": 1, "error": "texto"}
#include <iostream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>

#include "base_datos/base_datos.hpp"
#include "comandos/despachador.hpp"
#include "configuracion/configuracion.hpp"

namespace {

int correr() {
  using nlohmann::json;
  std::ios::sync_with_stdio(false);
  auto configuracion = quelma::contexto_generado();
  if (!configuracion) {
    std::cerr << configuracion.error() << "\n";
    return 1;
  }
  quelma::BaseDatos base;
  std::mutex salida;
  auto escribir = [&](const json& id, const quelma::Respuesta& r) {
    std::string linea = "{\"id\":" + id.dump() +
                        (r.ok ? ",\"ok\":" + r.texto
                              : ",\"error\":" + json(r.texto).dump(-1, ' ', false, json::error_handler_t::replace)) +
                        "}\n";
    std::lock_guard l(salida);
    std::cout << linea << std::flush;
  };
  {
    quelma::Despachador despachador(*configuracion, base);
    std::string linea;
    while (std::getline(std::cin, linea)) {
      if (linea.empty()) continue;
      json llamada;
      try {
        llamada = json::parse(linea);
      } catch (const json::exception& e) {
        escribir(nullptr, {false, e.what()});
        continue;
      }
      if (!llamada.is_object()) {
        escribir(nullptr, {false, "se esperaba un objeto"});
        continue;
      }
      auto texto_de = [&](const char* clave, const std::string& omision) {
        auto it = llamada.find(clave);
        return it != llamada.end() && it->is_string() ? it->get<std::string>() : omision;
      };
      json id = llamada.value("id", json(nullptr));
      std::string ventana = texto_de("ventana", "main");
      std::string comando = texto_de("comando", "");
      std::string args = llamada.contains("args") ? llamada["args"].dump() : "{}";
      despachador.llamar(ventana, comando, std::move(args), [&, id](const quelma::Respuesta& r) { escribir(id, r); });
    }
  }  // el despachador espera las tareas en curso antes de salir
  return 0;
}

}  // namespace

int main() {
  // Una excepción que escapara terminaría sin decir por qué: se dice y se sale con error.
  try {
    return correr();
  } catch (const std::exception& e) {
    std::cerr << "quelma-comandos: " << e.what() << "\n";
  } catch (...) {
    std::cerr << "quelma-comandos: error desconocido\n";
  }
  return 1;
}
