#pragma once
// Hash de PIN con Argon2id en texto PHC. El hash guardado llega de fuera (una copia, una
// restauración), así que la verificación lee el texto ella misma y acota su costo.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "nucleo/resultado.hpp"

namespace quelma::pin {

// Parámetros con los que este programa calcula cada hash.
inline constexpr std::uint32_t kMemoriaKiB = 19456;
inline constexpr std::uint32_t kPasadas = 2;
inline constexpr std::uint32_t kCarriles = 1;
inline constexpr std::size_t kBytesSal = 16;
inline constexpr std::size_t kBytesSalida = 32;

// Techo del trabajo que se acepta al verificar un hash ajeno: los de otros parámetros se
// verifican con los suyos, pero uno hecho a mano no debe agotar la memoria ni el tiempo.
inline constexpr std::uint32_t kMemoriaMaximaKiB = 64 * 1024;
inline constexpr std::uint32_t kCarrilesMaximos = 4;
inline constexpr std::uint64_t kTrabajoMaximo = 4ull * kMemoriaKiB * kPasadas;  // KiB × pasadas

enum class Variante { argon2d, argon2i, argon2id };

struct HashPhc {
  Variante variante = Variante::argon2id;
  std::uint32_t version = 0x10;  // sin campo v= el texto es de la versión 0x10
  std::uint32_t memoria = 0;
  std::uint32_t pasadas = 0;
  std::uint32_t carriles = 0;
  std::optional<std::vector<std::uint8_t>> sal;
  std::optional<std::vector<std::uint8_t>> salida;
};

// Lee un texto PHC de Argon2. Un texto que no lo es, o que pide más trabajo que el techo de
// arriba, da el texto del error.
Resultado<HashPhc> leer_hash(std::string_view texto);

// Un hash nuevo, con sal nueva del generador del sistema.
Resultado<std::string> calcular(std::string_view pin);

// true si el PIN corresponde; false si no, o si el hash no trae sal o salida.
Resultado<bool> verificar(std::string_view pin, std::string_view hash);

std::string base64_sin_relleno(const std::uint8_t* datos, std::size_t bytes);

}  // namespace quelma::pin
