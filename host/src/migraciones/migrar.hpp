#pragma once
// Abrir la base y llevar su esquema a la versión más nueva de una lista de migraciones.
#include <cstdint>
#include <filesystem>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <span>
#include <string_view>

#include "base_datos/conexion.hpp"
#include "migraciones/migraciones.hpp"
#include "nucleo/resultado.hpp"

struct sqlite3;

namespace quelma {

// Lectura y escritura, crear si falta, nombres URI y sin el mutex propio del motor: el candado de
// BaseDatos es la única serialización.
extern const int BANDERAS_APERTURA;

// Los ajustes de cada conexión, en un solo texto.
inline constexpr std::string_view PRAGMAS_CONEXION =
    "PRAGMA journal_mode = WAL;\n"
    "             PRAGMA synchronous = FULL;\n"
    "             PRAGMA foreign_keys = ON;\n"
    "             PRAGMA busy_timeout = 5000;";
static_assert(PRAGMAS_CONEXION.size() == 146);

// Resultado de abrir: versión al abrir, versión después y el respaldo hecho antes de migrar.
struct Apertura {
  std::int64_t version_anterior = 0;
  std::int64_t version = 0;
  std::optional<std::filesystem::path> respaldo;
};

// {"versionAnterior", "version", "respaldo" (texto o null)}.
nlohmann::json apertura_a_json(const Apertura& apertura);

struct BaseAbierta {
  Conexion conexion;
  Apertura apertura;
};

// El rechazo de un archivo cuyo esquema es más nuevo que la última migración de este programa.
std::string texto_base_mas_nueva(std::int64_t version, std::int64_t ultima);

// Abre el archivo, ajusta la conexión y aplica las migraciones pendientes de `lista` en una sola
// transacción, con respaldo previo cuando el archivo ya tenía esquema y vuelta atrás si algo falla.
// Un archivo más nuevo que la última migración se rehúsa sin tocarlo.
Resultado<BaseAbierta> abrir_y_migrar(const std::filesystem::path& ruta, std::span<const Migracion> lista);

// integrity_check debe decir "ok" y foreign_key_check no debe dar filas.
Resultado<void> verificar_integridad(sqlite3* base);

// PRAGMA user_version.
Resultado<std::int64_t> leer_version(sqlite3* base);

}  // namespace quelma
