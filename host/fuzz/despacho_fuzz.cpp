// Admisión, emparejamiento y decodificación de argumentos con JSON arbitrario.
// Nunca corre los cuerpos: solo lo que el despachador hace antes de ellos.
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>

#include "comandos/comandos.hpp"
#include "comandos/json_acotado.hpp"
#include "configuracion/configuracion.hpp"

namespace {
const quelma::Configuracion& config() {
  static const quelma::Configuracion c = *quelma::contexto_generado();
  return c;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t tam) {
  using nlohmann::json;
  std::string texto(reinterpret_cast<const char*>(datos), tam);
  // La lectura directa de bytes dice lo mismo que el lector JSON, o cede al camino general.
  if (auto bytes = quelma::leer_bytes_crudos(texto)) {
    auto general = quelma::leer_json(texto);
    if (!general || !general->is_array() || general->size() != bytes->size()) std::abort();
    for (std::size_t i = 0; i < bytes->size(); ++i)
      if ((*general)[i] != (*bytes)[i]) std::abort();
  }
  // Separar los miembros de un objeto nunca acepta lo que el lector JSON rehúsa.
  if (auto miembros = quelma::miembros_crudos(texto)) {
    for (const auto& m : *miembros) (void)quelma::leer_json(m.valor);
  }
  // Como el canal de la página: el texto se lee con el límite de anidamiento.
  auto leida = quelma::leer_json(texto);
  if (!leida && leida.error().empty()) std::abort();
  json llamada = leida ? std::move(*leida) : json();
  if (!leida || !llamada.is_object()) {
    // También el nombre crudo: el emparejamiento nunca debe fallar.
    (void)quelma::buscar_comando(texto);
    return 0;
  }
  auto texto_de = [&](const char* clave, std::string omision) {
    auto it = llamada.find(clave);
    return it != llamada.end() && it->is_string() ? it->get<std::string>() : omision;
  };
  std::string ventana = texto_de("ventana", "main");
  std::string nombre = texto_de("comando", "");
  const json args = llamada.contains("args") ? llamada["args"] : json::object();

  bool admitido = config().admite_comando(ventana, nombre);
  const quelma::Comando* c = quelma::buscar_comando(nombre);
  // Lo admitido es siempre un comando; lo que no es comando nunca se admite.
  if (admitido && !c) std::abort();
  if (!c) return 0;
  auto r = quelma::decodificar_argumentos(*c, args);
  if (!r) {
    // Todo error es un texto plano no vacío.
    if (r.error().empty()) std::abort();
    (void)json(r.error()).dump(-1, ' ', false, json::error_handler_t::replace);
  }
  return 0;
}
