/*
 * Turns an already decoded request into calls on the windows, the updater or the process, and
 * sends the result back as JSON. The entry point looks the name up in a constant table, then runs
 * either a general body, which gets the whole request, or a window body, which gets a window
 * already found by its label. File dialogs and the updater can keep the callback and answer later;
 * the other bodies answer before they return. No permission is checked here, so a request must
 * have passed admission first.
 */
#include "plataforma/tabla_operaciones.hpp"

#include <array>
#include <chrono>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#include "configuracion/configuracion.hpp"
#include "plataforma/abridor.hpp"
#include "plataforma/actualizador.hpp"
#include "plataforma/proceso.hpp"

namespace quelma::plataforma {

namespace {

using Json = nlohmann::json;
namespace op = operaciones;

// Quotes and escapes plain text as a JSON string. The replace handler swaps invalid UTF-8 for
// U+FFFD, where the default one would throw and leave the page without an answer.
std::string texto_json(std::string_view s) {
  return Json(std::string(s)).dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Success without a value is still an answer: the text is JSON null, not an empty string.
void nulo(Contestar& c) { c(true, "null"); }
void logico(Contestar& c, bool b) { c(true, b ? "true" : "false"); }
void medida(Contestar& c, Medida m) { c(true, Json{{"ancho", m.ancho}, {"alto", m.alto}}.dump()); }

// Operaciones de la aplicación.

void listar(EntornoOperaciones& e, const PeticionPlataforma&, Contestar& c) {
  // Also registered for listing web views: each window holds one, so the labels are the same.
  c(true, Json(e.ventanas.etiquetas()).dump());
}

void crear(EntornoOperaciones& e, const PeticionPlataforma& p, Contestar& c) {
  if (auto r = e.ventanas.crear_ventana(p.nueva_ventana); !r) return c(false, r.error());
  nulo(c);
}

void version(EntornoOperaciones& e, const PeticionPlataforma&, Contestar& c) {
  c(true, texto_json(e.configuracion.version));
}
void nombre(EntornoOperaciones& e, const PeticionPlataforma&, Contestar& c) {
  c(true, texto_json(e.configuracion.producto));
}
void identificador(EntornoOperaciones& e, const PeticionPlataforma&, Contestar& c) {
  c(true, texto_json(e.configuracion.identificador));
}

// Escuchar cambia la ventana que llama; si ya no existe no hay nada que cambiar.
void escuchar(EntornoOperaciones& e, const PeticionPlataforma& p, Contestar& c) {
  if (auto* v = e.ventanas.ventana(p.ventana)) v->escuchar(p.evento);
  nulo(c);
}
void dejar_de_escuchar(EntornoOperaciones& e, const PeticionPlataforma& p, Contestar& c) {
  if (auto* v = e.ventanas.ventana(p.ventana)) v->dejar_de_escuchar(p.evento);
  nulo(c);
}

void emitir(EntornoOperaciones& e, const PeticionPlataforma& p, Contestar& c) {
  // With no destination, the event goes to whichever pages listen for it; the calling window
  // travels along as the origin.
  e.ventanas.emitir(p.evento, p.datos_json, p.ventana, std::nullopt);
  nulo(c);
}
void emitir_a(EntornoOperaciones& e, const PeticionPlataforma& p, Contestar& c) {
  // emitir returns nothing, so an unknown target has to be caught here, or the page would be told
  // of success for an event that reached nobody.
  if (!e.ventanas.ventana(p.etiqueta)) return c(false, "No existe la ventana " + p.etiqueta);
  e.ventanas.emitir(p.evento, p.datos_json, p.ventana, p.etiqueta);
  nulo(c);
}

void abrir_url(EntornoOperaciones&, const PeticionPlataforma& p, Contestar& c) {
  if (auto r = abrir_url_externa(p.url); !r) return c(false, r.error());
  nulo(c);
}

// Solo vuelve si no se pudo reiniciar.
void reiniciar(EntornoOperaciones& e, const PeticionPlataforma&, Contestar& c) {
  auto r = reiniciar_proceso(e.argumentos);
  // The error can be read without a test, since a successful restart never gets here.
  c(false, r.error());
}

// Revisar, descargar e instalar esperan a la red o al disco: corren en su hilo y contestan en el
// principal. El avance de la descarga llega a la ventana que la pidió como evento, juntando
// trozos cada 100 ms.
void actualizador(EntornoOperaciones& e, const PeticionPlataforma& p, Contestar& c) {
  // El hilo no guarda las ventanas: pueden cerrarse antes de que termine.
  const Regreso regreso = e.ventanas.regreso();
  Actualizador* actualizador = &e.actualizador;
  // The request is only borrowed for this call, so the thread works with copies of the operation
  // name and of the calling window's label.
  const std::string o = p.operacion;
  auto avisar = [regreso, ventana = p.ventana](std::uint64_t bytes, std::optional<std::uint64_t> total) {
    regreso.con_ventanas([ventana, bytes, total](Ventanas& vivas) {
      // bytes is the amount since the previous event, not a running total, so the page has to add
      // them up. total stays null while the size is unknown.
      Json datos{{"bytes", bytes}, {"total", nullptr}};
      if (total) datos["total"] = *total;
      vivas.emitir(std::string(EVENTO_PROGRESO_ACTUALIZACION), datos.dump(), ventana, ventana);
    });
  };
  // El hilo es del actualizador: al destruirse corta la descarga y lo espera, así nunca queda un
  // hilo usando un actualizador que ya no existe (cerrar la última ventana a media descarga).
  auto lanzado = actualizador->lanzar([o, regreso, actualizador, avisar, contestar = c] {
      Resultado<std::string> r;
      if (o == op::buscar_actualizacion) {
        r = actualizador->buscar();
      } else if (o == op::descargar_actualizacion) {
        std::uint64_t juntos = 0;
        std::optional<std::uint64_t> total;
        auto ultimo = std::chrono::steady_clock::now();
        r = actualizador->descargar([&](std::uint64_t bytes, std::optional<std::uint64_t> t) {
          total = t;
          juntos += bytes;
          auto ahora = std::chrono::steady_clock::now();
          // Chunks of 10, 20 and 30 bytes arriving 40, 80 and 120 ms after the start give a single
          // event with 60. A call with zero bytes is passed on at once, along with whatever was
          // pending.
          if (bytes == 0 || ahora - ultimo >= std::chrono::milliseconds(100)) {
            avisar(juntos, total);
            juntos = 0;
            ultimo = ahora;
          }
        });
        // Bytes that came in after the last event would otherwise be missing from the page's sum.
        // This runs even when the download failed.
        if (juntos > 0) avisar(juntos, total);
      } else {
        // Anything but the two names above installs, so a new operation routed to this body needs
        // its own branch before this one.
        r = actualizador->instalar();
      }
      // The result is copied into the closure and answered on the main thread. On success the
      // updater's text is passed on untouched, so it must already be JSON.
      regreso.al_principal([contestar, r] { r ? contestar(true, *r) : contestar(false, r.error()); });
  });
  // El hilo se llevó una copia: `c` sigue sirviendo para contestar aquí.
  if (!lanzado) c(false, lanzado.error());
}

// Los diálogos se abren sobre la ventana que llama.
void dialogo(EntornoOperaciones& e, const PeticionPlataforma& p, Contestar& c) {
  auto* v = e.ventanas.ventana(p.ventana);
  if (!v) return c(false, "No existe la ventana " + p.ventana);
  // Opening and saving share this body and differ only by this flag. The callback is moved into
  // the window, so c must not be used after this line.
  v->abrir_dialogo(p.dialogo, p.operacion == op::dialogo_guardar, std::move(c));
}

// Operaciones sobre una ventana.

void mostrar(Ventana& v, Contestar& c) {
  v.mostrar();
  nulo(c);
}
void ocultar(Ventana& v, Contestar& c) {
  v.ocultar();
  nulo(c);
}
// Se contesta antes: al cerrarse la propia ventana ya no habría a quién contestar.
void cerrar(Ventana& v, Contestar& c) {
  nulo(c);
  v.cerrar();
}
void minimizar(Ventana& v, Contestar& c) {
  v.minimizar();
  nulo(c);
}
void desminimizar(Ventana& v, Contestar& c) {
  v.desminimizar();
  nulo(c);
}
void alternar_maximizar(Ventana& v, Contestar& c) {
  v.alternar_maximizar();
  nulo(c);
}
void arrastrar(Ventana& v, Contestar& c) {
  // Dragging depends on an earlier click, so it can be refused and needs an error path.
  if (auto r = v.arrastrar(); !r) return c(false, r.error());
  nulo(c);
}
void enfocar(Ventana& v, Contestar& c) {
  v.enfocar();
  nulo(c);
}
void es_visible(Ventana& v, Contestar& c) { logico(c, v.es_visible()); }
void esta_maximizada(Ventana& v, Contestar& c) { logico(c, v.esta_maximizada()); }
void esta_minimizada(Ventana& v, Contestar& c) { logico(c, v.esta_minimizada()); }
void esta_enfocada(Ventana& v, Contestar& c) { logico(c, v.esta_enfocada()); }
void factor_escala(Ventana& v, Contestar& c) { c(true, std::to_string(v.factor_escala())); }
void posicion_exterior(Ventana& v, Contestar& c) {
  auto p = v.posicion_exterior();
  c(true, Json{{"x", p.x}, {"y", p.y}}.dump());
}
void tamano_interior(Ventana& v, Contestar& c) { medida(c, v.tamano_interior()); }
void tamano_exterior(Ventana& v, Contestar& c) { medida(c, v.tamano_exterior()); }
void titulo(Ventana& v, Contestar& c) { c(true, texto_json(v.titulo())); }

// The inner quotes are part of the answer: it has to be a JSON string, not a bare word.
void tema(Ventana& v, Contestar& c) { c(true, v.tema_oscuro() ? "\"dark\"" : "\"light\""); }

// These two builders fill one body and leave the other null, which is how the dispatcher tells the
// two kinds apart.
constexpr OperacionPlataforma de_ventana(std::string_view n, CuerpoVentana cuerpo) { return {n, nullptr, cuerpo}; }
constexpr OperacionPlataforma general(std::string_view n, CuerpoOperacion cuerpo) { return {n, cuerpo, nullptr}; }

// The size is written by hand and must match the list. Too small does not compile; too large adds
// entries with an empty name and two null bodies, which an empty operation name would then match.
constexpr std::array<OperacionPlataforma, 35> TABLA = {{
    de_ventana(op::mostrar, mostrar),
    de_ventana(op::ocultar, ocultar),
    de_ventana(op::cerrar, cerrar),
    de_ventana(op::minimizar, minimizar),
    de_ventana(op::desminimizar, desminimizar),
    de_ventana(op::alternar_maximizar, alternar_maximizar),
    de_ventana(op::arrastrar, arrastrar),
    de_ventana(op::enfocar, enfocar),
    de_ventana(op::es_visible, es_visible),
    de_ventana(op::esta_maximizada, esta_maximizada),
    de_ventana(op::esta_minimizada, esta_minimizada),
    de_ventana(op::esta_enfocada, esta_enfocada),
    de_ventana(op::factor_escala, factor_escala),
    de_ventana(op::posicion_exterior, posicion_exterior),
    de_ventana(op::tamano_interior, tamano_interior),
    de_ventana(op::tamano_exterior, tamano_exterior),
    de_ventana(op::titulo, titulo),
    de_ventana(op::tema, tema),
    general(op::listar_ventanas, listar),
    general(op::crear_ventana, crear),
    general(op::listar_webviews, listar),
    general(op::emitir, emitir),
    general(op::emitir_a, emitir_a),
    general(op::escuchar, escuchar),
    general(op::dejar_de_escuchar, dejar_de_escuchar),
    general(op::version_app, version),
    general(op::nombre_app, nombre),
    general(op::identificador_app, identificador),
    general(op::dialogo_abrir, dialogo),
    general(op::dialogo_guardar, dialogo),
    general(op::abrir_url, abrir_url),
    general(op::reiniciar, reiniciar),
    general(op::buscar_actualizacion, actualizador),
    general(op::descargar_actualizacion, actualizador),
    general(op::instalar_actualizacion, actualizador),
}};

}  // namespace

std::span<const OperacionPlataforma> tabla_operaciones() { return TABLA; }

// A linear scan with exact, case-sensitive comparison. The result points into the constant table,
// so it stays valid and is not to be freed.
const OperacionPlataforma* buscar_operacion(std::string_view nombre) {
  for (const auto& o : TABLA)
    if (o.nombre == nombre) return &o;
  return nullptr;
}

// The callback is held by value here and lent to the body by reference, so a body that answers
// later has to move or copy it out before returning.
void ejecutar_operacion(EntornoOperaciones& entorno, const PeticionPlataforma& peticion, Contestar contestar) {
  const OperacionPlataforma* o = buscar_operacion(peticion.operacion);
  if (!o) return contestar(false, "Command " + peticion.operacion + " not found");
  if (o->cuerpo) return o->cuerpo(entorno, peticion, contestar);
  // The window is looked up when the operation runs, because a label alone does not prove that it
  // exists. Window bodies can therefore take a plain reference.
  auto* v = entorno.ventanas.ventana(peticion.etiqueta);
  if (!v) return contestar(false, "No existe la ventana " + peticion.etiqueta);
  o->cuerpo_ventana(*v, contestar);
}

}  // namespace quelma::plataforma
