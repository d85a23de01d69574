#include "servicios/archivo.hpp"

#include <fcntl.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "comandos/comandos.hpp"

namespace quelma {

namespace archivo {

namespace {

namespace fs = std::filesystem;

// Lo que va tras el último punto del nombre; un nombre cuyo único punto es el primero no tiene.
std::string_view extension(std::string_view nombre) {
  auto punto = nombre.rfind('.');
  if (punto == std::string_view::npos || punto == 0) return {};
  return nombre.substr(punto + 1);
}

bool extension_permitida(std::string_view ext) {
  std::string minusculas(ext);
  for (char& c : minusculas)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return minusculas == "csv" || minusculas == "pdf" || minusculas == "xlsx";
}

std::unexpected<std::string> fallo_sistema(int codigo) {
  // Acceso negado: el archivo está abierto en otro programa o la carpeta está protegida.
  if (codigo == EACCES || codigo == EPERM) return fallo("archivo_en_uso");
  return fallo("no_se_pudo_guardar: " + std::system_category().message(codigo) + " (os error " +
               std::to_string(codigo) + ")");
}

Resultado<void> escribir(const fs::path& destino, const fs::path& temporal, std::span<const std::uint8_t> contenido) {
  // Un temporal que dejó una caída se quita antes; así O_EXCL nunca sigue un enlace puesto en su lugar.
  if (::unlink(temporal.c_str()) != 0 && errno != ENOENT) return fallo_sistema(errno);
  int fd = ::open(temporal.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return fallo_sistema(errno);
  int error = 0;
  const std::uint8_t* p = contenido.data();
  std::size_t faltan = contenido.size();
  while (faltan > 0) {
    ssize_t n = ::write(fd, p, faltan);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = errno;
      break;
    }
    p += n;
    faltan -= static_cast<std::size_t>(n);
  }
  if (!error && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && !error) error = errno;
  if (!error && ::rename(temporal.c_str(), destino.c_str()) != 0) error = errno;
  if (error) {
    ::unlink(temporal.c_str());
    return fallo_sistema(error);
  }
  // Que el cambio de nombre también quede en el disco; el archivo ya está guardado si esto falla.
  int carpeta = ::open(destino.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (carpeta >= 0) {
    ::fsync(carpeta);
    ::close(carpeta);
  }
  return {};
}

}  // namespace

Resultado<void> revisar(std::string_view ruta, std::size_t tamano) {
  // Un byte nulo cortaría la ruta al pasarla al sistema: sería otro archivo.
  if (ruta.find('\0') != std::string_view::npos) return fallo("ruta_no_valida");
  fs::path p{std::string(ruta)};
  if (!p.is_absolute()) return fallo("ruta_no_valida");
  std::string nombre = p.filename().string();
  auto ext = extension(nombre);
  if (ext.empty() || !extension_permitida(ext)) return fallo("extension_no_permitida");
  if (tamano > TAMANO_MAXIMO) return fallo("archivo_muy_grande");
  if (nombre.empty() || p.parent_path().empty()) return fallo("ruta_no_valida");
  return {};
}

Resultado<void> guardar(std::string_view ruta, std::span<const std::uint8_t> contenido) {
  if (auto r = revisar(ruta, contenido.size()); !r) return r;
  fs::path destino{std::string(ruta)};
  fs::path temporal = destino.parent_path() / ("." + destino.filename().string() + ".guardando");
  return escribir(destino, temporal, contenido);
}

}  // namespace archivo

Resultado<Json> comando_guardar_archivo(const Json& args, BaseDatos&) {
  const auto& ruta = args.at("ruta").get_ref<const std::string&>();
  const Json& lista = args.at("contenido");
  // El tamaño se revisa antes de copiar los bytes.
  if (auto r = archivo::revisar(ruta, lista.size()); !r) return fallo(r.error());
  std::vector<std::uint8_t> contenido;
  contenido.reserve(lista.size());
  for (const auto& b : lista) contenido.push_back(b.get<std::uint8_t>());
  if (auto r = archivo::guardar(ruta, contenido); !r) return fallo(r.error());
  return Json(nullptr);
}

}  // namespace quelma
