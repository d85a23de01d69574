// Los comandos de copias, restauración y borrado de la base. Las copias, la preparación y la
// consulta de una copia trabajan con archivos y conexiones propias y no toman el candado de la
// base; restaurar y borrar la base lo tienen de principio a fin, para que ninguna consulta ni lote
// corra sobre una base a medio restaurar o a medio borrar.
#include "comandos/comandos.hpp"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "base_datos/base_datos.hpp"
#include "base_datos/rutas.hpp"
#include "migraciones/migraciones.hpp"
#include "migraciones/migrar.hpp"
#include "respaldos/copias.hpp"
#include "respaldos/restaurar.hpp"

namespace quelma {

namespace {

// La ruta de la base a partir de `archivo`, sin crear nada.
Resultado<std::filesystem::path> ruta_de(const Json& args) {
  return ruta_base_datos(args.at("archivo").get_ref<const std::string&>(), false);
}

std::optional<std::string_view> texto_opcional(const Json& args, const char* clave) {
  auto it = args.find(clave);
  if (it == args.end() || it->is_null()) return std::nullopt;
  return std::string_view(it->get_ref<const std::string&>());
}

Json copia_a_json(const Copia& c) {
  Json j = Json::object();
  j["nombre"] = c.nombre;
  j["bytes"] = c.bytes;
  j["creadaEn"] = c.creada_en;
  return j;
}

}  // namespace

Resultado<Json> comando_borrar_base(const Json& args, BaseDatos& base) {
  auto ruta = ruta_de(args);
  if (!ruta) return fallo(ruta.error());
  auto acceso = base.tomar();
  if (!acceso) return fallo(acceso.error());
  if (auto r = borrar_base_y_copias(acceso->conexion(), *ruta); !r) return fallo(r.error());
  return Json(nullptr);
}

Resultado<Json> comando_crear_copia(const Json& args, BaseDatos&) {
  // Se crea la carpeta de datos con sus permisos si faltara, antes de `copias` dentro de ella.
  auto ruta = ruta_base_datos(args.at("archivo").get_ref<const std::string&>(), true);
  if (!ruta) return fallo(ruta.error());
  auto copia = crear_copia(*ruta);
  if (!copia) return fallo(copia.error());
  return copia_a_json(*copia);
}

Resultado<Json> comando_listar_copias(const Json& args, BaseDatos&) {
  auto ruta = ruta_de(args);
  if (!ruta) return fallo(ruta.error());
  Json lista = Json::array();
  for (const auto& c : listar_copias(*ruta)) lista.push_back(copia_a_json(c));
  return lista;
}

Resultado<Json> comando_borrar_copia(const Json& args, BaseDatos&) {
  auto ruta = ruta_de(args);
  if (!ruta) return fallo(ruta.error());
  if (auto r = borrar_copia(*ruta, args.at("nombre").get_ref<const std::string&>()); !r) return fallo(r.error());
  return Json(nullptr);
}

Resultado<Json> comando_copiar_a(const Json& args, BaseDatos&) {
  auto ruta = ruta_de(args);
  if (!ruta) return fallo(ruta.error());
  auto bytes = copiar_a(*ruta, args.at("ruta").get_ref<const std::string&>());
  if (!bytes) return fallo(bytes.error());
  return Json(*bytes);
}

Resultado<Json> comando_preparar_copia(const Json& args, BaseDatos&) {
  auto ruta = ruta_base_datos(args.at("archivo").get_ref<const std::string&>(), true);
  if (!ruta) return fallo(ruta.error());
  auto p = preparar_copia(*ruta, texto_opcional(args, "nombre"), texto_opcional(args, "ruta"), migraciones());
  if (!p) return fallo(p.error());
  return preparacion_a_json(*p);
}

Resultado<Json> comando_consultar_copia(const Json& args, BaseDatos&) {
  auto ruta = ruta_de(args);
  if (!ruta) return fallo(ruta.error());
  return consultar_copia(*ruta, args.at("sql").get_ref<const std::string&>(), args.at("parametros"));
}

Resultado<Json> comando_restaurar_copia(const Json& args, BaseDatos& base) {
  // Los argumentos se leen antes de tomar el candado: una excepción con él tomado lo inutilizaría.
  auto ruta = ruta_de(args);
  if (!ruta) return fallo(ruta.error());
  const Json& sentencias = args.at("sentencias");
  auto acceso = base.tomar();
  if (!acceso) return fallo(acceso.error());
  auto apertura = restaurar_copia(acceso->conexion(), *ruta, sentencias, migraciones());
  if (!apertura) return fallo(apertura.error());
  return apertura_a_json(*apertura);
}

}  // namespace quelma
