// El canal de mensajes de la página: cada mensaje es un comando para el despachador o una
// operación de plataforma, y se contesta una sola vez en el hilo principal.
#include <webkit2/webkit2.h>

#include <atomic>
#include <memory>
#include <string>

#include "comandos/despachador.hpp"
#include "configuracion/configuracion.hpp"
#include "plataforma/gtk/interno.hpp"
#include "plataforma/operaciones.hpp"

namespace quelma {

namespace {

// Una consulta puede contestar megas: se copian una sola vez, al lugar ya reservado.
std::string respuesta_ok(std::string_view valor_json) {
  constexpr std::string_view inicio = "{\"ok\":";
  std::string r;
  r.reserve(inicio.size() + valor_json.size() + 1);
  r.append(inicio).append(valor_json).push_back('}');
  return r;
}
std::string respuesta_error(std::string_view texto) { return "{\"error\":" + gtk::texto_json(texto) + "}"; }

// Respuesta a un mensaje de la página: una sola vez y siempre en el hilo principal.
struct Contestacion {
  ObjetoG<JSCContext> contexto;  // se suelta después de la respuesta
  Propio<WebKitScriptMessageReply, webkit_script_message_reply_unref> respuesta;
  std::atomic<bool> usada{false};
  void enviar(const std::string& json) {
    if (usada.exchange(true)) return;
    ObjetoG<JSCValue> v(jsc_value_new_string(contexto.get(), json.c_str()));
    webkit_script_message_reply_return_value(respuesta.get(), v.get());
  }
};

}  // namespace

struct EnlacesCanal {
  static gboolean mensaje(WebKitUserContentManager*, JSCValue* valor, WebKitScriptMessageReply* respuesta,
                          gpointer datos) {
    auto* v = static_cast<VentanaGtk*>(datos);
    // La última referencia puede soltarse en el hilo de una tarea: los objetos de WebKit se
    // liberan siempre en el hilo principal.
    std::shared_ptr<Contestacion> c(new Contestacion,
                                    [](Contestacion* p) { gtk::en_hilo_principal([p] { delete p; }); });
    c->respuesta.reset(webkit_script_message_reply_ref(respuesta));
    c->contexto.reset(JSC_CONTEXT(g_object_ref(jsc_value_get_context(valor))));
    CadenaG s(jsc_value_is_string(valor) ? jsc_value_to_string(valor) : jsc_value_to_json(valor, 0));
    std::string texto = s ? s.get() : "";
    v->shell->recibir_mensaje(
        *v, texto, [c](std::string json) { gtk::en_hilo_principal([c, json = std::move(json)] { c->enviar(json); }); });
    return TRUE;
  }
};

void Shell::conectar_canal(VentanaGtk& v) {
  webkit_user_content_manager_register_script_message_handler_with_reply(v.contenido.get(), "quelma", nullptr);
  g_signal_connect(v.contenido.get(), "script-message-with-reply-received::quelma", G_CALLBACK(&EnlacesCanal::mensaje),
                   &v);
}

void Shell::recibir_mensaje(VentanaGtk& v, const std::string& mensaje,
                            const std::function<void(std::string)>& contestar) {
  // El canal lo ve cualquier página de la vista: solo se contesta a las del esquema propio.
  const char* uri = webkit_web_view_get_uri(v.vista);
  if (!uri || !gtk::empieza(uri, std::string(ORIGEN) + "/")) {
    contestar(respuesta_error("Origen no permitido"));
    return;
  }
  auto m = decodificar_mensaje(mensaje);
  if (!m) {
    contestar(respuesta_error(m.error()));
    return;
  }
  if (m->es_comando) {
    // La etiqueta sale de la vista que llamó, nunca de lo que mande la página.
    despachador_.llamar(v.etiqueta, m->nombre, std::move(m->args_json), [contestar](const Respuesta& r) {
      contestar(r.ok ? respuesta_ok(r.texto) : respuesta_error(r.texto));
    });
    return;
  }
  auto p = preparar_operacion(configuracion_, v.etiqueta, m->nombre, m->args_json);
  if (!p) {
    contestar(respuesta_error(p.error()));
    return;
  }
  ejecutar(*p, [contestar](bool ok, const std::string& texto) {
    contestar(ok ? respuesta_ok(texto) : respuesta_error(texto));
  });
}

}  // namespace quelma
