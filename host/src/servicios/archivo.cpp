#include "servicios/archivo.hpp"

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <system_error>
#include <vector>

#include "comandos/argumentos.hpp"
#include "comandos/comandos.hpp"
#include "plataforma/archivos.hpp"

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

Resultado<void> escribir(const fs::path& destino, std::span<const std::uint8_t> contenido) {
  // Si falla el fsync de la carpeta el archivo ya está guardado: no se reporta como error.
  auto r = archivos::reemplazar(destino, contenido, {.sufijo = ".guardando", .carpeta_obligatoria = false});
  if (!r) return fallo_sistema(r.error().value());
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
  return escribir(fs::path{std::string(ruta)}, contenido);
}

}  // namespace archivo

Resultado<Json> comando_guardar_archivo(const Json& args, BaseDatos&) {
  const auto& ruta = args.at("ruta").get_ref<const std::string&>();
  const Json& valor = args.at("contenido");
  // El tamaño se revisa antes de copiar los bytes.
  if (auto r = archivo::revisar(ruta, valor.is_binary() ? valor.get_binary().size() : valor.size()); !r)
    return fallo(r.error());
  std::vector<std::uint8_t> copia;
  if (auto r = archivo::guardar(ruta, argumentos::ver_bytes(valor, copia)); !r) return fallo(r.error());
  return Json(nullptr);
}

}  // namespace quelma
