// Secretos contra el llavero de pruebas (scripts/servicios/llavero.sh), por el despachador real.
// Las pruebas corren en paralelo sobre el mismo llavero: cada una usa nombres propios.
#include "plataforma/secretos.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "ajustes.hpp"
#include "base_datos/base_datos.hpp"
#include "comandos/despachador.hpp"
#include "configuracion/configuracion.hpp"

using namespace quelma;
using nlohmann::json;

namespace {

class Secretos : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DBUS_SESSION_BUS_ADDRESS"))
      GTEST_SKIP() << "DBUS_SESSION_BUS_ADDRESS no está definido: falta el llavero de pruebas (make test lo levanta)";
  }

  // Los comandos de secretos corren fuera del hilo que llama: se espera su respuesta.
  Respuesta llamar(const std::string& comando, const json& args) {
    auto promesa = std::make_shared<std::promise<Respuesta>>();
    auto futuro = promesa->get_future();
    despachador_.llamar("main", comando, args.dump(), [promesa](Respuesta x) { promesa->set_value(std::move(x)); });
    if (futuro.wait_for(std::chrono::seconds(60)) != std::future_status::ready) return {false, "sin respuesta"};
    return futuro.get();
  }
  Respuesta leer(const std::string& nombre) { return llamar("leer_secreto", {{"nombre", nombre}}); }
  Respuesta guardar(const std::string& nombre, const std::string& valor) {
    return llamar("guardar_secreto", {{"nombre", nombre}, {"valor", valor}});
  }
  Respuesta borrar(const std::string& nombre) { return llamar("borrar_secreto", {{"nombre", nombre}}); }

  // Un nombre válido que ninguna otra prueba en paralelo usa.
  static std::string nombre_propio(const std::string& sufijo) {
    return "prueba-" + std::to_string(getpid()) + "-" + sufijo;
  }

 private:
  Configuracion config_ = *contexto_generado();
  BaseDatos base_;
  Despachador despachador_{config_, base_};
};

void espera_ok(const Respuesta& r, const std::string& valor_json) {
  EXPECT_TRUE(r.ok) << r.texto;
  if (r.ok) {
    EXPECT_EQ(json::parse(r.texto), json::parse(valor_json));
  }
}

TEST_F(Secretos, NombresFueraDeLaReglaSeRechazanConElNombreRecibido) {
  const std::array<std::string, 6> invalidos = {
      "", std::string(65, 'a'), "Sesion", "sesión", "la sesion", "sesion.json",
  };
  for (const auto& nombre : invalidos) {
    SCOPED_TRACE(nombre);
    std::string esperado = "Nombre de secreto no válido: " + nombre;
    for (const auto& r : {leer(nombre), guardar(nombre, "x"), borrar(nombre)}) {
      EXPECT_FALSE(r.ok);
      EXPECT_EQ(r.texto, esperado);
    }
  }
}

TEST_F(Secretos, NombresDentroDeLaReglaHacenLaVueltaCompleta) {
  // 64 caracteres exactos, uno solo, y la mezcla de dígitos, "_" y "-".
  std::string de64 = nombre_propio("");
  de64 += std::string(64 - de64.size(), 'z');
  ASSERT_EQ(de64.size(), 64u);
  for (const auto& nombre : {std::string("sesion"), std::string("q"), nombre_propio("a_1-b9_"), de64}) {
    SCOPED_TRACE(nombre);
    std::string valor = "valor de " + std::to_string(getpid());
    espera_ok(guardar(nombre, valor), "null");
    espera_ok(leer(nombre), json(valor).dump());
    espera_ok(borrar(nombre), "null");
    espera_ok(leer(nombre), "null");
  }
}

TEST_F(Secretos, ElValorVuelveExactoYUnaSegundaEscrituraLoReemplaza) {
  std::string nombre = nombre_propio("exacto");
  const std::array<std::string, 5> valores = {
      R"({"token":"a.b.c","expira":"2030-01-01T00:00:00.000Z","lista":[1,"\\",null],"c":"\"'\n\t"})",
      "ñandú café — 🧾 ¿€? \u00a0fin",
      std::string("con\0nulo", 8),
      "",
      std::string(std::size_t{64} * 1024, 'x') + "fin",
  };
  for (const auto& valor : valores) {
    SCOPED_TRACE(valor.substr(0, 40));
    espera_ok(guardar(nombre, valor), "null");
    auto r = leer(nombre);
    ASSERT_TRUE(r.ok) << r.texto;
    EXPECT_EQ(json::parse(r.texto), json(valor));
  }
  espera_ok(borrar(nombre), "null");
}

TEST_F(Secretos, LaEntradaViveEnElLlaveroBajoElIdentificadorDeLaAplicacion) {
  std::string nombre = nombre_propio("llavero");
  espera_ok(guardar(nombre, "visible por secret-tool"), "null");
  std::string orden = std::string("secret-tool lookup servicio ") + ajustes::identificador + " usuario " + nombre;
  std::string salida;
  // La orden es fija salvo el nombre, que la prueba arma con [a-z0-9_-]: nada que escapar.
  if (FILE* p = popen(orden.c_str(), "r")) {  // NOLINT(cert-env33-c): se mira el llavero por fuera.
    std::array<char, 256> trozo{};
    while (std::fgets(trozo.data(), trozo.size(), p)) salida += trozo.data();
    pclose(p);
  }
  EXPECT_EQ(salida, "visible por secret-tool");
  espera_ok(borrar(nombre), "null");
}

// Lo que secret-tool encuentra para (servicio, usuario) en el llavero, visto por fuera de la aplicación.
std::string buscar_con_secret_tool(const std::string& servicio, const std::string& usuario) {
  // Servicio y usuario los arma la prueba con [a-z0-9._/-]: nada que escapar.
  std::string orden = "secret-tool lookup servicio " + servicio + " usuario " + usuario;
  std::string salida;
  if (FILE* p = popen(orden.c_str(), "r")) {  // NOLINT(cert-env33-c): se mira el llavero por fuera.
    std::array<char, 256> trozo{};
    while (std::fgets(trozo.data(), trozo.size(), p)) salida += trozo.data();
    pclose(p);
  }
  return salida;
}

// Pone el espacio de secretos mientras vive; al salir vuelve al de siempre.
class ConEspacio {
 public:
  explicit ConEspacio(const std::string& espacio) { setenv("QUELMA_ESPACIO_SECRETOS", espacio.c_str(), 1); }
  ~ConEspacio() { unsetenv("QUELMA_ESPACIO_SECRETOS"); }
  ConEspacio(const ConEspacio&) = delete;
  ConEspacio& operator=(const ConEspacio&) = delete;
};

// Dos aplicaciones con espacios distintos (y la de siempre, sin espacio) guardan bajo el mismo nombre
// y ninguna ve ni borra lo de la otra.
TEST_F(Secretos, CadaEspacioVeSoloSusSecretos) {
  // Un nombre propio: otras pruebas en paralelo usan "sesion" en el espacio de siempre.
  const std::string nombre = nombre_propio("espacios");
  const std::string uno = "uno-" + std::to_string(getpid()), dos = "dos-" + std::to_string(getpid());
  {
    ConEspacio e(uno);
    espera_ok(guardar(nombre, "de uno"), "null");
  }
  {
    ConEspacio e(dos);
    espera_ok(leer(nombre), "null");
    espera_ok(guardar(nombre, "de dos"), "null");
    espera_ok(leer(nombre), json("de dos").dump());
  }
  // Sin espacio no se ve lo de los otros dos.
  espera_ok(leer(nombre), "null");
  {
    ConEspacio e(uno);
    espera_ok(leer(nombre), json("de uno").dump());
    espera_ok(borrar(nombre), "null");
    espera_ok(leer(nombre), "null");
  }
  // Borrar en uno dejó intacto el del otro, que en el llavero vive bajo "identificador/espacio".
  EXPECT_EQ(buscar_con_secret_tool(std::string(ajustes::identificador) + "/" + dos, nombre), "de dos");
  EXPECT_EQ(buscar_con_secret_tool(std::string(ajustes::identificador) + "/" + uno, nombre), "");
  {
    ConEspacio e(dos);
    espera_ok(leer(nombre), json("de dos").dump());
    espera_ok(borrar(nombre), "null");
  }
}

// Un espacio fuera de la regla de los nombres es un error: nunca cae al espacio de siempre.
TEST_F(Secretos, UnEspacioFueraDeLaReglaSeRechaza) {
  for (const std::string& espacio :
       {std::string("Pruebas"), std::string("con espacio"), std::string(65, 'e'), std::string("a/b")}) {
    SCOPED_TRACE(espacio);
    ConEspacio e(espacio);
    for (const auto& r : {leer("sesion"), guardar("sesion", "x"), borrar("sesion")}) {
      EXPECT_FALSE(r.ok);
      EXPECT_EQ(r.texto, "Espacio de secretos no válido: " + espacio);
    }
  }
}

TEST_F(Secretos, LeerSinEntradaYBorrarDosVecesNoSonErrores) {
  std::string nombre = nombre_propio("nunca");
  espera_ok(leer(nombre), "null");
  espera_ok(guardar(nombre, "x"), "null");
  espera_ok(borrar(nombre), "null");
  espera_ok(borrar(nombre), "null");
  espera_ok(leer(nombre), "null");
}

// Un almacén que no contesta hasta que la prueba lo suelta, como un llavero esperando que el
// usuario lo desbloquee. Anota en qué hilo corrió y qué le pidieron.
class AlmacenLento final : public plataforma::AlmacenSecretos, public plataforma::EntradaSecreta {
 public:
  Resultado<std::unique_ptr<plataforma::EntradaSecreta>> abrir(std::string_view, std::string_view usuario) override {
    std::unique_lock l(m_);
    hilo_ = std::this_thread::get_id();
    usuario_ = usuario;
    empezado_ = true;
    maximo_dentro_ = std::max(maximo_dentro_, ++dentro_);
    cv_.notify_all();
    // Con tope: si el cuerpo corriera en el hilo que llama, la prueba falla en vez de colgarse.
    cv_.wait_for(l, std::chrono::seconds(5), [&] { return suelto_; });
    --dentro_;
    if (!abre_) return fallo("el servicio no está");
    return std::unique_ptr<plataforma::EntradaSecreta>(std::make_unique<Vista>(*this));
  }
  Resultado<std::optional<std::string>> leer() override {
    std::lock_guard l(m_);
    return valor_;
  }
  Resultado<void> guardar(std::string_view v) override {
    std::lock_guard l(m_);
    if (guardar_falla_) return fallo("disco lleno");
    valor_ = std::string(v);
    return {};
  }
  Resultado<void> borrar() override {
    std::lock_guard l(m_);
    valor_.reset();
    return {};
  }

  void soltar() {
    std::lock_guard l(m_);
    suelto_ = true;
    cv_.notify_all();
  }
  bool esperar_inicio() {
    std::unique_lock l(m_);
    return cv_.wait_for(l, std::chrono::seconds(5), [&] { return empezado_; });
  }
  std::thread::id hilo() {
    std::lock_guard l(m_);
    return hilo_;
  }
  // Cuántas llamadas llegaron a estar a la vez dentro del almacén.
  int maximo_dentro() {
    std::lock_guard l(m_);
    return maximo_dentro_;
  }
  bool abre_ = true;
  bool guardar_falla_ = true;

 private:
  // La entrada que entrega abrir: delega en el almacén, que vive más que ella.
  struct Vista final : plataforma::EntradaSecreta {
    explicit Vista(AlmacenLento& a) : a(a) {}
    Resultado<std::optional<std::string>> leer() override { return a.leer(); }
    Resultado<void> guardar(std::string_view v) override { return a.guardar(v); }
    Resultado<void> borrar() override { return a.borrar(); }
    AlmacenLento& a;
  };
  std::mutex m_;
  std::condition_variable cv_;
  bool suelto_ = false, empezado_ = false;
  int dentro_ = 0, maximo_dentro_ = 0;
  std::optional<std::string> valor_ = "valor lento";
  std::thread::id hilo_;
  std::string usuario_;
};

class SecretosSinBloquear : public ::testing::Test {
 protected:
  void SetUp() override { anterior_ = plataforma::sustituir_almacen(&almacen); }
  void TearDown() override {
    almacen.soltar();
    despachador.esperar_tareas();
    plataforma::sustituir_almacen(anterior_);
  }

  std::future<Respuesta> enviar(const std::string& comando, const json& args) {
    auto promesa = std::make_shared<std::promise<Respuesta>>();
    auto futuro = promesa->get_future();
    despachador.llamar("main", comando, args.dump(), [promesa](Respuesta x) { promesa->set_value(std::move(x)); });
    return futuro;
  }

  AlmacenLento almacen;
  Configuracion config = *contexto_generado();
  BaseDatos base;
  Despachador despachador{config, base};

 private:
  plataforma::AlmacenSecretos* anterior_ = nullptr;
};

// Mientras el llavero no contesta, la llamada vuelve enseguida y otro comando se contesta antes.
TEST_F(SecretosSinBloquear, UnSecretoLentoNoDetieneAlQueLlamaNiAOtrosComandos) {
  auto inicio = std::chrono::steady_clock::now();
  auto secreto = enviar("leer_secreto", {{"nombre", "sesion"}});
  EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::seconds(2)) << "leer_secreto bloqueó al que llama";
  ASSERT_TRUE(almacen.esperar_inicio());
  EXPECT_NE(almacen.hilo(), std::this_thread::get_id());

  auto otro = enviar("datos_equipo", json::object());
  ASSERT_EQ(otro.wait_for(std::chrono::seconds(2)), std::future_status::ready);
  EXPECT_TRUE(otro.get().ok);
  EXPECT_EQ(secreto.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);

  almacen.soltar();
  ASSERT_EQ(secreto.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  auto r = secreto.get();
  ASSERT_TRUE(r.ok) << r.texto;
  EXPECT_EQ(json::parse(r.texto), "valor lento");
}

// Fuera del hilo principal las respuestas y los errores son los mismos textos que antes.
TEST_F(SecretosSinBloquear, LasRespuestasYLosErroresNoCambianFueraDelHiloPrincipal) {
  almacen.soltar();
  struct Caso {
    const char* comando;
    json args;
    bool ok;
    const char* texto;
  };
  const Caso casos[] = {
      {"leer_secreto", {{"nombre", "sesion"}}, true, "\"valor lento\""},
      {"guardar_secreto",
       {{"nombre", "sesion"}, {"valor", "x"}},
       false,
       "No se pudo guardar en el almacén seguro: disco lleno"},
      {"borrar_secreto", {{"nombre", "sesion"}}, true, "null"},
      {"leer_secreto", {{"nombre", "Sesion"}}, false, "Nombre de secreto no válido: Sesion"},
      {"guardar_secreto", {{"nombre", "sesion"}}, false, "missing required key valor"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.comando + std::string(" ") + c.args.dump());
    auto f = enviar(c.comando, c.args);
    ASSERT_EQ(f.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    auto r = f.get();
    EXPECT_EQ(r.ok, c.ok);
    if (c.ok) {
      EXPECT_EQ(json::parse(r.texto), json::parse(c.texto));
    } else {
      EXPECT_NE(r.texto.find(c.texto), std::string::npos) << r.texto;
    }
  }
  almacen.abre_ = false;
  auto r = enviar("borrar_secreto", {{"nombre", "sesion"}}).get();
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.texto, "No se pudo abrir el almacén seguro: el servicio no está");
}

// Antes los secretos se atendían al llegar, uno por uno; fuera del hilo de la ventana siguen igual:
// un leer enviado tras un guardar lento no se le adelanta ni entra al almacén a la vez.
TEST_F(SecretosSinBloquear, LosSecretosSeAtiendenUnoTrasOtroEnElOrdenEnQueLlegan) {
  almacen.guardar_falla_ = false;
  auto guardado = enviar("guardar_secreto", {{"nombre", "sesion"}, {"valor", "nuevo"}});
  ASSERT_TRUE(almacen.esperar_inicio());
  auto leido = enviar("leer_secreto", {{"nombre", "sesion"}});
  auto borrado = enviar("borrar_secreto", {{"nombre", "sesion"}});
  auto leido_despues = enviar("leer_secreto", {{"nombre", "sesion"}});
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  almacen.soltar();
  for (auto* f : {&guardado, &leido, &borrado, &leido_despues})
    ASSERT_EQ(f->wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_EQ(guardado.get().texto, "null");
  EXPECT_EQ(leido.get().texto, "\"nuevo\"");
  EXPECT_EQ(borrado.get().texto, "null");
  EXPECT_EQ(leido_despues.get().texto, "null");
  EXPECT_EQ(almacen.maximo_dentro(), 1);
}

}  // namespace
