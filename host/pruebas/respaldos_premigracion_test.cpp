// Respaldos previos a migrar: nombres, verificación, volcado a disco, poda, poner un archivo sobre
// la base y borrar la base con sus respaldos. Sobre archivos reales; las fallas del volcado a disco
// entran por su costura porque no se pueden provocar de verdad.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "apoyo/comun.hpp"
#include "base_datos/disco.hpp"
#include "migraciones/migrar.hpp"
#include "respaldos/respaldos.hpp"

using namespace quelma;
namespace fs = std::filesystem;
using namespace quelma::prueba;
using namespace std::chrono_literals;

namespace {

// Registro de los volcados a disco, con lo que había en la base en ese momento.
struct Volcado {
  fs::path ruta;
  std::string base_en_ese_momento;
};
std::vector<Volcado> volcados;
fs::path base_observada;
int fallar_en = -1;  // índice del volcado que falla, o -1

std::error_code registrar(const fs::path& p) {
  volcados.push_back({p, leer(base_observada)});
  if (static_cast<int>(volcados.size()) - 1 == fallar_en) return std::make_error_code(std::errc::io_error);
  return disco::sincronizar_de_verdad(p);
}

class Respaldos : public ::testing::Test {
 protected:
  void SetUp() override {
    auto r = abrir_y_migrar(archivo(), ESQUEMA);
    ASSERT_TRUE(r) << r.error();
    conexion.emplace(std::move(r->conexion));
    ASSERT_TRUE(conexion->ejecutar("INSERT INTO articulo (nombre) VALUES ('jabón'), ('arroz');"));
    volcados.clear();
    fallar_en = -1;
    base_observada = archivo();
  }
  void TearDown() override { disco::sustituir_sincronizador(nullptr); }

  fs::path archivo() const { return carpeta.ruta() / "quelma.db"; }
  fs::path respaldos() const { return carpeta.ruta() / "respaldos"; }
  void fechar(const char* nombre, fs::file_time_type::duration d) { prueba::fechar(respaldos() / nombre, d); }

  static constexpr Migracion ESQUEMA[] = {
      {1, "CREATE TABLE articulo (id INTEGER PRIMARY KEY, nombre TEXT NOT NULL);"},
      {2, "CREATE TABLE venta (id INTEGER PRIMARY KEY, articulo_id INTEGER REFERENCES articulo(id));"}};

  Carpeta carpeta;
  std::optional<Conexion> conexion;
};

// Espera al comienzo de un segundo para que las llamadas que siguen caigan en el mismo.
std::int64_t al_empezar_un_segundo() {
  using namespace std::chrono;
  auto ahora = system_clock::now();
  auto siguiente = ceil<seconds>(ahora);
  std::this_thread::sleep_until(siguiente + 5ms);
  return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

TEST_F(Respaldos, NombresConVersionSegundosYContadorAlRepetirse) {
  const auto s = al_empezar_un_segundo();
  std::vector<std::string> hechos;
  for (int i = 0; i < 3; ++i) {
    auto r = respaldar_verificado(*conexion, archivo(), 2);
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r->parent_path(), respaldos());
    hechos.push_back(r->filename().string());
  }
  const std::string raiz = "quelma-v2-" + std::to_string(s);
  EXPECT_EQ(hechos, (std::vector<std::string>{raiz + ".db", raiz + "-1.db", raiz + "-2.db"}));
  // Cualquier entrada ocupa el nombre, también una carpeta.
  const auto s2 = al_empezar_un_segundo();
  fs::create_directories(respaldos() / ("quelma-v2-" + std::to_string(s2) + ".db"));
  auto r = respaldar_verificado(*conexion, archivo(), 2);
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r->filename().string(), "quelma-v2-" + std::to_string(s2) + "-1.db");
}

TEST_F(Respaldos, ElRespaldoEsLaBaseEnteraEnUnSoloArchivoYSeVuelcaADiscoAntesDeEntregarlo) {
  disco::sustituir_sincronizador(registrar);
  auto r = respaldar_verificado(*conexion, archivo(), 2);
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(valor(*r, "SELECT group_concat(nombre) FROM articulo"), "jabón,arroz");
  EXPECT_EQ(valor(*r, "PRAGMA user_version"), "2");
  // En modo de diario clásico: se abre sin archivos acompañantes y la poda no los confundiría.
  EXPECT_EQ(leer(*r).substr(18, 2), std::string("\x01\x01", 2));
  EXPECT_EQ(nombres(respaldos()), (std::set<std::string>{r->filename().string()}));
  ASSERT_EQ(volcados.size(), 2u);
  EXPECT_EQ(volcados[0].ruta, *r);
  EXPECT_EQ(volcados[1].ruta, respaldos());

  // Si el disco no acepta el volcado, no hay respaldo que dar por hecho.
  volcados.clear();
  fallar_en = 0;
  auto f = respaldar_verificado(*conexion, archivo(), 2);
  ASSERT_FALSE(f);
  EXPECT_EQ(f.error(), "No se pudo crear el respaldo: Input/output error");
}

TEST_F(Respaldos, LosFallosDeHacerYVerificarUnRespaldo) {
  // Versión distinta de la leída: se rechaza y el archivo queda en la carpeta.
  auto r = respaldar_verificado(*conexion, archivo(), 5);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "El respaldo no tiene la versión esperada");
  auto quedan = nombres(respaldos());
  ASSERT_EQ(quedan.size(), 1u);
  EXPECT_EQ(quedan.begin()->rfind("quelma-v5-", 0), 0u);

  // Dentro de una transacción VACUUM INTO no corre.
  ASSERT_TRUE(conexion->ejecutar("BEGIN"));
  r = respaldar_verificado(*conexion, archivo(), 2);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "No se pudo crear el respaldo: cannot VACUUM from within a transaction");
  ASSERT_TRUE(conexion->ejecutar("ROLLBACK"));

  // Una base con filas huérfanas da un respaldo que no pasa la revisión.
  ASSERT_TRUE(
      conexion->ejecutar("PRAGMA foreign_keys = OFF; INSERT INTO venta VALUES (1, 99); PRAGMA foreign_keys = ON;"));
  r = respaldar_verificado(*conexion, archivo(), 2);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(),
            "El respaldo no es válido: Hay filas que apuntan a registros que no existen (foreign_key_check)");
  EXPECT_EQ(nombres(respaldos()).size(), 2u);  // el rechazado queda, como el de la versión distinta

  // Un archivo donde iría la carpeta: el texto del sistema de archivos, solo.
  fs::remove_all(respaldos());
  escribir(respaldos());
  r = respaldar_verificado(*conexion, archivo(), 2);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "Not a directory");
}

TEST_F(Respaldos, LaPodaDejaLosTresMasNuevosDeEstaBase) {
  fs::create_directories(respaldos());
  struct Entrada {
    const char* nombre;
    int horas;  // antigüedad
  } entradas[] = {
      {"quelma-v3-10.db", 5},     {"quelma-v1-20.db", 1},
      {"quelma-v2-30.db", 3},     {"quelma-v9-notas.txt", 2},  // cuenta como respaldo aunque nunca lo fue
      {"quelma-v2-40.db", 4},     {"otra-v1-1.db", 100},
      {"quelma.db-v1-1.db", 100}, {"quelmas-v1-1.db", 100},
  };
  for (auto& e : entradas) {
    escribir(respaldos() / e.nombre);
    fechar(e.nombre, -std::chrono::hours(e.horas));
  }
  ASSERT_TRUE(podar_respaldos(archivo()));
  EXPECT_EQ(nombres(respaldos()), (std::set<std::string>{"quelma-v1-20.db", "quelma-v9-notas.txt", "quelma-v2-30.db",
                                                         "otra-v1-1.db", "quelma.db-v1-1.db", "quelmas-v1-1.db"}));
}

TEST_F(Respaldos, ConLaMismaFechaGanaLaRutaMayor) {
  fs::create_directories(respaldos());
  const auto fecha = fs::file_time_type::clock::now() - 1h;
  for (const char* n : {"quelma-v1-1.db", "quelma-v1-3.db", "quelma-v1-2.db", "quelma-v1-4.db"}) {
    escribir(respaldos() / n);
    fs::last_write_time(respaldos() / n, fecha);
  }
  ASSERT_TRUE(podar_respaldos(archivo()));
  EXPECT_EQ(nombres(respaldos()), (std::set<std::string>{"quelma-v1-2.db", "quelma-v1-3.db", "quelma-v1-4.db"}));
}

TEST_F(Respaldos, UnaPodaQueNoPuedeBorrarSeDetieneAhi) {
  EXPECT_EQ(podar_respaldos(archivo()).error(), "No such file or directory");
  fs::create_directories(respaldos() / "quelma-v1-4-carpeta" / "dentro");
  for (const char* n : {"quelma-v1-1.db", "quelma-v1-2.db", "quelma-v1-3.db", "quelma-v1-5.db"})
    escribir(respaldos() / n);
  fechar("quelma-v1-1.db", -1h);
  fechar("quelma-v1-2.db", -2h);
  fechar("quelma-v1-3.db", -3h);
  fechar("quelma-v1-4-carpeta", -4h);
  fechar("quelma-v1-5.db", -5h);
  auto r = podar_respaldos(archivo());
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "Is a directory");
  // Se borra del cuarto más nuevo hacia el más viejo: el quinto no se alcanzó a borrar.
  EXPECT_TRUE(fs::exists(respaldos() / "quelma-v1-5.db"));
}

TEST_F(Respaldos, PonerUnRespaldoSobreLaBase) {
  auto hecho = respaldar_verificado(*conexion, archivo(), 2);
  ASSERT_TRUE(hecho) << hecho.error();
  const fs::path respaldo = *hecho;
  conexion.reset();
  // Sin "-wal" ni "-shm" se copia directo; la base falta y se crea.
  fs::remove(archivo());
  ASSERT_TRUE(restaurar_respaldo(respaldo, archivo()));
  EXPECT_EQ(leer(archivo()), leer(respaldo));

  // Con acompañantes: se borran "-wal" y "-shm"; "-journal" no se toca.
  escribir(archivo(), "base vieja");
  for (const char* s : {"-wal", "-shm", "-journal"}) escribir(archivo().string() + s);
  ASSERT_TRUE(restaurar_respaldo(respaldo, archivo()));
  EXPECT_EQ(leer(archivo()), leer(respaldo));
  EXPECT_FALSE(fs::exists(archivo().string() + "-wal"));
  EXPECT_FALSE(fs::exists(archivo().string() + "-shm"));
  EXPECT_TRUE(fs::exists(archivo().string() + "-journal"));
  EXPECT_EQ(nombres(carpeta.ruta()), (std::set<std::string>{"quelma.db", "quelma.db-journal", "respaldos"}));
}

TEST_F(Respaldos, PonerDeVueltaNuncaDejaLaBaseAMedioEscribir) {
  auto hecho = respaldar_verificado(*conexion, archivo(), 2);
  ASSERT_TRUE(hecho) << hecho.error();
  conexion.reset();
  escribir(archivo(), "base vieja");
  disco::sustituir_sincronizador(registrar);
  ASSERT_TRUE(restaurar_respaldo(*hecho, archivo()));
  // Primero se vuelca la copia completa, con la base vieja aún en su lugar; luego, tras
  // renombrar, la carpeta.
  ASSERT_EQ(volcados.size(), 2u);
  EXPECT_EQ(volcados[0].ruta.parent_path(), carpeta.ruta());
  EXPECT_NE(volcados[0].ruta, archivo());
  EXPECT_EQ(volcados[0].base_en_ese_momento, "base vieja");
  EXPECT_EQ(volcados[1].ruta, carpeta.ruta());
  EXPECT_EQ(volcados[1].base_en_ese_momento, leer(*hecho));

  // Si el volcado falla, la base vieja queda entera y no queda el temporal.
  escribir(archivo(), "base vieja");
  volcados.clear();
  fallar_en = 0;
  auto r = restaurar_respaldo(*hecho, archivo());
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "No se pudo restaurar el respaldo: Input/output error");
  EXPECT_EQ(leer(archivo()), "base vieja");
  EXPECT_EQ(nombres(carpeta.ruta()), (std::set<std::string>{"quelma.db", "respaldos"}));
}

TEST_F(Respaldos, LosFallosDePonerDeVuelta) {
  conexion.reset();
  escribir(archivo(), "base vieja");
  // Un "-wal" que no se puede borrar: su texto solo, y la base sin tocar.
  fs::create_directories(archivo().string() + "-wal/x");
  auto r = restaurar_respaldo(carpeta.ruta() / "no-existe.db", archivo());
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "Is a directory");
  fs::remove_all(archivo().string() + "-wal");
  // Un origen que no existe.
  r = restaurar_respaldo(carpeta.ruta() / "no-existe.db", archivo());
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "No se pudo restaurar el respaldo: No such file or directory");
  EXPECT_EQ(leer(archivo()), "base vieja");
}

TEST_F(Respaldos, BorrarLaBaseConSusRespaldos) {
  conexion.reset();
  // Nunca respaldada: se borran los archivos que existan y no es error.
  escribir(archivo().string() + "-journal");
  ASSERT_TRUE(borrar_archivos_base(archivo()));
  EXPECT_TRUE(nombres(carpeta.ruta()).empty());

  escribir(archivo());
  escribir(archivo().string() + "-wal");
  fs::create_directories(respaldos());
  for (const char* n : {"quelma-v1-1.db", "quelma-v2-2-1.db", "quelma-v9-x.txt", "otra-v1-1.db"})
    escribir(respaldos() / n);
  ASSERT_TRUE(borrar_archivos_base(archivo()));
  EXPECT_EQ(nombres(carpeta.ruta()), (std::set<std::string>{"respaldos"}));
  EXPECT_EQ(nombres(respaldos()), (std::set<std::string>{"otra-v1-1.db"}));

  // Una entrada que no se puede borrar detiene el borrado con su texto.
  escribir(archivo());
  fs::create_directories(archivo().string() + "-shm/x");
  escribir(archivo().string() + "-journal");
  auto r = borrar_archivos_base(archivo());
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "Is a directory");
  EXPECT_FALSE(fs::exists(archivo()));
  EXPECT_TRUE(fs::exists(archivo().string() + "-journal"));
}
