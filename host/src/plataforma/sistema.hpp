#pragma once
// Lo que el programa pregunta al sistema sobre el usuario y el equipo.
// Implementación en plataforma/linux.
#include <filesystem>
#include <string>
#include <string_view>

#include "nucleo/resultado.hpp"

namespace quelma::plataforma {

// El sistema que se informa a la nube: "linux".
std::string_view nombre_sistema();

// La carpeta base de los datos del usuario, sin la de esta aplicación: $XDG_DATA_HOME si es
// absoluta; si no, ~/.local/share, con la carpeta personal de HOME o la que registra el sistema.
// Solo resuelve: no toca el disco.
Resultado<std::filesystem::path> carpeta_datos_usuario();

// Las carpetas base donde la vista web guarda lo suyo, sin la de esta aplicación: datos
// ($XDG_DATA_HOME) y caché ($XDG_CACHE_HOME) si son absolutas; si no, ~/.local/share y ~/.cache
// bajo HOME tal cual venga, o bajo /tmp sin HOME. Solo resuelve: no toca el disco.
enum class CarpetaUsuario { datos, cache };
std::filesystem::path carpeta_usuario(CarpetaUsuario cual);

// El nombre del equipo en la red, tal como lo da el sistema; vacío si no lo dice.
std::string nombre_equipo();

}  // namespace quelma::plataforma
