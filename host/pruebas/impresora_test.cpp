// Trabajos de impresión sobre una cola simulada: los casos que una cola real no produce a voluntad
// (un trabajo que sale de la cola antes de leerlo, una escritura corta, un estado ilegible).
#include "impresora/impresora.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

using namespace quelma;
using namespace std::chrono_literals;
using plataforma::EstadoTrabajo;

namespace {

// Registra cada llamada en orden y responde lo que la prueba preparó.
struct Guion {
  std::mutex m;
  std::vector<std::string> llamadas;
  std::vector<plataforma::TrabajoEnCola> pendientes;
  std::string error_abrir, error_crear, error_iniciar, error_terminar;
  std::size_t escribir_hasta = SIZE_MAX;
  std::deque<EstadoTrabajo> estados;  // el último se repite
  std::vector<std::uint8_t> recibido;
  std::atomic<int> abiertas{0}, maximo_abiertas{0};

  void anotar(std::string s) {
    std::lock_guard l(m);
    llamadas.push_back(std::move(s));
  }
};

class ImpresoraFalsa final : public plataforma::ImpresoraAbierta {
 public:
  explicit ImpresoraFalsa(Guion& g) : g_(g) {
    int n = ++g_.abiertas;
    int prev = g_.maximo_abiertas.load();
    while (n > prev && !g_.maximo_abiertas.compare_exchange_weak(prev, n)) {
    }
  }
  ~ImpresoraFalsa() override {
    --g_.abiertas;
    g_.anotar("cerrar");
  }
  std::vector<plataforma::TrabajoEnCola> trabajos_pendientes(std::size_t maximo) override {
    g_.anotar("pendientes " + std::to_string(maximo));
    return g_.pendientes;
  }
  bool cancelar(int t) override {
    g_.anotar("cancelar " + std::to_string(t));
    return true;
  }
  Resultado<int> crear_trabajo(std::string_view doc) override {
    g_.anotar("crear " + std::string(doc));
    if (!g_.error_crear.empty()) return fallo(g_.error_crear);
    return 77;
  }
  Resultado<void> iniciar_documento(int, std::string_view) override {
    g_.anotar("iniciar");
    if (!g_.error_iniciar.empty()) return fallo(g_.error_iniciar);
    return {};
  }
  plataforma::Escritura escribir(std::span<const std::uint8_t> datos) override {
    g_.anotar("escribir");
    std::size_t n = std::min(datos.size(), g_.escribir_hasta);
    g_.recibido.assign(datos.begin(), datos.begin() + static_cast<std::ptrdiff_t>(n));
    if (n < datos.size()) return {n, "Broken pipe (0x00000020)"};
    return {n, ""};
  }
  Resultado<void> terminar_documento() override {
    g_.anotar("terminar");
    if (!g_.error_terminar.empty()) return fallo(g_.error_terminar);
    return {};
  }
  EstadoTrabajo estado(int) override {
    g_.anotar("estado");
    std::lock_guard l(g_.m);
    if (g_.estados.empty()) return EstadoTrabajo::activo;
    auto e = g_.estados.front();
    if (g_.estados.size() > 1) g_.estados.pop_front();
    return e;
  }

 private:
  Guion& g_;
};

class ColaFalsa final : public plataforma::ColaImpresion {
 public:
  explicit ColaFalsa(Guion& g) : g_(g) {}
  Resultado<std::vector<plataforma::InfoImpresora>> listar() override { return fallo("Sin servicio (0x00000503)"); }
  Resultado<std::unique_ptr<plataforma::ImpresoraAbierta>> abrir(const std::string& nombre) override {
    g_.anotar("abrir [" + nombre + "]");
    if (!g_.error_abrir.empty()) return fallo(g_.error_abrir);
    return std::unique_ptr<plataforma::ImpresoraAbierta>(new ImpresoraFalsa(g_));
  }

 private:
  Guion& g_;
};

const impresora::Espera RAPIDA{50ms, 5ms};

Resultado<void> imprimir(ColaFalsa& cola, const std::string& nombre, std::vector<std::uint8_t> datos) {
  return impresora::enviar_a_impresora(cola, nombre, datos, RAPIDA);
}

}  // namespace

TEST(ArgumentosImpresion, TextosEnSuOrden) {
  struct Caso {
    std::string nombre;
    std::size_t bytes;
    std::string error;  // vacío: se acepta
  };
  const std::vector<Caso> casos = {
      {"", 10, "Falta el nombre de la impresora"},
      {"   ", 10, "Falta el nombre de la impresora"},
      {"\t\n", 10, "Falta el nombre de la impresora"},
      {"\u00A0\u3000", 10, "Falta el nombre de la impresora"},
      {"   ", 0, "Falta el nombre de la impresora"},  // ambos mal: solo el nombre
      {"T", 0, "Tamaño de ticket no válido: 0 bytes"},
      {"T", 4'194'305, "Tamaño de ticket no válido: 4194305 bytes"},
      {"T", 4'194'304, ""},
      {"T", 1, ""},
      {" T ", 1, ""},
  };
  for (const auto& c : casos) {
    auto r = impresora::revisar_trabajo(c.nombre, c.bytes);
    if (c.error.empty())
      EXPECT_TRUE(r.has_value()) << "[" << c.nombre << "] " << c.bytes;
    else
      EXPECT_EQ(r ? std::string("aceptado") : r.error(), c.error) << "[" << c.nombre << "] " << c.bytes;
  }
}

TEST(ArgumentosImpresion, PlazoDeEspera) {
  EXPECT_EQ(impresora::plazo_trabajo(400'000), 20s);
  EXPECT_EQ(impresora::plazo_trabajo(39), 10s);
  EXPECT_EQ(impresora::plazo_trabajo(79), 10001ms);
  EXPECT_EQ(impresora::plazo_trabajo(impresora::MAXIMO_BYTES), 114'857ms);
}

TEST(ArgumentosImpresion, ElNombreLlegaSinRecortarYLosBytesEnteros) {
  Guion g;
  g.estados = {EstadoTrabajo::impreso};
  ColaFalsa cola(g);
  nlohmann::json args = {{"impresora", "  Caja 1 "}, {"datos", {27, 64, 0, 255}}};
  ASSERT_TRUE(impresora::imprimir_crudo_bloqueante(cola, args, RAPIDA));
  EXPECT_EQ(g.llamadas.front(), "abrir [  Caja 1 ]");
  EXPECT_EQ(g.recibido, (std::vector<std::uint8_t>{27, 64, 0, 255}));
}

TEST(TrabajoImpresion, RecorridoCompletoYLimpiezaDeTrabajosViejos) {
  Guion g;
  g.pendientes = {{3, "Ticket Quelma"}, {4, "Ticket Quelma 2"}, {5, "Reporte"}, {6, "Ticket Quelma"}};
  g.estados = {EstadoTrabajo::activo, EstadoTrabajo::sin_lectura, EstadoTrabajo::impreso};
  ColaFalsa cola(g);
  ASSERT_TRUE(imprimir(cola, "T", {1, 2, 3}));
  const std::vector<std::string> esperado = {
      "abrir [T]", "pendientes 256", "cancelar 3", "cancelar 6", "crear Ticket Quelma",
      "iniciar",   "escribir",       "terminar",   "estado",     "estado",
      "estado",    "cerrar"};
  EXPECT_EQ(g.llamadas, esperado);
}

TEST(TrabajoImpresion, UnTrabajoQueSalioDeLaColaCuentaComoImpreso) {
  Guion g;
  g.estados = {EstadoTrabajo::desaparecido};
  ColaFalsa cola(g);
  EXPECT_TRUE(imprimir(cola, "T", {1}));
  EXPECT_EQ(std::count(g.llamadas.begin(), g.llamadas.end(), "estado"), 1);
  EXPECT_EQ(std::count(g.llamadas.begin(), g.llamadas.end(), "cancelar 77"), 0);
}

TEST(TrabajoImpresion, FallasYPlazoVencidoCancelanElTrabajo) {
  for (auto estados : {std::deque{EstadoTrabajo::activo, EstadoTrabajo::fallido}, std::deque{EstadoTrabajo::activo},
                       std::deque{EstadoTrabajo::sin_lectura}}) {
    Guion g;
    g.estados = estados;
    ColaFalsa cola(g);
    auto r = imprimir(cola, "T", {1});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), impresora::TEXTO_NO_SE_IMPRIMIO);
    // Se cancela una sola vez, después del último sondeo, y la impresora se cierra al final.
    ASSERT_GE(g.llamadas.size(), 2u);
    EXPECT_EQ(g.llamadas[g.llamadas.size() - 2], "cancelar 77");
    EXPECT_EQ(g.llamadas.back(), "cerrar");
  }
}

TEST(TrabajoImpresion, ErroresDeCadaPaso) {
  struct Caso {
    const char* paso;
    std::function<void(Guion&)> preparar;
    std::string error;
    std::vector<std::string> cola_final;  // las últimas llamadas
  };
  const std::vector<Caso> casos = {
      {"abrir",
       [](Guion& g) { g.error_abrir = "The printer or class does not exist. (0x00000406)"; },
       "No se encontró la impresora \"T\": The printer or class does not exist. (0x00000406)",
       {"abrir [T]"}},
      {"crear",
       [](Guion& g) { g.error_crear = "Not accepting jobs. (0x00000506)"; },
       "La impresora no aceptó el trabajo: Not accepting jobs. (0x00000506)",
       {"crear Ticket Quelma", "cerrar"}},
      {"iniciar",
       [](Guion& g) { g.error_iniciar = "Bad request (0x00000400)"; },
       "No se pudo iniciar la página: Bad request (0x00000400)",
       {"iniciar", "cancelar 77", "cerrar"}},
      {"escribir",
       [](Guion& g) { g.escribir_hasta = 3; },
       "Se enviaron 3 de 10 bytes: Broken pipe (0x00000020)",
       {"escribir", "terminar", "cancelar 77", "cerrar"}},
      {"terminar",
       [](Guion& g) { g.error_terminar = "Document format error (0x0000040A)"; },
       "La impresora no aceptó el trabajo: Document format error (0x0000040A)",
       {"terminar", "cancelar 77", "cerrar"}},
  };
  for (const auto& c : casos) {
    Guion g;
    c.preparar(g);
    ColaFalsa cola(g);
    auto r = imprimir(cola, "T", std::vector<std::uint8_t>(10, 7));
    ASSERT_FALSE(r) << c.paso;
    EXPECT_EQ(r.error(), c.error) << c.paso;
    ASSERT_GE(g.llamadas.size(), c.cola_final.size()) << c.paso;
    std::vector<std::string> ultimas(g.llamadas.end() - static_cast<std::ptrdiff_t>(c.cola_final.size()),
                                     g.llamadas.end());
    EXPECT_EQ(ultimas, c.cola_final) << c.paso;
    EXPECT_EQ(std::count(g.llamadas.begin(), g.llamadas.end(), "estado"), 0) << c.paso;
  }
}

TEST(TrabajoImpresion, UnTrabajoALaVezEnTodoElProceso) {
  Guion g;
  g.estados = {EstadoTrabajo::activo, EstadoTrabajo::activo, EstadoTrabajo::impreso};
  ColaFalsa cola(g);
  std::vector<std::thread> hilos;
  std::atomic<int> bien{0};
  for (int i = 0; i < 6; ++i)
    hilos.emplace_back([&] {
      if (imprimir(cola, "T", {1})) ++bien;
    });
  for (auto& h : hilos) h.join();
  EXPECT_EQ(bien, 6);
  EXPECT_EQ(g.maximo_abiertas, 1);
}

TEST(ListaImpresoras, ErrorYClaves) {
  Guion g;
  ColaFalsa cola(g);
  auto r = impresora::leer_impresoras(cola);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "No se pudo leer la lista de impresoras: Sin servicio (0x00000503)");

  auto j = impresora::serializar_impresora({"Caja", "Térmica 80", "usb://X", true, false});
  EXPECT_EQ(j, nlohmann::json::parse(R"({"nombre":"Caja","driver":"Térmica 80","puerto":"usb://X",
                                          "predeterminada":true,"sinConexion":false})"));
}
