// El usuario y el equipo en Linux: la carpeta de datos según XDG y el nombre del equipo en la red.
#include "plataforma/sistema.hpp"

#include <pwd.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

namespace quelma::plataforma {

namespace fs = std::filesystem;

namespace {

// Variable de entorno con una ruta absoluta, o vacía.
fs::path absoluta_de_entorno(const char* nombre) {
  const char* v = std::getenv(nombre);
  if (!v || !*v) return {};
  fs::path p(v);
  return p.is_absolute() ? p : fs::path();
}

}  // namespace

std::string_view nombre_sistema() { return "linux"; }

Resultado<fs::path> carpeta_datos_usuario() {
  fs::path base = absoluta_de_entorno("XDG_DATA_HOME");
  if (!base.empty()) return base;
  fs::path casa = absoluta_de_entorno("HOME");
  if (casa.empty()) {
    // Sin HOME, la carpeta personal que registra el sistema para este usuario.
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir) casa = pw->pw_dir;
  }
  if (casa.empty() || !casa.is_absolute()) return fallo("No se encontró la carpeta de datos del usuario");
  return casa / ".local" / "share";
}

fs::path carpeta_usuario(CarpetaUsuario cual) {
  const bool datos = cual == CarpetaUsuario::datos;
  fs::path base = absoluta_de_entorno(datos ? "XDG_DATA_HOME" : "XDG_CACHE_HOME");
  if (!base.empty()) return base;
  const char* casa = std::getenv("HOME");
  // Se une como texto: un HOME vacío da /.local/share, como siempre, y no una ruta relativa.
  return std::string(casa ? casa : "/tmp") + (datos ? "/.local/share" : "/.cache");
}

std::string nombre_equipo() {
  char nombre[HOST_NAME_MAX + 1] = {};
  if (gethostname(nombre, sizeof nombre - 1) != 0) return {};
  return nombre;
}

}  // namespace quelma::plataforma
