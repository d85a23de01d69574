// Ventanas reales de GTK y WebKit (necesitan pantalla: bajo `make test`, Xvfb con openbox): el
// vigilante de `main`, traer una ventana al frente en un segundo arranque, el esquema propio y la
// negativa a navegar fuera de él.
#include "plataforma/gtk/shell.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <sys/file.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "base_datos/base_datos.hpp"
#include "comandos/despachador.hpp"
#include "configuracion/configuracion.hpp"
#include "plataforma/actualizador.hpp"

using namespace quelma;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// Set once per suite by SetUpTestSuite. It stays false when DISPLAY is missing or empty, or when
// GTK can't open the display, and SetUp then skips each case.
bool hay_pantalla = false;

// Gira el bucle de GTK hasta que se cumpla `condicion` o pase `limite`.
bool girar_hasta(const std::function<bool()>& condicion, std::chrono::milliseconds limite) {
  auto fin = std::chrono::steady_clock::now() + limite;
  while (std::chrono::steady_clock::now() < fin) {
    // FALSE makes each iteration non-blocking, so this drains whatever is ready and then looks at
    // the condition. The deadline is only checked between drains.
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    if (condicion()) return true;
    std::this_thread::sleep_for(5ms);
  }
  // One last look after the deadline: the condition may have come true during the final sleep, and
  // with a limit of zero this is the only check.
  return condicion();
}

// The condition never holds, so the full time is spent turning the loop. Cases use it to show that
// something does not happen.
void girar(std::chrono::milliseconds t) {
  girar_hasta([] { return false; }, t);
}

// Makes an asynchronous WebKit call look synchronous. The callback runs inside girar_hasta on this
// same thread, so estado needs no lock. A script that throws comes back as text starting with
// "error: ".
std::string evaluar(WebKitWebView* vista, const std::string& guion) {
  struct Estado {
    bool listo = false;
    std::string valor;
  } estado;
  // The -1 says the script is null-terminated, and the null world name runs it in the page's own
  // world, so it sees the same window globals as the page.
  webkit_web_view_evaluate_javascript(
      vista, guion.c_str(), -1, nullptr, nullptr, nullptr,
      [](GObject* o, GAsyncResult* r, gpointer d) {
        auto* e = static_cast<Estado*>(d);
        GError* error = nullptr;
        JSCValue* v = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(o), r, &error);
        if (v) {
          // Results of every type become text, which is why callers compare with "true" or
          // "undefined". The string and the JSCValue both belong to this callback and are released
          // here.
          char* s = jsc_value_to_string(v);
          e->valor = s ? s : "";
          g_free(s);
          g_object_unref(v);
        } else {
          e->valor = std::string("error: ") + (error ? error->message : "?");
          g_clear_error(&error);
        }
        e->listo = true;
      },
      &estado);
  girar_hasta([&] { return estado.listo; }, 5s);
  return estado.valor;
}

class Ventanas : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const char* d = std::getenv("DISPLAY");
    // gtk_init_check reports failure where gtk_init would end the process, so a missing display
    // leads to skipped cases.
    if (d && *d) hay_pantalla = gtk_init_check(nullptr, nullptr);
  }

  void SetUp() override {
    if (!hay_pantalla) GTEST_SKIP() << "sin pantalla (DISPLAY)";
    // ctest corre cada caso en su proceso y en paralelo, todos en la misma pantalla: el foco y el
    // minimizado de una ventana no deben depender de otro caso que corre a la vez.
    turno = open("/tmp/quelma-pruebas-ventanas.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(turno, 0);
    // Blocks until the case holding the lock finishes. The lock goes with the open descriptor, so
    // it is released by the close in TearDown or when the process dies.
    ASSERT_EQ(flock(turno, LOCK_EX), 0);
    // mkdtemp writes the final name over the X characters, so this has to be a writable array.
    char plantilla[] = "/tmp/quelma-ventanas-XXXXXX";
    ASSERT_NE(mkdtemp(plantilla), nullptr);
    datos = plantilla;
    configuracion = std::make_unique<Configuracion>(*contexto_generado());
    despachador = std::make_unique<Despachador>(*configuracion, base);
    actualizador = std::make_unique<Actualizador>(configuracion->actualizador);
    OpcionesShell o;
    // The waits in the cases are chosen around this value: 150 ms falls before the watcher acts,
    // and 900 ms is well past it.
    o.espera_vigilante = 400ms;
    o.carpeta_datos_web = (datos / "web").string();
    o.carpeta_cache_web = (datos / "cache").string();
    // Closing the last window has nothing to stop here, because the cases turn the loop by hand
    // and never enter gtk_main.
    o.al_cerrar_ultima = [] {};
    // Serves tiny pages from memory: a path starting with /registro gets the title "registro", any
    // other gets "principal". Neither page shows its own window, so main stays hidden until the
    // watcher or the test shows it.
    o.fuente = [](std::string_view ruta) -> std::optional<ArchivoServido> {
      std::string titulo = ruta.starts_with("/registro") ? "registro" : "principal";
      return ArchivoServido{"<!doctype html><meta charset=utf-8><title>" + titulo + "</title><p>" + titulo,
                            "text/html"};
    };
    shell = std::make_unique<Shell>(*configuracion, *despachador, *actualizador, std::move(o));
  }

  void TearDown() override {
    // The shell goes first, while the dispatcher and the configuration it was given still exist.
    // The loop then turns briefly so that pending GTK events are handled before the rest is
    // removed. GoogleTest also calls TearDown after a skipped SetUp, hence the guards on datos and
    // turno.
    shell.reset();
    if (hay_pantalla) girar(50ms);
    despachador.reset();
    if (!datos.empty()) fs::remove_all(datos);
    if (turno >= 0) close(turno);
  }

  // Crea `main` como en el arranque y espera a que termine de cargar su página.
  void arrancar() {
    ASSERT_TRUE(shell->crear_principal());
    // The count of started watchers doubles as the page-loaded signal: 1 after the first load, 2
    // after a reload.
    ASSERT_TRUE(girar_hasta([&] { return shell->vigilantes_iniciados() >= 1; }, 10s)) << "la página no cargó";
  }

  void crear_registro(bool visible) {
    OpcionesVentana o;
    o.etiqueta = "registro";
    o.pagina = "registro.html";
    o.titulo = "Crear cuenta · Quelma";
    o.ancho_minimo = 800;
    o.alto_minimo = 600;
    o.marco_nativo = false;
    o.visible = visible;
    ASSERT_TRUE(shell->crear_ventana(o));
  }

  // Focus is granted by the window manager some time after it is requested, so callers poll this
  // through girar_hasta.
  bool activa(std::string_view etiqueta) { return gtk_window_is_active(GTK_WINDOW(shell->ventana_gtk(etiqueta))); }

  int turno = -1;
  fs::path datos;
  BaseDatos base;
  std::unique_ptr<Configuracion> configuracion;
  std::unique_ptr<Despachador> despachador;
  std::unique_ptr<Actualizador> actualizador;
  std::unique_ptr<Shell> shell;
};

TEST_F(Ventanas, MainNaceOcultaYElVigilanteLaMuestraSiLaPaginaNoLoHizo) {
  arrancar();
  EXPECT_EQ(shell->es_visible("main"), false);
  girar(150ms);
  EXPECT_EQ(shell->es_visible("main"), false);  // todavía no pasa la espera
  EXPECT_TRUE(girar_hasta([&] { return shell->es_visible("main") == true; }, 3s));
  EXPECT_TRUE(girar_hasta([&] { return gtk_window_is_maximized(GTK_WINDOW(shell->ventana_gtk("main"))); }, 3s));
  EXPECT_FALSE(gtk_window_get_decorated(GTK_WINDOW(shell->ventana_gtk("main"))));
}

TEST_F(Ventanas, ConVentanaDeRegistroElVigilanteNoTocaMain) {
  arrancar();
  crear_registro(false);  // existe aunque esté oculta
  // More than twice the 400 ms wait, so the watcher has already had its chance to show main.
  girar(900ms);
  EXPECT_EQ(shell->es_visible("main"), false);
}

TEST_F(Ventanas, RegistroAbiertoYMainOcultadaPorLaInterfazSeQuedanAsi) {
  arrancar();
  gtk_widget_show(shell->ventana_gtk("main"));
  webkit_web_view_reload(shell->vista("main"));
  // Waiting for the second watcher ensures that the 900 ms below cover its whole wait, not just
  // that of the first one.
  ASSERT_TRUE(girar_hasta([&] { return shell->vigilantes_iniciados() >= 2; }, 10s));
  crear_registro(true);
  gtk_widget_hide(shell->ventana_gtk("main"));
  girar(900ms);
  EXPECT_EQ(shell->es_visible("main"), false);
  EXPECT_EQ(shell->es_visible("registro"), true);
}

TEST_F(Ventanas, RecargarMainVisibleArrancaOtroVigilanteQueNoHaceNada) {
  arrancar();
  gtk_widget_show(shell->ventana_gtk("main"));
  webkit_web_view_reload(shell->vista("main"));
  ASSERT_TRUE(girar_hasta([&] { return shell->vigilantes_iniciados() >= 2; }, 10s));
  girar(900ms);
  EXPECT_EQ(shell->es_visible("main"), true);
  // Also checks that the reload did not create another window.
  EXPECT_EQ(shell->etiquetas(), (std::vector<std::string>{"main"}));
}

TEST_F(Ventanas, SegundoArranqueConRegistroVisibleLoEnfocaYDejaMainOculta) {
  arrancar();
  crear_registro(true);
  ASSERT_TRUE(girar_hasta([&] { return activa("registro"); }, 3s));
  // Otra ventana se lleva el foco, como si el usuario hubiera cambiado de programa.
  GtkWidget* otra = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_widget_show(otra);
  gtk_window_present(GTK_WINDOW(otra));
  // registro must really lose the focus first; otherwise the final check could pass without the
  // second launch having done anything.
  ASSERT_TRUE(girar_hasta([&] { return !activa("registro"); }, 3s));
  gtk_window_iconify(GTK_WINDOW(shell->ventana_gtk("registro")));
  ASSERT_TRUE(girar_hasta([&] { return shell->esta_minimizada("registro") == true; }, 3s));

  shell->al_abrir_otra_instancia({"quelma"}, "/");
  // Restoring and focusing arrive as separate events, so both must hold at the same moment.
  EXPECT_TRUE(girar_hasta([&] { return shell->esta_minimizada("registro") == false && activa("registro"); }, 3s));
  EXPECT_EQ(shell->es_visible("main"), false);
  gtk_widget_destroy(otra);
}

TEST_F(Ventanas, SegundoArranqueConMainTodaviaOcultaNoTraeNada) {
  arrancar();
  shell->al_abrir_otra_instancia({"quelma"}, "/");
  // Shorter than the watcher's 400 ms, so that main is not shown by the watcher while this case
  // checks the second launch.
  girar(200ms);
  EXPECT_EQ(shell->es_visible("main"), false);
}

TEST_F(Ventanas, SegundoArranqueConMainMinimizadaLaRestauraYEnfoca) {
  arrancar();
  gtk_widget_show(shell->ventana_gtk("main"));
  ASSERT_TRUE(girar_hasta([&] { return activa("main"); }, 3s));
  gtk_window_iconify(GTK_WINDOW(shell->ventana_gtk("main")));
  ASSERT_TRUE(girar_hasta([&] { return shell->esta_minimizada("main") == true; }, 3s)) << "¿hay gestor de ventanas?";
  shell->al_abrir_otra_instancia({"quelma", "--x"}, "/tmp");
  EXPECT_TRUE(girar_hasta([&] { return shell->esta_minimizada("main") == false && activa("main"); }, 3s));
}

TEST_F(Ventanas, ElEsquemaPropioEsSeguroYNoSeNavegaAOtroOrigen) {
  arrancar();
  WebKitWebView* v = shell->vista("main");
  EXPECT_EQ(std::string(webkit_web_view_get_uri(v)), "quelma://app/index.html");
  // Browsers expose crypto.randomUUID and crypto.subtle only in secure contexts, so their presence
  // confirms how the custom scheme is treated.
  EXPECT_EQ(evaluar(v, "String(window.isSecureContext && typeof crypto.randomUUID === 'function' && !!crypto.subtle)"),
            "true");
  EXPECT_EQ(evaluar(v, "window.__quelmaVentana"), "main");
  // La política de contenido llega con la página: un guion en línea no corre.
  evaluar(
      v,
      "const s = document.createElement('script'); s.textContent = 'window.__enLinea = 1'; document.head.append(s); 1");
  // Had the inline script run, this would give "1".
  EXPECT_EQ(evaluar(v, "String(window.__enLinea)"), "undefined");
  evaluar(v, "location.href = 'https://ejemplo.example.com/'; 1");
  // Navigation is decided asynchronously, so the attempt gets time to happen before the address is
  // read again.
  girar(500ms);
  EXPECT_EQ(std::string(webkit_web_view_get_uri(v)), "quelma://app/index.html");
}

// El diálogo de guardar de GTK, manejado como lo haría el usuario.
GtkWidget* buscar_toplevel(GType tipo) {
  // The caller owns the list but not the widgets in it, so only the list is freed. With several
  // visible matches the last one wins; with none the result is null.
  GList* lista = gtk_window_list_toplevels();
  GtkWidget* r = nullptr;
  for (GList* l = lista; l; l = l->next)
    if (G_TYPE_CHECK_INSTANCE_TYPE(l->data, tipo) && gtk_widget_get_visible(GTK_WIDGET(l->data)))
      r = GTK_WIDGET(l->data);
  g_list_free(lista);
  return r;
}

TEST_F(Ventanas, GuardarPoneLaExtensionDelFiltroYCancelarContestaNulo) {
  arrancar();
  gtk_widget_show(shell->ventana_gtk("main"));
  PeticionPlataforma p;
  p.operacion = std::string(operaciones::dialogo_guardar);
  p.ventana = "main";
  p.dialogo.filtros = {{"Hoja CSV", {"csv"}}};
  p.dialogo.ruta_predeterminada = (datos / "ventas").string();
  std::optional<std::pair<bool, std::string>> respuesta;
  // An empty optional means no answer yet, which lets the waits below tell a pending reply from a
  // negative one.
  auto responder = [&](bool ok, std::string texto) { respuesta.emplace(ok, std::move(texto)); };

  // Sin extensión escrita: se agrega la del filtro.
  shell->ejecutar(p, responder);
  GtkWidget* dialogo = nullptr;
  // ejecutar returns before the user has answered, so the dialog is searched for while the loop
  // turns. The assignment inside the condition keeps the widget found.
  ASSERT_TRUE(girar_hasta([&] { return (dialogo = buscar_toplevel(GTK_TYPE_FILE_CHOOSER_DIALOG)) != nullptr; }, 3s));
  girar(200ms);
  gtk_dialog_response(GTK_DIALOG(dialogo), GTK_RESPONSE_ACCEPT);
  ASSERT_TRUE(girar_hasta([&] { return respuesta.has_value(); }, 3s));
  EXPECT_TRUE(respuesta->first);
  // The suggested name "ventas" plus the filter's "csv" gives "ventas.csv", and the answer is a
  // JSON string, hence the quotes.
  EXPECT_EQ(respuesta->second, "\"" + (datos / "ventas.csv").string() + "\"");

  // Cancelar contesta null.
  respuesta.reset();
  shell->ejecutar(p, responder);
  // buscar_toplevel ignores hidden widgets, so the dialog accepted earlier is not picked up again
  // once it has been hidden or destroyed.
  ASSERT_TRUE(girar_hasta([&] { return (dialogo = buscar_toplevel(GTK_TYPE_FILE_CHOOSER_DIALOG)) != nullptr; }, 3s));
  gtk_dialog_response(GTK_DIALOG(dialogo), GTK_RESPONSE_CANCEL);
  ASSERT_TRUE(girar_hasta([&] { return respuesta.has_value(); }, 3s));
  EXPECT_EQ(respuesta->second, "null");
}

}  // namespace
