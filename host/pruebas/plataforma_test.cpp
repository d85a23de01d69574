// Admisión y decodificación de las operaciones de plataforma que piden las páginas.
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <thread>

#include "configuracion/configuracion.hpp"
#include "plataforma/operaciones.hpp"
#include "plataforma/proceso.hpp"

using namespace quelma;

namespace {

// The copy is made on the first call and kept for the rest of the process, so later calls get the
// same object and the returned reference never dangles.
const Configuracion& config() {
  static const Configuracion c = *contexto_generado();
  return c;
}

// Goes through preparar_operacion just as a page request would: window label, operation name and
// arguments as JSON text. The result holds either the decoded request or the error text, and the
// tests below check both sides. The default "{}" suits operations without required keys.
Resultado<PeticionPlataforma> pedir(std::string_view ventana, std::string_view op, const std::string& args = "{}") {
  return preparar_operacion(config(), ventana, op, args);
}

// Runs the whole list of operations twice, once as "registro" and once as "main", so an operation
// that changes sides in the permissions shows up by name in the failure message.
TEST(PlataformaAdmision, LaVentanaDeRegistroSoloTieneSusSeisOperaciones) {
  namespace op = operaciones;
  const std::vector<std::string_view> permitidas = {op::emitir_a,           op::cerrar,    op::minimizar,
                                                    op::alternar_maximizar, op::arrastrar, op::esta_maximizada};
  const std::vector<std::string_view> todas = {op::mostrar,
                                               op::ocultar,
                                               op::cerrar,
                                               op::minimizar,
                                               op::desminimizar,
                                               op::alternar_maximizar,
                                               op::arrastrar,
                                               op::enfocar,
                                               op::es_visible,
                                               op::esta_maximizada,
                                               op::esta_minimizada,
                                               op::factor_escala,
                                               op::posicion_exterior,
                                               op::tamano_interior,
                                               op::listar_ventanas,
                                               op::crear_ventana,
                                               op::emitir,
                                               op::emitir_a,
                                               op::escuchar,
                                               op::dejar_de_escuchar,
                                               op::version_app,
                                               op::nombre_app,
                                               op::identificador_app,
                                               op::dialogo_abrir,
                                               op::dialogo_guardar,
                                               op::abrir_url,
                                               op::reiniciar,
                                               op::buscar_actualizacion,
                                               op::descargar_actualizacion,
                                               op::instalar_actualizacion};
  // One object serves the whole list when "main" asks: it carries the keys that different
  // operations require, and an operation must accept the keys it has no use for.
  const std::string args =
      R"({"etiqueta":"main","evento":"registro-enviado","pagina":"x.html","url":"https://wa.me/1"})";
  for (auto o : todas) {
    bool debe = std::find(permitidas.begin(), permitidas.end(), o) != permitidas.end();
    // Refused operations are sent "{}" on purpose. The text expected below is the ACL one, so
    // permission has to be decided before arguments are decoded; the other way round, an operation
    // with a required key would complain about that key instead.
    auto r = pedir("registro", o, o == op::emitir_a ? args : "{}");
    if (debe) {
      EXPECT_TRUE(r) << o << ": " << r.error();
    } else {
      // ASSERT leaves the test here if the operation was admitted, so the next line reads error()
      // only from a failed result.
      ASSERT_FALSE(r) << o;
      EXPECT_EQ(r.error(), "Command " + std::string(o) + " not allowed by ACL");
    }
    // La principal tiene todas.
    EXPECT_TRUE(pedir("main", o, args)) << o;
  }
  // A label without permissions is refused even an operation that "main" may use. The two lines
  // after it show that "main" is held to a list as well: a name outside it gets the same ACL text.
  EXPECT_EQ(pedir("otra", op::mostrar).error(), "Command ventana:mostrar not allowed by ACL");
  EXPECT_EQ(pedir("main", "proceso:salir").error(), "Command proceso:salir not allowed by ACL");
  EXPECT_EQ(pedir("main", "dialogo:mensaje").error(), "Command dialogo:mensaje not allowed by ACL");
}

// Being allowed an operation and being allowed to aim it at another window are two separate
// checks, each with its own error text.
TEST(PlataformaAdmision, LaVentanaDestinoEsLaQueLlamaSalvoQueSePuedaVerLasDemas) {
  auto propia = pedir("registro", "ventana:minimizar");
  ASSERT_TRUE(propia);
  EXPECT_EQ(propia->etiqueta, "registro");
  // The operation itself is allowed to "registro", as the call above proves; what gets refused is
  // the target "main".
  auto otra = pedir("registro", "ventana:minimizar", R"({"etiqueta":"main"})");
  ASSERT_FALSE(otra);
  EXPECT_EQ(otra.error(), "La ventana registro no puede actuar sobre la ventana main");
  // Sending an event to another window is the exception: here "main" is the receiver, and
  // "registro" may name it. The content of "datos" stays as JSON text for the receiver.
  auto aviso = pedir("registro", "evento:emitir_a",
                     R"({"etiqueta":"main","evento":"registro-enviado","datos":{"correo":"a@b.mx"}})");
  ASSERT_TRUE(aviso) << aviso.error();
  EXPECT_EQ(aviso->etiqueta, "main");
  EXPECT_EQ(aviso->datos_json, R"({"correo":"a@b.mx"})");
  auto desde_main = pedir("main", "ventana:mostrar", R"({"etiqueta":"registro"})");
  ASSERT_TRUE(desde_main);
  EXPECT_EQ(desde_main->etiqueta, "registro");
  // An explicit null counts as a missing label, so the target falls back to the calling window.
  EXPECT_EQ(pedir("main", "ventana:mostrar", R"({"etiqueta":null})")->etiqueta, "main");
}

TEST(PlataformaAdmision, ElAbridorSoloAdmiteHttpsAlAnfitrionDeMensajeria) {
  struct Caso {
    const char* url;
    bool admitida;
  };
  for (auto [url, admitida] : std::vector<Caso>{{"https://wa.me/5215512345678", true},
                                                {"https://wa.me/5215512345678?text=Hola%20Juan", true},
                                                {"HTTPS://WA.ME/x", true},
                                                {"https://wa.me", true},
                                                {"http://wa.me/5215512345678", false},
                                                {"https://otro.example.com/wa.me", false},
                                                {"https://wa.me.example.com/", false},
                                                {"https://wa.me@malo.example.com/", false},
                                                {"https://wa.me:8443/", false},
                                                {"https://wa.me/a b", false},
                                                {"javascript:alert(1)", false},
                                                {"file:///etc/passwd", false},
                                                {"https://wa.me/52155?text=Hola%0A-%20Frijol%3A%202%20kg", true},
                                                // Un mensaje sin codificar trae espacios: no se abre.
                                                {"https://wa.me/52155?text=Hola, somos La Esquina", false},
                                                {"", false}}) {
    // The address is pasted into the JSON without escaping, so a new case must not contain quotes
    // or backslashes; it would break the JSON and test something else.
    auto r = pedir("main", "abridor:abrir_url", std::string(R"({"url":")") + url + "\"}");
    EXPECT_EQ(static_cast<bool>(r), admitida) << url;
    if (!admitida) {
      EXPECT_EQ(r.error(), std::string("No se permite abrir la dirección ") + url);
    }
  }
}

// Compares complete error texts, so a change of wording in the decoder breaks this test. There are
// three forms: a missing key, a wrong type and a value of the right type that is not acceptable.
TEST(PlataformaDecodificacion, ArgumentosConLosTextosDelDespachador) {
  struct Caso {
    const char* op;
    const char* args;
    const char* error;
  };
  // The messages name the innermost key: a filter without extensions reports `extensiones`, not
  // `filtros`. A wrong type is shown with its value, so "visible":1 gives "integer `1`", and text
  // is shown in quotes.
  for (auto [op, args, error] : std::vector<Caso>{
           {"webview:crear", R"({"pagina":"registro.html"})",
            "invalid args `etiqueta` for command `webview:crear`: command webview:crear missing required key etiqueta"},
           {"webview:crear", R"({"etiqueta":"registro"})",
            "invalid args `pagina` for command `webview:crear`: command webview:crear missing required key pagina"},
           {"webview:crear", R"({"etiqueta":"a b","pagina":"registro.html"})",
            "invalid args `etiqueta` for command `webview:crear`: invalid value: \"a b\", expected a window label"},
           {"webview:crear", R"({"etiqueta":"r","pagina":"https://malo.example.com/"})",
            "invalid args `pagina` for command `webview:crear`: invalid value: \"https://malo.example.com/\", expected "
            "a page of the application"},
           {"webview:crear", R"({"etiqueta":"r","pagina":"../../etc/passwd"})",
            "invalid args `pagina` for command `webview:crear`: invalid value: \"../../etc/passwd\", expected a page "
            "of the application"},
           {"webview:crear", R"({"etiqueta":"r","pagina":"r.html","ancho":"grande"})",
            "invalid args `ancho` for command `webview:crear`: invalid type: string \"grande\", expected a number"},
           {"webview:crear", R"({"etiqueta":"r","pagina":"r.html","visible":1})",
            "invalid args `visible` for command `webview:crear`: invalid type: integer `1`, expected a boolean"},
           {"evento:emitir", R"({})",
            "invalid args `evento` for command `evento:emitir`: command evento:emitir missing required key evento"},
           {"evento:escuchar", R"({"evento":"con espacio"})",
            "invalid args `evento` for command `evento:escuchar`: invalid value: \"con espacio\", expected an event "
            "name"},
           {"dialogo:guardar", R"({"filtros":[{"nombre":"CSV"}]})",
            "invalid args `extensiones` for command `dialogo:guardar`: command dialogo:guardar missing required key "
            "extensiones"},
           {"dialogo:guardar", R"({"filtros":[{"nombre":"CSV","extensiones":["c/v"]}]})",
            "invalid args `extensiones` for command `dialogo:guardar`: invalid value: \"c/v\", expected an extension"},
           {"abridor:abrir_url", R"({"url":5})",
            "invalid args `url` for command `abridor:abrir_url`: invalid type: integer `5`, expected a string"},
       }) {
    auto r = pedir("main", op, args);
    ASSERT_FALSE(r) << op << " " << args;
    EXPECT_EQ(r.error(), error);
  }
}

TEST(PlataformaDecodificacion, OpcionesDeLaVentanaNuevaYDelDialogo) {
  auto r = pedir("main", "webview:crear",
                 R"({"etiqueta":"registro","pagina":"registro.html","titulo":"Crear cuenta · Quelma","anchoMinimo":800,
                     "altoMinimo":600,"visible":false,"marcoNativo":false,"x":10.4,"y":-3.6,"ancho":1024,"alto":700})");
  ASSERT_TRUE(r) << r.error();
  const auto& v = r->nueva_ventana;
  EXPECT_EQ(v.etiqueta, "registro");
  EXPECT_EQ(v.titulo, "Crear cuenta · Quelma");
  EXPECT_EQ(v.ancho_minimo, 800);
  EXPECT_FALSE(v.visible);
  EXPECT_FALSE(v.marco_nativo);
  // The JSON above does not mention this option, so the check fixes its default; the two before it
  // were sent as false.
  EXPECT_FALSE(v.maximizada);
  // Positions are rounded to the nearest integer: 10.4 gives 10 and -3.6 gives -4. Truncation
  // would leave -3 in the second case.
  EXPECT_EQ(v.x, 10);
  EXPECT_EQ(v.y, -4);
  auto d = pedir("main", "dialogo:guardar",
                 R"({"filtros":[{"nombre":"Hoja","extensiones":[".xlsx","XLS"]}],"rutaPredeterminada":"/tmp/r.xlsx"})");
  ASSERT_TRUE(d) << d.error();
  ASSERT_EQ(d->dialogo.filtros.size(), 1u);
  // The leading dot is dropped and the case is kept, so ".xlsx" becomes "xlsx" and "XLS" stays as
  // it came.
  EXPECT_EQ(d->dialogo.filtros[0].extensiones, (std::vector<std::string>{"xlsx", "XLS"}));
  EXPECT_EQ(d->dialogo.ruta_predeterminada, "/tmp/r.xlsx");
}

TEST(PlataformaMensaje, ComandoUOperacionConSuNombreYArgumentos) {
  auto c = decodificar_mensaje(R"({"tipo":"comando","nombre":"consultar","args":{"sql":"select 1"}})");
  ASSERT_TRUE(c);
  EXPECT_TRUE(c->es_comando);
  EXPECT_EQ(c->nombre, "consultar");
  EXPECT_EQ(c->args_json, R"({"sql":"select 1"})");
  auto o = decodificar_mensaje(R"({"tipo":"plataforma","operacion":"ventana:mostrar"})");
  ASSERT_TRUE(o);
  EXPECT_FALSE(o->es_comando);
  // Missing arguments become an empty object, so what follows can decode them without a special
  // case.
  EXPECT_EQ(o->args_json, "{}");
  // In order: not an object, no type, an unknown type, a command without a name, arguments that
  // are an array, and text that is not JSON.
  for (const char* malo : {"[]", "{}", R"({"tipo":"otro","nombre":"x"})", R"({"tipo":"comando"})",
                           R"({"tipo":"comando","nombre":"x","args":[1]})", "no es json"})
    EXPECT_FALSE(decodificar_mensaje(malo)) << malo;
}

TEST(PlataformaDialogo, ElGuardadoPoneLaExtensionDelFiltroSiNoTraeNinguna) {
  std::vector<FiltroDialogo> filtros = {{"CSV", {"csv"}}, {"Libro", {"*", "xlsx"}}};
  struct Caso {
    const char* ruta;
    int filtro;
    const char* esperada;
  };
  // The second value is the index of the chosen filter, from 0. With -1 the first filter decides;
  // in filter 1 the "*" is skipped and "xlsx" is used. A trailing dot is not doubled, an extension
  // already typed wins even if it is not in the filter, and the dot in the folder "v.1" does not
  // count as one.
  for (auto [ruta, filtro, esperada] : std::vector<Caso>{{"/tmp/ventas", 0, "/tmp/ventas.csv"},
                                                         {"/tmp/ventas", 1, "/tmp/ventas.xlsx"},
                                                         {"/tmp/ventas", -1, "/tmp/ventas.csv"},
                                                         {"/tmp/ventas.", 0, "/tmp/ventas.csv"},
                                                         {"/tmp/ventas.pdf", 0, "/tmp/ventas.pdf"},
                                                         {"/tmp/v.1/ventas", 0, "/tmp/v.1/ventas.csv"}})
    EXPECT_EQ(con_extension(ruta, filtros, filtro), esperada) << ruta;
  // Without filters there is no extension to add, and the path comes back unchanged.
  EXPECT_EQ(con_extension("/tmp/ventas", {}, 0), "/tmp/ventas");
}

// The restart replaces the running process, so it is tried in a child and its output is read
// through a pipe.
TEST(PlataformaProceso, ReiniciarVuelveAEjecutarElMismoProgramaConSusArgumentos) {
  int tubo[2];
  ASSERT_EQ(pipe(tubo), 0);
  pid_t hijo = fork();
  ASSERT_GE(hijo, 0);
  if (hijo == 0) {
    // Standard output survives the change of program, so what the new one prints reaches the
    // parent.
    dup2(tubo[1], STDOUT_FILENO);
    close(tubo[0]);
    // The first element is the program name. With --gtest_list_tests the new run prints names and
    // ends without running tests, so this one does not start itself again.
    auto r = reiniciar_proceso({"pruebas_host", "--gtest_filter=PlataformaDialogo.*", "--gtest_list_tests"});
    // _exit skips the exit handlers and the output buffers that fork copied from the parent.
    _exit(r ? 98 : 99);  // solo vuelve si no pudo
  }
  // While the parent keeps its own write end open, read never reports the end and the loop below
  // would hang.
  close(tubo[1]);
  std::string salida;
  char buf[512];
  // Reading comes before waitpid: a child that filled the pipe would block on writing while the
  // parent waited for it to finish.
  for (ssize_t n; (n = read(tubo[0], buf, sizeof buf)) > 0;) salida.append(buf, static_cast<size_t>(n));
  close(tubo[0]);
  int estado = 0;
  waitpid(hijo, &estado, 0);
  ASSERT_TRUE(WIFEXITED(estado));
  // Zero rules out 98 and 99, the codes used when the restart returns.
  EXPECT_EQ(WEXITSTATUS(estado), 0);
  EXPECT_NE(salida.find("ElGuardadoPoneLaExtensionDelFiltroSiNoTraeNinguna"), std::string::npos) << salida;
}

// The reference is the link the kernel keeps for the running process, which does not depend on how
// the program was invoked or on the current folder.
TEST(PlataformaProceso, LaRutaDelProgramaEsLaDelEjecutableQueCorre) {
  EXPECT_EQ(plataforma::ruta_programa(), std::filesystem::read_symlink("/proc/self/exe"));
}

TEST(PlataformaProceso, QuitarVariablesSoloQuitaLasDelPrefijoYPonerLasReemplaza) {
  struct Caso {
    const char* nombre;
    bool queda;
  };
  const Caso casos[] = {{"WEBKIT_INSPECTOR_SERVER", false},
                        {"WEBKIT_INSPECTOR_HTTP_SERVER", false},
                        {"WEBKIT_INSPECTOR", true},  // sin el guion bajo del prefijo
                        {"X_WEBKIT_INSPECTOR_SERVER", true}};
  // The four variables are set before anything is removed, so each check below tells what the
  // removal did and not what the environment already had.
  for (const auto& c : casos) plataforma::poner_variable(c.nombre, "127.0.0.1:9999");
  plataforma::quitar_variables("WEBKIT_INSPECTOR_");
  for (const auto& c : casos) {
    EXPECT_EQ(std::getenv(c.nombre) != nullptr, c.queda) << c.nombre;
    // The environment belongs to the whole process, so leftovers are removed before other tests
    // can see them.
    unsetenv(c.nombre);
  }
  plataforma::poner_variable("QUELMA_PRUEBA_VARIABLE", "uno");
  // The second value must replace the first; a call that respected existing variables would leave
  // "uno".
  plataforma::poner_variable("QUELMA_PRUEBA_VARIABLE", "dos con espacios");
  EXPECT_STREQ(std::getenv("QUELMA_PRUEBA_VARIABLE"), "dos con espacios");
  unsetenv("QUELMA_PRUEBA_VARIABLE");
}

// La configuración se arma con recursión honda: el hilo trae la pila pedida y se espera.
TEST(PlataformaProceso, CorrerConPilaUsaUnHiloConEsaPilaYLoEspera) {
  constexpr std::size_t PILA = std::size_t{8} * 1024 * 1024;
  // Both variables are written by the new thread and read after the call returns, which is why
  // they need no lock.
  std::size_t pila = 0;
  std::thread::id hilo;
  auto r = plataforma::correr_con_pila(PILA, [&] {
    hilo = std::this_thread::get_id();
    pthread_attr_t a;
    // Inside the lambda ASSERT leaves only the lambda. The size would then stay at 0 and the check
    // after the call would fail as well.
    ASSERT_EQ(pthread_getattr_np(pthread_self(), &a), 0);
    pthread_attr_getstacksize(&a, &pila);
    pthread_attr_destroy(&a);
  });
  ASSERT_TRUE(r) << r.error();
  EXPECT_NE(hilo, std::this_thread::get_id());
  // The system may grant more than requested, so the 8388608 bytes are a minimum and not an exact
  // value.
  EXPECT_GE(pila, PILA);
  // Una pila imposible no corre el trabajo y lo dice.
  bool corrio = false;
  // One byte is below the smallest stack that pthread accepts.
  EXPECT_FALSE(plataforma::correr_con_pila(1, [&] { corrio = true; }));
  EXPECT_FALSE(corrio);
}

}  // namespace
