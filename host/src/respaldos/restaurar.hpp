#pragma once
// Restaurar una copia en tres pasos: prepararla en un archivo fijo y revisarla, mirar dentro de
// ella con consultas de solo lectura, y ponerla en lugar de la base. También el borrado de la base
// con sus respaldos y copias.
#include <cstdint>
#include <filesystem>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <span>
#include <string_view>

#include "base_datos/conexion.hpp"
#include "migraciones/migrar.hpp"
#include "nucleo/resultado.hpp"

namespace quelma {

inline constexpr const char* TEXTO_NO_HAY_COPIA_PREPARADA = "no_hay_copia_preparada";
inline constexpr const char* TEXTO_COPIA_MAS_NUEVA = "copia_mas_nueva";

// `.por-restaurar.db` en la carpeta `copias`.
std::filesystem::path ruta_preparada(const std::filesystem::path& ruta_base);

struct Preparacion {
  bool valida = false;
  std::int64_t version = 0;  // 0 cuando no pasó la revisión
};

// {"valida", "version"}.
nlohmann::json preparacion_a_json(const Preparacion& p);

// Copia tal cual una copia de `copias` (por `nombre`) o cualquier archivo (por `ruta` absoluta) al
// archivo preparado y lo revisa. Uno y solo uno de los dos. Si no pasa la revisión escribe una
// línea en la salida de errores y responde {false, 0}; el archivo preparado queda en ambos casos.
// La revisión incluye que el esquema sea el que dejan las migraciones de `lista` para su versión.
Resultado<Preparacion> preparar_copia(const std::filesystem::path& ruta_base, std::optional<std::string_view> nombre,
                                      std::optional<std::string_view> ruta, std::span<const Migracion> lista);

// Una consulta sobre el archivo preparado, con una conexión propia de solo lectura.
Resultado<nlohmann::json> consultar_copia(const std::filesystem::path& ruta_base, std::string_view sql,
                                          const nlohmann::json& parametros);

// Con el candado de la base tomado por quien llama; `estado` es la conexión compartida. Respalda la
// base, pone encima la copia preparada, la abre y migra con `lista` y corre `sentencias` en un solo
// lote. Si algo de eso falla, vuelve a poner el respaldo y lo deja abierto en `estado`.
Resultado<Apertura> restaurar_copia(std::optional<Conexion>& estado, const std::filesystem::path& ruta_base,
                                    const nlohmann::json& sentencias, std::span<const Migracion> lista);

// Con el candado tomado: cierra la conexión y borra la base, sus acompañantes, sus respaldos, sus
// copias, el archivo preparado y los temporales de `copias`. Las carpetas quedan.
Resultado<void> borrar_base_y_copias(std::optional<Conexion>& estado, const std::filesystem::path& ruta_base);

}  // namespace quelma
