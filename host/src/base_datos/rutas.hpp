#pragma once
// Dónde viven los archivos de la aplicación: la carpeta de datos del usuario y la base dentro de ella.
#include <filesystem>
#include <string>
#include <string_view>

#include "nucleo/resultado.hpp"

namespace quelma {

// $XDG_DATA_HOME/<identificador> (sin la variable, o con una ruta relativa, ~/.local/share/<identificador>).
// Solo resuelve: no toca el disco.
Resultado<std::filesystem::path> carpeta_datos();

// La carpeta de datos, creada con los padres que falten; la última con permisos 0700.
Resultado<std::filesystem::path> crear_carpeta_datos();

// Regla del nombre del archivo de base: no vacío, solo A-Z, a-z, 0-9, "-" y ".", sin "..".
// Falla con "Nombre de archivo no válido: {nombre}".
Resultado<void> validar_nombre_archivo(std::string_view nombre);

// Revisa el nombre y lo une a la carpeta de datos; con `crear`, crea la carpeta antes.
Resultado<std::filesystem::path> ruta_base_datos(std::string_view archivo, bool crear);

// El nombre del archivo sin su última extensión ("quelma" para quelma.db); "base" si la ruta no
// tiene nombre de archivo. Los nombres de respaldos y copias empiezan con él.
std::string raiz_archivo(const std::filesystem::path& ruta);

}  // namespace quelma
