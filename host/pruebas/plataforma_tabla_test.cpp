// La tabla de operaciones de plataforma con ventanas de mentira: cada operación llega al método
// que le toca, contesta con el JSON de siempre y falla con los textos de siempre.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "apoyo/cliente_lento.hpp"
#include "apoyo/comun.hpp"
#include "configuracion/configuracion.hpp"
#include "plataforma/actualizador.hpp"
#include "plataforma/operaciones.hpp"
#include "plataforma/tabla_operaciones.hpp"

using namespace quelma;
using nlohmann::json;
namespace op = operaciones;

namespace {

// Built on first use and then shared by reference, so the fixtures and the last test all see the
// same object.
const Configuracion& config() {
  static const Configuracion c = *contexto_generado();
  return c;
}

// Anota cada llamada en la bitácora compartida; los valores son fijos para reconocerlos.
struct VentanaFalsa final : plataforma::Ventana {
  // Stores a reference to the log, so whoever owns the log has to outlive the window.
  VentanaFalsa(std::string etiqueta, std::vector<std::string>& bitacora) : etiqueta(std::move(etiqueta)), b(bitacora) {}
  // Can be const because it writes through the reference and not to the window, which lets the
  // const queries leave a trace too.
  void anotar(const std::string& que) const { b.push_back(etiqueta + "." + que); }
  void mostrar() override { anotar("mostrar"); }
  void ocultar() override { anotar("ocultar"); }
  void cerrar() override { anotar("cerrar"); }
  void minimizar() override { anotar("minimizar"); }
  void desminimizar() override { anotar("desminimizar"); }
  void alternar_maximizar() override { anotar("alternar_maximizar"); }
  // Fails by design, so that the table's error path is exercised through a window method as well.
  Resultado<void> arrastrar() override {
    anotar("arrastrar");
    return fallo("No hay un clic con el que arrastrar la ventana");
  }
  void enfocar() override { anotar("enfocar"); }
  // The comma operator logs first and then yields the value. True and false alternate in these
  // four queries, so confusing one with its neighbour changes the answer.
  bool es_visible() const override { return anotar("es_visible"), true; }
  bool esta_maximizada() const override { return anotar("esta_maximizada"), false; }
  bool esta_minimizada() const override { return anotar("esta_minimizada"), true; }
  bool esta_enfocada() const override { return anotar("esta_enfocada"), false; }
  int factor_escala() const override { return anotar("factor_escala"), 2; }
  // Position and sizes use the numbers 3 to 8 without repeating, so swapped axes or swapped
  // methods show up in the JSON.
  plataforma::Punto posicion_exterior() const override { return anotar("posicion_exterior"), plataforma::Punto{3, 4}; }
  plataforma::Medida tamano_interior() const override { return anotar("tamano_interior"), plataforma::Medida{5, 6}; }
  plataforma::Medida tamano_exterior() const override { return anotar("tamano_exterior"), plataforma::Medida{7, 8}; }
  // The inner quotes force the answer to be escaped as JSON and not just wrapped in quotes.
  std::string titulo() const override { return anotar("titulo"), "Caja \"1\""; }
  bool tema_oscuro() const override { return anotar("tema"), true; }
  void escuchar(const std::string& e) override { anotar("escuchar " + e); }
  void dejar_de_escuchar(const std::string& e) override { anotar("dejar_de_escuchar " + e); }
  // Answers immediately, before returning, so a test can read the result without waiting.
  void abrir_dialogo(const OpcionesDialogo& o, bool guardar, plataforma::Contestar c) override {
    anotar(std::string(guardar ? "guardar " : "abrir ") + o.titulo);
    c(true, "null");
  }
  std::string etiqueta;
  std::vector<std::string>& b;
};

struct VentanasFalsas final : plataforma::Ventanas {
  VentanasFalsas() {
    // Each window receives the same log, so the order of calls across windows can be checked in
    // one list.
    for (const char* e : {"main", "otra"}) lista.emplace(e, std::make_unique<VentanaFalsa>(e, bitacora));
  }
  plataforma::Ventana* ventana(std::string_view e) override {
    auto it = lista.find(std::string(e));
    // An unknown label gives a null pointer, which the table has to turn into an error.
    return it == lista.end() ? nullptr : it->second.get();
  }
  std::vector<std::string> etiquetas() const override {
    std::vector<std::string> r;
    r.reserve(lista.size());
    // std::map iterates in key order, so the labels come out as main and then otra, whatever the
    // creation order.
    for (const auto& [e, v] : lista) r.push_back(e);
    return r;
  }
  Resultado<void> crear_ventana(const OpcionesVentana& o) override {
    bitacora.push_back("crear " + o.etiqueta + " " + o.pagina);
    // Fails whatever the label is, after logging; the test needs a fixed error to recognize.
    return fallo("Ya existe una ventana con la etiqueta " + o.etiqueta);
  }
  void emitir(const std::string& evento, const std::string& datos, const std::string& origen,
              const std::optional<std::string>& destino) override {
    // An event without a destination is logged as "todas", which tells a broadcast from one sent
    // to a single window.
    bitacora.push_back("emitir " + evento + " " + datos + " de " + origen + " a " + destino.value_or("todas"));
  }
  plataforma::Regreso regreso() override {
    // Both functions run the work at once on the calling thread, so no event loop is needed. The
    // second captures this, so these windows must outlive any use of it.
    return {[](const std::function<void()>& f) { f(); },
            [this](const std::function<void(plataforma::Ventanas&)>& f) { f(*this); }};
  }

  // Declared before the windows because they hold references to it: members are destroyed in
  // reverse order, so the windows go first.
  std::vector<std::string> bitacora;
  std::map<std::string, std::unique_ptr<VentanaFalsa>> lista;
};

class TablaOperaciones : public ::testing::Test {
 protected:
  // Admite y decodifica como el canal y corre por la tabla; la respuesta llega enseguida.
  std::pair<bool, std::string> correr(std::string_view operacion, const json& args = json::object()) {
    auto p = preparar_operacion(config(), "main", operacion, args.dump());
    // The prefix separates a request refused on admission from one that reached the table and
    // failed there.
    if (!p) return {false, "admisión: " + p.error()};
    return correr(*p);
  }
  // Takes a finished request and skips admission, which lets a test use windows and operations
  // that admission might not let through.
  std::pair<bool, std::string> correr(const PeticionPlataforma& p) {
    // Starts empty so that a missing answer and a second one can both be detected.
    std::optional<std::pair<bool, std::string>> r;
    plataforma::EntornoOperaciones entorno{ventanas, config(), actualizador, {}};
    plataforma::ejecutar_operacion(entorno, p, [&](bool ok, std::string texto) {
      EXPECT_FALSE(r) << "contestó dos veces";
      // Answers go into the same log as the window calls, which makes the order between the two
      // checkable.
      ventanas.bitacora.push_back("contestar");
      r.emplace(ok, std::move(texto));
    });
    if (!r) return {false, "sin respuesta"};
    return *r;
  }

  VentanasFalsas ventanas;
  Actualizador actualizador{config().actualizador};
};

TEST_F(TablaOperaciones, EstanLas35OperacionesUnaVezCadaUna) {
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
                                               op::esta_enfocada,
                                               op::factor_escala,
                                               op::posicion_exterior,
                                               op::tamano_interior,
                                               op::tamano_exterior,
                                               op::titulo,
                                               op::tema,
                                               op::listar_ventanas,
                                               op::crear_ventana,
                                               op::listar_webviews,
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
  std::set<std::string_view> vistas;
  for (const auto& o : plataforma::tabla_operaciones()) {
    // insert reports false when the name was already there, so a repeated operation fails with its
    // name.
    EXPECT_TRUE(vistas.insert(o.nombre).second) << "repetida: " << o.nombre;
    // The two comparisons differ only when exactly one pointer is null; both set or both missing
    // fails.
    EXPECT_NE(o.cuerpo == nullptr, o.cuerpo_ventana == nullptr) << o.nombre << ": un cuerpo y solo uno";
  }
  // Equality of the sets catches an operation missing from the table as well as one added without
  // listing it here.
  EXPECT_EQ(vistas, std::set<std::string_view>(todas.begin(), todas.end()));
  EXPECT_EQ(plataforma::buscar_operacion("ventana:volar"), nullptr);
}

TEST_F(TablaOperaciones, CadaOperacionDeVentanaLlegaASuMetodoYContestaSuValor) {
  struct Caso {
    std::string_view operacion;
    const char* llamada;
    bool ok;
    const char* respuesta;
  };
  const Caso casos[] = {
      {op::mostrar, "mostrar", true, "null"},
      {op::ocultar, "ocultar", true, "null"},
      {op::minimizar, "minimizar", true, "null"},
      {op::desminimizar, "desminimizar", true, "null"},
      {op::alternar_maximizar, "alternar_maximizar", true, "null"},
      {op::arrastrar, "arrastrar", false, "No hay un clic con el que arrastrar la ventana"},
      {op::enfocar, "enfocar", true, "null"},
      {op::es_visible, "es_visible", true, "true"},
      {op::esta_maximizada, "esta_maximizada", true, "false"},
      {op::esta_minimizada, "esta_minimizada", true, "true"},
      {op::esta_enfocada, "esta_enfocada", true, "false"},
      {op::factor_escala, "factor_escala", true, "2"},
      {op::posicion_exterior, "posicion_exterior", true, R"({"x":3,"y":4})"},
      {op::tamano_interior, "tamano_interior", true, R"({"alto":6,"ancho":5})"},
      {op::tamano_exterior, "tamano_exterior", true, R"({"alto":8,"ancho":7})"},
      {op::titulo, "titulo", true, R"("Caja \"1\"")"},
      {op::tema, "tema", true, R"("dark")"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.operacion);
    // The caller is main in both rounds, so the round with otra shows that the label in the
    // arguments chooses the window.
    for (const char* destino : {"main", "otra"}) {
      ventanas.bitacora.clear();
      auto [ok, texto] = correr(c.operacion, {{"etiqueta", destino}});
      EXPECT_EQ(ok, c.ok);
      EXPECT_EQ(texto, c.respuesta);
      // The full log is compared: one call to the right window, then one answer, and nothing more.
      EXPECT_EQ(ventanas.bitacora, (std::vector<std::string>{std::string(destino) + "." + c.llamada, "contestar"}));
    }
  }
}

TEST_F(TablaOperaciones, CerrarContestaAntesDeCerrarYUnaVentanaQueNoExisteEsError) {
  // No label is given, so the operation applies to the calling window, main.
  EXPECT_EQ(correr(op::cerrar), std::pair(true, std::string("null")));
  // The order is the reverse of the other operations: the page waiting for the answer goes away
  // with its window, so answering afterwards would be too late.
  EXPECT_EQ(ventanas.bitacora, (std::vector<std::string>{"contestar", "main.cerrar"}));
  ventanas.bitacora.clear();
  for (auto o : {op::mostrar, op::cerrar, op::tema, op::emitir_a}) {
    // The same arguments serve all four operations; the event is there for emitir_a, which needs
    // one besides the label.
    auto r = correr(o, {{"etiqueta", "nadie"}, {"evento", "x"}});
    EXPECT_EQ(r, std::pair(false, std::string("No existe la ventana nadie"))) << o;
  }
  // Four answers and nothing else: no window was touched and no event was sent.
  EXPECT_EQ(ventanas.bitacora, (std::vector<std::string>(4, "contestar")));
}

TEST_F(TablaOperaciones, LasDeLaAplicacionContestanLoDeSiempre) {
  EXPECT_EQ(correr(op::listar_ventanas), std::pair(true, std::string(R"(["main","otra"])")));
  EXPECT_EQ(correr(op::listar_webviews), std::pair(true, std::string(R"(["main","otra"])")));
  // The expected value goes through dump because the answer is a JSON string, quotes included.
  EXPECT_EQ(correr(op::version_app).second, json(config().version).dump());
  EXPECT_EQ(correr(op::nombre_app).second, json(config().producto).dump());
  EXPECT_EQ(correr(op::identificador_app).second, json(config().identificador).dump());
  // The text comes from the fake window set, so this shows that the table passes a creation error
  // on unchanged.
  EXPECT_EQ(correr(op::crear_ventana, {{"etiqueta", "otra"}, {"pagina", "otra.html"}}),
            std::pair(false, std::string("Ya existe una ventana con la etiqueta otra")));

  ventanas.bitacora.clear();
  correr(op::emitir, {{"evento", "venta:hecha"}, {"datos", {{"folio", 7}}}});
  // No data is given here, and the log shows that the event then carries null.
  correr(op::emitir_a, {{"evento", "registro-enviado"}, {"etiqueta", "otra"}});
  correr(op::escuchar, {{"evento", "venta:hecha"}});
  correr(op::dejar_de_escuchar, {{"evento", "venta:hecha"}});
  correr(op::dialogo_guardar, {{"titulo", "Exportar"}});
  correr(op::dialogo_abrir, {{"titulo", "Importar"}});
  // Listening and dialogs act on the calling window, main, while the events name their origin and
  // destination. The two dialog entries also show that saving and opening are not swapped.
  EXPECT_EQ(ventanas.bitacora, (std::vector<std::string>{
                                   "emitir venta:hecha {\"folio\":7} de main a todas",
                                   "contestar",
                                   "emitir registro-enviado null de main a otra",
                                   "contestar",
                                   "main.escuchar venta:hecha",
                                   "contestar",
                                   "main.dejar_de_escuchar venta:hecha",
                                   "contestar",
                                   "main.guardar Exportar",
                                   "contestar",
                                   "main.abrir Importar",
                                   "contestar",
                               }));

  // La ventana que llama ya no existe: escuchar no tiene qué cambiar, un diálogo no tiene dónde abrirse.
  PeticionPlataforma p;
  // The request is filled in by hand because correr with arguments always names main as the
  // caller.
  p.ventana = "cerrada";
  p.evento = "x";
  p.operacion = std::string(op::escuchar);
  EXPECT_EQ(correr(p), std::pair(true, std::string("null")));
  p.operacion = std::string(op::dialogo_abrir);
  EXPECT_EQ(correr(p), std::pair(false, std::string("No existe la ventana cerrada")));
  p.operacion = "ventana:volar";
  // The table itself answers for an operation it does not know, even when admission has been
  // skipped.
  EXPECT_EQ(correr(p), std::pair(false, std::string("Command ventana:volar not found")));
}

// Ventanas que solo anotan, desde cualquier hilo, lo que les llega de vuelta de un hilo aparte.
struct VentanasDeRegreso final : plataforma::Ventanas {
  // No window exists here: the download needs only events and a way back, not a window method.
  plataforma::Ventana* ventana(std::string_view) override { return nullptr; }
  std::vector<std::string> etiquetas() const override { return {"main"}; }
  Resultado<void> crear_ventana(const OpcionesVentana&) override { return {}; }
  void emitir(const std::string& evento, const std::string&, const std::string&,
              const std::optional<std::string>&) override {
    anotar("emitir " + evento);
  }
  plataforma::Regreso regreso() override {
    // Work runs on whichever thread brings it, so the log below can receive entries from the
    // download thread.
    return {[](const std::function<void()>& f) { f(); },
            [this](const std::function<void(plataforma::Ventanas&)>& f) { f(*this); }};
  }
  void anotar(std::string que) {
    // Needed because the download thread may write while the test thread is using the list.
    std::lock_guard candado(m);
    anotado.push_back(std::move(que));
  }
  std::mutex m;
  std::vector<std::string> anotado;
};

// Cerrar la última ventana a media descarga destruye el actualizador: la descarga que pidió la
// página por la tabla se corta, su hilo contesta y termina antes de que el actualizador se vaya.
TEST(TablaOperacionesActualizador, DestruirElActualizadorAMediaDescargaPedidaPorLaTablaLaCortaYLaEspera) {
  prueba::Carpeta carpeta{"quelma-tabla-actualizador"};
  const std::string endpoint = "https://descargas.example/quelma/latest.json";
  // 99.0.0 is above the installed 1.0.0, and the platform key matches the one given to the
  // updater, so the search finds an update.
  const json manifiesto = {
      {"version", "99.0.0"},
      {"platforms",
       {{"linux-x86_64", {{"url", "https://descargas.example/quelma/99/quelma"}, {"signature", "AAAA"}}}}}};
  auto cliente = std::make_unique<prueba::ClienteLento>(endpoint, manifiesto.dump());
  // The plain pointer is taken before ownership moves to the updater; it may be used only until
  // the updater is destroyed.
  auto* lento = cliente.get();
  auto actualizador = std::make_unique<Actualizador>(
      AjustesActualizador{endpoint, config().actualizador.clave_publica, "passive"}, std::move(cliente),
      EntornoActualizador{"1.0.0", "linux-x86_64", carpeta.ruta() / "actualizaciones", carpeta.ruta() / "quelma"});
  // The search has to succeed before a download is requested, or there would be no update to
  // interrupt.
  ASSERT_TRUE(actualizador->buscar());

  VentanasDeRegreso ventanas;
  auto p = preparar_operacion(config(), "main", op::descargar_actualizacion, "{}");
  ASSERT_TRUE(p) << p.error();
  {
    // This object ends with the block while the download goes on, so the running download must not
    // keep a reference to it.
    plataforma::EntornoOperaciones entorno{ventanas, config(), *actualizador, {}};
    plataforma::ejecutar_operacion(
        entorno, *p, [&](bool ok, std::string texto) { ventanas.anotar(std::string(ok ? "ok " : "error ") + texto); });
  }
  // Waits until three chunks have been handed over, which ensures that destruction happens
  // mid-download and not before it starts.
  lento->esperar_trozos(3);
  // Must return only once the download thread has answered; the checks that follow do no waiting
  // of their own.
  actualizador.reset();

  std::lock_guard candado(ventanas.m);
  ASSERT_FALSE(ventanas.anotado.empty());
  EXPECT_EQ(ventanas.anotado.front(), "emitir " + std::string(EVENTO_PROGRESO_ACTUALIZACION));
  // The answer is the last entry, so no progress event arrives after the page has been told that
  // the download was cancelled.
  EXPECT_EQ(ventanas.anotado.back(), "error " + std::string(TEXTO_DESCARGA_CANCELADA))
      << "el hilo de la descarga no contestó antes de que se destruyera el actualizador";
  // The cancelled download must not leave its partial file behind.
  EXPECT_FALSE(std::filesystem::exists(carpeta.ruta() / "actualizaciones" / "paquete.parcial"));
}

}  // namespace
