#include "plataforma/gtk/shell.hpp"

#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "comandos/despachador.hpp"
#include "configuracion/archivos.hpp"
#include "configuracion/configuracion.hpp"
#include "plataforma/abridor.hpp"
#include "plataforma/actualizador.hpp"
#include "plataforma/proceso.hpp"

namespace quelma {

using Json = nlohmann::json;
namespace op = operaciones;

struct Shell::Ventana {
  Shell* shell = nullptr;
  std::string etiqueta;
  GtkWidget* ventana = nullptr;
  WebKitWebView* vista = nullptr;
  WebKitUserContentManager* contenido = nullptr;
  std::multiset<std::string> escuchas;  // eventos que escucha la página cargada
  bool minimizada = false;
  // El último clic sobre la vista: arrastrar la ventana necesita el botón, el punto y la hora.
  bool hay_clic = false;
  guint boton = 1;
  gint x_raiz = 0, y_raiz = 0;
  guint32 tiempo = 0;
};

FuenteArchivos fuente_incrustada() {
  return [](std::string_view ruta) -> std::optional<ArchivoServido> {
    const ArchivoEmbebido* a = buscar_archivo(ruta);
    if (!a) return std::nullopt;
    return ArchivoServido{descomprimir(*a), std::string(tipo_mime(a->ruta))};
  };
}

namespace {

std::string texto_json(std::string_view s) { return Json(std::string(s)).dump(-1, ' ', false, Json::error_handler_t::replace); }

std::string respuesta_ok(std::string_view valor_json) { return "{\"ok\":" + std::string(valor_json) + "}"; }
std::string respuesta_error(std::string_view texto) { return "{\"error\":" + texto_json(texto) + "}"; }

bool empieza(std::string_view s, std::string_view prefijo) { return s.substr(0, prefijo.size()) == prefijo; }

// Respuesta a un mensaje de la página: una sola vez y siempre en el hilo principal.
struct Contestacion {
  WebKitScriptMessageReply* respuesta;
  JSCContext* contexto;
  std::atomic<bool> usada{false};
  ~Contestacion() {
    webkit_script_message_reply_unref(respuesta);
    g_object_unref(contexto);
  }
  void enviar(const std::string& json) {
    if (usada.exchange(true)) return;
    JSCValue* v = jsc_value_new_string(contexto, json.c_str());
    webkit_script_message_reply_return_value(respuesta, v);
    g_object_unref(v);
  }
};

// Lleva una función al bucle de GTK (las tareas del despachador contestan desde otros hilos).
void en_hilo_principal(std::function<void()> f) {
  auto* caja = new std::function<void()>(std::move(f));
  g_main_context_invoke(
      nullptr,
      [](gpointer d) -> gboolean {
        std::unique_ptr<std::function<void()>> f(static_cast<std::function<void()>*>(d));
        (*f)();
        return G_SOURCE_REMOVE;
      },
      caja);
}

void presentar(GtkWidget* w) {
  guint32 t = GDK_CURRENT_TIME;
#ifdef GDK_WINDOWING_X11
  GdkWindow* gw = gtk_widget_get_window(w);
  if (gw && GDK_IS_X11_WINDOW(gw)) t = gdk_x11_get_server_time(gw);
#endif
  gtk_window_present_with_time(GTK_WINDOW(w), t);
}

// Filtro de GTK sin distinguir mayúsculas: "csv" -> "*.[cC][sS][vV]".
std::string patron(std::string_view ext) {
  std::string p = "*.";
  for (unsigned char c : ext) {
    if (std::isalpha(c)) {
      p += '[';
      p += static_cast<char>(std::tolower(c));
      p += static_cast<char>(std::toupper(c));
      p += ']';
    } else {
      p += static_cast<char>(c);
    }
  }
  return p;
}

}  // namespace

// Enlaces de señales de GTK y WebKit hacia el Shell.
struct Enlaces {
  static gboolean mensaje(WebKitUserContentManager*, JSCValue* valor, WebKitScriptMessageReply* respuesta, gpointer datos) {
    auto* v = static_cast<Shell::Ventana*>(datos);
    // La última referencia puede soltarse en el hilo de una tarea: los objetos de WebKit se
    // liberan siempre en el hilo principal.
    std::shared_ptr<Contestacion> c(new Contestacion, [](Contestacion* p) { en_hilo_principal([p] { delete p; }); });
    c->respuesta = webkit_script_message_reply_ref(respuesta);
    c->contexto = JSC_CONTEXT(g_object_ref(jsc_value_get_context(valor)));
    std::string texto;
    if (jsc_value_is_string(valor)) {
      char* s = jsc_value_to_string(valor);
      texto = s ? s : "";
      g_free(s);
    } else {
      char* s = jsc_value_to_json(valor, 0);
      texto = s ? s : "";
      g_free(s);
    }
    v->shell->recibir_mensaje(*v, std::move(texto), [c](std::string json) {
      en_hilo_principal([c, json = std::move(json)] { c->enviar(json); });
    });
    return TRUE;
  }

  static void carga(WebKitWebView*, WebKitLoadEvent evento, gpointer datos) {
    auto* v = static_cast<Shell::Ventana*>(datos);
    if (evento == WEBKIT_LOAD_STARTED) v->shell->al_cargar_pagina(*v, false);
    else if (evento == WEBKIT_LOAD_FINISHED) v->shell->al_cargar_pagina(*v, true);
  }

  static gboolean decidir(WebKitWebView*, WebKitPolicyDecision* d, WebKitPolicyDecisionType tipo, gpointer datos) {
    auto* v = static_cast<Shell::Ventana*>(datos);
    if (tipo == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
      webkit_policy_decision_ignore(d);
      return TRUE;
    }
    if (tipo == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
      auto* accion = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(d));
      const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(accion));
      if (!v->shell->navegacion_permitida(v->etiqueta, uri ? uri : "")) {
        webkit_policy_decision_ignore(d);
        return TRUE;
      }
    }
    return FALSE;
  }

  static gboolean sin_menu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*, gpointer) { return TRUE; }

  static GtkWidget* sin_ventana_nueva(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

  static gboolean clic(GtkWidget*, GdkEventButton* e, gpointer datos) {
    auto* v = static_cast<Shell::Ventana*>(datos);
    if (e->type == GDK_BUTTON_PRESS) {
      v->hay_clic = true;
      v->boton = e->button;
      v->x_raiz = static_cast<gint>(e->x_root);
      v->y_raiz = static_cast<gint>(e->y_root);
      v->tiempo = e->time;
    }
    return FALSE;
  }

  static gboolean soltar(GtkWidget*, GdkEventButton*, gpointer datos) {
    static_cast<Shell::Ventana*>(datos)->hay_clic = false;
    return FALSE;
  }

  static gboolean estado(GtkWidget*, GdkEventWindowState* e, gpointer datos) {
    static_cast<Shell::Ventana*>(datos)->minimizada = (e->new_window_state & GDK_WINDOW_STATE_ICONIFIED) != 0;
    return FALSE;
  }

  static void destruida(GtkWidget*, gpointer datos) {
    auto* v = static_cast<Shell::Ventana*>(datos);
    std::string etiqueta = v->etiqueta;
    v->shell->al_destruirse(etiqueta);
  }

  static void pedir_archivo(WebKitURISchemeRequest* pedido, gpointer datos) {
    auto* s = static_cast<Shell*>(datos);
    const char* ruta = webkit_uri_scheme_request_get_path(pedido);
    std::optional<ArchivoServido> a;
    if (s->opciones_.fuente) a = s->opciones_.fuente(ruta ? ruta : "");
    if (!a) {
      GError* e = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "archivo no encontrado");
      webkit_uri_scheme_request_finish_error(pedido, e);
      g_error_free(e);
      return;
    }
    auto* bytes = new std::string(std::move(a->bytes));
    GBytes* b = g_bytes_new_with_free_func(bytes->data(), bytes->size(),
                                           [](gpointer p) { delete static_cast<std::string*>(p); }, bytes);
    GInputStream* flujo = g_memory_input_stream_new_from_bytes(b);
    WebKitURISchemeResponse* r = webkit_uri_scheme_response_new(flujo, static_cast<gint64>(g_bytes_get_size(b)));
    webkit_uri_scheme_response_set_status(r, 200, "OK");
    webkit_uri_scheme_response_set_content_type(r, a->tipo.c_str());
    // Con cabeceras propias WebKit deja de usar el tipo de arriba si Content-Type no va entre ellas.
    SoupMessageHeaders* h = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(h, "Content-Type", a->tipo.c_str());
    std::string_view pedida = ruta ? ruta : "";
    const bool registro = pedida == "/registro.html" || pedida == "/registro";
    soup_message_headers_append(h, "Content-Security-Policy", registro ? s->csp_registro_.c_str() : s->csp_.c_str());
    soup_message_headers_append(h, "Cache-Control", "no-store");
    webkit_uri_scheme_response_set_http_headers(r, h);
    webkit_uri_scheme_request_finish_with_response(pedido, r);
    g_object_unref(r);
    g_object_unref(flujo);
    g_bytes_unref(b);
  }

  static WebKitWebView* vista_para_automatizacion(WebKitAutomationSession*, gpointer datos) {
    auto* s = static_cast<Shell*>(datos);
    return s->vista(VENTANA_PRINCIPAL);
  }

  static void automatizacion(WebKitWebContext*, WebKitAutomationSession* sesion, gpointer datos) {
    auto* s = static_cast<Shell*>(datos);
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, s->configuracion_.producto.c_str());
    webkit_application_info_set_version(info, 10, 1, 3);
    webkit_automation_session_set_application_info(sesion, info);
    webkit_application_info_unref(info);
    g_signal_connect(sesion, "create-web-view", G_CALLBACK(vista_para_automatizacion), s);
  }
};

Shell::Shell(const Configuracion& configuracion, Despachador& despachador, Actualizador& actualizador,
             OpcionesShell opciones)
    : configuracion_(configuracion),
      despachador_(despachador),
      actualizador_(actualizador),
      opciones_(std::move(opciones)),
      vivo_(std::make_shared<Shell*>(this)) {
  if (!opciones_.fuente) opciones_.fuente = fuente_incrustada();
  csp_ = configuracion_.texto_csp();
  csp_registro_ = configuracion_.texto_csp_registro();
  for (const auto& [directiva, fuentes] : configuracion_.csp_registro)
    if (directiva == "frame-src")
      for (const auto& f : fuentes) marcos_.push_back(f + "/");

  WebKitWebsiteDataManager* datos = nullptr;
  if (!opciones_.carpeta_datos_web.empty())
    datos = webkit_website_data_manager_new("base-data-directory", opciones_.carpeta_datos_web.c_str(),
                                            "base-cache-directory", opciones_.carpeta_cache_web.c_str(), nullptr);
  contexto_ = datos ? webkit_web_context_new_with_website_data_manager(datos) : webkit_web_context_new();
  if (datos) g_object_unref(datos);
  const std::string esquema(ESQUEMA);
  webkit_web_context_register_uri_scheme(contexto_, esquema.c_str(), &Enlaces::pedir_archivo, this, nullptr);
  WebKitSecurityManager* seguridad = webkit_web_context_get_security_manager(contexto_);
  // Seguro: crypto.randomUUID y crypto.subtle; con CORS: fetch a la nube desde este origen.
  webkit_security_manager_register_uri_scheme_as_secure(seguridad, esquema.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(seguridad, esquema.c_str());
  if (opciones_.automatizacion) {
    webkit_web_context_set_automation_allowed(contexto_, TRUE);
    g_signal_connect(contexto_, "automation-started", G_CALLBACK(&Enlaces::automatizacion), this);
  }
}

Shell::~Shell() {
  *vivo_ = nullptr;
  vivo_.reset();
  // Las ventanas que queden se destruyen sin avisar a nadie.
  auto ventanas = std::move(ventanas_);
  for (auto& [etiqueta, v] : ventanas) {
    g_signal_handlers_disconnect_by_data(v->ventana, v.get());
    g_signal_handlers_disconnect_by_data(v->vista, v.get());
    g_signal_handlers_disconnect_by_data(v->contenido, v.get());
    gtk_widget_destroy(v->ventana);
    g_object_unref(v->contenido);
  }
  if (contexto_) g_object_unref(contexto_);
}

bool Shell::navegacion_permitida(std::string_view etiqueta, std::string_view uri) const {
  if (empieza(uri, std::string(ORIGEN) + "/") || uri == "about:blank" || uri == "about:srcdoc") return true;
  // Solo la ventana de registro abre el marco de la verificación.
  if (etiqueta != VENTANA_REGISTRO) return false;
  return std::any_of(marcos_.begin(), marcos_.end(), [&](const std::string& m) { return empieza(uri, m); });
}

WebKitWebView* Shell::nueva_vista(Ventana& v) {
  v.contenido = webkit_user_content_manager_new();
  webkit_user_content_manager_register_script_message_handler_with_reply(v.contenido, "quelma", nullptr);
  g_signal_connect(v.contenido, "script-message-with-reply-received::quelma", G_CALLBACK(&Enlaces::mensaje), &v);
  // La página sabe qué ventana es (solo para dirigir sus operaciones; el host no le cree).
  const std::string guion = "window.__quelmaVentana = " + texto_json(v.etiqueta) + ";";
  WebKitUserScript* etiqueta = webkit_user_script_new(guion.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(v.contenido, etiqueta);
  webkit_user_script_unref(etiqueta);
  WebKitSettings* ajustes = webkit_settings_new_with_settings(
      "enable-developer-extras", static_cast<gboolean>(opciones_.depuracion),
      "enable-write-console-messages-to-stdout", static_cast<gboolean>(opciones_.automatizacion || opciones_.depuracion),
      "javascript-can-open-windows-automatically", FALSE, nullptr);
  auto* vista = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", contexto_, "user-content-manager",
                                             v.contenido, "settings", ajustes, "is-controlled-by-automation",
                                             static_cast<gboolean>(opciones_.automatizacion), nullptr));
  g_object_unref(ajustes);
  g_signal_connect(vista, "load-changed", G_CALLBACK(&Enlaces::carga), &v);
  g_signal_connect(vista, "decide-policy", G_CALLBACK(&Enlaces::decidir), &v);
  g_signal_connect(vista, "create", G_CALLBACK(&Enlaces::sin_ventana_nueva), &v);
  g_signal_connect(vista, "button-press-event", G_CALLBACK(&Enlaces::clic), &v);
  g_signal_connect(vista, "button-release-event", G_CALLBACK(&Enlaces::soltar), &v);
  if (!opciones_.depuracion) g_signal_connect(vista, "context-menu", G_CALLBACK(&Enlaces::sin_menu), &v);
  return vista;
}

Resultado<void> Shell::crear_principal() {
  const auto& p = configuracion_.principal;
  OpcionesVentana o;
  o.etiqueta = p.etiqueta;
  o.pagina = p.pagina;
  o.titulo = p.titulo;
  o.ancho = p.ancho;
  o.alto = p.alto;
  o.ancho_minimo = p.ancho_minimo;
  o.alto_minimo = p.alto_minimo;
  o.centrada = p.centrada;
  o.maximizada = p.maximizada;
  o.visible = p.visible;
  o.marco_nativo = p.marco_nativo;
  return crear_ventana(o);
}

Resultado<void> Shell::crear_ventana(const OpcionesVentana& o) {
  if (!etiqueta_valida(o.etiqueta)) return fallo("Etiqueta de ventana no válida: " + o.etiqueta);
  if (existe(o.etiqueta)) return fallo("Ya existe una ventana con la etiqueta " + o.etiqueta);
  auto v = std::make_unique<Ventana>();
  v->shell = this;
  v->etiqueta = o.etiqueta;
  GtkWidget* w = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  v->ventana = w;
  gtk_window_set_title(GTK_WINDOW(w), o.titulo.c_str());
  gtk_window_set_decorated(GTK_WINDOW(w), o.marco_nativo);
  gtk_window_set_default_size(GTK_WINDOW(w), o.ancho.value_or(800), o.alto.value_or(600));
  if (o.ancho_minimo > 0 || o.alto_minimo > 0) {
    GdkGeometry g{};
    g.min_width = o.ancho_minimo;
    g.min_height = o.alto_minimo;
    gtk_window_set_geometry_hints(GTK_WINDOW(w), nullptr, &g, GDK_HINT_MIN_SIZE);
  }
  if (o.centrada) gtk_window_set_position(GTK_WINDOW(w), GTK_WIN_POS_CENTER);
  if (o.x && o.y) gtk_window_move(GTK_WINDOW(w), *o.x, *o.y);
  if (o.maximizada) gtk_window_maximize(GTK_WINDOW(w));
  v->vista = nueva_vista(*v);
  gtk_container_add(GTK_CONTAINER(w), GTK_WIDGET(v->vista));
  gtk_widget_show(GTK_WIDGET(v->vista));
  g_signal_connect(w, "window-state-event", G_CALLBACK(&Enlaces::estado), v.get());
  g_signal_connect(w, "destroy", G_CALLBACK(&Enlaces::destruida), v.get());
  Ventana& ref = *v;
  ventanas_.emplace(o.etiqueta, std::move(v));
  const std::string uri = std::string(ORIGEN) + "/" + o.pagina;
  webkit_web_view_load_uri(ref.vista, uri.c_str());
  if (o.visible) gtk_widget_show(w);
  return {};
}

Shell::Ventana* Shell::buscar(std::string_view etiqueta) const {
  auto it = ventanas_.find(etiqueta);
  return it == ventanas_.end() ? nullptr : it->second.get();
}

bool Shell::existe(std::string_view etiqueta) const { return buscar(etiqueta) != nullptr; }

std::optional<bool> Shell::es_visible(std::string_view etiqueta) const {
  auto* v = buscar(etiqueta);
  if (!v) return std::nullopt;
  return gtk_widget_get_visible(v->ventana) != FALSE;
}

std::optional<bool> Shell::esta_minimizada(std::string_view etiqueta) const {
  auto* v = buscar(etiqueta);
  if (!v) return std::nullopt;
  return v->minimizada;
}

std::vector<std::string> Shell::etiquetas() const {
  std::vector<std::string> r;
  for (const auto& [e, v] : ventanas_) r.push_back(e);
  return r;
}

WebKitWebView* Shell::vista(std::string_view etiqueta) const {
  auto* v = buscar(etiqueta);
  return v ? v->vista : nullptr;
}

GtkWidget* Shell::ventana_gtk(std::string_view etiqueta) const {
  auto* v = buscar(etiqueta);
  return v ? v->ventana : nullptr;
}

void Shell::al_abrir_otra_instancia(const std::vector<std::string>&, const std::string&) {
  // La línea de órdenes y la carpeta del segundo arranque no cambian nada: solo se trae una ventana.
  traer_ventana_al_frente();
}

void Shell::traer_ventana_al_frente() {
  for (std::string_view etiqueta : {VENTANA_REGISTRO, VENTANA_PRINCIPAL}) {
    auto* v = buscar(etiqueta);
    if (!v) continue;
    if (!gtk_widget_get_visible(v->ventana)) continue;
    gtk_window_deiconify(GTK_WINDOW(v->ventana));
    presentar(v->ventana);
    return;
  }
}

// WebKitGTK no ofrece autollenado de formularios ni guardado de contraseñas: no hay ajuste que
// apagar y la vista conserva su comportamiento (no llena ni guarda nada).
static void desactivar_autollenado(WebKitWebView*) {}

void Shell::al_cargar_pagina(Ventana& v, bool termino) {
  if (!termino) {
    desactivar_autollenado(v.vista);
    v.escuchas.clear();  // la página nueva registra sus propios oyentes
    return;
  }
  if (v.etiqueta != VENTANA_PRINCIPAL) return;
  ++vigilantes_;
  std::weak_ptr<Shell*> vivo = vivo_;
  auto espera = opciones_.espera_vigilante;
  try {
    std::thread([vivo, espera] {
      std::this_thread::sleep_for(espera);
      en_hilo_principal([vivo] {
        auto s = vivo.lock();
        if (s && *s) (*s)->vigilar_ventana_principal();
      });
    }).detach();
  } catch (const std::system_error&) {
    // Sin recursos para otro hilo: esta carga se queda sin vigilante.
  }
}

void Shell::vigilar_ventana_principal() {
  if (existe(VENTANA_REGISTRO)) return;
  auto* v = buscar(VENTANA_PRINCIPAL);
  if (!v) return;
  if (!gtk_widget_get_visible(v->ventana)) gtk_widget_show(v->ventana);
}

void Shell::al_destruirse(const std::string& etiqueta) {
  auto it = ventanas_.find(etiqueta);
  if (it == ventanas_.end()) return;
  std::unique_ptr<Ventana> v = std::move(it->second);
  ventanas_.erase(it);
  g_signal_handlers_disconnect_by_data(v->contenido, v.get());
  g_signal_handlers_disconnect_by_data(v->vista, v.get());
  g_signal_handlers_disconnect_by_data(v->ventana, v.get());
  g_object_unref(v->contenido);
  emitir("ventana-destruida", "{\"etiqueta\":" + texto_json(etiqueta) + "}", etiqueta, std::nullopt);
  if (ventanas_.empty()) {
    if (opciones_.al_cerrar_ultima) opciones_.al_cerrar_ultima();
    else gtk_main_quit();
  }
}

void Shell::emitir(const std::string& evento, const std::string& datos_json, const std::string& origen,
                   const std::optional<std::string>& destino) {
  const std::string guion = "window.__quelmaEvento && window.__quelmaEvento({\"evento\":" + texto_json(evento) +
                            ",\"datos\":" + datos_json + ",\"origen\":" + texto_json(origen) + "});";
  for (auto& [etiqueta, v] : ventanas_) {
    if (destino && etiqueta != *destino) continue;
    if (!v->escuchas.contains(evento)) continue;
    webkit_web_view_evaluate_javascript(v->vista, guion.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
  }
}

void Shell::recibir_mensaje(Ventana& v, std::string mensaje, std::function<void(std::string)> contestar) {
  // El canal lo ve cualquier página de la vista: solo se contesta a las del esquema propio.
  const char* uri = webkit_web_view_get_uri(v.vista);
  if (!uri || !empieza(uri, std::string(ORIGEN) + "/")) {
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
    despachador_.llamar(v.etiqueta, m->nombre, std::move(m->args_json), [contestar](Respuesta r) {
      contestar(r.ok ? respuesta_ok(r.texto) : respuesta_error(r.texto));
    });
    return;
  }
  auto p = preparar_operacion(configuracion_, v.etiqueta, m->nombre, m->args_json);
  if (!p) {
    contestar(respuesta_error(p.error()));
    return;
  }
  ejecutar(*p, [contestar](bool ok, std::string texto) { contestar(ok ? respuesta_ok(texto) : respuesta_error(texto)); });
}

void Shell::ejecutar(const PeticionPlataforma& p, std::function<void(bool, std::string)> responder) {
  const std::string& o = p.operacion;
  auto nulo = [&] { responder(true, "null"); };
  auto logico = [&](bool b) { responder(true, b ? "true" : "false"); };

  if (o == op::listar_ventanas || o == op::listar_webviews) {
    responder(true, Json(etiquetas()).dump());
    return;
  }
  if (o == op::crear_ventana) {
    auto r = crear_ventana(p.nueva_ventana);
    if (r) nulo();
    else responder(false, r.error());
    return;
  }
  if (o == op::version_app) return responder(true, texto_json(configuracion_.version));
  if (o == op::nombre_app) return responder(true, texto_json(configuracion_.producto));
  if (o == op::identificador_app) return responder(true, texto_json(configuracion_.identificador));
  if (o == op::escuchar || o == op::dejar_de_escuchar) {
    auto* v = buscar(p.ventana);
    if (v) {
      if (o == op::escuchar) v->escuchas.insert(p.evento);
      else if (auto it = v->escuchas.find(p.evento); it != v->escuchas.end()) v->escuchas.erase(it);
    }
    return nulo();
  }
  if (o == op::emitir) {
    emitir(p.evento, p.datos_json, p.ventana, std::nullopt);
    return nulo();
  }
  if (o == op::emitir_a) {
    if (!existe(p.etiqueta)) return responder(false, "No existe la ventana " + p.etiqueta);
    emitir(p.evento, p.datos_json, p.ventana, p.etiqueta);
    return nulo();
  }
  if (o == op::abrir_url) {
    auto r = abrir_url_externa(p.url);
    if (r) nulo();
    else responder(false, r.error());
    return;
  }
  if (o == op::reiniciar) {
    auto r = reiniciar_proceso(opciones_.argumentos);
    return responder(false, r.error());
  }
  if (o == op::buscar_actualizacion || o == op::descargar_actualizacion || o == op::instalar_actualizacion) {
    // Revisar y descargar esperan a la red: corren en su hilo y contestan en el principal. El avance
    // de la descarga llega a la ventana que la pidió como evento, juntando trozos cada 100 ms.
    std::weak_ptr<Shell*> vivo = vivo_;
    Actualizador* actualizador = &actualizador_;
    std::string ventana = p.ventana;
    auto avisar = [vivo, ventana](std::uint64_t bytes, std::optional<std::uint64_t> total) {
      en_hilo_principal([vivo, ventana, bytes, total] {
        auto s = vivo.lock();
        if (!s || !*s) return;
        Json datos{{"bytes", bytes}, {"total", nullptr}};
        if (total) datos["total"] = *total;
        (*s)->emitir(std::string(EVENTO_PROGRESO_ACTUALIZACION), datos.dump(), ventana, ventana);
      });
    };
    try {
      std::thread([o, actualizador, avisar, responder = std::move(responder)] {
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
            if (bytes == 0 || ahora - ultimo >= std::chrono::milliseconds(100)) {
              avisar(juntos, total);
              juntos = 0;
              ultimo = ahora;
            }
          });
          if (juntos > 0) avisar(juntos, total);
        } else {
          r = actualizador->instalar();
        }
        en_hilo_principal([responder, r] { r ? responder(true, *r) : responder(false, r.error()); });
      }).detach();
    } catch (const std::system_error&) {
      responder(false, "no se pudo iniciar el actualizador");
    }
    return;
  }
  if (o == op::dialogo_abrir || o == op::dialogo_guardar) {
    auto* v = buscar(p.ventana);
    if (!v) return responder(false, "No existe la ventana " + p.ventana);
    abrir_dialogo(*v, p, std::move(responder));
    return;
  }

  // Operaciones sobre una ventana.
  auto* v = buscar(p.etiqueta);
  if (!v) return responder(false, "No existe la ventana " + p.etiqueta);
  GtkWindow* w = GTK_WINDOW(v->ventana);
  const int escala = gtk_widget_get_scale_factor(v->ventana);
  if (o == op::mostrar) {
    gtk_widget_show(v->ventana);
    return nulo();
  }
  if (o == op::ocultar) {
    gtk_widget_hide(v->ventana);
    return nulo();
  }
  if (o == op::cerrar) {
    // Se contesta antes: al cerrarse la propia ventana ya no habría a quién contestar.
    nulo();
    // Una ventana que nunca se mostró no tiene ventana de GDK y gtk_window_close no haría nada.
    if (gtk_widget_get_realized(v->ventana)) gtk_window_close(w);
    else gtk_widget_destroy(v->ventana);
    return;
  }
  if (o == op::minimizar) {
    gtk_window_iconify(w);
    return nulo();
  }
  if (o == op::desminimizar) {
    gtk_window_deiconify(w);
    return nulo();
  }
  if (o == op::alternar_maximizar) {
    if (gtk_window_is_maximized(w)) gtk_window_unmaximize(w);
    else gtk_window_maximize(w);
    return nulo();
  }
  if (o == op::arrastrar) {
    if (!v->hay_clic) return responder(false, "No hay un clic con el que arrastrar la ventana");
    gtk_window_begin_move_drag(w, static_cast<gint>(v->boton), v->x_raiz, v->y_raiz, v->tiempo);
    v->hay_clic = false;
    return nulo();
  }
  if (o == op::enfocar) {
    // Enfocar no muestra: una ventana oculta sigue oculta.
    if (gtk_widget_get_visible(v->ventana)) presentar(v->ventana);
    return nulo();
  }
  if (o == op::es_visible) return logico(gtk_widget_get_visible(v->ventana));
  if (o == op::esta_maximizada) return logico(gtk_window_is_maximized(w));
  if (o == op::esta_minimizada) return logico(v->minimizada);
  if (o == op::esta_enfocada) return logico(gtk_window_is_active(w));
  if (o == op::factor_escala) return responder(true, std::to_string(escala));
  if (o == op::posicion_exterior) {
    gint x = 0, y = 0;
    gtk_window_get_position(w, &x, &y);
    return responder(true, Json{{"x", x * escala}, {"y", y * escala}}.dump());
  }
  if (o == op::tamano_interior) {
    GtkWidget* vista = GTK_WIDGET(v->vista);
    int ancho = gtk_widget_get_allocated_width(vista), alto = gtk_widget_get_allocated_height(vista);
    if (ancho <= 1 || alto <= 1) gtk_window_get_size(w, &ancho, &alto);  // aún sin asignar (oculta)
    return responder(true, Json{{"ancho", ancho * escala}, {"alto", alto * escala}}.dump());
  }
  if (o == op::tamano_exterior) {
    gint ancho = 0, alto = 0;
    gtk_window_get_size(w, &ancho, &alto);
    return responder(true, Json{{"ancho", ancho * escala}, {"alto", alto * escala}}.dump());
  }
  if (o == op::titulo) return responder(true, texto_json(gtk_window_get_title(w) ? gtk_window_get_title(w) : ""));
  if (o == op::tema) {
    gboolean oscuro = FALSE;
    g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &oscuro, nullptr);
    return responder(true, oscuro ? "\"dark\"" : "\"light\"");
  }
  responder(false, "Command " + o + " not found");
}

void Shell::abrir_dialogo(Ventana& v, const PeticionPlataforma& p, std::function<void(bool, std::string)> responder) {
  const bool guardar = p.operacion == op::dialogo_guardar;
  const auto& d = p.dialogo;
  GtkFileChooserAction accion = guardar        ? GTK_FILE_CHOOSER_ACTION_SAVE
                                : d.directorio ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                               : GTK_FILE_CHOOSER_ACTION_OPEN;
  const std::string titulo = !d.titulo.empty() ? d.titulo : guardar ? "Guardar" : "Abrir";
  GtkWidget* dialogo = gtk_file_chooser_dialog_new(titulo.c_str(), GTK_WINDOW(v.ventana), accion, "_Cancelar",
                                                   GTK_RESPONSE_CANCEL, guardar ? "_Guardar" : "_Abrir",
                                                   GTK_RESPONSE_ACCEPT, nullptr);
  GtkFileChooser* selector = GTK_FILE_CHOOSER(dialogo);
  gtk_window_set_modal(GTK_WINDOW(dialogo), TRUE);
  gtk_file_chooser_set_local_only(selector, TRUE);
  if (!guardar) gtk_file_chooser_set_select_multiple(selector, d.multiple);
  if (guardar) gtk_file_chooser_set_do_overwrite_confirmation(selector, TRUE);
  std::vector<GtkFileFilter*> filtros;
  for (const auto& f : d.filtros) {
    GtkFileFilter* filtro = gtk_file_filter_new();
    gtk_file_filter_set_name(filtro, f.nombre.c_str());
    for (const auto& e : f.extensiones) gtk_file_filter_add_pattern(filtro, patron(e).c_str());
    gtk_file_chooser_add_filter(selector, filtro);
    filtros.push_back(filtro);
  }
  if (!d.ruta_predeterminada.empty()) {
    namespace fs = std::filesystem;
    fs::path ruta(d.ruta_predeterminada);
    std::error_code ec;
    if (fs::is_directory(ruta, ec)) {
      gtk_file_chooser_set_current_folder(selector, ruta.c_str());
    } else {
      if (ruta.has_parent_path() && fs::is_directory(ruta.parent_path(), ec))
        gtk_file_chooser_set_current_folder(selector, ruta.parent_path().c_str());
      if (guardar && ruta.has_filename()) gtk_file_chooser_set_current_name(selector, ruta.filename().c_str());
    }
  }

  struct Estado {
    std::function<void(bool, std::string)> responder;
    std::vector<FiltroDialogo> filtros_pedidos;
    std::vector<GtkFileFilter*> filtros;
    bool guardar;
    bool multiple;
  };
  auto* estado = new Estado{std::move(responder), d.filtros, std::move(filtros), guardar, d.multiple && !guardar};
  g_signal_connect_data(
      dialogo, "response",
      G_CALLBACK(+[](GtkDialog* dialogo, gint respuesta, gpointer datos) {
        auto* e = static_cast<Estado*>(datos);
        GtkFileChooser* selector = GTK_FILE_CHOOSER(dialogo);
        if (respuesta != GTK_RESPONSE_ACCEPT) {
          e->responder(true, "null");
          gtk_widget_destroy(GTK_WIDGET(dialogo));
          return;
        }
        if (e->multiple) {
          Json lista = Json::array();
          GSList* nombres = gtk_file_chooser_get_filenames(selector);
          for (GSList* n = nombres; n; n = n->next) lista.push_back(static_cast<char*>(n->data));
          g_slist_free_full(nombres, g_free);
          e->responder(true, lista.dump(-1, ' ', false, Json::error_handler_t::replace));
          gtk_widget_destroy(GTK_WIDGET(dialogo));
          return;
        }
        char* nombre = gtk_file_chooser_get_filename(selector);
        std::string ruta = nombre ? nombre : "";
        g_free(nombre);
        if (ruta.empty()) return;  // nada elegido: el diálogo sigue abierto
        if (e->guardar) {
          int elegido = -1;
          GtkFileFilter* actual = gtk_file_chooser_get_filter(selector);
          for (size_t i = 0; i < e->filtros.size(); ++i)
            if (e->filtros[i] == actual) elegido = static_cast<int>(i);
          std::string final_ = con_extension(ruta, e->filtros_pedidos, elegido);
          std::error_code ec;
          // GTK ya preguntó por el nombre escrito; con la extensión añadida el archivo es otro.
          if (final_ != ruta && std::filesystem::exists(final_, ec)) {
            GtkWidget* pregunta = gtk_message_dialog_new(
                GTK_WINDOW(dialogo), GTK_DIALOG_MODAL, GTK_MESSAGE_QUESTION, GTK_BUTTONS_YES_NO,
                "Ya existe un archivo llamado «%s». ¿Quieres reemplazarlo?",
                std::filesystem::path(final_).filename().c_str());
            gint r = gtk_dialog_run(GTK_DIALOG(pregunta));
            gtk_widget_destroy(pregunta);
            if (r != GTK_RESPONSE_YES) return;  // se queda abierto para elegir otro nombre
          }
          ruta = final_;
        }
        e->responder(true, texto_json(ruta));
        gtk_widget_destroy(GTK_WIDGET(dialogo));
      }),
      estado, +[](gpointer datos, GClosure*) { delete static_cast<Estado*>(datos); }, GConnectFlags(0));
  gtk_widget_show(dialogo);
}

}  // namespace quelma
