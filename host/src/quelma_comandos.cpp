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
#include "comandos/json_acotado.hpp"
#include "configuracion/configuracion.hpp"

namespace {

int correr() {
  using nlohmann::json;
  std::ios::sync_with_stdio(false);
  // Leer stdin no vacía stdout: lo vaciaría el hilo que lee, fuera del candado de la salida,
  // mientras otro hilo escribe una respuesta a pedazos.
  std::cin.tie(nullptr);
  auto configuracion = quelma::contexto_generado();
  if (!configuracion) {
    std::cerr << configuracion.error() << "\n";
    return 1;
  }
  quelma::BaseDatos base;
  std::mutex salida;
  auto escribir = [&](const json& id, const quelma::Respuesta& r) {
    // La respuesta de una consulta puede medir megas: se escribe tal cual, sin copiarla a la línea.
    const std::string inicio = "{\"id\":" + id.dump() + (r.ok ? ",\"ok\":" : ",\"error\":");
    const std::string error = r.ok ? std::string() : json(r.texto).dump(-1, ' ', false, json::error_handler_t::replace);
    std::lock_guard l(salida);
    std::cout << inicio;
    const std::string& cuerpo = r.ok ? r.texto : error;
    std::cout.write(cuerpo.data(), static_cast<std::streamsize>(cuerpo.size()));
    std::cout << "}\n" << std::flush;
  };
  {
    quelma::Despachador despachador(*configuracion, base);
    std::string linea;
    while (std::getline(std::cin, linea)) {
      if (linea.empty()) continue;
      // Como la ventana: los argumentos siguen como texto y el despachador los lee.
      auto miembros = quelma::miembros_crudos(linea);
      if (!miembros) {
        auto leida = quelma::leer_json(linea);
        escribir(nullptr, {false, leida ? std::string("se esperaba un objeto") : leida.error()});
        continue;
      }
      json llamada = json::object();
      std::string args = "{}";
      bool bien = true;
      for (const auto& m : *miembros) {
        if (m.clave == "args") {
          args = std::string(m.valor);
          continue;
        }
        auto valor = quelma::leer_json(m.valor);
        if (!valor) {
          escribir(nullptr, {false, valor.error()});
          bien = false;
          break;
        }
        llamada[m.clave] = std::move(*valor);
      }
      if (!bien) continue;
      auto texto_de = [&](const char* clave, const std::string& omision) {
        auto it = llamada.find(clave);
        return it != llamada.end() && it->is_string() ? it->get<std::string>() : omision;
      };
      json id = llamada.value("id", json(nullptr));
      std::string ventana = texto_de("ventana", "main");
      std::string comando = texto_de("comando", "");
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
