/*
 * Walks text one UTF-8 sequence at a time, sharing a helper that returns the sequence length or 0
 * when it is malformed. Validation stops at the first 0, while replacement writes U+FFFD and
 * carries on.
 */
#include "base_datos/utf8.hpp"

#include <cstddef>

namespace quelma {

namespace {

// Largo de la secuencia válida que empieza en `i`, o 0 si no lo es.
std::size_t largo_secuencia(const unsigned char* p, std::size_t i, std::size_t n) {
  unsigned char c = p[i];
  if (c < 0x80) return 1;
  // The bound is tested before the read, so a sequence cut off by the end of the text counts as
  // malformed.
  auto cont = [&](std::size_t k) { return i + k < n && (p[i + k] & 0xC0) == 0x80; };
  if (c >= 0xC2 && c <= 0xDF) return cont(1) ? 2 : 0;
  if (c >= 0xE0 && c <= 0xEF) {
    if (!cont(1) || !cont(2)) return 0;
    unsigned char c1 = p[i + 1];
    if (c == 0xE0 && c1 < 0xA0) return 0;  // sobrelargo
    if (c == 0xED && c1 > 0x9F) return 0;  // sustituto
    return 3;
  }
  if (c >= 0xF0 && c <= 0xF4) {
    if (!cont(1) || !cont(2) || !cont(3)) return 0;
    unsigned char c1 = p[i + 1];
    if (c == 0xF0 && c1 < 0x90) return 0;  // sobrelargo
    if (c == 0xF4 && c1 > 0x8F) return 0;  // más allá de U+10FFFF
    return 4;
  }
  return 0;
}

}  // namespace

bool utf8_valido(std::string_view texto) {
  const auto* p = reinterpret_cast<const unsigned char*>(texto.data());
  const std::size_t n = texto.size();
  std::size_t i = 0;
  while (i < n) {
    // Camino rápido: ocho bytes ASCII de una vez.
    while (i + 8 <= n) {
      unsigned long long bloque;
      __builtin_memcpy(&bloque, p + i, 8);
      // A set high bit in any of the eight bytes leaves i where it was, and the block is then
      // checked sequence by sequence.
      if (bloque & 0x8080808080808080ULL) break;
      i += 8;
    }
    if (i >= n) break;
    std::size_t l = largo_secuencia(p, i, n);
    if (l == 0) return false;
    i += l;
  }
  return true;
}

std::string utf8_con_reemplazo(std::string_view texto) {
  const auto* p = reinterpret_cast<const unsigned char*>(texto.data());
  const std::size_t n = texto.size();
  std::string r;
  r.reserve(n);
  for (std::size_t i = 0; i < n;) {
    std::size_t l = largo_secuencia(p, i, n);
    if (l == 0) {
      r += "\xEF\xBF\xBD";
      // Advancing a single byte gives one mark per bad byte: E2 82 41 becomes two U+FFFD and then
      // "A".
      ++i;
    } else {
      r.append(texto.data() + i, l);
      i += l;
    }
  }
  return r;
}

}  // namespace quelma
