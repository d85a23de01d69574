#include "comandos/json_acotado.hpp"

#include <nlohmann/json.hpp>

#include <string>

namespace quelma {

Resultado<void> revisar_profundidad_json(std::string_view texto, std::size_t maxima) {
  std::size_t profundidad = 0;
  bool en_cadena = false;
  for (std::size_t i = 0; i < texto.size(); ++i) {
    const char c = texto[i];
    if (en_cadena) {
      if (c == '\\') ++i;  // lo escapado no cierra la cadena
      else if (c == '"') en_cadena = false;
      continue;
    }
    switch (c) {
      case '"': en_cadena = true; break;
      case '[':
      case '{':
        if (++profundidad > maxima)
          return fallo("JSON demasiado anidado: más de " + std::to_string(maxima) + " niveles");
        break;
      case ']':
      case '}':
        if (profundidad > 0) --profundidad;  // el lector dirá si sobra un cierre
        break;
      default: break;
    }
  }
  return {};
}

Resultado<nlohmann::json> leer_json(std::string_view texto, std::size_t maxima) {
  if (auto r = revisar_profundidad_json(texto, maxima); !r) return fallo(r.error());
  try {
    return nlohmann::json::parse(texto);
  } catch (const nlohmann::json::parse_error& e) {
    return fallo(e.what());
  }
}

}  // namespace quelma
