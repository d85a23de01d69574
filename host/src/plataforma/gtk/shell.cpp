// Las ventanas de la aplicación sobre GTK: crearlas con su vista, seguir su estado, los eventos
// entre ellas, la carga de página y el vigilante que muestra `main`.
#include "plataforma/gtk/shell.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

#include <memory>
#include <nlohmann/json.hpp>
#include <system_error>
#include <thread>

#include "comandos/despachador.hpp"
#include "configuracion/configuracion.hpp"
#include "plataforma/gtk/interno.hpp"
#include "plataforma/tabla_operaciones.hpp"

namespace quelma {

using Json = nlohmann::json;

namespace gtk {

// Returns the text with its quotes and escapes, so it can be spliced straight into script source:
// a"b comes out as "a\"b". The replace handler swaps invalid UTF-8 for U+FFFD; the default handler
// would throw in the middle of an event.
std::string texto_json(std::string_view s) {
  return Json(std::string(s)).dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Runs f at once, before returning, when the caller already owns the default main context;
// otherwise it is queued there. Don't hold a lock across this call that f also takes.
void en_hilo_principal(std::function<void()> f) {
  // The function goes to the heap because GLib carries only a raw pointer and this call may return
  // before f runs.
  auto* caja = new std::function<void()>(std::move(f));
  g_main_context_invoke(
      nullptr,
      [](gpointer d) -> gboolean {
        // Takes the box back, so it is freed even if the function throws.
        std::unique_ptr<std::function<void()>> f(static_cast<std::function<void()>*>(d));
        (*f)();
        // Removing the source makes this a single run; a second one would use the freed box.
        return G_SOURCE_REMOVE;
      },
      caja);
}

// A window that isn't realized has no GdkWindow, and other backends have no X server clock; in
// both cases GDK_CURRENT_TIME stays.
void presentar(GtkWidget* w) {
  guint32 t = GDK_CURRENT_TIME;
#ifdef GDK_WINDOWING_X11
  GdkWindow* gw = gtk_widget_get_window(w);
  if (gw && GDK_IS_X11_WINDOW(gw)) t = gdk_x11_get_server_time(gw);
#endif
  gtk_window_present_with_time(GTK_WINDOW(w), t);
}

}  // namespace gtk

// Señales de las ventanas y vistas hacia el Shell.
struct EnlacesVista {
  // Only the two ends of a load matter; redirects and commits are ignored. WebKit also reports
  // FINISHED after a failed load, so a page that couldn't load still reaches al_cargar_pagina with
  // true.
  static void carga(WebKitWebView*, WebKitLoadEvent evento, gpointer datos) {
    auto* v = static_cast<VentanaGtk*>(datos);
    if (evento == WEBKIT_LOAD_STARTED)
      v->shell->al_cargar_pagina(*v, false);
    else if (evento == WEBKIT_LOAD_FINISHED)
      v->shell->al_cargar_pagina(*v, true);
  }

  // TRUE tells WebKit the decision is already made here; FALSE leaves it to the default handling,
  // which is where permitted navigations and response decisions end up.
  static gboolean decidir(WebKitWebView*, WebKitPolicyDecision* d, WebKitPolicyDecisionType tipo, gpointer datos) {
    auto* v = static_cast<VentanaGtk*>(datos);
    // Requests for a new window are refused whatever their address, before the navigation check.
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

  // Returning TRUE keeps the menu from appearing. It is connected only when debugging is off.
  static gboolean sin_menu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*, gpointer) {
    return TRUE;
  }

  // With no view returned, WebKit opens nothing for the page's request.
  static GtkWidget* sin_ventana_nueva(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

  // Keeps what arrastrar will need later, since the page's drag request arrives without the GDK
  // event. FALSE lets the click go on to the page.
  static gboolean clic(GtkWidget*, GdkEventButton* e, gpointer datos) {
    auto* v = static_cast<VentanaGtk*>(datos);
    // Double and triple clicks arrive as extra events of another type; skipping them keeps the
    // data of the real press.
    if (e->type == GDK_BUTTON_PRESS) {
      v->hay_clic = true;
      v->boton = e->button;
      v->x_raiz = static_cast<gint>(e->x_root);
      v->y_raiz = static_cast<gint>(e->y_root);
      v->tiempo = e->time;
    }
    return FALSE;
  }

  // Once the button is up there is nothing to drag with, so a late arrastrar fails instead of
  // starting a move.
  static gboolean soltar(GtkWidget*, GdkEventButton*, gpointer datos) {
    static_cast<VentanaGtk*>(datos)->hay_clic = false;
    return FALSE;
  }

  // The flag follows what the window system reports, not what was asked for, so it also catches
  // minimizing done from outside the application.
  static gboolean estado(GtkWidget*, GdkEventWindowState* e, gpointer datos) {
    static_cast<VentanaGtk*>(datos)->minimizada = (e->new_window_state & GDK_WINDOW_STATE_ICONIFIED) != 0;
    return FALSE;
  }

  static void destruida(GtkWidget*, gpointer datos) {
    auto* v = static_cast<VentanaGtk*>(datos);
    // Copied because al_destruirse removes and frees the record that owns this string.
    std::string etiqueta = v->etiqueta;
    v->shell->al_destruirse(etiqueta);
  }

  // Automation drives the main window's existing view instead of getting a new one; the result is
  // null if that window is gone.
  static WebKitWebView* vista_para_automatizacion(WebKitAutomationSession*, gpointer datos) {
    auto* s = static_cast<Shell*>(datos);
    return s->vista(VENTANA_PRINCIPAL);
  }

  static void automatizacion(WebKitWebContext*, WebKitAutomationSession* sesion, gpointer datos) {
    auto* s = static_cast<Shell*>(datos);
    Propio<WebKitApplicationInfo, webkit_application_info_unref> info(webkit_application_info_new());
    webkit_application_info_set_name(info.get(), s->configuracion_.producto.c_str());
    webkit_application_info_set_version(info.get(), 10, 1, 3);
    webkit_automation_session_set_application_info(sesion, info.get());
    g_signal_connect(sesion, "create-web-view", G_CALLBACK(vista_para_automatizacion), s);
  }
};

// Prepares what views depend on: the file source, the policy text, the frame origins and the web
// context with its scheme. No window is created here; crear_principal does that afterwards.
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
  // Origins are compared as prefixes, so the final slash matters: without it, a longer host that
  // merely begins with an allowed one would match too.
  for (const auto& [directiva, fuentes] : configuracion_.csp_registro)
    if (directiva == "frame-src")
      for (const auto& f : fuentes) marcos_.push_back(f + "/");

  // The data folder alone decides: if it is empty, the cache folder is ignored as well and WebKit
  // uses its own locations.
  ObjetoG<WebKitWebsiteDataManager> datos;
  if (!opciones_.carpeta_datos_web.empty())
    datos.reset(webkit_website_data_manager_new("base-data-directory", opciones_.carpeta_datos_web.c_str(),
                                                "base-cache-directory", opciones_.carpeta_cache_web.c_str(), nullptr));
  contexto_.reset(datos ? webkit_web_context_new_with_website_data_manager(datos.get()) : webkit_web_context_new());
  // El idioma de la vista es el de la aplicación, no el del proceso: con él salen en español y con
  // el día primero los campos de fecha nativos, `navigator.language` y el formato por omisión de Intl.
  const char* const idiomas[] = {"es-MX", nullptr};
  webkit_web_context_set_preferred_languages(contexto_.get(), idiomas);
  registrar_esquema();
  if (opciones_.automatizacion) {
    webkit_web_context_set_automation_allowed(contexto_.get(), TRUE);
    g_signal_connect(contexto_.get(), "automation-started", G_CALLBACK(&EnlacesVista::automatizacion), this);
  }
}

// Must run on the main thread, where the pending callbacks check vivo_. Nulling the pointer also
// covers a callback that already holds a shared copy; resetting it makes later locks fail.
Shell::~Shell() {
  *vivo_ = nullptr;
  vivo_.reset();
  // Las ventanas que queden se destruyen sin avisar a nadie; sus vistas sueltan su contenido al
  // salir de aquí, antes que el contexto web.
  auto ventanas = std::move(ventanas_);
  // Handlers go before the widget is destroyed. Otherwise destruida would call al_destruirse,
  // which notifies and may quit the main loop during teardown.
  for (auto& [etiqueta, v] : ventanas) {
    g_signal_handlers_disconnect_by_data(v->ventana, v.get());
    g_signal_handlers_disconnect_by_data(v->vista, v.get());
    g_signal_handlers_disconnect_by_data(v->contenido.get(), v.get());
    gtk_widget_destroy(v->ventana);
  }
}

// Keeps the address of v as data for every signal, so the record must not move while the view
// lives; crear_ventana allocates it on the heap for that. The view returned still needs a
// container to take ownership of it.
WebKitWebView* Shell::nueva_vista(VentanaGtk& v) {
  // The content manager comes first because the channel, the scripts and the view all hang from
  // it.
  v.contenido.reset(webkit_user_content_manager_new());
  conectar_canal(v);
  // La página sabe qué ventana es (solo para dirigir sus operaciones; el host no le cree).
  const std::string guion = "window.__quelmaVentana = " + gtk::texto_json(v.etiqueta) + ";";
  // Injected at document start so the page's own scripts already find the value, and only in the
  // top frame, so embedded frames don't receive it.
  Propio<WebKitUserScript, webkit_user_script_unref> etiqueta(
      webkit_user_script_new(guion.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr));
  webkit_user_content_manager_add_script(v.contenido.get(), etiqueta.get());
  // En una prueba de punta a punta con su propia nube local, la página habla con esa y no con la compilada.
  if (!configuracion_.nube_de_prueba.empty()) {
    const std::string nube = "window.__quelmaNubeDePrueba = " + gtk::texto_json(configuracion_.nube_de_prueba) + ";";
    Propio<WebKitUserScript, webkit_user_script_unref> guion_nube(
        webkit_user_script_new(nube.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr));
    webkit_user_content_manager_add_script(v.contenido.get(), guion_nube.get());
  }
  ObjetoG<WebKitSettings> ajustes(webkit_settings_new_with_settings(
      "enable-developer-extras", static_cast<gboolean>(opciones_.depuracion), "enable-write-console-messages-to-stdout",
      static_cast<gboolean>(opciones_.automatizacion || opciones_.depuracion),
      "javascript-can-open-windows-automatically", FALSE, nullptr));
  // The context, the content manager and the automation flag can only be set at construction,
  // which is why g_object_new is used with everything ready.
  auto* vista = WEBKIT_WEB_VIEW(g_object_new(
      WEBKIT_TYPE_WEB_VIEW, "web-context", contexto_.get(), "user-content-manager", v.contenido.get(), "settings",
      ajustes.get(), "is-controlled-by-automation", static_cast<gboolean>(opciones_.automatizacion), nullptr));
  g_signal_connect(vista, "load-changed", G_CALLBACK(&EnlacesVista::carga), &v);
  g_signal_connect(vista, "decide-policy", G_CALLBACK(&EnlacesVista::decidir), &v);
  g_signal_connect(vista, "create", G_CALLBACK(&EnlacesVista::sin_ventana_nueva), &v);
  g_signal_connect(vista, "button-press-event", G_CALLBACK(&EnlacesVista::clic), &v);
  g_signal_connect(vista, "button-release-event", G_CALLBACK(&EnlacesVista::soltar), &v);
  if (!opciones_.depuracion) g_signal_connect(vista, "context-menu", G_CALLBACK(&EnlacesVista::sin_menu), &v);
  return vista;
}

// Position is left unset, so only the centered option or the window manager places the window.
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

// Both checks come before any GTK object exists, so a failure leaves nothing to undo. Success
// means the load has started, not that the page is ready.
Resultado<void> Shell::crear_ventana(const OpcionesVentana& o) {
  if (!etiqueta_valida(o.etiqueta)) return fallo("Etiqueta de ventana no válida: " + o.etiqueta);
  if (existe(o.etiqueta)) return fallo("Ya existe una ventana con la etiqueta " + o.etiqueta);
  auto v = std::make_unique<VentanaGtk>();
  v->shell = this;
  v->etiqueta = o.etiqueta;
  GtkWidget* w = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  v->ventana = w;
  gtk_window_set_title(GTK_WINDOW(w), o.titulo.c_str());
  gtk_window_set_decorated(GTK_WINDOW(w), o.marco_nativo);
  gtk_window_set_default_size(GTK_WINDOW(w), o.ancho.value_or(800), o.alto.value_or(600));
  // One positive minimum is enough to set the hint; the other is passed as it is. With 400 and 0,
  // only the width is really limited.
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
  // Showing the window doesn't show its children, so the view is made visible now, even if the
  // window stays hidden.
  gtk_widget_show(GTK_WIDGET(v->vista));
  g_signal_connect(w, "window-state-event", G_CALLBACK(&EnlacesVista::estado), v.get());
  g_signal_connect(w, "destroy", G_CALLBACK(&EnlacesVista::destruida), v.get());
  // The reference stays valid after v is moved, because the map takes over the pointer and the
  // object keeps its address.
  VentanaGtk& ref = *v;
  // Registered before loading, so lookups by label already find the window when its first load
  // signals arrive.
  ventanas_.emplace(o.etiqueta, std::move(v));
  const std::string uri = std::string(ORIGEN) + "/" + o.pagina;
  webkit_web_view_load_uri(ref.vista, uri.c_str());
  if (o.visible) gtk_widget_show(w);
  return {};
}

// The pointer is borrowed: it is good until al_destruirse removes that window, so don't keep it
// across returns to the main loop.
VentanaGtk* Shell::buscar(std::string_view etiqueta) const {
  auto it = ventanas_.find(etiqueta);
  return it == ventanas_.end() ? nullptr : it->second.get();
}

bool Shell::existe(std::string_view etiqueta) const { return buscar(etiqueta) != nullptr; }

// No value means there is no such window, which is different from a hidden one. A minimized window
// still counts as visible.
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

// A copy in label order, so the caller can create or close windows while going through it.
std::vector<std::string> Shell::etiquetas() const {
  std::vector<std::string> r;
  r.reserve(ventanas_.size());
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

// Registration is tried before main, and the first visible one wins. A hidden window is never
// shown from here; if neither is visible, nothing happens.
void Shell::traer_ventana_al_frente() {
  for (std::string_view etiqueta : {VENTANA_REGISTRO, VENTANA_PRINCIPAL}) {
    auto* v = buscar(etiqueta);
    if (!v) continue;
    if (!gtk_widget_get_visible(v->ventana)) continue;
    gtk_window_deiconify(GTK_WINDOW(v->ventana));
    gtk::presentar(v->ventana);
    return;
  }
}

// WebKitGTK no ofrece autollenado de formularios ni guardado de contraseñas: no hay ajuste que
// apagar y la vista conserva su comportamiento (no llena ni guarda nada).
static void desactivar_autollenado(WebKitWebView*) {}

// The start of a load drops the old page's subscriptions in any window. The end of one matters
// only for main: each finished load starts its own watcher, so three reloads leave three
// independent timers.
void Shell::al_cargar_pagina(VentanaGtk& v, bool termino) {
  if (!termino) {
    desactivar_autollenado(v.vista);
    v.escuchas.clear();  // la página nueva registra sus propios oyentes
    return;
  }
  if (v.etiqueta != VENTANA_PRINCIPAL) return;
  // Counted before trying the thread, so it includes a watcher that couldn't start.
  ++vigilantes_;
  // The detached thread can outlive the Shell, so it carries only a weak reference and a copy of
  // the wait, never this.
  std::weak_ptr<Shell*> vivo = vivo_;
  auto espera = opciones_.espera_vigilante;
  try {
    std::thread([vivo, espera] {
      std::this_thread::sleep_for(espera);
      // The wait happens off the main thread, but the liveness check and the call happen on it, so
      // the Shell can't be destroyed between them.
      gtk::en_hilo_principal([vivo] {
        auto s = vivo.lock();
        if (s && *s) (*s)->vigilar_ventana_principal();
      });
    }).detach();
  } catch (const std::system_error&) {  // NOLINT(bugprone-empty-catch): no hay nada más que hacer.
    // Sin recursos para otro hilo: esta carga se queda sin vigilante.
  }
}

// Shows main if its page hasn't done so within the wait. A registration window, even a hidden one,
// cancels this, as does main being closed; if already visible, it is left alone.
void Shell::vigilar_ventana_principal() {
  if (existe(VENTANA_REGISTRO)) return;
  auto* v = buscar(VENTANA_PRINCIPAL);
  if (!v) return;
  if (!gtk_widget_get_visible(v->ventana)) gtk_widget_show(v->ventana);
}

// Runs inside the widget's destroy signal, before GTK tears down the children, so the view can
// still be disconnected.
void Shell::al_destruirse(const std::string& etiqueta) {
  auto it = ventanas_.find(etiqueta);
  if (it == ventanas_.end()) return;
  // Taken out of the map first: emitir then skips the dead window and the empty check is right,
  // while the record survives until this function returns.
  std::unique_ptr<VentanaGtk> v = std::move(it->second);
  ventanas_.erase(it);
  g_signal_handlers_disconnect_by_data(v->contenido.get(), v.get());
  g_signal_handlers_disconnect_by_data(v->vista, v.get());
  g_signal_handlers_disconnect_by_data(v->ventana, v.get());
  emitir("ventana-destruida", "{\"etiqueta\":" + gtk::texto_json(etiqueta) + "}", etiqueta, std::nullopt);
  // Comes last, after the remaining windows have been told.
  if (ventanas_.empty()) {
    if (opciones_.al_cerrar_ultima)
      opciones_.al_cerrar_ultima();
    else
      gtk_main_quit();
  }
}

// datos_json is inserted as is, so it must already be valid JSON; the event and origin are quoted
// here. A page that hasn't defined the receiver ignores the call, and no result is awaited.
void Shell::emitir(const std::string& evento, const std::string& datos_json, const std::string& origen,
                   const std::optional<std::string>& destino) {
  const std::string guion = "window.__quelmaEvento && window.__quelmaEvento({\"evento\":" + gtk::texto_json(evento) +
                            ",\"datos\":" + datos_json + ",\"origen\":" + gtk::texto_json(origen) + "});";
  for (auto& [etiqueta, v] : ventanas_) {
    if (destino && etiqueta != *destino) continue;
    // Two subscriptions to the same event in one page still give a single delivery here.
    if (!v->escuchas.contains(evento)) continue;
    webkit_web_view_evaluate_javascript(v->vista, guion.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
  }
}

plataforma::Ventana* Shell::ventana(std::string_view etiqueta) { return buscar(etiqueta); }

// Gives other threads two ways back: one just runs a function on the main thread, the other also
// hands it the windows. The second silently drops the function if the Shell is gone by then.
plataforma::Regreso Shell::regreso() {
  std::weak_ptr<Shell*> vivo = vivo_;
  return {gtk::en_hilo_principal, [vivo](std::function<void(plataforma::Ventanas&)> funcion) {
            gtk::en_hilo_principal([vivo, funcion = std::move(funcion)] {
              auto s = vivo.lock();
              if (s && *s) funcion(**s);
            });
          }};
}

void Shell::ejecutar(const PeticionPlataforma& p, plataforma::Contestar responder) {
  // This is a local, so nothing that answers after this call returns can rely on it.
  plataforma::EntornoOperaciones entorno{*this, configuracion_, actualizador_, opciones_.argumentos};
  plataforma::ejecutar_operacion(entorno, p, std::move(responder));
}

}  // namespace quelma
