/*
 * Takes a command call from a window, checks its permission, finds it in the command table and
 * runs it on the thread or pool its class asks for. correr does the same work in each case: parse
 * the arguments, check them, call the body and turn the outcome into a Respuesta. Pool tasks keep
 * a raw pointer to the dispatcher, so the destructor drains the pools before its members go away.
 */
#include "comandos/despachador.hpp"

#include <algorithm>
#include <exception>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>
#include <thread>

#include "base_datos/base_datos.hpp"
#include "comandos/comandos.hpp"
#include "comandos/json_acotado.hpp"
#include "comandos/pool_hilos.hpp"
#include "configuracion/configuracion.hpp"

namespace quelma {

namespace {

// La clave de bytes del comando, si tiene (guardar_archivo, imprimir_crudo).
std::string_view clave_de_bytes(const Comando& c) {
  for (const auto& a : c.argumentos)
    if (!a.clave.empty() && a.tipo == TipoArgumento::bytes) return a.clave;
  return {};
}

// Los argumentos de un comando con bytes, con la lista de bytes leída directo a un valor binario:
// millones de números no se vuelven millones de valores JSON. Nulo si algo no es lo esperado y
// hay que tomar el camino general (que da los textos de error de siempre).
std::optional<Json> leer_con_bytes(std::string_view clave, const std::string& args_json) {
  auto miembros = miembros_crudos(args_json);
  if (!miembros) return std::nullopt;
  Json args = Json::object();
  for (auto& m : *miembros) {
    if (m.clave == clave) {
      auto bytes = leer_bytes_crudos(m.valor);
      if (!bytes) return std::nullopt;
      args[m.clave] = Json::binary(std::move(*bytes));
      continue;
    }
    auto valor = leer_json(m.valor);
    if (!valor) return std::nullopt;
    args[m.clave] = std::move(*valor);
  }
  return args;
}

Resultado<Json> leer_argumentos(const Comando& c, const std::string& args_json) {
  // Empty text counts as an object with no keys, so a command that needs one fails later with the
  // missing key error rather than a parse error.
  if (args_json.empty()) return Json::object();
  if (auto clave = clave_de_bytes(c); !clave.empty())
    if (auto args = leer_con_bytes(clave, args_json)) return std::move(*args);
  // After a failed fast read the whole text is parsed again from the start, so the error comes
  // from the general reader.
  return leer_json(args_json);
}

Respuesta correr(const Comando& c, const std::string& args_json, BaseDatos& base) {
  // The try block covers parsing, checking and the body, so a standard or unknown exception
  // becomes an error answer and the responder still gets called.
  try {
    auto leidos = leer_argumentos(c, args_json);
    if (!leidos) return {false, std::move(leidos.error())};
    Json& args = *leidos;
    if (auto d = decodificar_argumentos(c, args); !d) return {false, std::move(d.error())};
    if (c.cuerpo_texto) {
      auto t = c.cuerpo_texto(args, base);
      if (!t) return {false, std::move(t.error())};
      return {true, std::move(*t)};
    }
    auto r = c.cuerpo(args, base);
    if (!r) return {false, std::move(r.error())};
    // The replace handler swaps invalid UTF-8 for U+FFFD; the default one would throw and lose the
    // whole answer.
    return {true, r->dump(-1, ' ', false, Json::error_handler_t::replace)};
  } catch (const Json::parse_error& e) {
    // parse_error derives from std::exception, so it must be caught first to keep its message free
    // of the abnormal end prefix.
    return {false, e.what()};
  } catch (const std::exception& e) {
    // Fin anormal del cuerpo: el texto del motor de tareas.
    return {false, std::string("la tarea terminó de forma anormal: ") + e.what()};
  } catch (...) {
    return {false, "la tarea terminó de forma anormal"};
  }
}

}  // namespace

Despachador::Despachador(const Configuracion& configuracion, BaseDatos& base)
    : configuracion_(configuracion), base_(base) {
  // hardware_concurrency() may return 0 when the count is unknown. The two bounds keep the pool
  // between 4 and 16 threads: 2 cores give 4, 8 give 8 and 32 give 16.
  unsigned n = std::max(4u, std::thread::hardware_concurrency());
  bloqueante_ = std::make_unique<PoolHilos>(std::min(n, 16u));
  tareas_ = std::make_unique<PoolHilos>(4);
  // A single thread is what makes these tasks run one at a time in arrival order.
  en_orden_ = std::make_unique<PoolHilos>(1);
}

Despachador::~Despachador() {
  esperar_tareas();
  en_orden_.reset();
  tareas_.reset();
  bloqueante_.reset();
}

void Despachador::esperar_tareas() {
  en_orden_->esperar_vacio();
  tareas_->esperar_vacio();
  bloqueante_->esperar_vacio();
}

void Despachador::llamar(std::string_view ventana, std::string_view nombre, std::string args_json,
                         Responder responder) {
  // Permission is checked before the lookup, so an unknown name that is not allowed gets the ACL
  // answer, not "not found".
  if (!configuracion_.admite_comando(ventana, nombre)) {
    responder({false, "Command " + std::string(nombre) + " not allowed by ACL"});
    return;
  }
  // The responder goes by reference and is moved from just when a pool task takes it. A false
  // return comes before any move, so it can still be called here.
  if (!manejador_comandos(nombre, std::move(args_json), responder))
    responder({false, "Command " + std::string(nombre) + " not found"});
}

bool Despachador::manejador_comandos(std::string_view nombre, std::string args_json, Responder& responder) {
  const Comando* c = buscar_comando(nombre);
  if (!c) return false;
  switch (c->clase) {
    case ClaseComando::inmediato:
      // This runs on the calling thread, and the answer is delivered before llamar returns.
      responder(correr(*c, args_json, base_));
      break;
    case ClaseComando::tarea_trabajador:
      // The task owns its arguments and responder because llamar can return before it runs.
      bloqueante_->encolar(
          [c, a = std::move(args_json), r = std::move(responder), this]() mutable { r(correr(*c, a, base_)); });
      break;
    case ClaseComando::tarea_propia:
      tareas_->encolar(
          [c, a = std::move(args_json), r = std::move(responder), this]() mutable { r(correr(*c, a, base_)); });
      break;
    case ClaseComando::tarea_en_orden:
      en_orden_->encolar(
          [c, a = std::move(args_json), r = std::move(responder), this]() mutable { r(correr(*c, a, base_)); });
      break;
  }
  return true;
}

}  // namespace quelma
