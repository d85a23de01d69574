/*
 * Resolves the user's data folder and the database path inside it, passing any failure back as the
 * error text. ruta_base_datos checks the file name before it touches the folder, so a rejected
 * name creates nothing on disk.
 */
#include "base_datos/rutas.hpp"

#include <cerrno>
#include <system_error>

#include "ajustes.hpp"
#include "base_datos/utf8.hpp"
#include "plataforma/archivos.hpp"
#include "plataforma/sistema.hpp"

namespace quelma {

namespace fs = std::filesystem;

Resultado<fs::path> carpeta_datos() {
  auto base = plataforma::carpeta_datos_usuario();
  if (!base) return base;
  return *base / ajustes::identificador;
}

Resultado<fs::path> crear_carpeta_datos() {
  auto carpeta = carpeta_datos();
  if (!carpeta) return carpeta;
  std::error_code ec;
  // A folder that already exists is returned as it is, with its permissions unchanged.
  if (fs::is_directory(*carpeta, ec)) return carpeta;
  if (auto padre = carpeta->parent_path(); !padre.empty()) {
    fs::create_directories(padre, ec);
    if (ec) return fallo(ec.message());
  }
  // Solo el usuario entra a sus datos: la base, los respaldos y las copias viven aquí.
  if (auto r = archivos::crear_carpeta_privada(*carpeta); !r) return fallo(r.error().message());
  // If the path exists but is a plain file, ec can be empty, so ENOTDIR supplies the error text.
  if (!fs::is_directory(*carpeta, ec)) return fallo(ec ? ec.message() : std::generic_category().message(ENOTDIR));
  return carpeta;
}

Resultado<void> validar_nombre_archivo(std::string_view nombre) {
  bool valido = !nombre.empty() && nombre.find("..") == std::string_view::npos;
  for (char c : nombre) {
    if (!valido) break;
    valido = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
  }
  if (!valido) return fallo("Nombre de archivo no válido: " + std::string(nombre));
  return {};
}

Resultado<fs::path> ruta_base_datos(std::string_view archivo, bool crear) {
  if (auto v = validar_nombre_archivo(archivo); !v) return fallo(v.error());
  auto carpeta = crear ? crear_carpeta_datos() : carpeta_datos();
  if (!carpeta) return carpeta;
  return *carpeta / fs::path(std::string(archivo));
}

std::string raiz_archivo(const fs::path& ruta) {
  // A path ending in a separator has no file name; otherwise stem() drops just the last extension,
  // so "a.b.db" gives "a.b".
  if (!ruta.has_filename()) return "base";
  return utf8_con_reemplazo(ruta.stem().native());
}

}  // namespace quelma
