#pragma once
// Copias de la base que pide la interfaz: las de la carpeta `copias` junto a la base y las que el
// usuario escribe donde quiera. Trabajan con archivos y conexiones propias, nunca con la conexión
// compartida, así que no toman el candado de la base.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base_datos/conexion.hpp"
#include "migraciones/migraciones.hpp"
#include "nucleo/resultado.hpp"

namespace quelma {

inline constexpr const char* TEXTO_RUTA_NO_VALIDA = "ruta_no_valida";
inline constexpr const char* TEXTO_ARCHIVO_EN_USO = "archivo_en_uso";

// La copia que se prepara para restaurar; vive en `copias`.
inline constexpr std::string_view NOMBRE_PREPARADA = ".por-restaurar.db";

// `copias` en la carpeta de la base (la carpeta actual si la ruta no tiene padre).
std::filesystem::path carpeta_copias(const std::filesystem::path& ruta_base);

// La raíz del nombre seguida de "-copia-".
std::string prefijo_copia(const std::filesystem::path& ruta_base);

// Temporal de una copia a medio escribir: "." + nombre + ".guardando", en la misma carpeta.
std::filesystem::path ruta_temporal(const std::filesystem::path& destino);

struct Copia {
  std::string nombre;
  std::uint64_t bytes = 0;
  std::uint64_t creada_en = 0;  // milisegundos desde 1970, leídos del nombre
};

// Abre la base en solo lectura con su propia conexión, la escribe con VACUUM INTO en el temporal
// del destino, la revisa, la vuelca a disco y solo entonces le da el nombre final. Devuelve el
// tamaño del destino. Si falla no deja temporal ni toca un destino que ya existía.
Resultado<std::uint64_t> copiar_verificado(const std::filesystem::path& ruta_base,
                                           const std::filesystem::path& destino);

// Abre un archivo que llega de fuera (copia, archivo preparado, origen de una restauración) en
// modo defensivo y sin confiar en su esquema.
Resultado<Conexion> abrir_ajena(const std::filesystem::path& archivo, int banderas);

// El esquema de `copia` debe ser exactamente el que dejan las migraciones de `lista` hasta
// `version`: una tabla, índice, vista o disparador de más, de menos o cambiado se rehúsa.
Resultado<void> revisar_esquema(sqlite3* copia, std::int64_t version, std::span<const Migracion> lista);

// revisar_copia y además revisar_esquema: la revisión de lo que se va a restaurar.
Resultado<std::int64_t> revisar_copia_ajena(const std::filesystem::path& archivo, std::span<const Migracion> lista);

// Revisa un archivo de copia con una conexión de lectura y escritura: lo pasa al diario DELETE,
// corre la revisión de integridad y de llaves foráneas y devuelve su versión de esquema.
Resultado<std::int64_t> revisar_copia(const std::filesystem::path& archivo);

// Ruta de la copia `nombre` dentro de `copias`. El nombre debe pasar la regla de nombres de
// archivo (sin separadores ni "..") y ser una copia de esta base: "{raiz}-copia-….db".
Resultado<std::filesystem::path> ruta_de_copia(const std::filesystem::path& ruta_base, std::string_view nombre);

// Una copia nueva "{raiz}-copia-{milisegundos}[-n].db" en `copias`.
Resultado<Copia> crear_copia(const std::filesystem::path& ruta_base);

// Las copias de esta base en `copias`, la más nueva primero. Sin carpeta, ninguna.
std::vector<Copia> listar_copias(const std::filesystem::path& ruta_base);

// Borra la copia `nombre`; si ya no existe no es error.
Resultado<void> borrar_copia(const std::filesystem::path& ruta_base, std::string_view nombre);

// Escribe una copia verificada en `ruta`: absoluta y con extensión `quelma` en cualquier caso.
Resultado<std::uint64_t> copiar_a(const std::filesystem::path& ruta_base, std::string_view ruta);

}  // namespace quelma
