// Impresión contra el cupsd privado de las pruebas (scripts/servicios/cups.sh). Cada prueba crea
// sus propias colas, así las pruebas en paralelo no se cancelan trabajos entre sí.
#include <cups/cups.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "base_datos/base_datos.hpp"
#include "comandos/comandos.hpp"
#include "impresora/impresora.hpp"

using namespace quelma;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

class ImpresionCups : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("CUPS_SERVER")) GTEST_SKIP() << "CUPS_SERVER no está definido: falta el cupsd de pruebas";
    char plantilla[] = "/tmp/quelma-impresion-XXXXXX";
    ASSERT_NE(mkdtemp(plantilla), nullptr);
    carpeta_ = plantilla;
  }
  void TearDown() override {
    for (const auto& c : colas_) std::system(("lpadmin -x " + c + " 2>/dev/null").c_str());
    if (!carpeta_.empty()) fs::remove_all(carpeta_);
  }

  // Una cola nueva con el backend dado; `opciones` va tal cual a lpadmin.
  std::string crear_cola(const std::string& tipo, const std::string& uri = "", const std::string& opciones = "") {
    std::string nombre = "prueba-" + std::to_string(getpid()) + "-" + std::to_string(colas_.size());
    std::string u = !uri.empty() ? uri : tipo == "quelma-archivo" ? tipo + ":" + salida(nombre).string() : tipo + ":/";
    std::string orden = "lpadmin -p " + nombre + " -v '" + u + "' -E " + opciones;
    EXPECT_EQ(std::system(orden.c_str()), 0) << orden;
    colas_.push_back(nombre);
    return nombre;
  }
  fs::path salida(const std::string& cola) const { return fs::path(carpeta_) / cola; }

  static std::vector<std::uint8_t> leer(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
  }

  static Resultado<Json> imprimir(const std::string& cola, const std::vector<std::uint8_t>& datos) {
    BaseDatos base;
    json args = {{"impresora", cola}, {"datos", datos}};
    return comando_imprimir_crudo(args, base);
  }

  static std::vector<cups_job_t> trabajos(const std::string& cola, int cuales) {
    cups_job_t* t = nullptr;
    int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &t, cola.c_str(), 0, cuales);
    std::vector<cups_job_t> v(t, t + std::max(n, 0));
    if (n > 0) cupsFreeJobs(n, t);
    return v;  // de cada copia solo se usan el número y el estado
  }

  // Manda un trabajo retenido con `lp` y devuelve su número.
  static int retenido(const std::string& cola, const std::string& titulo) {
    std::string orden = "printf 'viejo' | lp -d " + cola + " -o raw -H indefinite -t '" + titulo + "' 2>&1";
    FILE* p = popen(orden.c_str(), "r");
    char linea[256] = {};
    std::string texto;
    while (fgets(linea, sizeof linea, p)) texto += linea;
    pclose(p);
    auto guion = texto.find(cola + "-");
    if (guion == std::string::npos) return 0;
    return static_cast<int>(std::strtol(texto.c_str() + guion + cola.size() + 1, nullptr, 10));
  }

  static ipp_jstate_t estado(const std::string& cola, int id) {
    for (const auto& t : trabajos(cola, CUPS_WHICHJOBS_ALL))
      if (t.id == id) return t.state;
    return static_cast<ipp_jstate_t>(0);
  }

  std::string carpeta_;
  std::vector<std::string> colas_;
};

}  // namespace

TEST_F(ImpresionCups, LaColaRecibeExactamenteLosBytes) {
  auto cola = crear_cola("quelma-archivo");
  std::vector<std::uint8_t> datos;
  for (int i = 0; i < 256; ++i) datos.push_back(static_cast<std::uint8_t>(i));
  std::mt19937 azar(7);
  while (datos.size() < 100'000) datos.push_back(static_cast<std::uint8_t>(azar()));

  auto r = imprimir(cola, datos);
  ASSERT_TRUE(r) << r.error();
  EXPECT_TRUE(r->is_null());
  // El comando responde cuando la cola dio el trabajo por terminado: el archivo ya está.
  std::vector<fs::path> archivos;
  for (const auto& e : fs::directory_iterator(salida(cola))) archivos.push_back(e.path());
  ASSERT_EQ(archivos.size(), 1u);
  EXPECT_EQ(leer(archivos[0]), datos);
  auto todos = trabajos(cola, CUPS_WHICHJOBS_COMPLETED);
  ASSERT_EQ(todos.size(), 1u);
  EXPECT_EQ(todos[0].state, IPP_JSTATE_COMPLETED);
}

TEST_F(ImpresionCups, ImpresoraDesconocida) {
  std::string nombre = "no-existe-" + std::to_string(getpid());
  auto r = imprimir(nombre, {1, 2});
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().starts_with("No se encontró la impresora \"" + nombre + "\": ")) << r.error();
  EXPECT_NE(r.error().find("(0x"), std::string::npos) << r.error();
}

TEST_F(ImpresionCups, ColasQueFallanRespondenDentroDelPlazoSinDejarTrabajo) {
  for (const std::string tipo : {"quelma-falla", "quelma-sin-conexion"}) {
    auto cola = crear_cola(tipo, "", tipo == "quelma-falla" ? "-o printer-error-policy=abort-job" : "");
    auto inicio = std::chrono::steady_clock::now();
    auto r = imprimir(cola, std::vector<std::uint8_t>(64, 0x1B));
    auto tardo = std::chrono::steady_clock::now() - inicio;
    ASSERT_FALSE(r) << tipo;
    EXPECT_EQ(r.error(), impresora::TEXTO_NO_SE_IMPRIMIO) << tipo;
    EXPECT_LT(tardo, std::chrono::seconds(10)) << tipo;
    EXPECT_TRUE(trabajos(cola, CUPS_WHICHJOBS_ACTIVE).empty()) << tipo;
  }
}

TEST_F(ImpresionCups, UnaImpresoraDetenidaFallaYElTrabajoSeQuita) {
  auto cola = crear_cola("quelma-archivo");
  ASSERT_EQ(std::system(("cupsdisable " + cola).c_str()), 0);
  auto r = imprimir(cola, {1, 2, 3});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), impresora::TEXTO_NO_SE_IMPRIMIO);
  EXPECT_TRUE(trabajos(cola, CUPS_WHICHJOBS_ACTIVE).empty());
  // Al volver, no sale nada por sorpresa.
  ASSERT_EQ(std::system(("cupsenable " + cola).c_str()), 0);
  sleep(1);
  EXPECT_FALSE(fs::exists(salida(cola)) && !fs::is_empty(salida(cola)));
}

TEST_F(ImpresionCups, LosTicketsViejosSeCancelanAntesDelNuevo) {
  auto cola = crear_cola("quelma-archivo");
  int viejo = retenido(cola, "Ticket Quelma");
  int ajeno = retenido(cola, "Ticket Quelma (copia)");
  ASSERT_GT(viejo, 0);
  ASSERT_GT(ajeno, 0);
  ASSERT_EQ(estado(cola, viejo), IPP_JSTATE_HELD);

  auto r = imprimir(cola, {'n', 'u', 'e', 'v', 'o'});
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(estado(cola, viejo), IPP_JSTATE_CANCELED);
  EXPECT_EQ(estado(cola, ajeno), IPP_JSTATE_HELD);
  std::vector<fs::path> archivos;
  for (const auto& e : fs::directory_iterator(salida(cola))) archivos.push_back(e.path());
  ASSERT_EQ(archivos.size(), 1u);
  EXPECT_EQ(leer(archivos[0]), (std::vector<std::uint8_t>{'n', 'u', 'e', 'v', 'o'}));
}

TEST_F(ImpresionCups, ListaConPredeterminadaPuertoLimpioYSinConexion) {
  auto principal = crear_cola("quelma-archivo", "quelma-archivo://cajero:secreto@equipo" + carpeta_);
  auto detenida = crear_cola("quelma-archivo");
  ASSERT_EQ(std::system(("cupsdisable " + detenida).c_str()), 0);
  // La predeterminada la resuelve CUPS para este usuario: LPDEST manda sobre la del servidor.
  setenv("LPDEST", principal.c_str(), 1);

  BaseDatos base;
  auto r = comando_listar_impresoras(json::object(), base);
  unsetenv("LPDEST");
  ASSERT_TRUE(r) << r.error();
  ASSERT_TRUE(r->is_array());
  int predeterminadas = 0;
  const json* p = nullptr;
  const json* d = nullptr;
  for (const auto& i : *r) {
    std::vector<std::string> claves;
    for (auto it = i.begin(); it != i.end(); ++it) claves.push_back(it.key());
    std::sort(claves.begin(), claves.end());
    EXPECT_EQ(claves, (std::vector<std::string>{"driver", "nombre", "predeterminada", "puerto", "sinConexion"}));
    if (i["predeterminada"].get<bool>()) ++predeterminadas;
    if (i["nombre"] == principal) p = &i;
    if (i["nombre"] == detenida) d = &i;
  }
  EXPECT_EQ(predeterminadas, 1);
  ASSERT_TRUE(p && d);
  EXPECT_TRUE((*p)["predeterminada"].get<bool>());
  EXPECT_EQ((*p)["puerto"], "quelma-archivo://equipo" + carpeta_);
  EXPECT_EQ((*p)["driver"], "Local Raw Printer");
  EXPECT_FALSE((*p)["sinConexion"].get<bool>());
  EXPECT_TRUE((*d)["sinConexion"].get<bool>());
  EXPECT_FALSE((*d)["predeterminada"].get<bool>());
}
