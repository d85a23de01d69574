#include "comandos/json_acotado.hpp"

#include <nlohmann/json.hpp>
#include <string>

namespace quelma {

namespace {

// Los caracteres que cambian algo al medir el anidamiento; lo demás (números, comas, letras) se salta.
struct Marcas {
  bool de[256] = {};
  constexpr Marcas() {
    for (unsigned char c : {'"', '\\', '[', ']', '{', '}'}) de[c] = true;
  }
};
constexpr Marcas MARCAS;

}  // namespace

Resultado<void> revisar_profundidad_json(std::string_view texto, std::size_t maxima) {
  std::size_t profundidad = 0;
  bool en_cadena = false;
  const std::size_t n = texto.size();
  for (std::size_t i = 0; i < n; ++i) {
    while (i < n && !MARCAS.de[static_cast<unsigned char>(texto[i])]) ++i;
    if (i >= n) break;
    const char c = texto[i];
    if (en_cadena) {
      if (c == '\\')
        ++i;  // lo escapado no cierra la cadena
      else if (c == '"')
        en_cadena = false;
      continue;
    }
    switch (c) {
      case '"':
        en_cadena = true;
        break;
      case '[':
      case '{':
        if (++profundidad > maxima)
          return fallo("JSON demasiado anidado: más de " + std::to_string(maxima) + " niveles");
        break;
      case ']':
      case '}':
        if (profundidad > 0) --profundidad;  // el lector dirá si sobra un cierre
        break;
      default:
        break;
    }
  }
  return {};
}

Resultado<nlohmann::json> leer_json(std::string_view texto, std::size_t maxima) {
  if (auto r = revisar_profundidad_json(texto, maxima); !r) return fallo(r.error());
  try {
    return nlohmann::json::parse(texto);
  } catch (const nlohmann::json::exception& e) {
    // También un número que no cabe en un double (out_of_range), no solo la sintaxis.
    return fallo(e.what());
  }
}

namespace {

inline bool es_espacio(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

inline void saltar_espacios(std::string_view t, std::size_t& i) {
  while (i < t.size() && es_espacio(t[i])) ++i;
}

// Salta una cadena que empieza en t[i] == '"'; deja i después de la comilla final.
bool saltar_cadena(std::string_view t, std::size_t& i) {
  for (++i; i < t.size(); ++i) {
    if (t[i] == '\\')
      ++i;
    else if (t[i] == '"') {
      ++i;
      return true;
    }
  }
  return false;
}

// Salta un valor cualquiera; deja i justo después de él.
bool saltar_valor(std::string_view t, std::size_t& i) {
  if (i >= t.size()) return false;
  if (t[i] == '"') return saltar_cadena(t, i);
  if (t[i] == '[' || t[i] == '{') {
    std::size_t profundidad = 0;
    while (i < t.size()) {
      while (i < t.size() && !MARCAS.de[static_cast<unsigned char>(t[i])]) ++i;
      if (i >= t.size()) break;
      const char c = t[i];
      if (c == '"') {
        if (!saltar_cadena(t, i)) return false;
        continue;
      }
      if (c == '\\') return false;  // fuera de una cadena no hay escapes
      if (c == '[' || c == '{') {
        // El valor va dentro del objeto: un nivel menos que el tope.
        if (++profundidad >= PROFUNDIDAD_MAXIMA_JSON) return false;
      } else if (c == ']' || c == '}') {
        if (--profundidad == 0) {
          ++i;
          return true;
        }
      }
      ++i;
    }
    return false;
  }
  const std::size_t inicio = i;
  while (i < t.size() && t[i] != ',' && t[i] != '}' && t[i] != ']' && !es_espacio(t[i])) ++i;
  return i > inicio;
}

}  // namespace

Resultado<std::vector<MiembroCrudo>> miembros_crudos(std::string_view t) {
  // El anidamiento lo cuida saltar_valor mientras separa; cada valor se lee luego con su propio límite.
  auto mal = [] { return fallo(std::string("se esperaba un objeto JSON")); };
  std::vector<MiembroCrudo> miembros;
  std::size_t i = 0;
  saltar_espacios(t, i);
  if (i >= t.size() || t[i] != '{') return mal();
  ++i;
  saltar_espacios(t, i);
  if (i < t.size() && t[i] == '}') {
    ++i;
  } else {
    for (;;) {
      saltar_espacios(t, i);
      const std::size_t inicio_clave = i;
      if (i >= t.size() || t[i] != '"' || !saltar_cadena(t, i)) return mal();
      // La clave pasa por el lector JSON: así sus escapes se leen igual que siempre.
      auto clave = leer_json(t.substr(inicio_clave, i - inicio_clave));
      if (!clave || !clave->is_string()) return mal();
      saltar_espacios(t, i);
      if (i >= t.size() || t[i] != ':') return mal();
      ++i;
      saltar_espacios(t, i);
      const std::size_t inicio_valor = i;
      if (!saltar_valor(t, i)) return mal();
      miembros.push_back({clave->get<std::string>(), t.substr(inicio_valor, i - inicio_valor)});
      saltar_espacios(t, i);
      if (i < t.size() && t[i] == ',') {
        ++i;
        continue;
      }
      if (i < t.size() && t[i] == '}') {
        ++i;
        break;
      }
      return mal();
    }
  }
  saltar_espacios(t, i);
  if (i != t.size()) return mal();
  return miembros;
}

std::optional<std::vector<std::uint8_t>> leer_bytes_crudos(std::string_view t) {
  std::size_t i = 0;
  saltar_espacios(t, i);
  if (i >= t.size() || t[i] != '[') return std::nullopt;
  ++i;
  // Cada número ocupa al menos dos caracteres con su coma: así se reserva una vez.
  std::vector<std::uint8_t> bytes;
  bytes.reserve(t.size() / 2);
  saltar_espacios(t, i);
  if (i < t.size() && t[i] == ']') {
    ++i;
  } else {
    for (;;) {
      saltar_espacios(t, i);
      const std::size_t inicio = i;
      unsigned valor = 0;
      while (i < t.size() && t[i] >= '0' && t[i] <= '9' && i - inicio < 4) valor = valor * 10 + (t[i++] - '0');
      const std::size_t largo = i - inicio;
      // Sin dígitos, con un cero a la izquierda, o más de 255: que lo diga el camino general.
      if (largo == 0 || largo > 3 || (largo > 1 && t[inicio] == '0') || valor > 255) return std::nullopt;
      bytes.push_back(static_cast<std::uint8_t>(valor));
      saltar_espacios(t, i);
      if (i < t.size() && t[i] == ',') {
        ++i;
        continue;
      }
      if (i < t.size() && t[i] == ']') {
        ++i;
        break;
      }
      return std::nullopt;  // fracción, exponente u otra cosa
    }
  }
  saltar_espacios(t, i);
  if (i != t.size()) return std::nullopt;
  return bytes;
}

}  // namespace quelma
