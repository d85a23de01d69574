// Secretos con nombre en el almacén seguro del sistema, bajo el identificador de la aplicación.
// Corren en el grupo de hilos: el llavero puede tardar segundos en contestar y la ventana no espera.
#include "plataforma/secretos.hpp"

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "ajustes.hpp"
#include "comandos/comandos.hpp"

namespace quelma {

namespace {

// De 1 a 64 bytes, cada uno de a-z, 0-9, "_" o "-".
bool nombre_valido(std::string_view nombre) {
  if (nombre.empty() || nombre.size() > 64) return false;
  for (char c : nombre)
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-')) return false;
  return true;
}

// Revisa el nombre y abre su entrada; el almacén no se toca si el nombre no vale.
Resultado<std::unique_ptr<plataforma::EntradaSecreta>> abrir_entrada(const Json& args) {
  const auto& nombre = args.at("nombre").get_ref<const std::string&>();
  if (!nombre_valido(nombre)) return fallo("Nombre de secreto no válido: " + nombre);
  auto entrada = plataforma::almacen().abrir(ajustes::identificador, nombre);
  if (!entrada) return fallo("No se pudo abrir el almacén seguro: " + entrada.error());
  return entrada;
}

}  // namespace

Resultado<Json> comando_leer_secreto(const Json& args, BaseDatos&) {
  auto entrada = abrir_entrada(args);
  if (!entrada) return fallo(entrada.error());
  auto valor = (*entrada)->leer();
  if (!valor) return fallo("No se pudo leer del almacén seguro: " + valor.error());
  const std::optional<std::string>& leido = *valor;
  if (!leido) return Json(nullptr);
  return Json(*leido);
}

Resultado<Json> comando_guardar_secreto(const Json& args, BaseDatos&) {
  auto entrada = abrir_entrada(args);
  if (!entrada) return fallo(entrada.error());
  if (auto r = (*entrada)->guardar(args.at("valor").get_ref<const std::string&>()); !r)
    return fallo("No se pudo guardar en el almacén seguro: " + r.error());
  return Json(nullptr);
}

Resultado<Json> comando_borrar_secreto(const Json& args, BaseDatos&) {
  auto entrada = abrir_entrada(args);
  if (!entrada) return fallo(entrada.error());
  if (auto r = (*entrada)->borrar(); !r) return fallo("No se pudo borrar del almacén seguro: " + r.error());
  return Json(nullptr);
}

}  // namespace quelma
