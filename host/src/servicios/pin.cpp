/*
 * Hashes PINs with Argon2 and checks a PIN against a stored hash in its encoded text form. For a
 * new hash, a random salt is drawn and the library writes variant, version, costs, salt and output
 * into one string. Checking runs the other way: the string is split on "$", decoded into a HashPhc
 * and bounded, then the PIN is hashed again with those stored costs and the two outputs are
 * compared. The commands at the end pass JSON arguments to these two paths and carry failures back
 * as text. No state is kept between calls.
 */
#include "servicios/pin.hpp"

#include <argon2.h>

#include <array>
#include <charconv>
#include <nlohmann/json.hpp>

#include "comandos/comandos.hpp"
#include "plataforma/azar.hpp"

namespace quelma {

namespace pin {

namespace {

constexpr std::string_view kMalFormado = "hash de PIN mal formado: ";

std::unexpected<std::string> mal_formado(std::string_view razon) {
  return fallo(std::string(kMalFormado) + std::string(razon));
}

// Returns 0 to 63, or -1 for any other character. The padding sign "=" is among those, so padded
// text is rejected.
int valor_base64(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// Base64 estándar sin relleno, en su forma canónica (los bits sobrantes en cero).
std::optional<std::vector<std::uint8_t>> leer_base64(std::string_view texto) {
  // One leftover character carries only 6 bits, too few for a byte, so no encoder produces that
  // length.
  if (texto.size() % 4 == 1) return std::nullopt;
  std::vector<std::uint8_t> salida;
  salida.reserve(texto.size() * 3 / 4);
  std::uint32_t acumulado = 0;
  int bits = 0;
  for (char c : texto) {
    const int v = valor_base64(c);
    if (v < 0) return std::nullopt;
    acumulado = (acumulado << 6) | static_cast<std::uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      salida.push_back(static_cast<std::uint8_t>(acumulado >> bits));
      // Dropping the bits already written keeps the accumulator small however long the text is,
      // and leaves just the unused tail for the final check. "QQ" gives 16 and 16, or 1040: byte
      // 65 is written and the 4 remaining bits are zero. "QR" leaves a 1 there and is rejected.
      acumulado &= (1u << bits) - 1;
    }
  }
  if (acumulado != 0) return std::nullopt;
  return salida;
}

// Entero decimal de 32 bits sin signo ni ceros a la izquierda.
std::optional<std::uint32_t> leer_entero(std::string_view texto) {
  // Ten digits are enough for 4294967295. A larger ten-digit number gets past this line, and
  // from_chars then reports it as out of range.
  if (texto.empty() || texto.size() > 10) return std::nullopt;
  if (texto.size() > 1 && texto[0] == '0') return std::nullopt;
  std::uint32_t v = 0;
  // Success also requires reading to the end, otherwise "12x" would pass as 12. Signs fail too,
  // since from_chars takes neither "+" nor "-" for an unsigned type.
  auto [fin, ec] = std::from_chars(texto.data(), texto.data() + texto.size(), v);
  if (ec != std::errc() || fin != texto.data() + texto.size()) return std::nullopt;
  return v;
}

// Yields at least one part, even for empty text, which is why leer_hash can read its first field
// unchecked. Adjacent or trailing separators give empty parts. The parts are views into the given
// text, so that text must outlive them.
std::vector<std::string_view> partir(std::string_view texto, char separador) {
  std::vector<std::string_view> partes;
  std::size_t inicio = 0;
  while (true) {
    const std::size_t p = texto.find(separador, inicio);
    if (p == std::string_view::npos) {
      partes.push_back(texto.substr(inicio));
      return partes;
    }
    partes.push_back(texto.substr(inicio, p - inicio));
    inicio = p + 1;
  }
}

// Accepts m, t and p in any order, each exactly once. Values go into `h` as they are read, so
// after a failure it may be half filled and must be discarded, as leer_hash does.
Resultado<void> leer_parametros(std::string_view campo, HashPhc& h) {
  bool hay_m = false, hay_t = false, hay_p = false;
  for (std::string_view par : partir(campo, ',')) {
    const std::size_t igual = par.find('=');
    if (igual == std::string_view::npos) return mal_formado("parámetro sin valor");
    const std::string_view nombre = par.substr(0, igual);
    const auto valor = leer_entero(par.substr(igual + 1));
    if (!valor) return mal_formado("valor de parámetro no válido");
    bool* visto = nullptr;
    std::uint32_t* destino = nullptr;
    if (nombre == "m")
      visto = &hay_m, destino = &h.memoria;
    else if (nombre == "t")
      visto = &hay_t, destino = &h.pasadas;
    else if (nombre == "p")
      visto = &hay_p, destino = &h.carriles;
    else
      return mal_formado("parámetro desconocido");
    if (*visto) return mal_formado("parámetro repetido");
    *visto = true;
    *destino = *valor;
  }
  if (!hay_m || !hay_t || !hay_p) return mal_formado("faltan parámetros");
  return {};
}

argon2_type tipo_argon2(Variante v) {
  switch (v) {
    case Variante::argon2d:
      return Argon2_d;
    case Variante::argon2i:
      return Argon2_i;
    case Variante::argon2id:
      break;
  }
  return Argon2_id;
}

// Differences are gathered over the full length instead of stopping at the first one, so the time
// taken does not reveal how many leading bytes match.
bool iguales_en_tiempo_constante(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  if (a.size() != b.size()) return false;
  unsigned char diferencia = 0;
  for (std::size_t i = 0; i < a.size(); ++i) diferencia |= a[i] ^ b[i];
  return diferencia == 0;
}

}  // namespace

std::string base64_sin_relleno(const std::uint8_t* datos, std::size_t bytes) {
  static constexpr char kAlfabeto[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string salida;
  salida.reserve((bytes * 4 + 2) / 3);
  std::size_t i = 0;
  for (; i + 3 <= bytes; i += 3) {
    const std::uint32_t v = (datos[i] << 16) | (datos[i + 1] << 8) | datos[i + 2];
    for (int s = 18; s >= 0; s -= 6) salida.push_back(kAlfabeto[(v >> s) & 63]);
  }
  // One leftover byte becomes two characters and two become three, with the missing low bits as
  // zero. That is the form leer_base64 requires.
  if (const std::size_t resto = bytes - i; resto > 0) {
    std::uint32_t v = datos[i] << 16;
    if (resto == 2) v |= datos[i + 1] << 8;
    salida.push_back(kAlfabeto[(v >> 18) & 63]);
    salida.push_back(kAlfabeto[(v >> 12) & 63]);
    if (resto == 2) salida.push_back(kAlfabeto[(v >> 6) & 63]);
  }
  return salida;
}

// $<variante>[$v=<versión>]$m=<KiB>,t=<pasadas>,p=<carriles>[$<sal>[$<salida>]]
Resultado<HashPhc> leer_hash(std::string_view texto) {
  if (texto.empty()) return mal_formado("está vacío");
  if (texto.front() != '$') return mal_formado("no empieza con $");
  std::vector<std::string_view> campos = partir(texto.substr(1), '$');

  HashPhc h;
  std::size_t i = 0;
  const std::string_view id = campos[i++];
  if (id == "argon2id")
    h.variante = Variante::argon2id;
  else if (id == "argon2i")
    h.variante = Variante::argon2i;
  else if (id == "argon2d")
    h.variante = Variante::argon2d;
  else
    return mal_formado("algoritmo desconocido");

  if (i < campos.size() && campos[i].starts_with("v=")) {
    const auto v = leer_entero(campos[i].substr(2));
    if (!v || (*v != ARGON2_VERSION_10 && *v != ARGON2_VERSION_13)) return mal_formado("versión no válida");
    h.version = *v;
    ++i;
  }

  // "=" is not in the Base64 alphabet read here, so its presence tells a parameter field from a
  // salt.
  const bool hay_parametros = i < campos.size() && campos[i].find('=') != std::string_view::npos;
  if (hay_parametros) {
    if (auto r = leer_parametros(campos[i], h); !r) return std::unexpected(std::move(r.error()));
    ++i;
  }

  if (i < campos.size() && !campos[i].empty()) {
    h.sal = leer_base64(campos[i]);
    if (!h.sal) return mal_formado("la sal no está en Base64");
  }
  // The index advances even when the field is absent or empty, so position alone separates salt
  // from output. It may run past the end, hence the bounds check before each access.
  ++i;
  if (i < campos.size() && !campos[i].empty()) {
    h.salida = leer_base64(campos[i]);
    if (!h.salida) return mal_formado("la salida no está en Base64");
  }
  ++i;
  if (i < campos.size()) return mal_formado("sobran campos");

  // Salt and output cannot be checked without the costs that produced them. A text lacking either
  // one is still accepted here, and verificar answers false for it.
  if (h.sal && h.salida && !hay_parametros) return mal_formado("faltan parámetros");
  // Un hash guardado puede venir de una copia ajena: se acota el trabajo antes de pedir memoria.
  if (hay_parametros && (h.memoria > kMemoriaMaximaKiB || h.carriles > kCarrilesMaximos ||
                         static_cast<std::uint64_t>(h.memoria) * h.pasadas > kTrabajoMaximo))
    return fallo("hash de PIN con parámetros mayores que los de este programa");
  return h;
}

// Each call draws a new salt, so the same PIN gives different texts. They can only be compared
// through verificar.
Resultado<std::string> calcular(std::string_view pin) {
  std::array<std::uint8_t, kBytesSal> sal{};
  if (auto r = plataforma::llenar_al_azar(sal.data(), sal.size()); !r) return std::unexpected(std::move(r.error()));
  const std::size_t largo = argon2_encodedlen(kPasadas, kMemoriaKiB, kCarriles, kBytesSal, kBytesSalida, Argon2_id);
  std::string texto(largo, '\0');
  const int rc = argon2_hash(kPasadas, kMemoriaKiB, kCarriles, pin.data(), pin.size(), sal.data(), sal.size(), nullptr,
                             kBytesSalida, texto.data(), texto.size(), Argon2_id, ARGON2_VERSION_13);
  if (rc != ARGON2_OK) return fallo(argon2_error_message(rc));
  // The length from argon2_encodedlen counts the closing NUL, which must not stay inside the
  // std::string.
  texto.resize(texto.find('\0'));
  return texto;
}

Resultado<bool> verificar(std::string_view pin, std::string_view hash) {
  auto h = leer_hash(hash);
  if (!h) return std::unexpected(std::move(h.error()));
  const HashPhc& leido = *h;
  if (!leido.sal || !leido.salida) return false;
  const auto& sal = *leido.sal;
  const auto& salida = *leido.salida;
  // The stored output sets the length to compute, so hashes made with another output size can
  // still be checked.
  std::vector<std::uint8_t> calculada(salida.size());
  const int rc =
      argon2_hash(leido.pasadas, leido.memoria, leido.carriles, pin.data(), pin.size(), sal.data(), sal.size(),
                  calculada.data(), calculada.size(), nullptr, 0, tipo_argon2(leido.variante), leido.version);
  // Values leer_hash lets through but Argon2 does not accept, such as zero lanes or a very short
  // salt, end here as an error rather than as a wrong PIN.
  if (rc != ARGON2_OK) return fallo(argon2_error_message(rc));
  return iguales_en_tiempo_constante(calculada, salida);
}

}  // namespace pin

Resultado<Json> comando_calcular_hash_pin(const Json& args, BaseDatos&) {
  auto r = pin::calcular(args.at("pin").get_ref<const std::string&>());
  if (!r) return std::unexpected(std::move(r.error()));
  return Json(std::move(*r));
}

// A PIN that does not match is a successful result holding false; an error means the hash could
// not be read or computed. Missing or non-string arguments make the JSON library throw instead.
Resultado<Json> comando_verificar_hash_pin(const Json& args, BaseDatos&) {
  auto r = pin::verificar(args.at("pin").get_ref<const std::string&>(), args.at("hash").get_ref<const std::string&>());
  if (!r) return std::unexpected(std::move(r.error()));
  return Json(*r);
}

}  // namespace quelma
