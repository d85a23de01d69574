// Los comandos de la conexión compartida. Cada uno toma el candado de BaseDatos durante todo su
// trabajo, así las sentencias sobre la única conexión nunca se intercalan.
#include "comandos/comandos.hpp"

#include <nlohmann/json.hpp>

#include "base_datos/base_datos.hpp"
#include "base_datos/consultas.hpp"
#include "base_datos/rutas.hpp"
#include "migraciones/migrar.hpp"

namespace quelma {

namespace {

// consultar y consultar_columnas comparten argumentos, candado y errores; solo cambia cómo se escriben
// las filas. Los argumentos se leen antes de tomar el candado: una excepción con él tomado lo
// inutilizaría.
Resultado<std::string> consultar_abierta(const Json& args, BaseDatos& base, FormaFilas forma) {
  const auto& sql = args.at("sql").get_ref<const std::string&>();
  const Json& parametros = args.at("parametros");
  auto acceso = base.tomar_abierta();
  if (!acceso) return fallo(acceso.error());
  // tomar_abierta ya comprobó que la conexión está puesta.
  return consultar_texto_en(*acceso->conexion(), sql, parametros,  // NOLINT(bugprone-unchecked-optional-access)
                            forma);
}

}  // namespace

// La respuesta de consultar se escribe directo como texto: es el camino de todas las lecturas.
Resultado<std::string> comando_consultar_texto(const Json& args, BaseDatos& base) {
  return consultar_abierta(args, base, FormaFilas::objetos);
}

Resultado<Json> comando_consultar(const Json& args, BaseDatos& base) {
  return leer_texto_consulta(comando_consultar_texto(args, base));
}
// Las mismas filas en columnas, con el nombre de cada una una sola vez: para lecturas de miles de
// filas, donde repetir cada nombre en cada fila pesa al escribir la respuesta, y una lista por fila
// pesa al leerla.
Resultado<std::string> comando_consultar_columnas_texto(const Json& args, BaseDatos& base) {
  return consultar_abierta(args, base, FormaFilas::columnas);
}

Resultado<Json> comando_consultar_columnas(const Json& args, BaseDatos& base) {
  return leer_texto_consulta(comando_consultar_columnas_texto(args, base));
}

Resultado<Json> comando_ejecutar_lote(const Json& args, BaseDatos& base) {
  const Json& sentencias = args.at("sentencias");
  auto acceso = base.tomar_abierta();
  if (!acceso) return fallo(acceso.error());
  if (auto r = ejecutar_lote_en(*acceso->conexion(), sentencias); !r)  // NOLINT(bugprone-unchecked-optional-access)
    return fallo(r.error());
  return Json(nullptr);
}

Resultado<Json> comando_cerrar_base(const Json&, BaseDatos& base) {
  auto acceso = base.tomar();
  if (!acceso) return fallo(acceso.error());
  acceso->conexion().reset();
  return Json(nullptr);
}

Resultado<Json> comando_abrir_base(const Json& args, BaseDatos& base) {
  auto ruta = ruta_base_datos(args.at("archivo").get_ref<const std::string&>(), true);
  if (!ruta) return fallo(ruta.error());
  // El candado se tiene hasta el final: nadie consulta durante un respaldo, una migración o una poda.
  auto acceso = base.tomar();
  if (!acceso) return fallo(acceso.error());
  acceso->conexion().reset();
  auto abierta = abrir_y_migrar(*ruta, migraciones());
  if (!abierta) return fallo(abierta.error());
  acceso->conexion().emplace(std::move(abierta->conexion));
  return apertura_a_json(abierta->apertura);
}

}  // namespace quelma
