// Secretos con nombre en el almacén seguro del sistema, bajo el identificador de la aplicación.
// Corren en el grupo de hilos: el llavero puede tardar segundos en contestar y la ventana no espera.
#include "plataforma/secretos.hpp"

#include <cstdlib>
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

// Variable que aparta los secretos de esta aplicación en un espacio propio del almacén. Sin ella
// (lo normal) van bajo el identificador; las pruebas dan a cada aplicación el suyo para que una no
// vea la sesión que guardó otra.
constexpr const char* VARIABLE_ESPACIO = "QUELMA_ESPACIO_SECRETOS";

// El servicio bajo el que van las entradas: el identificador, o "identificador/espacio". El espacio
// sigue la regla de los nombres; uno que no la sigue es un error, no el espacio de siempre.
Resultado<std::string> servicio_secretos() {
  const char* espacio = std::getenv(VARIABLE_ESPACIO);
  if (!espacio || !*espacio) return std::string(ajustes::identificador);
  if (!nombre_valido(espacio)) return fallo(std::string("Espacio de secretos no válido: ") + espacio);
  return std::string(ajustes::identificador) + "/" + espacio;
}

// Revisa el nombre y abre su entrada; el almacén no se toca si el nombre o el espacio no valen.
Resultado<std::unique_ptr<plataforma::EntradaSecreta>> abrir_entrada(const Json& args) {
  const auto& nombre = args.at("nombre").get_ref<const std::string&>();
  if (!nombre_valido(nombre)) return fallo("Nombre de secreto no válido: " + nombre);
  auto servicio = servicio_secretos();
  if (!servicio) return fallo(servicio.error());
  auto entrada = plataforma::almacen().abrir(*servicio, nombre);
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
