#pragma once
#include <span>
#include <string_view>

namespace quelma {

// Una migración del esquema: versión a la que lleva y su guion SQL.
struct Migracion {
  int version;
  std::string_view sql;
};

// Las migraciones incrustadas al compilar, en orden de versión (1, 2, 3, ...).
std::span<const Migracion> migraciones();

}  // namespace quelma
