// guardar_archivo sobre carpetas temporales de verdad: revisiones previas, reemplazo del destino,
// el temporal junto al destino y su limpieza cuando la escritura falla.
#include "servicios/archivo.hpp"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "base_datos/base_datos.hpp"
#include "comandos/despachador.hpp"
#include "configuracion/configuracion.hpp"

using namespace quelma;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

class Archivo : public ::testing::Test {
 protected:
  void SetUp() override {
    char plantilla[] = "/tmp/quelma-archivo-XXXXXX";
    ASSERT_NE(mkdtemp(plantilla), nullptr);
    carpeta_ = plantilla;
  }
  void TearDown() override {
    std::error_code e;
    fs::permissions(carpeta_, fs::perms::owner_all, fs::perm_options::add, e);
    fs::remove_all(carpeta_, e);
  }

  fs::path en(const std::string& nombre) const { return carpeta_ / nombre; }

  // Guardar corre en el grupo de hilos: se espera su respuesta.
  Respuesta llamar(const json& args) {
    auto promesa = std::make_shared<std::promise<Respuesta>>();
    auto futuro = promesa->get_future();
    despachador_.llamar("main", "guardar_archivo", args.dump(), [promesa](Respuesta x) { promesa->set_value(std::move(x)); });
    return futuro.get();
  }
  Respuesta guardar(const std::string& ruta, const std::vector<std::uint8_t>& contenido) {
    return llamar({{"ruta", ruta}, {"contenido", contenido}});
  }

  // Los nombres que hay en la carpeta (los ocultos incluidos).
  std::set<std::string> nombres() const {
    std::set<std::string> n;
    for (const auto& e : fs::directory_iterator(carpeta_)) n.insert(e.path().filename().string());
    return n;
  }

  static std::vector<std::uint8_t> bytes(const std::string& s) { return {s.begin(), s.end()}; }
  static std::string leer(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
  }
  static void escribir(const fs::path& p, const std::string& s) { std::ofstream(p, std::ios::binary) << s; }

  fs::path carpeta_;

 private:
  Configuracion config_ = *contexto_generado();
  BaseDatos base_;
  Despachador despachador_{config_, base_};
};

// Corre `guardar` en un proceso hijo y devuelve su error ("" si salió bien). `preparar` corre en el
// hijo antes: ahí se cambia de usuario o se pone un tope de tamaño sin afectar a las demás pruebas.
std::string en_hijo(const std::function<void()>& preparar, const std::string& ruta, const std::string& contenido) {
  int tubo[2];
  if (pipe(tubo) != 0) return "pipe falló";
  pid_t pid = fork();
  if (pid == 0) {
    close(tubo[0]);
    preparar();
    std::vector<std::uint8_t> datos(contenido.begin(), contenido.end());
    auto r = archivo::guardar(ruta, datos);
    std::string salida = r ? "" : r.error();
    if (write(tubo[1], salida.data(), salida.size()) < 0) _exit(2);
    _exit(0);
  }
  close(tubo[1]);
  std::string texto;
  char trozo[256];
  for (ssize_t n; (n = read(tubo[0], trozo, sizeof trozo)) > 0;) texto.append(trozo, static_cast<std::size_t>(n));
  close(tubo[0]);
  int estado = 0;
  waitpid(pid, &estado, 0);
  if (!WIFEXITED(estado) || WEXITSTATUS(estado) != 0) return "el hijo terminó mal";
  return texto;
}

struct CasoRevision {
  const char* ruta;
  std::size_t tamano;
  const char* error;
};

TEST_F(Archivo, LasRevisionesPreviasVanEnOrdenYNoTocanElDisco) {
  std::string c = carpeta_.string();
  const std::size_t grande = archivo::TAMANO_MAXIMO + 1;
  const CasoRevision casos[] = {
      {"ventas.csv", 1, "ruta_no_valida"},
      {"informes/ventas.csv", 1, "ruta_no_valida"},
      {"ventas.txt", grande, "ruta_no_valida"},  // la ruta se revisa antes que la extensión
      {"", 1, "ruta_no_valida"},
      {"/ventas", 1, "extension_no_permitida"},
      {"/tmp/.csv", 1, "extension_no_permitida"},  // el único punto es el primero
      {"/tmp/ventas.", 1, "extension_no_permitida"},
      {"/tmp/ventas.txt", 1, "extension_no_permitida"},
      {"/tmp/ventas.csv.bak", 1, "extension_no_permitida"},
      {"/tmp/ventas.cs", 1, "extension_no_permitida"},
      {"/tmp/carpeta.csv/", 1, "extension_no_permitida"},     // sin nombre de archivo
      {"/tmp/ventas.txt", grande, "extension_no_permitida"},  // la extensión antes que el tamaño
      {"/tmp/ventas.csv", grande, "archivo_muy_grande"},
      {"/tmp/ventas.CSV", archivo::TAMANO_MAXIMO, nullptr},
      {"/tmp/ventas.Pdf", 0, nullptr},
      {"/tmp/ventas.xLsX", 0, nullptr},
      {"/tmp/..csv", 0, nullptr},
      {"/tmp/reporte.2024.xlsx", 0, nullptr},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.ruta);
    auto r = archivo::revisar(caso.ruta, caso.tamano);
    if (caso.error) {
      ASSERT_FALSE(r.has_value());
      EXPECT_EQ(r.error(), caso.error);
    } else {
      EXPECT_TRUE(r.has_value()) << r.error();
    }
  }
  // Un byte nulo cambiaría el archivo que el sistema abre.
  std::string con_nulo = c + "/ventas.csv";
  con_nulo.insert(c.size() + 1, 1, '\0');
  auto r = archivo::revisar(con_nulo + ".pdf", 1);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error(), "ruta_no_valida");

  // Por el comando: nada se escribe cuando una revisión falla.
  for (const char* nombre : {"ventas", "ventas.txt", ".csv"}) {
    auto x = guardar(c + "/" + nombre, bytes("a"));
    EXPECT_FALSE(x.ok);
    EXPECT_EQ(x.texto, "extension_no_permitida");
  }
  EXPECT_TRUE(nombres().empty());
}

TEST_F(Archivo, EscribeConElNombreExactoYSinDejarTemporal) {
  for (const char* nombre : {"Ventas.CSV", "cotización 12.pdf", "reporte.XlSx", "..csv"}) {
    SCOPED_TRACE(nombre);
    std::string contenido = std::string("contenido de ") + nombre + std::string("\0\xff", 2);
    auto r = guardar(en(nombre).string(), bytes(contenido));
    ASSERT_TRUE(r.ok) << r.texto;
    EXPECT_EQ(r.texto, "null");
    EXPECT_EQ(leer(en(nombre)), contenido);
  }
  EXPECT_EQ(nombres(), (std::set<std::string>{"Ventas.CSV", "cotización 12.pdf", "reporte.XlSx", "..csv"}));
}

TEST_F(Archivo, ElTamanoMaximoSeEscribeYUnByteMasNo) {
  std::vector<std::uint8_t> contenido(archivo::TAMANO_MAXIMO, 0x5a);
  contenido.back() = 0x01;
  auto r = archivo::guardar(en("grande.csv").string(), contenido);
  ASSERT_TRUE(r.has_value()) << r.error();
  EXPECT_EQ(fs::file_size(en("grande.csv")), archivo::TAMANO_MAXIMO);

  contenido.push_back(0x02);
  r = archivo::guardar(en("mayor.csv").string(), contenido);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error(), "archivo_muy_grande");
  EXPECT_EQ(nombres(), std::set<std::string>{"grande.csv"});
}

TEST_F(Archivo, ReemplazaElDestinoYPisaUnTemporalViejo) {
  escribir(en("ventas.csv"), "contenido anterior, más largo que el nuevo");
  // Lo que dejó una caída a media escritura, y un enlace puesto en lugar del temporal.
  escribir(en(".ventas.csv.guardando"), "restos");
  escribir(en("ajeno.txt"), "no se toca");
  fs::create_symlink(en("ajeno.txt"), en(".otro.pdf.guardando"));

  auto r = guardar(en("ventas.csv").string(), bytes("nuevo"));
  ASSERT_TRUE(r.ok) << r.texto;
  EXPECT_EQ(leer(en("ventas.csv")), "nuevo");
  r = guardar(en("otro.pdf").string(), bytes("%PDF"));
  ASSERT_TRUE(r.ok) << r.texto;
  EXPECT_EQ(leer(en("otro.pdf")), "%PDF");
  EXPECT_EQ(leer(en("ajeno.txt")), "no se toca");
  EXPECT_EQ(nombres(), (std::set<std::string>{"ventas.csv", "otro.pdf", "ajeno.txt"}));
}

TEST_F(Archivo, UnaCarpetaQueNoExisteDaElErrorDelSistema) {
  auto r = guardar(en("no-existe/ventas.csv").string(), bytes("a"));
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.texto, "no_se_pudo_guardar: No such file or directory (os error 2)");
  EXPECT_TRUE(nombres().empty());
}

TEST_F(Archivo, UnFalloAlReemplazarQuitaElTemporal) {
  // El destino es una carpeta: el temporal se escribe pero el cambio de nombre falla.
  fs::create_directory(en("informe.xlsx"));
  escribir(en("informe.xlsx") / "dentro.txt", "intacto");
  auto r = guardar(en("informe.xlsx").string(), bytes("PK"));
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.texto, "no_se_pudo_guardar: Is a directory (os error 21)");
  EXPECT_EQ(nombres(), std::set<std::string>{"informe.xlsx"});
  EXPECT_EQ(leer(en("informe.xlsx") / "dentro.txt"), "intacto");
}

TEST_F(Archivo, UnFalloAMediaEscrituraDejaElArchivoAnteriorYQuitaElTemporal) {
  escribir(en("ventas.csv"), "anterior");
  // Un tope de tamaño de archivo en el hijo hace fallar la escritura del temporal.
  auto error = en_hijo(
      [] {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit tope{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &tope);
      },
      en("ventas.csv").string(), std::string(std::size_t{64} * 1024, 'n'));
  EXPECT_EQ(error, "no_se_pudo_guardar: File too large (os error 27)");
  EXPECT_EQ(leer(en("ventas.csv")), "anterior");
  EXPECT_EQ(nombres(), std::set<std::string>{"ventas.csv"});
}

TEST_F(Archivo, UnaCarpetaProtegidaDaArchivoEnUsoYNoCambiaNada) {
  escribir(en("libro.xlsx"), "libro abierto");
  // Como root no hay carpetas protegidas: el hijo pasa a un usuario sin privilegios.
  const passwd* nadie = getpwnam("nobody");
  if (geteuid() == 0 && !nadie) GTEST_SKIP() << "sin el usuario nobody para probar sin privilegios";
  uid_t uid = nadie ? nadie->pw_uid : 0;
  gid_t gid = nadie ? nadie->pw_gid : 0;
  fs::permissions(carpeta_, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  auto error = en_hijo(
      [&] {
        if (geteuid() == 0 && (setgid(gid) != 0 || setuid(uid) != 0)) _exit(3);
      },
      en("libro.xlsx").string(), "libro nuevo");
  EXPECT_EQ(error, "archivo_en_uso");
  EXPECT_EQ(leer(en("libro.xlsx")), "libro abierto");
  EXPECT_EQ(nombres(), std::set<std::string>{"libro.xlsx"});
}

}  // namespace
