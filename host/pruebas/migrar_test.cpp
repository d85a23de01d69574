// Abrir y migrar: archivo nuevo, reabrir, archivo más nuevo que las migraciones, respaldo previo,
// vuelta atrás cuando algo falla y poda de respaldos. Con listas de migraciones propias de la prueba
// sobre archivos reales; al final, el comando abrir_base con las migraciones del producto.
#include "migraciones/migrar.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "apoyo/comun.hpp"
#include "base_datos/base_datos.hpp"
#include "comandos/comandos.hpp"
#include "respaldos/respaldos.hpp"

using namespace quelma;
using nlohmann::json;
namespace fs = std::filesystem;
using namespace quelma::prueba;
using namespace std::chrono_literals;

namespace {

// The call is qualified because, inside this namespace, a plain valor would find this overload and
// hide the one in prueba that takes the raw handle.
std::string valor(Conexion& c, const std::string& sql) { return prueba::valor(c.get(), sql); }

// The scripts build on each other: M2 refers to the table made here, so each list in this file
// starts with M1.
constexpr Migracion M1{1, "CREATE TABLE padre (id INTEGER PRIMARY KEY, nombre TEXT NOT NULL);"};
// Leaves one padre row and one hijo row pointing to it, which the later counts of "1" rely on. The
// parent goes in first so that the reference holds at each step.
constexpr Migracion M2{2,
                       "-- hijos con su padre\n"
                       "CREATE TABLE hijo (id INTEGER PRIMARY KEY, padre_id INTEGER NOT NULL REFERENCES padre(id));\n"
                       "INSERT INTO padre VALUES (1, 'uno');\n"
                       "INSERT INTO hijo VALUES (1, 1);"};
// SQLite needs a non-null default to add a NOT NULL column to a table that has rows; the row from
// M2 then reads activo = 1.
constexpr Migracion M3{3, "ALTER TABLE padre ADD COLUMN activo INTEGER NOT NULL DEFAULT 1;"};
// The first statement is valid and only the second fails, so the schema has already changed when
// the error appears and the rollback has something to undo.
constexpr Migracion M3_ROTA{3, "ALTER TABLE padre ADD COLUMN otra INTEGER; SELEC mal;"};
// Good syntax, but the table does not exist. It is numbered 4 so that it can follow a valid M3.
constexpr Migracion M4_ROTA{4, "INSERT INTO no_existe VALUES (1);"};
// No padre has id 99. With foreign keys off during the migration the INSERT itself succeeds, and
// only the later foreign_key_check finds the row.
constexpr Migracion M3_HUERFANA{3, "INSERT INTO hijo VALUES (2, 99);"};
// Reconstruye la tabla a la que apunta hijo: con las llaves foráneas encendidas, el DROP fallaría.
constexpr Migracion M3_RECONSTRUYE{3,
                                   "CREATE TABLE padre_nueva (id INTEGER PRIMARY KEY,"
                                   " nombre TEXT NOT NULL CHECK (nombre <> ''));"
                                   "INSERT INTO padre_nueva SELECT id, nombre FROM padre;"
                                   "DROP TABLE padre;"
                                   "ALTER TABLE padre_nueva RENAME TO padre;"};

// The two lists play an older and a newer program: opening with HASTA_2 and then with HASTA_3
// leaves exactly one pending migration.
constexpr Migracion HASTA_2[] = {M1, M2};
constexpr Migracion HASTA_3[] = {M1, M2, M3};

// GoogleTest builds a new fixture for each test, so no file or backup passes from one test to the
// next.
class Migrar : public ::testing::Test {
 protected:
  // The file's stem is also the start of its backups' names, as in quelma-v2-...; the pruning
  // tests depend on that.
  fs::path archivo() const { return carpeta.ruta() / "quelma.db"; }
  fs::path respaldos() const { return carpeta.ruta() / "respaldos"; }

  // Un archivo con esquema a la versión 2 y sin respaldos.
  void archivo_en_version_2() {
    // The connection lives inside r and is released when this helper returns, so the caller opens
    // the file again with no other connection from here.
    auto r = abrir_y_migrar(archivo(), HASTA_2);
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r->apertura.respaldo, std::nullopt);
  }

  // ASSERT macros need a function returning void, hence the checks on the result live here. The
  // version before is the one found in the file, 0 for a new one.
  static void esperar_apertura(const Resultado<BaseAbierta>& r, std::int64_t antes, std::int64_t despues,
                               bool con_respaldo) {
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r->apertura.version_anterior, antes);
    EXPECT_EQ(r->apertura.version, despues);
    EXPECT_EQ(r->apertura.respaldo.has_value(), con_respaldo);
  }

  // La ruta del respaldo que nombra el texto "... Se restauró la copia anterior (ruta)."
  static fs::path respaldo_nombrado(const std::string& error) {
    // Searches from the end, since the path comes last. In "x (ab)." the size is 7 and i is 1, so
    // the path starts at 3 and has 7 - 1 - 4 = 2 characters: "ab".
    auto i = error.rfind(" (");
    // Without this guard the unsigned subtraction below could wrap around. The empty path it
    // returns does not exist on disk, so the caller's check of the backup fails.
    if (i == std::string::npos || error.size() < i + 4) return {};
    return error.substr(i + 2, error.size() - i - 4);
  }

  // As a fixture member it outlives the connections that a test body holds in its locals.
  Carpeta carpeta;
};

}  // namespace

TEST_F(Migrar, ArchivoNuevoSinRespaldoYConLosAjustesDeConexion) {
  auto r = abrir_y_migrar(archivo(), HASTA_3);
  esperar_apertura(r, 0, 3, false);
  // Both sides are parsed so that key order and spacing do not count, only keys and values.
  EXPECT_EQ(json::parse(apertura_a_json(r->apertura).dump()),
            json::parse(R"({"versionAnterior":0,"version":3,"respaldo":null})"));
  Conexion& c = r->conexion;
  // Read through the returned connection on purpose: synchronous, foreign_keys and busy_timeout
  // belong to a connection and are not stored in the file, so a second one would show its own
  // values.
  EXPECT_EQ(valor(c, "PRAGMA user_version"), "3");
  EXPECT_EQ(valor(c, "PRAGMA journal_mode"), "wal");
  EXPECT_EQ(valor(c, "PRAGMA synchronous"), "2");  // FULL
  EXPECT_EQ(valor(c, "PRAGMA foreign_keys"), "1");
  EXPECT_EQ(valor(c, "PRAGMA busy_timeout"), "5000");
  // The row comes from M2 and the column from M3, so this shows that the migrations ran in order.
  EXPECT_EQ(valor(c, "SELECT activo FROM padre"), "1");
  EXPECT_FALSE(fs::exists(respaldos()));
}

TEST_F(Migrar, ReabrirNoCambiaNadaYUnArchivoMasNuevoSeRehusaIntacto) {
  { esperar_apertura(abrir_y_migrar(archivo(), HASTA_3), 0, 3, false); }
  { esperar_apertura(abrir_y_migrar(archivo(), HASTA_3), 3, 3, false); }
  // Version 30 is above the 3 that HASTA_3 reaches. Leaving WAL mode moves all content into the
  // main file, so comparing that one file covers the whole database.
  ejecutar(archivo(), "PRAGMA user_version = 30; PRAGMA journal_mode = DELETE;");
  const std::string antes = leer(archivo());
  {
    // Un programa viejo que escribe en un esquema nuevo lo corrompe: ni se abre ni se toca.
    auto r = abrir_y_migrar(archivo(), HASTA_3);
    ASSERT_FALSE(r);
    // The file's version goes first, then the highest one the program knows.
    EXPECT_EQ(r.error(), texto_base_mas_nueva(30, 3));
  }
  // Switching to WAL would rewrite the header, so equal bytes and no -wal file show that the
  // version is checked before the connection settings are applied.
  EXPECT_EQ(leer(archivo()), antes);
  EXPECT_FALSE(fs::exists(archivo().string() + "-wal"));
  EXPECT_FALSE(fs::exists(respaldos()));
}

TEST_F(Migrar, ConEsquemaPrevioRespaldaAntesDeMigrar) {
  archivo_en_version_2();
  auto r = abrir_y_migrar(archivo(), HASTA_3);
  esperar_apertura(r, 2, 3, true);
  const fs::path respaldo = *r->apertura.respaldo;
  EXPECT_EQ(respaldo.parent_path(), respaldos());
  // With start position 0, rfind can only match at the beginning, so it works as a prefix test.
  // The name carries the version being left, 2, not the one reached.
  EXPECT_EQ(respaldo.filename().string().rfind("quelma-v2-", 0), 0u) << respaldo;
  EXPECT_EQ(respaldo.extension(), ".db");
  // El respaldo es la base de antes: versión 2, sin la columna nueva, con sus filas.
  EXPECT_EQ(valor(respaldo, "PRAGMA user_version"), "2");
  EXPECT_EQ(valor(respaldo, "SELECT count(*) FROM hijo"), "1");
  // The test helper gives "(error)" when a query fails; here the column does not exist in the
  // copy.
  EXPECT_EQ(valor(respaldo, "SELECT activo FROM padre"), "(error)");
  EXPECT_EQ(valor(r->conexion, "SELECT activo FROM padre"), "1");
}

TEST_F(Migrar, UnaMigracionQueFallaDejaElArchivoComoElRespaldo) {
  archivo_en_version_2();
  // No migration creates this row, so finding 7 later shows that data added after the migration
  // survives a failed update.
  ejecutar(archivo(), "INSERT INTO padre VALUES (7, 'siete');");
  struct Caso {
    const char* nombre;
    std::vector<Migracion> lista;
    const char* motivo;
  } casos[] = {
      {"SQL roto", {M1, M2, M3_ROTA}, "Falló la migración 3: near \"SELEC\": syntax error"},
      // La 3 estaba bien: las pendientes se aplican juntas o ninguna.
      {"la segunda pendiente falla", {M1, M2, M3, M4_ROTA}, "Falló la migración 4: no such table: no_existe"},
      {"fila huérfana", {M1, M2, M3_HUERFANA}, "Hay filas que apuntan a registros que no existen (foreign_key_check)"},
  };
  // The cases share one file and run in sequence: each needs the previous one to have left it at
  // version 2 with rows 1 and 7.
  for (auto& c : casos) {
    auto r = abrir_y_migrar(archivo(), c.lista);
    ASSERT_FALSE(r) << c.nombre;
    const fs::path respaldo = respaldo_nombrado(r.error());
    // The path is taken from the message itself, so this line checks the wording; the next one
    // checks that the path leads to a real file.
    EXPECT_EQ(r.error(), "No se pudo actualizar la base de datos: " + std::string(c.motivo) +
                             ". Se restauró la copia anterior (" + respaldo.string() + ").")
        << c.nombre;
    ASSERT_TRUE(fs::exists(respaldo)) << c.nombre;
    EXPECT_EQ(leer(archivo()), leer(respaldo)) << c.nombre;
    // A leftover -wal would belong to the replaced file, and SQLite could try to apply it to the
    // restored one.
    EXPECT_FALSE(fs::exists(archivo().string() + "-wal")) << c.nombre;
    EXPECT_EQ(valor(archivo(), "PRAGMA user_version"), "2") << c.nombre;
    EXPECT_EQ(valor(archivo(), "SELECT group_concat(id) FROM padre"), "1,7") << c.nombre;
    // In the second case M3 had already added activo when migration 4 failed, so its absence shows
    // that both were undone.
    EXPECT_EQ(valor(archivo(), "SELECT activo FROM padre"), "(error)") << c.nombre;
  }
  // Lo puesto de vuelta se abre y migra bien después.
  esperar_apertura(abrir_y_migrar(archivo(), HASTA_3), 2, 3, true);
}

TEST_F(Migrar, SinEsquemaPrevioUnFalloNoDejaNada) {
  // Migration 1 is valid and migration 2 fails after creating a table, so both kinds of partial
  // work have to disappear.
  constexpr Migracion lista[] = {M1, {2, "CREATE TABLE hijo (id INTEGER PRIMARY KEY); SELEC;"}};
  auto r = abrir_y_migrar(archivo(), lista);
  ASSERT_FALSE(r);
  // The text says "preparar" and names no copy, because a file without a schema has no backup to
  // restore.
  EXPECT_EQ(r.error(), "No se pudo preparar la base de datos: Falló la migración 2: near \"SELEC\": syntax error");
  EXPECT_EQ(valor(archivo(), "PRAGMA user_version"), "0");
  // Not even the table from M1 remains: the pending migrations are undone together, from version
  // 0.
  EXPECT_EQ(valor(archivo(), "SELECT count(*) FROM sqlite_master"), "0");
  EXPECT_FALSE(fs::exists(respaldos()));
}

TEST_F(Migrar, LasLlavesForaneasSeApaganAlMigrarYVuelvenAEncenderse) {
  archivo_en_version_2();
  constexpr Migracion lista[] = {M1, M2, M3_RECONSTRUYE};
  auto r = abrir_y_migrar(archivo(), lista);
  esperar_apertura(r, 2, 3, true);
  EXPECT_EQ(valor(r->conexion, "PRAGMA foreign_keys"), "1");
  // The join still finds the pair, so the reference in hijo leads to the rebuilt table after the
  // rename.
  EXPECT_EQ(valor(r->conexion, "SELECT count(*) FROM hijo JOIN padre ON padre.id = hijo.padre_id"), "1");
}

TEST_F(Migrar, TrasMigrarQuedanLosTresRespaldosMasNuevos) {
  archivo_en_version_2();
  fs::create_directories(respaldos());
  // Cuatro anteriores de la misma base, de cualquier versión, y uno de otra base que no se toca.
  const char* viejos[] = {"quelma-v1-100.db", "quelma-v2-200.db", "quelma-v2-300.db", "quelma-v1-50.db"};
  // Ages go from 4 hours for the first name to 1 hour for the last. By date quelma-v1-50 is the
  // newest of the four although its number is the lowest, which separates ordering by date from
  // ordering by name.
  int horas = 4;
  for (const char* n : viejos) {
    escribir(respaldos() / n);
    fechar(respaldos() / n, -std::chrono::hours(horas--));
  }
  // It is the oldest file by far, yet it must stay and must not take one of the three places,
  // because its stem differs.
  escribir(respaldos() / "otra-v1-1.db");
  fechar(respaldos() / "otra-v1-1.db", -100h);
  auto r = abrir_y_migrar(archivo(), HASTA_3);
  esperar_apertura(r, 2, 3, true);
  // The new backup plus the ones 1 and 2 hours old make three; those of 3 and 4 hours are gone.
  EXPECT_EQ(nombres(respaldos()), (std::set<std::string>{r->apertura.respaldo->filename().string(), "quelma-v1-50.db",
                                                         "quelma-v2-300.db", "otra-v1-1.db"}));
}

TEST_F(Migrar, LaPodaNuncaBorraElRespaldoRecienHechoAunqueElRelojSeHayaAtrasado) {
  archivo_en_version_2();
  fs::create_directories(respaldos());
  // Respaldos escritos "en el futuro" antes de que el reloj volviera atrás.
  for (int i = 1; i <= 3; ++i) {
    auto n = respaldos() / ("quelma-v2-" + std::to_string(9000000000 + i) + ".db");
    escribir(n);
    // Dated one, two and three days ahead, so by date alone the new backup would be the oldest of
    // four and the one to delete. The copy ending in 1 goes instead.
    fechar(n, std::chrono::hours(24 * i));
  }
  auto r = abrir_y_migrar(archivo(), HASTA_3);
  esperar_apertura(r, 2, 3, true);
  EXPECT_EQ(nombres(respaldos()), (std::set<std::string>{r->apertura.respaldo->filename().string(),
                                                         "quelma-v2-9000000002.db", "quelma-v2-9000000003.db"}));
}

TEST_F(Migrar, UnaBaseQueFallaEnCadaArranqueNoLlenaElDisco) {
  archivo_en_version_2();
  constexpr Migracion lista[] = {M1, M2, M3_ROTA};
  fs::path ultimo;
  // Each failed start makes a backup, six in all. Only three remain at the end, so pruning also
  // has to run when the migration fails.
  for (int i = 0; i < 6; ++i) {
    auto r = abrir_y_migrar(archivo(), lista);
    ASSERT_FALSE(r);
    ultimo = respaldo_nombrado(r.error());
  }
  auto quedan = nombres(respaldos());
  EXPECT_EQ(quedan.size(), 3u);
  EXPECT_TRUE(quedan.count(ultimo.filename().string())) << ultimo;
  EXPECT_EQ(leer(archivo()), leer(ultimo));
}

TEST_F(Migrar, UnaPodaFallidaFallaLaAperturaPeroLaMigracionQueda) {
  archivo_en_version_2();
  // The name fits the backup pattern, but it is a folder with something inside, so deleting it
  // fails.
  fs::create_directories(respaldos() / "quelma-v0-carpeta");
  escribir(respaldos() / "quelma-v0-carpeta" / "dentro");
  // Dated after the file is written inside, because adding an entry updates the folder's own time.
  // At 10 hours it is the oldest candidate and falls beyond the three kept.
  fechar(respaldos() / "quelma-v0-carpeta", -10h);
  for (const char* n : {"quelma-v1-1.db", "quelma-v1-2.db", "quelma-v1-3.db"}) {
    escribir(respaldos() / n);
    fechar(respaldos() / n, -1h);
  }
  auto r = abrir_y_migrar(archivo(), HASTA_3);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "Is a directory");
  // Pruning comes after the commit, so its failure does not take the file back to version 2.
  EXPECT_EQ(valor(archivo(), "PRAGMA user_version"), "3");
  // El siguiente arranque no encuentra nada pendiente y abre normal.
  esperar_apertura(abrir_y_migrar(archivo(), HASTA_3), 3, 3, false);
}

TEST_F(Migrar, SiNoSePuedePonerDeVueltaElRespaldoSeRespondeEseFallo) {
  archivo_en_version_2();
  // Donde iría la copia temporal hay una carpeta con algo dentro.
  fs::create_directories(carpeta.ruta() / ".quelma.db.restaurando" / "x");
  // The broken migration is what sets off the restore, whose temporary path is blocked.
  constexpr Migracion lista[] = {M1, M2, M3_ROTA};
  auto r = abrir_y_migrar(archivo(), lista);
  ASSERT_FALSE(r);
  // The restore error replaces the migration error in the answer, and no copy is reported as
  // restored.
  EXPECT_EQ(r.error(), "No se pudo restaurar el respaldo: Is a directory");
  // La transacción revertida deja el archivo en la versión 2, y el respaldo sigue en su carpeta.
  EXPECT_EQ(valor(archivo(), "PRAGMA user_version"), "2");
  EXPECT_EQ(nombres(respaldos()).size(), 1u);
}

TEST_F(Migrar, SiElRespaldoFallaNoSeMigraNada) {
  archivo_en_version_2();
  escribir(respaldos());  // un archivo donde iría la carpeta
  auto r = abrir_y_migrar(archivo(), HASTA_3);
  ASSERT_FALSE(r);
  // The system's own text, with no prefix: the failure comes before any migration is tried.
  EXPECT_EQ(r.error(), "Not a directory");
  EXPECT_EQ(valor(archivo(), "PRAGMA user_version"), "2");
}

TEST_F(Migrar, UnArchivoQueNoSePuedeAbrirRespondeSoloElTextoDelMotor) {
  // Long enough to hold a whole SQLite header, but without its signature, so the engine rejects
  // the content rather than seeing an empty new file.
  escribir(archivo(), std::string(4096, 'z'));
  auto r = abrir_y_migrar(archivo(), HASTA_3);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "file is not a database");
  fs::create_directories(carpeta.ruta() / "carpeta.db");
  r = abrir_y_migrar(carpeta.ruta() / "carpeta.db", HASTA_3);
  ASSERT_FALSE(r);
  // Only the absence of the prefix is checked, which keeps the test independent of the engine's
  // exact words for a folder.
  EXPECT_EQ(r.error().find("No se pudo"), std::string::npos) << r.error();
}

// Con las migraciones del producto y la carpeta de datos del entorno.
class AbrirBase : public ::testing::Test {
 protected:
  Resultado<Json> abrir(const char* archivo) { return comando_abrir_base(json{{"archivo", archivo}}, base); }
  fs::path datos() const { return carpeta.ruta() / "mx.quelma.quelma"; }

  Carpeta carpeta;
  // Declared after carpeta because its initializer uses that path, and members are initialized in
  // declaration order.
  Entorno xdg{"XDG_DATA_HOME", carpeta.ruta().c_str()};
  // Declared last so that it is destroyed first, before the environment variable helper and the
  // folder.
  BaseDatos base;
};

TEST_F(AbrirBase, UnArchivoNuevoLlegaALaUltimaVersion) {
  // Taken from the product's own list, so adding a migration does not require changing this test.
  const auto ultima = migraciones().back().version;
  auto r = abrir("quelma.db");
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(*r, json({{"versionAnterior", 0}, {"version", ultima}, {"respaldo", nullptr}}));
  EXPECT_EQ(valor(datos() / "quelma.db", "PRAGMA user_version"), std::to_string(ultima));
  // The query goes through base, which shows that the command left its connection there for the
  // other commands.
  auto q = comando_consultar(
      json{{"sql", "SELECT count(*) > 0 AS hay FROM sqlite_master"}, {"parametros", json::array()}}, base);
  ASSERT_TRUE(q) << q.error();
  EXPECT_EQ((*q)[0]["hay"], 1);
  r = abrir("quelma.db");
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(*r, json({{"versionAnterior", ultima}, {"version", ultima}, {"respaldo", nullptr}}));
  EXPECT_FALSE(fs::exists(datos() / "respaldos"));
}

TEST_F(AbrirBase, UnaBaseDeVersion99SeRehusaYQuedaIgualByteAByte) {
  // A valid database is opened first so that the final query can show that a refused opening also
  // closes the earlier one.
  ASSERT_TRUE(abrir("quelma.db"));
  ejecutar(datos() / "nueva.db", "CREATE TABLE t (x); INSERT INTO t VALUES (1); PRAGMA user_version = 99;");
  const std::string antes = leer(datos() / "nueva.db");
  auto r = abrir("nueva.db");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "La base de datos es de una versión más nueva de Quelma (esquema 99; esta versión llega al " +
                           std::to_string(migraciones().back().version) + "). Actualiza Quelma para abrirla.");
  EXPECT_EQ(leer(datos() / "nueva.db"), antes);
  EXPECT_FALSE(fs::exists(datos() / "respaldos"));
  // SELECT 1 needs no table, so only the lack of an open database can make it fail.
  auto q = comando_consultar(json{{"sql", "SELECT 1"}, {"parametros", json::array()}}, base);
  ASSERT_FALSE(q);
  EXPECT_EQ(q.error(), "La base de datos no está abierta");
}

TEST_F(AbrirBase, SiLaNuevaAperturaFallaNoQuedaNingunaAbierta) {
  ASSERT_TRUE(abrir("quelma.db"));
  // Unlike the version 99 case, this file fails in the engine itself; the outcome for the earlier
  // connection must be the same.
  escribir(datos() / "otra.db", std::string(4096, 'z'));
  auto r = abrir("otra.db");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "file is not a database");
  auto q = comando_consultar(json{{"sql", "SELECT 1"}, {"parametros", json::array()}}, base);
  ASSERT_FALSE(q);
  EXPECT_EQ(q.error(), "La base de datos no está abierta");
}
