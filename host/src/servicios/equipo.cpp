// Descripción del equipo para el dispositivo que se registra en la nube.
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "base_datos/utf8.hpp"
#include "comandos/comandos.hpp"
#include "plataforma/sistema.hpp"

namespace quelma {

namespace {

// Caracteres con la propiedad White_Space de Unicode.
bool es_espacio(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Decodifica el carácter que empieza en `i` de un texto UTF-8 ya revisado; deja en `n` su largo.
char32_t caracter(std::string_view s, std::size_t i, std::size_t& n) {
  auto c = static_cast<unsigned char>(s[i]);
  n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
  char32_t cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
  for (std::size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  return cp;
}

// Sin espacios de Unicode en los extremos; vacío si el texto no es UTF-8 válido.
std::string recortar(std::string_view s) {
  if (!utf8_valido(s)) return {};
  std::size_t inicio = 0;
  std::size_t n = 0;
  while (inicio < s.size() && es_espacio(caracter(s, inicio, n))) inicio += n;
  std::size_t fin = inicio;
  for (std::size_t i = inicio; i < s.size(); i += n)
    if (!es_espacio(caracter(s, i, n))) fin = i + n;
  return std::string(s.substr(inicio, fin - inicio));
}

// COMPUTERNAME cuando está definida; si no, el nombre del equipo en la red.
std::string nombre_equipo() {
  if (const char* v = std::getenv("COMPUTERNAME")) return recortar(v);
  return recortar(plataforma::nombre_equipo());
}

}  // namespace

Resultado<Json> comando_datos_equipo(const Json&, BaseDatos&) {
  return Json{{"nombre", nombre_equipo()}, {"sistema", plataforma::nombre_sistema()}};
}

}  // namespace quelma
