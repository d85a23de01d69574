#pragma once
// Respaldos automáticos de la base en la carpeta `respaldos` junto a ella: hacer uno verificado,
// podar a los más nuevos, poner un archivo sobre la base y borrar la base con sus respaldos.
// Ninguna toma el candado de la base: quien llama ya lo tiene.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "base_datos/conexion.hpp"
#include "nucleo/resultado.hpp"

namespace quelma {

// Cuántos respaldos de una misma base quedan después de podar.
inline constexpr std::size_t RESPALDOS_CONSERVADOS = 3;

// `respaldos` en la carpeta de la base (la carpeta actual si la ruta no tiene padre).
std::filesystem::path carpeta_respaldos(const std::filesystem::path& ruta_base);

// La raíz del nombre seguida de "-v": toda entrada de `respaldos` que empieza así cuenta como respaldo.
std::string prefijo_respaldo(const std::filesystem::path& ruta_base);

// VACUUM INTO un archivo nuevo "{raiz}-v{version}-{segundos}[-n].db", volcado a disco, y revisado
// con una conexión de solo lectura: integridad, llaves foráneas y que su versión sea `version`.
// Devuelve la ruta del respaldo.
Resultado<std::filesystem::path> respaldar_verificado(Conexion& conexion, const std::filesystem::path& ruta_base,
                                                      std::int64_t version);

// Deja los 3 respaldos más nuevos de esta base (por fecha de escritura) y borra los demás, del
// cuarto más nuevo al más viejo. `conservar`, el respaldo que acaba de hacerse, queda siempre entre
// los tres aunque el reloj se haya atrasado.
Resultado<void> podar_respaldos(const std::filesystem::path& ruta_base,
                                const std::optional<std::filesystem::path>& conservar = std::nullopt);

// Con todas las conexiones a la base cerradas: borra "-wal" y "-shm" y pone el contenido de
// `origen` en lugar de la base, sin dejarla nunca a medio escribir.
Resultado<void> restaurar_respaldo(const std::filesystem::path& origen, const std::filesystem::path& ruta_base);

// Con la conexión cerrada: borra la base, sus "-wal", "-shm" y "-journal" y todos sus respaldos.
Resultado<void> borrar_archivos_base(const std::filesystem::path& ruta_base);

}  // namespace quelma
