// Esquema de la base: las 32 migraciones incrustadas, la forma final que
// dejan, las actualizaciones desde versiones viejas sin perder filas y las
// reglas de negocio que cargan los CHECK, índices y disparadores.
#include <gtest/gtest.h>
#include <sodium.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "apoyo/comun.hpp"
#include "migraciones/migraciones.hpp"

namespace {

namespace fs = std::filesystem;

// migrar goes up to this version unless told otherwise, and the tests expect user_version to end
// on it. It has to move together with the list of fingerprints and the expected schema whenever a
// migration is added.
constexpr int kUltimaVersion = 32;

using Fila = std::vector<std::string>;

// Conexión de prueba sobre un archivo real, con la API C del motor.
class Base {
 public:
  // Opens the file or creates it when it is not there; the fixtures just build a path, so the
  // first Base of a test is what creates the database. Nothing else is configured here. Foreign
  // keys are switched by migrar, and the tests write their rows after migrar has turned them on.
  explicit Base(const fs::path& ruta) {
    sqlite3* b = nullptr;
    const int rc = sqlite3_open_v2(ruta.c_str(), &b, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // sqlite3_open_v2 can hand back a handle even when it fails, and that handle still has to be
    // closed. Giving it to base_ before looking at rc means that the throw below closes it as
    // well.
    base_.reset(b);
    if (rc != SQLITE_OK) throw std::runtime_error("no se abrió " + ruta.string());
  }

  sqlite3* get() const { return base_.get(); }

  // Corre un guion completo; devuelve el texto de error del motor o vacío.
  std::string ejecutar(const std::string& sql) {
    // sqlite3_exec runs the statements in order and stops at the first that fails. What ran
    // earlier in the same text stays unless a transaction or savepoint undoes it, so a text with
    // two statements can have the first accepted and report the error of the second. An empty
    // return means success, which is why the tests compare with an empty text.
    char* error = nullptr;
    if (sqlite3_exec(base_.get(), sql.c_str(), nullptr, nullptr, &error) == SQLITE_OK) return {};
    // The engine allocates the message, so it is copied into a std::string before sqlite3_free
    // releases it. When no message was allocated the text comes from the connection, and
    // sqlite3_free accepts the null pointer.
    std::string texto = error != nullptr ? error : sqlite3_errmsg(base_.get());
    sqlite3_free(error);
    return texto;
  }

  // Filas de una consulta, cada valor citado como lo haría SQL: NULL, 12, 'abc'.
  std::vector<Fila> filas(const std::string& sql) {
    sqlite3_stmt* s = nullptr;
    // The tail pointer is null, so just the first statement of the text is compiled and whatever
    // follows its semicolon is ignored; scripts go through ejecutar. A query that does not compile
    // throws with its own text in the message, so it cannot look like an empty result.
    if (sqlite3_prepare_v2(base_.get(), sql.c_str(), -1, &s, nullptr) != SQLITE_OK)
      throw std::runtime_error(sql + ": " + sqlite3_errmsg(base_.get()));
    // The statement is finalized on each way out, including the throw after a failed step. One
    // left open would keep its read alive on the connection and could get in the way of a later
    // schema change, which the migrations make on this same connection.
    std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> sentencia(s, &sqlite3_finalize);
    std::vector<Fila> resultado;
    int rc;
    // rc keeps the result of the last step, so after the loop SQLITE_DONE means that the rows ran
    // out and another code means a failure halfway. Without the check that follows, a broken read
    // would pass for a shorter list of rows.
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
      Fila fila;
      for (int i = 0; i < sqlite3_column_count(s); ++i) {
        switch (sqlite3_column_type(s, i)) {
          case SQLITE_NULL:
            fila.emplace_back("NULL");
            break;
          case SQLITE_INTEGER:
            fila.push_back(std::to_string(sqlite3_column_int64(s, i)));
            break;
          case SQLITE_TEXT:
            // The quotes keep a text apart from a null or an integer: the number 12 gives 12 and
            // the text 12 gives '12'. Quotes inside the value are not doubled. Callers that need
            // the bare name drop the first and last character: 'venta' has 7 characters with its
            // quotes, and substr(1, 5) leaves venta.
            fila.push_back("'" + std::string(reinterpret_cast<const char*>(sqlite3_column_text(s, i))) + "'");
            break;
          default:
            // Reals and blobs are not rendered; they come out as ? plus the type code of the
            // engine, 2 for a real and 4 for a blob. No expected row in these tests holds such a
            // text, so a value with the wrong storage class makes the comparison fail instead of
            // being rounded or cut.
            fila.push_back("?" + std::to_string(sqlite3_column_type(s, i)));
            break;
        }
      }
      resultado.push_back(std::move(fila));
    }
    if (rc != SQLITE_DONE) throw std::runtime_error(sql + ": " + sqlite3_errmsg(base_.get()));
    return resultado;
  }

  std::string valor(const std::string& sql) {
    auto r = filas(sql);
    // An empty result stays apart from the rest: a stored null reads NULL and a stored text comes
    // with quotes, so neither can produce the bare text (nada).
    return r.empty() || r[0].empty() ? "(nada)" : r[0][0];
  }

  int64_t entero(const std::string& sql) { return std::stoll(valor(sql)); }

  // El plan de una consulta en una línea: el detalle de cada paso seguido de ";".
  std::string plan(const std::string& sql) {
    std::string detalle;
    // The description is the last column of EXPLAIN QUERY PLAN, so f.back() takes it without
    // depending on how many come before. It keeps the quotes added by filas, which does no harm
    // because callers look for a piece of it, such as COVERING INDEX followed by an index name.
    // The query itself is not run, just planned.
    for (const auto& f : filas("EXPLAIN QUERY PLAN " + sql)) detalle += f.back() + ";";
    return detalle;
  }

 private:
  // The unique_ptr keeps Base from being copied, so two objects cannot close the same connection.
  // sqlite3_close_v2 puts off the real close while a statement is still open, instead of failing.
  std::unique_ptr<sqlite3, decltype(&sqlite3_close_v2)> base_{nullptr, &sqlite3_close_v2};
};

// Aplica las migraciones pendientes hasta `hasta` como lo hace el arranque:
// llaves foráneas apagadas, una sola transacción, versión, revisión de
// integridad y de llaves foráneas, confirmación. Además vigila que ningún
// guion cierre la transacción ni toque user_version por su cuenta.
std::string migrar(Base& b, int hasta = kUltimaVersion) {
  // Read once, before anything runs, and used twice: it decides which migrations are still due,
  // and it is the value that user_version must keep until the loop is over.
  const int64_t desde = b.entero("PRAGMA user_version");
  if (auto e = b.ejecutar("PRAGMA foreign_keys = OFF"); !e.empty()) return e;
  // IMMEDIATE takes the write lock at once, so a busy file fails here and not in the middle of the
  // scripts. If it fails, the loop breaks on its first turn, the steps guarded by error.empty()
  // are skipped and the text reaches the return untouched.
  std::string error = b.ejecutar("BEGIN IMMEDIATE");
  for (const auto& m : quelma::migraciones()) {
    if (!error.empty()) break;
    // Skips what the file already has and what lies beyond the requested version. From 5 up to 10
    // it runs 6, 7, 8, 9 and 10. When the file is already at hasta it runs none, and the steps
    // after the loop still go through with nothing to change.
    if (m.version <= desde || m.version > hasta) continue;
    // El texto incrustado no termina en NUL: se copia antes de ejecutarlo.
    error = b.ejecutar(std::string(m.sql));
    // The order of these checks matters. First comes the error of the script itself. Then comes
    // autocommit: a value other than 0 means that the script ended the transaction, so a later
    // failure could no longer undo the whole run. Last, user_version must still be the one read at
    // the start. The first problem found becomes the error and stops the loop on its next turn.
    if (!error.empty()) {
      error = "Falló la migración " + std::to_string(m.version) + ": " + error;
    } else if (sqlite3_get_autocommit(b.get()) != 0) {
      error = "la migración " + std::to_string(m.version) + " cerró la transacción";
    } else if (b.entero("PRAGMA user_version") != desde) {
      error = "la migración " + std::to_string(m.version) + " cambió user_version";
    }
  }
  // user_version lives in the database file and follows the transaction, so the number and the
  // schema are confirmed or undone together. It is written once per run: a file at 2 goes straight
  // to 32 without showing the versions in between. A hasta below the current version would lower
  // the number without undoing a script; the callers here pass the same version or a higher one.
  if (error.empty()) error = b.ejecutar("PRAGMA user_version = " + std::to_string(hasta));
  if (error.empty()) {
    // integrity_check answers with the single row ok when it finds nothing, and filas puts quotes
    // around it, hence the comparison with 'ok' in quotes. Otherwise its first message becomes the
    // error and the run is rolled back.
    if (auto r = b.valor("PRAGMA integrity_check"); r != "'ok'") error = "integrity_check: " + r;
  }
  if (error.empty()) {
    // The keys were off while the scripts ran, so nothing has checked the copied rows until now.
    // It has to happen before COMMIT, while the work can still be undone. There is one row per
    // broken reference, with the child table in column 0 and the parent in column 2: a charge
    // without its sale would read 'cobro'/'venta'.
    auto huerfanas = b.filas("PRAGMA foreign_key_check");
    if (!huerfanas.empty()) {
      error = "foreign_key_check:";
      for (auto& f : huerfanas) error += " " + f[0] + "/" + f[2];
    }
  }
  if (error.empty()) error = b.ejecutar("COMMIT");
  // Rolls back just when something failed and a transaction is still open. After a failed BEGIN,
  // or after a script that closed the transaction, there is nothing to roll back and the statement
  // would only give another error. A COMMIT that fails and leaves the transaction open is covered
  // too.
  if (!error.empty() && sqlite3_get_autocommit(b.get()) == 0) b.ejecutar("ROLLBACK");
  // It comes after COMMIT or ROLLBACK because inside the transaction it would have no effect. It
  // also runs when the migration failed, so what a test writes afterwards is checked against its
  // foreign keys in both cases.
  b.ejecutar("PRAGMA foreign_keys = ON");
  return error;
}

// Each byte gives two digits, the high half first: 0x1d is 1 and then d. The 32 bytes of the
// digest become 64 characters in lower case, the form in which the fingerprints are written. The
// length comes from the string_view, so text without a closing NUL is hashed in full and nothing
// beyond it is read.
std::string hex_sha256(std::string_view texto) {
  unsigned char resumen[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(resumen, reinterpret_cast<const unsigned char*>(texto.data()), texto.size());
  static constexpr char kDigitos[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char c : resumen) {
    hex += kDigitos[c >> 4];
    hex += kDigitos[c & 0xf];
  }
  return hex;
}

// Carpeta temporal propia de cada prueba.
class ConCarpeta : public ::testing::Test {
 protected:
  fs::path ruta(const std::string& nombre = "quelma.db") const { return carpeta_.ruta() / nombre; }

  // It belongs to the fixture, so it outlives the Base objects that the tests create as locals. In
  // EsquemaReglas the connection is a member of the derived class, which is destroyed before this
  // one, so there too the file is closed first.
  quelma::prueba::Carpeta carpeta_;
};

// Foto de cada tabla: filas ordenadas por llave primaria, cada una como
// mapa columna -> valor, para comparar antes y después de migrar.
using Foto = std::map<std::string, std::vector<std::map<std::string, std::string>>>;

// Returns bare names in alphabetical order. Tables made by the engine are not filtered out, so if
// a migration caused one to appear, such as sqlite_sequence or sqlite_stat1, it would show up here
// and the comparison with the expected names would fail.
std::vector<std::string> tablas(Base& b) {
  std::vector<std::string> nombres;
  for (auto& f : b.filas("SELECT name FROM sqlite_schema WHERE type = 'table' ORDER BY name"))
    nombres.push_back(f[0].substr(1, f[0].size() - 2));
  return nombres;
}

// Reads the list of tables and columns from the file itself, so it works the same on a file at
// version 2 and on one at the last version. Values are stored by column name and rows by key
// order, which makes two photos comparable even after a migration rebuilt a table with its columns
// or rows in another physical order.
Foto fotografiar(Base& b) {
  Foto foto;
  for (const auto& tabla : tablas(b)) {
    std::vector<std::string> columnas, llave;
    for (auto& c : b.filas("SELECT name, pk FROM pragma_table_xinfo('" + tabla + "') ORDER BY pk, cid")) {
      const std::string nombre = c[0].substr(1, c[0].size() - 2);
      columnas.push_back(nombre);
      // pk is 0 for a column outside the key and otherwise its position in it. The query sorts by
      // pk, so the key columns arrive in key order: restauracion_documento yields entidad and then
      // entidad_id. A table without a declared key would leave this list empty and the ORDER BY
      // below incomplete, so filas would throw; the tables of the expected schema all declare one.
      if (c[1] != "0") llave.push_back(nombre);
    }
    std::string orden;
    for (auto& l : llave) orden += (orden.empty() ? "" : ", ") + l;
    // SELECT * devuelve las columnas en orden de declaración.
    const auto declaradas = b.filas("SELECT name FROM pragma_table_xinfo('" + tabla + "') ORDER BY cid");
    // Asking for foto[tabla] creates the entry even when the table has no rows, so the comparison
    // also notices if an empty table disappears during a migration.
    auto& filas = foto[tabla];
    for (auto& f : b.filas("SELECT * FROM " + tabla + " ORDER BY " + orden)) {
      std::map<std::string, std::string> fila;
      // Values arrive by position and take their name from declaradas, with both in declaration
      // order. That is why the columns are read a second time sorted by cid: the earlier list is
      // sorted by pk and would pair values with the wrong names. The names still carry the quotes
      // of filas, removed here.
      for (size_t i = 0; i < f.size(); ++i) fila[declaradas[i][0].substr(1, declaradas[i][0].size() - 2)] = f[i];
      filas.push_back(std::move(fila));
    }
  }
  return foto;
}

// Cada fila de antes sigue ahí, con los mismos valores en las columnas que ya
// tenía; las columnas nuevas no cuentan.
void esperar_filas_intactas(const Foto& antes, const Foto& despues) {
  // Goes over the photo taken before, so tables and columns that the migration added are not
  // looked at, while a lost one is reported by name. The number of rows has to match exactly: a
  // migration that adds rows to an existing table fails here just like one that drops them.
  for (const auto& [tabla, filas] : antes) {
    auto it = despues.find(tabla);
    ASSERT_NE(it, despues.end()) << "desapareció la tabla " << tabla;
    ASSERT_EQ(filas.size(), it->second.size()) << "cambió el número de filas de " << tabla;
    // Rows are paired by position, which is right because both photos are sorted by primary key
    // and their counts were compared first. A changed key shows up as a difference in that column.
    // The check that the column exists is fatal, because reading c->second from the end iterator
    // would not be valid.
    for (size_t i = 0; i < filas.size(); ++i) {
      for (const auto& [columna, valor] : filas[i]) {
        auto c = it->second[i].find(columna);
        ASSERT_NE(c, it->second[i].end()) << tabla << " perdió la columna " << columna;
        EXPECT_EQ(valor, c->second) << tabla << "." << columna << " de la fila " << i;
      }
    }
  }
}

// ---------------------------------------------------------------------------
// Lista de migraciones incrustadas

TEST(EsquemaMigraciones, SonTreintaYDosEnOrdenYLasPublicadasNoCambian) {
  // sodium_init returns 0 the first time, 1 when the library was already initialized and a
  // negative number on failure, so both 0 and 1 are accepted. A second call in the same process is
  // therefore no problem.
  ASSERT_GE(sodium_init(), 0);
  // Una migración publicada nunca se edita: un cambio de idea es una migración nueva.
  static const char* const kHuellas[] = {
      "1dd1975b11bf5ddb4a503593b8a1fbd66c7d5d16ff5dbc1d180b33287c83d444",  // 001
      "e6270baa6258855ac8ea94a85a22575ff8e56c4463f19c0eb29bc69cce491d83",  // 002
      "b6565eba52be235b017590feae5fb2b02599fac78bbecf99b950fd1821346974",  // 003
      "4edf1aad4e0f25d4a817c5dfb7e72185e97cb307e0ce7fece92aab4a5cbb1535",  // 004
      "f798f2ed8d8485432191c4cfedfe5bdfaba32d210b26ef73cf594d233f7f3c84",  // 005
      "1288723834dc7e5c34361de25cc5fe594f25482e6b1e30278e2d1f84f93fedb1",  // 006
      "d0e1c7dfbd5e71f5fd3e2f37fd746f625e819b8c2fe0df36fd3ad8d35512c523",  // 007
      "455c420d9680bac91c121d145e57c29ef3bb0192885d41f70daa0872e3bb08c1",  // 008
      "2b719676388cd8b0e329bfa9142b2b743de9fb91d6b365c1dbc265c5fa5f80c9",  // 009
      "5a18b336cdb4a1a64396b47d2330ce19be1c31350ea437de5242e04ca1e7d82a",  // 010
      "02aeb5d981b7ed1f4da00ec65762cf609e7772be000b0ef411488d841b109244",  // 011
      "c204a6121bb801a4746d24c67e77f209f38a943331fb3f7dd446542198980e51",  // 012
      "cdd899e5e2ed8fe5b01cedc098640093c756a61ebe01ad62ea8e9d65c246a9fe",  // 013
      "559e34ff4db68ddcff3797a69d52a30e41874043eadcab8dec11f2b1214c91ce",  // 014
      "332699e23163731de0d70ebcffc721e87a4fc942e84ced8874f7a6169e8d3981",  // 015
      "74d1bf1b114e8a69f6afbdd42e03d72ac03a3f53554480e9736e3a6fdbdbdc87",  // 016
      "5305875e53785aa82075c2bb6509b9770ee5de2c903d1898a341fb4ed4bf01e2",  // 017
      "d6cc2a849a8164238eb6113ad8aed5f9ffa7a18ef45c63b1d71fed4c9e018bfa",  // 018
      "8862473602c68a599bfc17c8da4828958ffcdf917e7d67dafa83c07d14d13a8e",  // 019
      "92db415de5a44813b7535c844754131e25cca7c21704a37359b5f0d41a40fba9",  // 020
      "2d6caa158acb8972cbcaaa15bf61d2d0a8c17b21320d44a156c9ff56e914e20b",  // 021
      "1c2c8c3998e40d790023c00eca6b055116d9a11b227aa1cc06ef7033b005407d",  // 022
      "47d673323161ae3692403580e33de42504055154a0d8ea462475a561e3b74cfd",  // 023
      "d863eb4a18034a5e71888e687bbf58a4fa50518d19f5f12825936bd5b726430d",  // 024
      "97055695c3258be8277f1c20ffc57f6ea06997cee162a64d69f0955ab2068ec5",  // 025
      "8d38f7ea485492ed5e74fb08ca15f9d94cfd34a03625856fec48931702d08124",  // 026
      "0618e00d715fa9c0fe1fa5433e5d2c6fc86c13976266185d0238514f159eed0b",  // 027
      "a597db943b4a93e6f07a6dc3b9a430cc0478726400c5cac4a5c423116d6fe51c",  // 028
      "48e03c644a775eb55defc1cd94a8c7279376eb0fd9fec1fe07cb73de37204bd2",  // 029
      "e3e07b7b0b9f6701ff17df16a96882625ca67b01b553e7e090154199feedf7ff",  // 030
      "992ddf68857440016fa94213e090661ac40a1083f8d83c16116e3326f44b1627",  // 031
      "9e1dba057289f4be94156e0790f8524d6b4e4adcb6089aa1383daffa3ff3a524",  // 032
  };
  const auto lista = quelma::migraciones();
  // This check is fatal because the loop uses positions of lista to index kHuellas; a longer list
  // would read past the end of the array. Adding a migration means adding its fingerprint at the
  // end.
  ASSERT_EQ(lista.size(), std::size(kHuellas));
  for (size_t i = 0; i < lista.size(); ++i) {
    // Versions are consecutive from 1: position 0 holds version 1 and position 31 holds version
    // 32. migrar depends on that order, because it runs the list as it comes without sorting it.
    // The fingerprint covers the whole text, so even a changed space or comment in a script makes
    // the next check fail.
    EXPECT_EQ(lista[i].version, static_cast<int>(i + 1));
    EXPECT_EQ(hex_sha256(lista[i].sql), kHuellas[i]) << "migración " << i + 1;
  }
}

// ---------------------------------------------------------------------------
// Forma final de un archivo nuevo

// Descripción de una columna como la da table_xinfo: nombre, tipo, NN si es
// obligatoria, =valor si tiene omisión, PKn si es la n-ésima de la llave.
std::set<std::string> columnas_reales(Base& b, const std::string& tabla) {
  // Builds one text per column, for example iva_puntos_base INTEGER NN =1600. The default arrives
  // as SQL text and filas quotes it once more: corte_modo gives ''libre'', and dropping the outer
  // pair leaves 'libre' with its own quotes, while 1600 ends up bare. Being a set, the order of
  // the columns in the table does not count.
  std::set<std::string> r;
  // table_xinfo also lists hidden and generated columns, which table_info leaves out, so a column
  // of that kind cannot be added to a table without failing the comparison.
  for (auto& c : b.filas("SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_xinfo('" + tabla + "')")) {
    std::string d = c[0].substr(1, c[0].size() - 2) + " " + c[1].substr(1, c[1].size() - 2);
    if (c[2] == "1") d += " NN";
    if (c[3] != "NULL") d += " =" + c[3].substr(1, c[3].size() - 2);
    // The number after PK is the position in the key, so a key of two columns is told apart from
    // one with the same columns the other way round: restauracion_documento has entidad as PK1 and
    // entidad_id as PK2.
    if (c[4] != "0") d += " PK" + c[4];
    r.insert(d);
  }
  return r;
}

std::set<std::string> foraneas_reales(Base& b, const std::string& tabla) {
  std::set<std::string> r;
  for (auto& f : b.filas("SELECT \"from\", \"table\", \"to\" FROM pragma_foreign_key_list('" + tabla + "')"))
    r.insert(f[0].substr(1, f[0].size() - 2) + ">" + f[1].substr(1, f[1].size() - 2) + "." +
             (f[2] == "NULL" ? std::string("?") : f[2].substr(1, f[2].size() - 2)));
  return r;
}

// Índices con nombre: "nombre [U] (col, col COLACION) [WHERE condición]".
// Los UNIQUE de tabla se anotan "UNIQUE (cols)"; los de llave primaria no.
std::set<std::string> indices_reales(Base& b, const std::string& tabla) {
  std::set<std::string> r;
  // origin says where an index comes from: c for CREATE INDEX, u for a UNIQUE written in the table
  // and pk for the primary key. Those of the key are skipped because the PK marks of
  // columnas_reales already describe it.
  for (auto& i : b.filas("SELECT name, \"unique\", origin FROM pragma_index_list('" + tabla + "')")) {
    const std::string nombre = i[0].substr(1, i[0].size() - 2);
    if (i[2] == "'pk'") continue;
    std::string cols;
    // key = 1 leaves out the rowid or key columns that the engine appends to each index, and seqno
    // keeps the declared order, which decides the searches an index can serve. A collation is
    // written when it is not BINARY, so articulo_catalogo reads negocio_id,anulado_en,nombre
    // NOCASE,id. Descending order is not written here; the query plans that sort by
    // factor_milesimas DESC are what depend on it.
    for (auto& c :
         b.filas("SELECT name, coll FROM pragma_index_xinfo('" + nombre + "') WHERE key = 1 ORDER BY seqno")) {
      if (!cols.empty()) cols += ",";
      cols += c[0].substr(1, c[0].size() - 2);
      if (c[1] != "'BINARY'") cols += " " + c[1].substr(1, c[1].size() - 2);
    }
    // The engine names these indexes itself, with a number that depends on their place in the
    // table, so the name says nothing useful. They are identified by their columns instead:
    // permiso_rol gives UNIQUE (rol_id,clave).
    if (i[2] == "'u'") {
      r.insert("UNIQUE (" + cols + ")");
      continue;
    }
    std::string d = nombre + (i[1] == "1" ? " U" : "") + " (" + cols + ")";
    std::string sql = b.valor("SELECT sql FROM sqlite_schema WHERE name = '" + nombre + "'");
    if (auto p = sql.find(" WHERE "); p != std::string::npos) {
      std::string condicion = sql.substr(p, sql.size() - 1 - p);  // sin la comilla final
      // Splitting into words and joining them with one space makes line breaks and indentation of
      // the migration irrelevant. A condition written over two lines compares equal to the
      // expected one written on a single line.
      std::istringstream palabras(condicion);
      std::string palabra, normal;
      while (palabras >> palabra) normal += (normal.empty() ? "" : " ") + palabra;
      d += " " + normal;
    }
    r.insert(d);
  }
  return r;
}

// What a table must look like, in the same text form that columnas_reales, foraneas_reales and
// indices_reales produce. The comparison is plain equality of sets, so a change in one of those
// formats has to be made in these lists too.
struct TablaEsperada {
  const char* nombre;
  // When true, the test adds these five columns to the list, with id as the key and version with
  // default 1. negocio leaves it false although it has four of them, because it has no negocio_id,
  // and therefore lists its columns in full.
  bool comunes;    // id, negocio_id, creado_en, actualizado_en, version
  // It adds the three columns and says nothing about a rule that ties them together. articulo,
  // categoria, unidad, venta and cliente have it set here, yet the test of annulments shows that
  // those tables accept an incomplete one.
  bool anulacion;  // anulado_en, anulado_por, motivo_anulacion
  std::vector<std::string> columnas;
  std::vector<std::string> foraneas;
  std::vector<std::string> indices;
};

// Built on the first call and returned by reference, so the passes over it read the same list. A
// migration that changes a column, a foreign key or an index needs its entry here updated, or the
// comparison of the final schema fails.
const std::vector<TablaEsperada>& esquema_esperado() {
  static const std::vector<TablaEsperada> kTablas = {
      {"negocio",
       false,
       false,
       {"id TEXT NN PK1", "nombre TEXT NN", "creado_en TEXT NN", "actualizado_en TEXT", "version INTEGER NN =1",
        "iva_puntos_base INTEGER NN =1600", "corte_modo TEXT NN ='libre'", "corte_dias_maximos INTEGER", "rfc TEXT",
        "direccion TEXT", "telefono TEXT", "mensaje_pie TEXT", "vender_sin_existencias INTEGER NN =1"},
       {},
       {}},
      {"usuario",
       true,
       true,
       {"nombre TEXT NN", "rol TEXT NN", "hash_pin TEXT", "intentos_pin INTEGER NN =0", "bloqueado_hasta TEXT",
        "rol_id TEXT"},
       {"rol_id>rol.id"},
       {"usuario_por_negocio (negocio_id)", "usuario_por_rol (negocio_id,rol_id)",
        "usuario_un_dueno_por_negocio U (negocio_id) WHERE rol = 'dueno'"}},
      {"rol",
       true,
       true,
       {"nombre TEXT NN"},
       {},
       {"rol_nombre_por_negocio U (negocio_id,nombre) WHERE anulado_en IS NULL"}},
      {"permiso_rol",
       true,
       false,
       {"rol_id TEXT NN", "clave TEXT NN", "nivel TEXT NN"},
       {"rol_id>rol.id"},
       {"UNIQUE (rol_id,clave)", "permiso_rol_por_negocio (negocio_id,rol_id)"}},
      {"ajuste_dispositivo", false, false, {"clave TEXT NN PK1", "valor TEXT NN", "actualizado_en TEXT NN"}, {}, {}},
      {"articulo",
       true,
       true,
       {"nombre TEXT NN", "precio_centavos INTEGER NN", "codigo TEXT", "categoria_id TEXT", "unidad_id TEXT",
        "costo_centavos INTEGER", "minimo_milesimas INTEGER", "lleva_iva INTEGER NN =1",
        "tiene_caducidad INTEGER NN =0", "dias_aviso_caducidad INTEGER"},
       {"categoria_id>categoria.id", "unidad_id>unidad.id"},
       {"articulo_por_negocio (negocio_id,nombre)", "articulo_por_codigo (negocio_id,codigo) WHERE codigo IS NOT NULL",
        "articulo_catalogo (negocio_id,anulado_en,nombre NOCASE,id) WHERE anulado_en IS NULL",
        "articulo_por_categoria (negocio_id,anulado_en,categoria_id) WHERE anulado_en IS NULL",
        "articulo_por_unidad (negocio_id,anulado_en,unidad_id) WHERE anulado_en IS NULL",
        "articulo_codigo_por_negocio U (negocio_id,codigo) WHERE codigo IS NOT NULL AND anulado_en IS NULL"}},
      {"categoria",
       true,
       true,
       {"nombre TEXT NN"},
       {},
       {"categoria_nombre_por_negocio U (negocio_id,nombre) WHERE anulado_en IS NULL"}},
      {"unidad",
       true,
       true,
       {"nombre TEXT NN", "abreviatura TEXT NN", "permite_fraccion INTEGER NN =0"},
       {},
       {"unidad_nombre_por_negocio U (negocio_id,nombre) WHERE anulado_en IS NULL"}},
      {"presentacion",
       true,
       true,
       {"articulo_id TEXT NN", "nombre TEXT NN", "factor_milesimas INTEGER NN", "codigo TEXT",
        "precio_centavos INTEGER", "costo_centavos INTEGER", "se_vende INTEGER NN =1"},
       {"articulo_id>articulo.id"},
       {"presentacion_por_articulo (negocio_id,articulo_id)",
        "presentacion_codigo_por_negocio U (negocio_id,codigo) WHERE codigo IS NOT NULL AND anulado_en IS NULL",
        "presentacion_nombre_por_articulo U (negocio_id,articulo_id,nombre) WHERE anulado_en IS NULL",
        "presentacion_catalogo (negocio_id,articulo_id,factor_milesimas,nombre "
        "NOCASE,id,codigo,precio_centavos,costo_centavos,se_vende,anulado_en) WHERE anulado_en IS NULL"}},
      {"precio_cantidad",
       true,
       true,
       {"articulo_id TEXT NN", "desde_milesimas INTEGER NN", "precio_centavos INTEGER NN"},
       {"articulo_id>articulo.id"},
       {"precio_cantidad_por_articulo U (negocio_id,articulo_id,desde_milesimas) WHERE anulado_en IS NULL",
        "precio_cantidad_catalogo (negocio_id,articulo_id,desde_milesimas,id,precio_centavos,anulado_en) WHERE "
        "anulado_en IS NULL"}},
      {"movimiento_inventario",
       true,
       false,
       {"articulo_id TEXT NN", "cantidad_milesimas INTEGER NN", "tipo TEXT NN", "venta_id TEXT", "usuario_id TEXT",
        "motivo TEXT", "compra_id TEXT"},
       {"articulo_id>articulo.id", "venta_id>venta.id", "compra_id>compra.id"},
       {"movimiento_inventario_existencia (negocio_id,articulo_id,cantidad_milesimas)",
        "movimiento_inventario_por_fecha (negocio_id,creado_en)",
        "movimiento_inventario_por_compra (negocio_id,compra_id) WHERE compra_id IS NOT NULL",
        "movimiento_inventario_por_venta (negocio_id,venta_id,creado_en,id) WHERE venta_id IS NOT NULL"}},
      {"sesion_caja",
       true,
       false,
       {"dispositivo_id TEXT NN", "abierta_por TEXT NN", "abierta_en TEXT NN", "cerrada_por TEXT", "cerrada_en TEXT",
        "efectivo_contado_centavos INTEGER", "dejado_centavos INTEGER"},
       {"abierta_por>usuario.id", "cerrada_por>usuario.id"},
       {"sesion_caja_abierta (negocio_id) WHERE cerrada_en IS NULL"}},
      {"movimiento_efectivo",
       true,
       false,
       {"sesion_caja_id TEXT NN", "usuario_id TEXT NN", "monto_centavos INTEGER NN", "tipo TEXT NN", "venta_id TEXT",
        "motivo TEXT", "gasto_id TEXT", "compra_id TEXT", "abono_proveedor_id TEXT"},
       {"sesion_caja_id>sesion_caja.id", "usuario_id>usuario.id", "venta_id>venta.id", "gasto_id>gasto.id",
        "compra_id>compra.id", "abono_proveedor_id>abono_proveedor.id"},
       {"movimiento_efectivo_por_sesion (negocio_id,sesion_caja_id)",
        "movimiento_efectivo_por_gasto (negocio_id,gasto_id) WHERE gasto_id IS NOT NULL",
        "movimiento_efectivo_por_compra (negocio_id,compra_id) WHERE compra_id IS NOT NULL",
        "movimiento_efectivo_por_abono (negocio_id,abono_proveedor_id) WHERE abono_proveedor_id IS NOT NULL",
        "movimiento_efectivo_por_venta (negocio_id,venta_id,creado_en,id) WHERE venta_id IS NOT NULL"}},
      {"movimiento_guardado",
       true,
       false,
       {"usuario_id TEXT NN", "monto_centavos INTEGER NN", "tipo TEXT NN", "sesion_caja_id TEXT", "motivo TEXT"},
       {"usuario_id>usuario.id", "sesion_caja_id>sesion_caja.id"},
       {"movimiento_guardado_por_fecha (negocio_id,creado_en)"}},
      {"venta",
       true,
       true,
       {"dispositivo_id TEXT NN", "usuario_id TEXT NN", "total_centavos INTEGER NN", "cambio_centavos INTEGER NN",
        "folio INTEGER", "cliente_id TEXT", "sesion_caja_id TEXT", "descuento_centavos INTEGER NN =0",
        "redondeo_efectivo_centavos INTEGER NN =0", "cotizacion_id TEXT"},
       {"cliente_id>cliente.id", "sesion_caja_id>sesion_caja.id"},
       {"venta_por_fecha (negocio_id,creado_en,id,anulado_en,total_centavos,descuento_centavos,cliente_id)",
        "venta_por_folio (negocio_id,folio)", "venta_por_cliente (negocio_id,cliente_id) WHERE cliente_id IS NOT NULL",
        "venta_por_cotizacion (negocio_id,cotizacion_id) WHERE cotizacion_id IS NOT NULL"}},
      {"detalle_venta",
       true,
       false,
       {"venta_id TEXT NN", "articulo_id TEXT NN", "cantidad_milesimas INTEGER NN",
        "precio_unitario_centavos INTEGER NN", "importe_centavos INTEGER NN", "nombre_articulo TEXT",
        "descuento_centavos INTEGER NN =0", "iva_puntos_base INTEGER NN =0", "iva_centavos INTEGER NN =0",
        "presentacion_id TEXT", "presentacion_nombre TEXT", "presentacion_factor_milesimas INTEGER",
        "presentacion_precio_centavos INTEGER", "presentacion_cantidad INTEGER", "costo_unitario_centavos INTEGER",
        "promocion_id TEXT", "ahorro_centavos INTEGER NN =0", "venta_vigente_en TEXT"},
       {"venta_id>venta.id", "articulo_id>articulo.id", "presentacion_id>presentacion.id"},
       {"detalle_venta_por_venta (venta_id,negocio_id,articulo_id,cantidad_milesimas,importe_centavos,"
        "descuento_centavos,costo_unitario_centavos,iva_puntos_base,iva_centavos)",
        "detalle_venta_por_articulo (negocio_id,articulo_id,venta_id)",
        "detalle_venta_vigente_por_articulo (negocio_id,articulo_id,venta_vigente_en,cantidad_milesimas,"
        "importe_centavos,descuento_centavos,costo_unitario_centavos,iva_puntos_base,iva_centavos) "
        "WHERE venta_vigente_en IS NOT NULL",
        "detalle_venta_vigente_por_tasa (negocio_id,iva_puntos_base,venta_vigente_en,iva_centavos,importe_centavos,"
        "descuento_centavos) WHERE venta_vigente_en IS NOT NULL"}},
      {"cobro",
       true,
       false,
       {"venta_id TEXT NN", "metodo_pago TEXT NN", "monto_centavos INTEGER NN", "recibido_centavos INTEGER NN"},
       {"venta_id>venta.id"},
       {"cobro_por_venta (venta_id,negocio_id,metodo_pago,monto_centavos)"}},
      {"ticket_espera",
       false,
       false,
       {"id TEXT NN PK1", "negocio_id TEXT NN", "usuario_id TEXT NN", "contenido TEXT NN", "creado_en TEXT NN",
        "resuelto_en TEXT"},
       {"usuario_id>usuario.id"},
       {"ticket_espera_pendientes (negocio_id,creado_en) WHERE resuelto_en IS NULL"}},
      {"cliente",
       true,
       true,
       {"nombre TEXT NN", "telefono TEXT", "limite_credito_centavos INTEGER NN =0", "dias_credito INTEGER",
        "lista_precios_id TEXT"},
       {},
       {"cliente_por_negocio (negocio_id)"}},
      {"movimiento_fiado",
       true,
       false,
       {"cliente_id TEXT NN", "usuario_id TEXT NN", "monto_centavos INTEGER NN", "tipo TEXT NN", "venta_id TEXT",
        "sesion_caja_id TEXT", "motivo TEXT", "forma_pago TEXT", "redondeo_efectivo_centavos INTEGER NN =0",
        "anula_id TEXT"},
       {"cliente_id>cliente.id", "usuario_id>usuario.id", "venta_id>venta.id", "sesion_caja_id>sesion_caja.id",
        "anula_id>movimiento_fiado.id"},
       {"movimiento_fiado_por_cliente (negocio_id,cliente_id)",
        "movimiento_fiado_por_venta (negocio_id,venta_id) WHERE venta_id IS NOT NULL",
        "movimiento_fiado_anula_una_vez U (negocio_id,anula_id) WHERE anula_id IS NOT NULL"}},
      {"proveedor",
       true,
       true,
       {"nombre TEXT NN", "telefono TEXT", "notas TEXT"},
       {},
       {"proveedor_nombre_por_negocio U (negocio_id,nombre NOCASE) WHERE anulado_en IS NULL"}},
      {"compra",
       true,
       true,
       {"usuario_id TEXT NN", "proveedor_id TEXT", "fecha TEXT NN", "forma_pago TEXT NN", "sale_de_caja INTEGER NN",
        "total_centavos INTEGER NN", "nota TEXT"},
       {"usuario_id>usuario.id", "proveedor_id>proveedor.id"},
       {"compra_por_fecha (negocio_id,fecha)",
        "compra_por_proveedor (negocio_id,proveedor_id) WHERE proveedor_id IS NOT NULL"}},
      {"renglon_compra",
       true,
       true,
       {"compra_id TEXT NN", "articulo_id TEXT NN", "cantidad_milesimas INTEGER NN", "presentacion_id TEXT",
        "presentacion_nombre TEXT", "presentacion_factor_milesimas INTEGER", "presentacion_cantidad INTEGER",
        "costo_centavos INTEGER NN", "costo_unidad_centavos INTEGER NN", "importe_centavos INTEGER NN",
        "caducidad TEXT"},
       {"compra_id>compra.id", "articulo_id>articulo.id", "presentacion_id>presentacion.id"},
       {"renglon_compra_por_compra (negocio_id,compra_id)", "renglon_compra_por_articulo (negocio_id,articulo_id)"}},
      {"movimiento_proveedor",
       true,
       false,
       {"proveedor_id TEXT NN", "usuario_id TEXT NN", "monto_centavos INTEGER NN", "tipo TEXT NN", "compra_id TEXT",
        "motivo TEXT", "abono_proveedor_id TEXT"},
       {"proveedor_id>proveedor.id", "usuario_id>usuario.id", "compra_id>compra.id",
        "abono_proveedor_id>abono_proveedor.id"},
       {"movimiento_proveedor_por_proveedor (negocio_id,proveedor_id)",
        "movimiento_proveedor_por_abono (negocio_id,abono_proveedor_id) WHERE abono_proveedor_id IS NOT NULL"}},
      {"abono_proveedor",
       true,
       true,
       {"proveedor_id TEXT NN", "usuario_id TEXT NN", "forma_pago TEXT NN", "sale_de_caja INTEGER NN",
        "monto_centavos INTEGER NN", "nota TEXT"},
       {"proveedor_id>proveedor.id", "usuario_id>usuario.id"},
       {"abono_proveedor_por_proveedor (negocio_id,proveedor_id)"}},
      {"categoria_gasto",
       true,
       true,
       {"nombre TEXT NN"},
       {},
       {"categoria_gasto_nombre_por_negocio U (negocio_id,nombre) WHERE anulado_en IS NULL"}},
      {"gasto",
       true,
       true,
       {"usuario_id TEXT NN", "fecha TEXT NN", "concepto TEXT NN", "categoria_gasto_id TEXT NN", "forma_pago TEXT NN",
        "monto_centavos INTEGER NN", "sale_de_caja INTEGER NN"},
       {"usuario_id>usuario.id", "categoria_gasto_id>categoria_gasto.id"},
       {"gasto_por_fecha (negocio_id,fecha)"}},
      {"lista_precios",
       true,
       true,
       {"nombre TEXT NN", "publico_general INTEGER NN =0"},
       {},
       {"lista_precios_nombre_por_negocio U (negocio_id,nombre) WHERE anulado_en IS NULL"}},
      {"precio_lista",
       true,
       true,
       {"articulo_id TEXT NN", "lista_precios_id TEXT NN", "precio_centavos INTEGER NN"},
       {"articulo_id>articulo.id"},
       {"precio_lista_por_articulo U (negocio_id,lista_precios_id,articulo_id) WHERE anulado_en IS NULL",
        "precio_lista_por_lista (negocio_id,lista_precios_id)",
        "precio_lista_de_articulo (negocio_id,articulo_id,creado_en,id)"}},
      {"promocion",
       true,
       true,
       {"nombre TEXT NN", "clase TEXT NN", "alcance TEXT", "articulo_id TEXT", "categoria_id TEXT",
        "porcentaje_puntos_base INTEGER", "precio_centavos INTEGER", "lleva_piezas INTEGER", "paga_piezas INTEGER",
        "inicio TEXT NN", "fin TEXT", "pausada INTEGER NN =0"},
       {"articulo_id>articulo.id", "categoria_id>categoria.id"},
       {"promocion_por_negocio (negocio_id,anulado_en)"}},
      {"promocion_producto",
       true,
       false,
       {"promocion_id TEXT NN", "articulo_id TEXT NN", "cantidad_milesimas INTEGER NN"},
       {"promocion_id>promocion.id", "articulo_id>articulo.id"},
       {"promocion_producto_por_promocion U (negocio_id,promocion_id,articulo_id)"}},
      {"cotizacion",
       true,
       true,
       {"folio INTEGER NN", "usuario_id TEXT NN", "cliente_id TEXT", "nombre_cliente TEXT", "vigente_hasta TEXT NN",
        "nota TEXT", "total_centavos INTEGER NN"},
       {"usuario_id>usuario.id", "cliente_id>cliente.id"},
       {"cotizacion_por_fecha (negocio_id,creado_en)", "cotizacion_por_folio (negocio_id,folio)"}},
      {"renglon_cotizacion",
       true,
       true,
       {"cotizacion_id TEXT NN", "articulo_id TEXT NN", "nombre_articulo TEXT NN", "cantidad_milesimas INTEGER NN",
        "precio_unitario_centavos INTEGER NN", "presentacion_id TEXT", "presentacion_nombre TEXT",
        "presentacion_factor_milesimas INTEGER", "presentacion_cantidad INTEGER",
        "presentacion_precio_centavos INTEGER", "importe_centavos INTEGER NN", "iva_puntos_base INTEGER NN"},
       {"cotizacion_id>cotizacion.id", "articulo_id>articulo.id"},
       {"renglon_cotizacion_por_cotizacion (negocio_id,cotizacion_id)"}},
      {"devolucion",
       true,
       false,
       {"venta_id TEXT NN", "usuario_id TEXT NN", "forma TEXT NN", "monto_centavos INTEGER NN", "motivo TEXT NN"},
       {"venta_id>venta.id", "usuario_id>usuario.id"},
       {"devolucion_por_venta (negocio_id,venta_id)", "devolucion_por_fecha (negocio_id,creado_en)"}},
      {"devolucion_detalle",
       true,
       false,
       {"devolucion_id TEXT NN", "detalle_venta_id TEXT NN", "cantidad_milesimas INTEGER NN",
        "monto_centavos INTEGER NN", "motivo TEXT"},
       {"devolucion_id>devolucion.id", "detalle_venta_id>detalle_venta.id"},
       {"devolucion_detalle_por_renglon (negocio_id,detalle_venta_id)",
        "devolucion_detalle_por_devolucion (negocio_id,devolucion_id,creado_en,id)"}},
      {"bitacora_auditoria",
       true,
       false,
       {"usuario_id TEXT", "dispositivo_id TEXT", "accion TEXT NN", "entidad TEXT NN", "entidad_id TEXT",
        "valor_anterior TEXT", "valor_nuevo TEXT", "motivo TEXT"},
       {},
       {"bitacora_auditoria_por_negocio_fecha (negocio_id,creado_en)"}},
      {"cola_cambios",
       false,
       false,
       {"id TEXT NN PK1", "negocio_id TEXT NN", "creado_en TEXT NN", "entidad TEXT NN", "entidad_id TEXT NN",
        "operacion TEXT NN", "enviado_en TEXT", "rechazado_en TEXT", "motivo_rechazo TEXT"},
       {},
       {"cola_cambios_pendientes (creado_en) WHERE enviado_en IS NULL AND rechazado_en IS NULL"}},
      {"restauracion_documento",
       false,
       false,
       {"entidad TEXT NN PK1", "entidad_id TEXT NN PK2", "negocio_id TEXT NN", "version INTEGER NN", "orden INTEGER NN",
        "creado_en TEXT NN", "datos TEXT NN"},
       {},
       {"restauracion_documento_en_orden (orden,creado_en,entidad_id)"}},
  };
  return kTablas;
}

class EsquemaFinal : public ConCarpeta {};

TEST_F(EsquemaFinal, UnArchivoNuevoTieneExactamenteLasTablasColumnasEIndicesDelEsquema) {
  Base b(ruta());
  ASSERT_EQ(migrar(b), "");
  EXPECT_EQ(b.entero("PRAGMA user_version"), kUltimaVersion);

  // Comparing the names as sets reports a missing table as well as an extra one. The loop further
  // down goes over the expected list, so without this step an extra table would go unseen.
  std::set<std::string> esperadas;
  for (const auto& t : esquema_esperado()) esperadas.insert(t.nombre);
  const auto reales = tablas(b);
  EXPECT_EQ(std::set<std::string>(reales.begin(), reales.end()), esperadas);
  EXPECT_EQ(reales.size(), 38u);
  // Indexes that the engine makes for primary keys and table UNIQUE constraints have no SQL text,
  // so the filter leaves the ones created by name. The names and columns behind this 70 are
  // compared table by table in the loop below.
  EXPECT_EQ(b.entero("SELECT count(*) FROM sqlite_schema WHERE type = 'index' AND sql IS NOT NULL"), 70);
  // STRICT is what makes the engine refuse 18.5 in an INTEGER column; an ordinary table would
  // store it as a real. Names that begin with sqlite_ are left out because the schema table of the
  // engine appears in that same list.
  EXPECT_EQ(b.entero("SELECT count(*) FROM pragma_table_list WHERE schema = 'main' AND type = 'table' "
                     "AND name NOT LIKE 'sqlite_%' AND strict = 1"),
            38)
      << "toda tabla debe ser STRICT";

  // The expected set joins the own columns of the table with the common and annulment groups: for
  // gasto, 7 + 5 + 3 = 15. These checks are not fatal, so a single run reports differences in
  // several tables, and SCOPED_TRACE tells which table each one belongs to.
  for (const auto& t : esquema_esperado()) {
    SCOPED_TRACE(t.nombre);
    std::set<std::string> columnas(t.columnas.begin(), t.columnas.end());
    if (t.comunes)
      columnas.insert({"id TEXT NN PK1", "negocio_id TEXT NN", "creado_en TEXT NN", "actualizado_en TEXT",
                       "version INTEGER NN =1"});
    if (t.anulacion) columnas.insert({"anulado_en TEXT", "anulado_por TEXT", "motivo_anulacion TEXT"});
    EXPECT_EQ(columnas_reales(b, t.nombre), columnas);
    EXPECT_EQ(foraneas_reales(b, t.nombre), std::set<std::string>(t.foraneas.begin(), t.foraneas.end()));
    EXPECT_EQ(indices_reales(b, t.nombre), std::set<std::string>(t.indices.begin(), t.indices.end()));
  }

  // Triggers are not part of the lists per table, so they are compared here as a whole, by name
  // and table. Two protect the audit log and six keep venta_vigente_en up to date. Dropping a
  // table drops its triggers as well, so a later migration that rebuilt venta or detalle_venta and
  // did not create them again would be noticed here.
  EXPECT_EQ(b.filas("SELECT name, tbl_name FROM sqlite_schema WHERE type = 'trigger' ORDER BY name"),
            (std::vector<Fila>{{"'bitacora_auditoria_sin_borrado'", "'bitacora_auditoria'"},
                               {"'bitacora_auditoria_sin_cambios'", "'bitacora_auditoria'"},
                               {"'detalle_venta_vigente_al_escribir'", "'detalle_venta'"},
                               {"'detalle_venta_vigente_al_mover'", "'detalle_venta'"},
                               {"'detalle_venta_vigente_solo_de_su_venta'", "'detalle_venta'"},
                               {"'venta_vigente_en_renglones_al_borrar'", "'venta'"},
                               {"'venta_vigente_en_renglones_al_cambiar'", "'venta'"},
                               {"'venta_vigente_en_renglones_al_escribir'", "'venta'"}}));
  EXPECT_EQ(b.entero("SELECT count(*) FROM sqlite_schema WHERE type = 'view'"), 0);
}

TEST_F(EsquemaFinal, LasReconstruccionesNoDejanRastroYLosIndicesCambiadosYaNoEstan) {
  Base b(ruta());
  ASSERT_EQ(migrar(b), "");
  // Ni tablas temporales de 6, 11 y 14 ni sus índices; que nada apunte a
  // ellas lo prueba el recorrido de llaves foráneas de abajo.
  EXPECT_EQ(b.filas("SELECT name FROM sqlite_schema WHERE tbl_name LIKE '%\\_nuevo' ESCAPE '\\' "
                    "OR tbl_name LIKE '%\\_nueva' ESCAPE '\\'"),
            std::vector<Fila>{});
  // What replaced them is in the expected schema: venta_por_folio, cotizacion_por_folio and
  // sesion_caja_abierta, none with the U mark. An old unique index left behind would keep refusing
  // repeated folios or a second open session.
  EXPECT_EQ(b.filas("SELECT name FROM sqlite_schema WHERE name IN "
                    "('venta_folio_por_negocio', 'cotizacion_folio_por_negocio', 'sesion_caja_una_abierta')"),
            std::vector<Fila>{});
  // Toda llave foránea apunta al id de una tabla que existe.
  for (const auto& t : tablas(b))
    for (auto& f : b.filas("SELECT \"table\", \"to\" FROM pragma_foreign_key_list('" + t + "')")) {
      // f[0] comes from filas with its quotes, so it can be pasted into the query as a text
      // literal without adding more. SQLite accepts a reference to a table that does not exist and
      // complains later, when a row is written, so the declaration is checked explicitly. A child
      // still tied to a temporary name would give 0 here.
      EXPECT_EQ(b.entero("SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = " + f[0]), 1)
          << t << " apunta a " << f[0];
      EXPECT_EQ(f[1], "'id'") << t;
    }
}

// ---------------------------------------------------------------------------
// Actualizaciones desde versiones viejas

// Datos escritos como los escribía la aplicación en la versión 2.
constexpr const char* kDatosV2 = R"sql(
INSERT INTO articulo (id, negocio_id, creado_en, nombre, precio_centavos) VALUES
  ('a1', 'nA', '2024-01-01T09:00:00.000Z', 'Refresco 600 ml', 1800),
  ('a2', 'nB', '2024-01-01T09:00:00.000Z', 'Pan dulce', 850);
-- Fuera de orden a propósito: el folio no debe salir del orden de inserción.
INSERT INTO venta (id, negocio_id, creado_en, dispositivo_id, usuario_id, total_centavos, cambio_centavos) VALUES
  ('vA-d', 'nA', '2024-01-03T09:00:00.000Z', 'eq1', 'u1', 1800, 0),
  ('vA-c', 'nA', '2024-01-02T10:00:05.000Z', 'eq1', 'u1', 1800, 0),
  ('vB-z', 'nB', '2024-01-02T10:00:05.000Z', 'eq2', 'u9', 850, 150),
  ('vA-b', 'nA', '2024-01-02T10:00:05.000Z', 'eq1', 'u1', 3600, 400),
  ('vB-y', 'nB', '2024-01-05T08:00:00.000Z', 'eq2', 'u9', 1700, 0),
  ('vA-a', 'nA', '2024-01-02T10:00:00.000Z', 'eq1', 'u1', 1800, 200);
INSERT INTO detalle_venta (id, negocio_id, creado_en, venta_id, articulo_id, cantidad_milesimas,
                           precio_unitario_centavos, importe_centavos) VALUES
  ('dA-a', 'nA', '2024-01-02T10:00:00.000Z', 'vA-a', 'a1', 1000, 1800, 1800),
  ('dA-b', 'nA', '2024-01-02T10:00:05.000Z', 'vA-b', 'a1', 2000, 1800, 3600),
  ('dB-z', 'nB', '2024-01-02T10:00:05.000Z', 'vB-z', 'a2', 1000, 850, 850);
INSERT INTO cobro (id, negocio_id, creado_en, venta_id, metodo_pago, monto_centavos, recibido_centavos) VALUES
  ('cA-a', 'nA', '2024-01-02T10:00:00.000Z', 'vA-a', 'efectivo', 1800, 2000),
  ('cA-b', 'nA', '2024-01-02T10:00:05.000Z', 'vA-b', 'transferencia', 3600, 3600);
INSERT INTO movimiento_inventario (id, negocio_id, creado_en, articulo_id, cantidad_milesimas, tipo, venta_id) VALUES
  ('mA-0', 'nA', '2024-01-01T09:00:00.000Z', 'a1', 48000, 'entrada_inicial', NULL),
  ('mA-a', 'nA', '2024-01-02T10:00:00.000Z', 'a1', -1000, 'venta', 'vA-a');
INSERT INTO cola_cambios (id, negocio_id, creado_en, entidad, entidad_id, operacion, enviado_en) VALUES
  ('q1', 'nA', '2024-01-02T10:00:00.000Z', 'venta', 'vA-a', 'crear', '2024-01-02T10:00:09.000Z'),
  ('q2', 'nA', '2024-01-02T10:00:05.000Z', 'venta', 'vA-b', 'crear', NULL);
INSERT INTO ajuste_dispositivo (clave, valor, actualizado_en) VALUES
  ('dispositivo_id', '0190a1b2-0000-7000-8000-000000000001', '2024-01-01T08:00:00.000Z');
)sql";

// Versión 5: negocio, usuarios (el personal con PIN), catálogos, caja y fiado.
constexpr const char* kDatosV5 = R"sql(
INSERT INTO negocio (id, nombre, creado_en) VALUES ('n1', 'Abarrotes Lupita', '2024-01-01T08:00:00.000Z');
INSERT INTO usuario (id, negocio_id, creado_en, nombre, rol, hash_pin) VALUES
  ('u1', 'n1', '2024-01-01T08:00:00.000Z', 'Lupita', 'dueno', NULL),
  ('u2', 'n1', '2024-01-01T08:05:00.000Z', 'Beto', 'cajero', '$argon2id$v=19$m=19456,t=2,p=1$c2FsdA$aGFzaGJldG8');
INSERT INTO bitacora_auditoria (id, negocio_id, creado_en, usuario_id, dispositivo_id, accion, entidad,
                                entidad_id, valor_nuevo) VALUES
  ('b1', 'n1', '2024-01-01T08:05:00.000Z', 'u1', 'eq1', 'usuario_creado', 'usuario', 'u2', '{"nombre":"Beto"}');
INSERT INTO categoria (id, negocio_id, creado_en, nombre) VALUES ('cat1', 'n1', '2024-01-01T08:10:00.000Z', 'Bebidas');
INSERT INTO unidad (id, negocio_id, creado_en, nombre, abreviatura, permite_fraccion) VALUES
  ('un1', 'n1', '2024-01-01T08:10:00.000Z', 'Pieza', 'pz', 0),
  ('un2', 'n1', '2024-01-01T08:10:00.000Z', 'Kilo', 'kg', 1);
INSERT INTO articulo (id, negocio_id, creado_en, nombre, precio_centavos, codigo, categoria_id, unidad_id,
                      costo_centavos, minimo_milesimas, anulado_en, anulado_por, motivo_anulacion) VALUES
  ('a1', 'n1', '2024-01-01T08:20:00.000Z', 'Refresco 600 ml', 1800, '7501000000011', 'cat1', 'un1', 1200, 6000,
   NULL, NULL, NULL),
  ('a2', 'n1', '2024-01-01T08:21:00.000Z', 'Queso fresco', 12000, NULL, NULL, 'un2', NULL, NULL, NULL, NULL, NULL),
  ('a3', 'n1', '2024-01-01T08:22:00.000Z', 'Chicle', 100, '7501000000028', NULL, 'un1', NULL, NULL,
   '2024-01-02T08:00:00.000Z', 'u1', 'Ya no se vende');
INSERT INTO cliente (id, negocio_id, creado_en, nombre, telefono, limite_credito_centavos, dias_credito) VALUES
  ('c1', 'n1', '2024-01-01T08:30:00.000Z', 'Doña Mari', '5512345678', 50000, 15);
INSERT INTO sesion_caja (id, negocio_id, creado_en, dispositivo_id, abierta_por, abierta_en, cerrada_por,
                         cerrada_en, efectivo_contado_centavos) VALUES
  ('s1', 'n1', '2024-01-02T08:00:00.000Z', 'eq1', 'u2', '2024-01-02T08:00:00.000Z', 'u1',
   '2024-01-02T20:00:00.000Z', 53600),
  ('s2', 'n1', '2024-01-03T08:00:00.000Z', 'eq1', 'u2', '2024-01-03T08:00:00.000Z', NULL, NULL, NULL);
INSERT INTO venta (id, negocio_id, creado_en, dispositivo_id, usuario_id, total_centavos, cambio_centavos, folio,
                   cliente_id, sesion_caja_id, anulado_en, anulado_por, motivo_anulacion) VALUES
  ('v1', 'n1', '2024-01-02T09:00:00.000Z', 'eq1', 'u2', 3600, 400, 1, NULL, 's1', NULL, NULL, NULL),
  ('v2', 'n1', '2024-01-03T09:30:00.000Z', 'eq1', 'u2', 6000, 0, 2, 'c1', 's2', NULL, NULL, NULL),
  ('v3', 'n1', '2024-01-03T10:00:00.000Z', 'eq1', 'u2', 1800, 0, 3, NULL, 's2', '2024-01-03T10:05:00.000Z', 'u1',
   'Se cobró dos veces');
INSERT INTO detalle_venta (id, negocio_id, creado_en, venta_id, articulo_id, cantidad_milesimas,
                           precio_unitario_centavos, importe_centavos) VALUES
  ('d1', 'n1', '2024-01-02T09:00:00.000Z', 'v1', 'a1', 2000, 1800, 3600),
  ('d2', 'n1', '2024-01-03T09:30:00.000Z', 'v2', 'a2', 500, 12000, 6000),
  ('d3', 'n1', '2024-01-03T10:00:00.000Z', 'v3', 'a1', 1000, 1800, 1800);
INSERT INTO cobro (id, negocio_id, creado_en, venta_id, metodo_pago, monto_centavos, recibido_centavos) VALUES
  ('cb1', 'n1', '2024-01-02T09:00:00.000Z', 'v1', 'efectivo', 3600, 4000),
  ('cb2', 'n1', '2024-01-03T09:30:00.000Z', 'v2', 'transferencia', 6000, 6000),
  ('cb3', 'n1', '2024-01-03T10:00:00.000Z', 'v3', 'efectivo', 1800, 1800);
INSERT INTO movimiento_inventario (id, negocio_id, creado_en, articulo_id, cantidad_milesimas, tipo, venta_id) VALUES
  ('mi1', 'n1', '2024-01-01T08:20:00.000Z', 'a1', 24000, 'entrada_inicial', NULL),
  ('mi2', 'n1', '2024-01-02T09:00:00.000Z', 'a1', -2000, 'venta', 'v1'),
  ('mi3', 'n1', '2024-01-03T09:30:00.000Z', 'a2', -500, 'venta', 'v2'),
  ('mi4', 'n1', '2024-01-03T10:00:00.000Z', 'a1', -1000, 'venta', 'v3');
INSERT INTO movimiento_efectivo (id, negocio_id, creado_en, sesion_caja_id, usuario_id, monto_centavos, tipo,
                                 venta_id, motivo) VALUES
  ('me1', 'n1', '2024-01-02T08:00:00.000Z', 's1', 'u2', 50000, 'apertura', NULL, NULL),
  ('me2', 'n1', '2024-01-02T09:00:00.000Z', 's1', 'u2', 3600, 'venta', 'v1', NULL),
  ('me3', 'n1', '2024-01-03T09:00:00.000Z', 's2', 'u2', -20000, 'salida', NULL, 'Pago de garrafones'),
  ('me4', 'n1', '2024-01-03T10:00:00.000Z', 's2', 'u2', 1800, 'venta', 'v3', NULL),
  ('me5', 'n1', '2024-01-03T10:05:00.000Z', 's2', 'u1', -1800, 'anulacion', 'v3', NULL);
INSERT INTO movimiento_fiado (id, negocio_id, creado_en, cliente_id, usuario_id, monto_centavos, tipo, venta_id,
                              sesion_caja_id, motivo) VALUES
  ('mf1', 'n1', '2024-01-01T08:30:00.000Z', 'c1', 'u1', 6000, 'ajuste', NULL, NULL, 'Saldo del cuaderno'),
  ('mf2', 'n1', '2024-01-03T11:00:00.000Z', 'c1', 'u2', -2000, 'abono', NULL, 's2', NULL);
INSERT INTO cola_cambios (id, negocio_id, creado_en, entidad, entidad_id, operacion, enviado_en) VALUES
  ('q1', 'n1', '2024-01-02T09:00:00.000Z', 'venta', 'v1', 'crear', '2024-01-02T09:00:04.000Z'),
  ('q2', 'n1', '2024-01-03T09:30:00.000Z', 'venta', 'v2', 'crear', NULL),
  ('q3', 'n1', '2024-01-03T10:00:00.000Z', 'venta', 'v3', 'crear', NULL);
)sql";

// Versión 10, sobre los datos de la 5: roles, descuentos con IVA por
// renglón, devoluciones y un ticket en espera.
constexpr const char* kDatosV10 = R"sql(
INSERT INTO rol (id, negocio_id, creado_en, nombre) VALUES ('r1', 'n1', '2024-02-01T08:00:00.000Z', 'Cajeros');
INSERT INTO permiso_rol (id, negocio_id, creado_en, rol_id, clave, nivel) VALUES
  ('pr1', 'n1', '2024-02-01T08:00:00.000Z', 'r1', 'terminal.venta', 'escritura'),
  ('pr2', 'n1', '2024-02-01T08:00:00.000Z', 'r1', 'caja.corte', 'lectura');
UPDATE usuario SET rol_id = 'r1', version = version + 1 WHERE id = 'u2';
UPDATE negocio SET iva_puntos_base = 800, corte_modo = 'por_turno', version = version + 1;
INSERT INTO venta (id, negocio_id, creado_en, dispositivo_id, usuario_id, total_centavos, cambio_centavos, folio,
                   sesion_caja_id, descuento_centavos, redondeo_efectivo_centavos) VALUES
  ('v4', 'n1', '2024-02-01T10:00:00.000Z', 'eq1', 'u2', 5400, 100, 4, 's2', 200, 50);
INSERT INTO detalle_venta (id, negocio_id, creado_en, venta_id, articulo_id, cantidad_milesimas,
                           precio_unitario_centavos, importe_centavos, nombre_articulo, descuento_centavos,
                           iva_puntos_base, iva_centavos) VALUES
  ('d4', 'n1', '2024-02-01T10:00:00.000Z', 'v4', 'a1', 2000, 1800, 3600, 'Refresco 600 ml', 130, 800, 257),
  ('d5', 'n1', '2024-02-01T10:00:00.000Z', 'v4', 'a2', 167, 12000, 2004, 'Queso fresco', 70, 0, 0);
INSERT INTO devolucion (id, negocio_id, creado_en, venta_id, usuario_id, forma, monto_centavos, motivo) VALUES
  ('dv1', 'n1', '2024-02-02T09:00:00.000Z', 'v1', 'u2', 'efectivo', 1800, 'Venía abierto'),
  ('dv2', 'n1', '2024-02-02T09:10:00.000Z', 'v4', 'u1', 'transferencia', 2500, 'Se arrepintió');
INSERT INTO devolucion_detalle (id, negocio_id, creado_en, devolucion_id, detalle_venta_id, cantidad_milesimas,
                                monto_centavos) VALUES
  ('dd1', 'n1', '2024-02-02T09:00:00.000Z', 'dv1', 'd1', 1000, 1800),
  ('dd2', 'n1', '2024-02-02T09:10:00.000Z', 'dv2', 'd4', 1000, 1735),
  ('dd3', 'n1', '2024-02-02T09:10:00.000Z', 'dv2', 'd5', 100, 765);
INSERT INTO ticket_espera (id, negocio_id, usuario_id, contenido, creado_en, resuelto_en) VALUES
  ('te1', 'n1', 'u2', '{"renglones":[{"articulo":"a1","cantidad":1000}]}', '2024-02-03T12:00:00.000Z', NULL);
)sql";

// Versión 13, sobre la 10: una supervisora con PIN y rol, y registros que
// apuntan a ella en cada tabla que nombra a un usuario.
constexpr const char* kDatosV13 = R"sql(
INSERT INTO usuario (id, negocio_id, creado_en, nombre, rol, hash_pin, intentos_pin, bloqueado_hasta, rol_id) VALUES
  ('u3', 'n1', '2024-03-01T08:00:00.000Z', 'Chela', 'supervisor',
   '$argon2id$v=19$m=19456,t=2,p=1$c2FsZGVjaGVsYQ$aGFzaGNoZWxh', 2, '2024-03-01T10:15:00.000Z', 'r1');
INSERT INTO sesion_caja (id, negocio_id, creado_en, dispositivo_id, abierta_por, abierta_en, cerrada_por,
                         cerrada_en, efectivo_contado_centavos) VALUES
  ('s3', 'n1', '2024-03-01T08:00:00.000Z', 'eq2', 'u3', '2024-03-01T08:00:00.000Z', 'u3',
   '2024-03-01T18:00:00.000Z', 90000);
INSERT INTO movimiento_efectivo (id, negocio_id, creado_en, sesion_caja_id, usuario_id, monto_centavos, tipo) VALUES
  ('me6', 'n1', '2024-03-01T08:00:00.000Z', 's3', 'u3', 90000, 'apertura');
INSERT INTO movimiento_fiado (id, negocio_id, creado_en, cliente_id, usuario_id, monto_centavos, tipo,
                              sesion_caja_id, motivo, forma_pago, redondeo_efectivo_centavos, anula_id) VALUES
  ('mf3', 'n1', '2024-03-01T09:00:00.000Z', 'c1', 'u3', -1000, 'abono', 's3', NULL, 'efectivo', 50, NULL),
  ('mf4', 'n1', '2024-03-01T09:05:00.000Z', 'c1', 'u3', 1000, 'anulacion', NULL, 'Abono mal capturado', NULL, 0,
   'mf3');
INSERT INTO devolucion (id, negocio_id, creado_en, venta_id, usuario_id, forma, monto_centavos, motivo) VALUES
  ('dv3', 'n1', '2024-03-01T11:00:00.000Z', 'v2', 'u3', 'fiado', 1200, 'En mal estado');
INSERT INTO devolucion_detalle (id, negocio_id, creado_en, devolucion_id, detalle_venta_id, cantidad_milesimas,
                                monto_centavos, motivo) VALUES
  ('dd4', 'n1', '2024-03-01T11:00:00.000Z', 'dv3', 'd2', 100, 1200, 'Olía raro');
INSERT INTO ticket_espera (id, negocio_id, usuario_id, contenido, creado_en, resuelto_en) VALUES
  ('te2', 'n1', 'u3', '{"renglones":[]}', '2024-03-01T12:00:00.000Z', '2024-03-01T12:10:00.000Z');
UPDATE cola_cambios SET rechazado_en = '2024-03-01T12:00:00.000Z', motivo_rechazo = 'documento inválido'
  WHERE id = 'q3';
)sql";

// Brings a file to an older version, fills it with rows that are valid at that version and then
// migrates it, to show that data already stored survives. The data sets are layers: the rows for
// version 10 refer to sales and users loaded at 5, and those for 13 to both, so they have to go in
// that order.
class EsquemaActualizacion : public ConCarpeta {
 protected:
  // Lleva el archivo por las versiones dadas, cargando en cada una sus datos,
  // con llaves foráneas encendidas como escribe la aplicación.
  void preparar(Base& b, std::initializer_list<std::pair<int, const char*>> pasos) {
    // Each step migrates first and loads afterwards, because the data uses tables and columns of
    // that version. With steps 5 and 10 it runs migrations 1 to 5, loads, runs 6 to 10 over those
    // rows and loads again. A sample row with a wrong reference is refused at this point, since
    // the keys are on, and not by the check of the next migration.
    for (const auto& [version, datos] : pasos) {
      ASSERT_EQ(migrar(b, version), "");
      ASSERT_EQ(b.entero("PRAGMA user_version"), version);
      ASSERT_EQ(b.ejecutar(datos), "") << "datos de la versión " << version;
    }
  }

  // Migra a la última versión y comprueba que cada fila y valor siguen ahí.
  void migrar_conservando(Base& b, int hasta = kUltimaVersion) {
    // The photo has to be taken after the data is loaded and right before migrar. A migration that
    // rewrote a value in a column that already existed would fail the comparison. The folio given
    // to old sales does not, because at version 2 the column is not in the photo.
    const Foto antes = fotografiar(b);
    ASSERT_EQ(migrar(b, hasta), "");
    EXPECT_EQ(b.entero("PRAGMA user_version"), hasta);
    esperar_filas_intactas(antes, fotografiar(b));
  }
};

TEST_F(EsquemaActualizacion, DesdeLaVersion2NumeraLasVentasDeCadaNegocioPorInstanteYLuegoPorId) {
  Base b(ruta());
  preparar(b, {{2, kDatosV2}});
  migrar_conservando(b);
  // In nA, vA-a has the earliest instant and takes 1. vA-b and vA-c share theirs, so the id breaks
  // the tie and they take 2 and 3; vA-d is the latest and takes 4, although it was inserted first.
  // nB has its own count: vB-z is earlier and takes 1, and vB-y takes 2 in spite of its smaller
  // id.
  EXPECT_EQ(b.filas("SELECT id, folio FROM venta ORDER BY negocio_id, folio"),
            (std::vector<Fila>{
                {"'vA-a'", "1"}, {"'vA-b'", "2"}, {"'vA-c'", "3"}, {"'vA-d'", "4"}, {"'vB-z'", "1"}, {"'vB-y'", "2"}}));
  // Las columnas nuevas toman su omisión en las filas viejas.
  EXPECT_EQ(b.filas("SELECT DISTINCT descuento_centavos, redondeo_efectivo_centavos, cotizacion_id, anulado_en "
                    "FROM venta"),
            (std::vector<Fila>{{"0", "0", "NULL", "NULL"}}));
  // Three lines were loaded, and DISTINCT giving a single row means that they all hold the same
  // values. The columns with a default show 0 and the rest stay null: a line from version 2 has no
  // recorded cost, package or promotion, and null keeps an unknown cost apart from a cost of zero.
  EXPECT_EQ(b.filas("SELECT DISTINCT descuento_centavos, iva_puntos_base, iva_centavos, ahorro_centavos, "
                    "presentacion_cantidad, costo_unitario_centavos, promocion_id FROM detalle_venta"),
            (std::vector<Fila>{{"0", "0", "0", "0", "NULL", "NULL", "NULL"}}));
  // q1 carries its sending time and must not return to the pending ones, while q2 has none and
  // must stay. The filter asks for both marks to be null, the same condition as the partial index
  // cola_cambios_pendientes, so losing enviado_en in a rebuild would send q1 again.
  EXPECT_EQ(b.filas("SELECT id FROM cola_cambios WHERE enviado_en IS NULL AND rechazado_en IS NULL"),
            (std::vector<Fila>{{"'q2'"}}));
}

TEST_F(EsquemaActualizacion, DesdeLaVersion5ConservaCobrosMovimientosYColaAlReconstruirlos) {
  Base b(ruta());
  preparar(b, {{5, kDatosV5}});
  migrar_conservando(b);
  // Los movimientos viejos quedan sin usuario, motivo ni compra.
  EXPECT_EQ(b.filas("SELECT count(*) FROM movimiento_inventario WHERE usuario_id IS NULL AND motivo IS NULL "
                    "AND compra_id IS NULL"),
            (std::vector<Fila>{{"4"}}));
  // The business row was written before these columns existed, so what appears are the defaults of
  // the migrations: 1600 basis points, which is 16 %, free cash cuts with no maximum of days, and
  // sales without stock allowed. Changing a default would change how a file already in use
  // behaves.
  EXPECT_EQ(b.filas("SELECT iva_puntos_base, corte_modo, corte_dias_maximos, vender_sin_existencias, rfc "
                    "FROM negocio"),
            (std::vector<Fila>{{"1600", "'libre'", "NULL", "1", "NULL"}}));
  // The defaults reach annulled rows too: a3 was annulled at version 5 and gets the same marks as
  // a1 and a2, with tax on, expiry off and no days of notice.
  EXPECT_EQ(b.filas("SELECT id, lleva_iva, tiene_caducidad, dias_aviso_caducidad FROM articulo ORDER BY id"),
            (std::vector<Fila>{{"'a1'", "1", "0", "NULL"}, {"'a2'", "1", "0", "NULL"}, {"'a3'", "1", "0", "NULL"}}));
  // Cada cobro y movimiento sigue apuntando a su venta.
  EXPECT_EQ(b.entero("SELECT count(*) FROM cobro JOIN venta ON venta.id = cobro.venta_id"), 3);
  // Four inventory movements were loaded, but mi1 is the initial entry and names no sale, so 3 is
  // the complete result. A copy that kept the rows and lost the link would give fewer, and one
  // that duplicated them would give more.
  EXPECT_EQ(b.entero("SELECT count(*) FROM movimiento_inventario m JOIN venta v ON v.id = m.venta_id"), 3);
  // Las tablas reconstruidas ya aceptan lo nuevo y siguen vigilando llaves.
  EXPECT_EQ(b.ejecutar("INSERT INTO cobro (id, negocio_id, creado_en, venta_id, metodo_pago, monto_centavos, "
                       "recibido_centavos) VALUES ('cb4', 'n1', 'T', 'v2', 'fiado', 100, 0)"),
            "");
  // The type devolucion is valid and the row names a sale, so the CHECKs let it through and the
  // refusal comes from the sale not existing. It shows that the rebuilt table kept its reference
  // to venta and that the keys are on again after migrar.
  EXPECT_EQ(b.ejecutar("INSERT INTO movimiento_inventario (id, negocio_id, creado_en, articulo_id, "
                       "cantidad_milesimas, tipo, venta_id) VALUES ('mi9', 'n1', 'T', 'a1', 1000, 'devolucion', "
                       "'no-existe')"),
            "FOREIGN KEY constraint failed");
  // operacion is limited by a CHECK, and the comparison of the final schema looks at columns,
  // foreign keys and indexes but not at CHECK conditions. Writing a row with actualizar on a
  // migrated file is what shows that the value is admitted there.
  EXPECT_EQ(b.ejecutar("INSERT INTO cola_cambios (id, negocio_id, creado_en, entidad, entidad_id, operacion) "
                       "VALUES ('q9', 'n1', 'T', 'articulo', 'a1', 'actualizar')"),
            "");
}

TEST_F(EsquemaActualizacion, UnMovimientoViejoQueRompeLaReglaNuevaDetieneLaMigracionSinPerderNada) {
  Base b(ruta());
  preparar(b, {{5, kDatosV5}});
  // La versión 5 no exigía venta en un movimiento de venta; la 6 sí. Antes
  // que copiar mal o tirar la fila, la migración entera no se aplica.
  ASSERT_EQ(b.ejecutar("INSERT INTO movimiento_inventario (id, negocio_id, creado_en, articulo_id, "
                       "cantidad_milesimas, tipo) VALUES ('mi9', 'n1', 'T', 'a1', -1000, 'venta')"),
            "");
  // The photo is taken after adding mi9, so the final comparison also requires the row that breaks
  // the rule to be still there. Comparing whole photos with == is stricter than
  // esperar_filas_intactas: tables and columns must match too, so a migration left half applied
  // would be noticed.
  const Foto antes = fotografiar(b);
  // The text joins the prefix that migrar adds with the message of the engine, which names the
  // broken rule. It fails at 6, the first of the 27 pending migrations. None of the later ones
  // runs, and the ROLLBACK leaves both the schema and user_version as they were at 5.
  EXPECT_EQ(migrar(b), "Falló la migración 6: CHECK constraint failed: movimiento_inventario_venta");
  EXPECT_EQ(b.entero("PRAGMA user_version"), 5);
  const Foto despues = fotografiar(b);
  EXPECT_EQ(antes, despues);
}

TEST_F(EsquemaActualizacion, DesdeLaVersion10LasDevolucionesYSusRenglonesSiguenLigados) {
  Base b(ruta());
  preparar(b, {{5, kDatosV5}, {10, kDatosV10}});
  migrar_conservando(b);
  // The join goes through the rebuilt parent: dd1 belongs to dv1, and dd2 and dd3 to dv2. Three
  // rows with the form of their refund show that no detail was lost, repeated or tied to another
  // refund.
  EXPECT_EQ(b.filas("SELECT dd.id, d.id, d.forma FROM devolucion_detalle dd "
                    "JOIN devolucion d ON d.id = dd.devolucion_id ORDER BY dd.id"),
            (std::vector<Fila>{{"'dd1'", "'dv1'", "'efectivo'"},
                               {"'dd2'", "'dv2'", "'transferencia'"},
                               {"'dd3'", "'dv2'", "'transferencia'"}}));
  // The loaded details carry no motive of their own, and the migration leaves the column null
  // instead of copying the one of the refund. The motive of the refund as a whole stays in
  // devolucion.
  EXPECT_EQ(b.entero("SELECT count(*) FROM devolucion_detalle WHERE motivo IS NULL"), 3);
  // Tries the form fiado on the migrated file. The row has a second use: it is the parent dv9 that
  // the last insertion of this test needs.
  EXPECT_EQ(b.ejecutar("INSERT INTO devolucion (id, negocio_id, creado_en, venta_id, usuario_id, forma, "
                       "monto_centavos, motivo) VALUES ('dv9', 'n1', 'T', 'v4', 'u2', 'fiado', 100, 'Cambio')"),
            "");
  // La hija reconstruida apunta a la devolución nueva, no a un nombre temporal.
  EXPECT_EQ(b.ejecutar("INSERT INTO devolucion_detalle (id, negocio_id, creado_en, devolucion_id, "
                       "detalle_venta_id, cantidad_milesimas, monto_centavos) "
                       "VALUES ('dd9', 'n1', 'T', 'dv-fantasma', 'd4', 100, 10)"),
            "FOREIGN KEY constraint failed");
  // The same row as the one just refused, except that its parent exists. With one refused and the
  // other accepted, the cause can only be devolucion_id. If the child pointed to a table that is
  // gone, both would fail.
  EXPECT_EQ(b.ejecutar("INSERT INTO devolucion_detalle (id, negocio_id, creado_en, devolucion_id, "
                       "detalle_venta_id, cantidad_milesimas, monto_centavos) "
                       "VALUES ('dd9', 'n1', 'T', 'dv9', 'd4', 100, 10)"),
            "");
}

TEST_F(EsquemaActualizacion, DesdeLaVersion13LaSupervisoraConservaPinRolYCadaReferencia) {
  Base b(ruta());
  // The three layers are needed because the rows of version 13 lean on the earlier ones: u3 takes
  // role r1, loaded at 10, and her credit movements belong to client c1, loaded at 5.
  preparar(b, {{5, kDatosV5}, {10, kDatosV10}, {13, kDatosV13}});
  // Antes de la 14 el personal no podía quedar sin PIN.
  EXPECT_EQ(b.ejecutar("INSERT INTO usuario (id, negocio_id, creado_en, nombre, rol) "
                       "VALUES ('u4', 'n1', 'T', 'Toño', 'cajero')"),
            "CHECK constraint failed: usuario_pin");
  // The sum of references further down has to stay at 7. Session s3 counts twice, once for who
  // opened it and once for who closed it; me6 counts once, mf3 and mf4 once each, dv3 once and te2
  // once. A reference lost while usuario is rebuilt would lower the sum, although the counts of
  // rows stayed the same.
  migrar_conservando(b);
  // The failed attempts and the time of the block are read as well as the hash and the role.
  // Losing them in the rebuild would forget two wrong PIN entries or lift a block, and neither
  // would be visible in a check of names or row counts.
  EXPECT_EQ(b.filas("SELECT hash_pin, rol, rol_id, intentos_pin, bloqueado_hasta FROM usuario WHERE id = 'u3'"),
            (std::vector<Fila>{{"'$argon2id$v=19$m=19456,t=2,p=1$c2FsZGVjaGVsYQ$aGFzaGNoZWxh'", "'supervisor'", "'r1'",
                                "2", "'2024-03-01T10:15:00.000Z'"}}));
  // Cada tabla que nombra a un usuario lo sigue encontrando.
  EXPECT_EQ(b.entero("SELECT (SELECT count(*) FROM sesion_caja s JOIN usuario u ON u.id = s.abierta_por "
                     "  WHERE u.id = 'u3') "
                     "+ (SELECT count(*) FROM sesion_caja s JOIN usuario u ON u.id = s.cerrada_por WHERE u.id = 'u3') "
                     "+ (SELECT count(*) FROM movimiento_efectivo m JOIN usuario u ON u.id = m.usuario_id "
                     "  WHERE u.id = 'u3') "
                     "+ (SELECT count(*) FROM movimiento_fiado m JOIN usuario u ON u.id = m.usuario_id "
                     "  WHERE u.id = 'u3') "
                     "+ (SELECT count(*) FROM devolucion d JOIN usuario u ON u.id = d.usuario_id WHERE u.id = 'u3') "
                     "+ (SELECT count(*) FROM ticket_espera t JOIN usuario u ON u.id = t.usuario_id "
                     "  WHERE u.id = 'u3')"),
            7);
  // Ya se acepta personal sin PIN (llega así de la nube); las llaves hacia
  // usuario y los tres índices siguen en pie.
  EXPECT_EQ(b.ejecutar("INSERT INTO usuario (id, negocio_id, creado_en, nombre, rol, rol_id) "
                       "VALUES ('u4', 'n1', 'T', 'Toño', 'cajero', 'r1')"),
            "");
  // abierta_por names nobody, so the refusal shows that sesion_caja looks at the rebuilt usuario
  // table. Session s2 is still open in this file, but at the last version several open sessions
  // are accepted, so it is not the cause.
  EXPECT_EQ(b.ejecutar("INSERT INTO sesion_caja (id, negocio_id, creado_en, dispositivo_id, abierta_por, abierta_en) "
                       "VALUES ('s9', 'n1', 'T', 'eq1', 'fantasma', 'T')"),
            "FOREIGN KEY constraint failed");
  // n1 has its owner u1 since version 5, so a second one is refused. The message names negocio_id
  // alone because that is the single column of the index; the condition on rol is part of the
  // index but not of its columns.
  EXPECT_EQ(b.ejecutar("INSERT INTO usuario (id, negocio_id, creado_en, nombre, rol) "
                       "VALUES ('u5', 'n1', 'T', 'Otro dueño', 'dueno')"),
            "UNIQUE constraint failed: usuario.negocio_id");
  // Foreign keys are checked on updates as well as on insertions. rol_id admits null, but a value
  // that is not null has to be the id of an existing role.
  EXPECT_EQ(b.ejecutar("UPDATE usuario SET rol_id = 'rol-fantasma' WHERE id = 'u4'"), "FOREIGN KEY constraint failed");
}

TEST_F(EsquemaActualizacion, FoliosRepetidosYDosSesionesAbiertasSoloCabenDesdeLaVersion27) {
  Base b(ruta());
  // These are the rows that the next ones will collide with: a sale with folio 7, a quotation with
  // folio 3 and an open session. The instants are a plain T, which these columns accept, while
  // vigente_hasta is written as a full day.
  preparar(b, {{26, R"sql(
    INSERT INTO negocio (id, nombre, creado_en) VALUES ('n1', 'Abarrotes Lupita', 'T');
    INSERT INTO usuario (id, negocio_id, creado_en, nombre, rol) VALUES ('u1', 'n1', 'T', 'Lupita', 'dueno');
    INSERT INTO venta (id, negocio_id, creado_en, dispositivo_id, usuario_id, total_centavos, cambio_centavos, folio)
      VALUES ('v1', 'n1', 'T', 'eq1', 'u1', 100, 0, 7);
    INSERT INTO cotizacion (id, negocio_id, creado_en, folio, usuario_id, vigente_hasta, total_centavos)
      VALUES ('ct1', 'n1', 'T', 3, 'u1', '2024-05-08', 100);
    INSERT INTO sesion_caja (id, negocio_id, creado_en, dispositivo_id, abierta_por, abierta_en)
      VALUES ('s1', 'n1', 'T', 'eq1', 'u1', 'T');
  )sql"}});
  const std::string otra_venta =
      "INSERT INTO venta (id, negocio_id, creado_en, dispositivo_id, usuario_id, total_centavos, cambio_centavos, "
      "folio) VALUES ('v2', 'n1', 'T', 'eq2', 'u1', 100, 0, 7)";
  const std::string otra_cotizacion =
      "INSERT INTO cotizacion (id, negocio_id, creado_en, folio, usuario_id, vigente_hasta, total_centavos) "
      "VALUES ('ct2', 'n1', 'T', 3, 'u1', '2024-05-08', 100)";
  const std::string otra_sesion =
      "INSERT INTO sesion_caja (id, negocio_id, creado_en, dispositivo_id, abierta_por, abierta_en) "
      "VALUES ('s2', 'n1', 'T', 'eq2', 'u1', 'T')";
  // A refused insertion leaves no row behind, so the same three texts, with the same ids, can be
  // tried again after the migration. The sale and the session come from eq2 while the originals
  // are from eq1: at version 26 the rule covers the whole business and not each device.
  EXPECT_EQ(b.ejecutar(otra_venta), "UNIQUE constraint failed: venta.negocio_id, venta.folio");
  EXPECT_EQ(b.ejecutar(otra_cotizacion), "UNIQUE constraint failed: cotizacion.negocio_id, cotizacion.folio");
  EXPECT_EQ(b.ejecutar(otra_sesion), "UNIQUE constraint failed: sesion_caja.negocio_id");
  migrar_conservando(b);
  // Sale v2 now repeats folio 7 of v1 and both stay, told apart by their id. Code that looks up a
  // sale by folio has to expect more than one row for the same business, and the same goes for
  // quotations and for open sessions.
  EXPECT_EQ(b.ejecutar(otra_venta), "");
  EXPECT_EQ(b.ejecutar(otra_cotizacion), "");
  EXPECT_EQ(b.ejecutar(otra_sesion), "");
}

TEST_F(EsquemaActualizacion, DesdeLaVersion27SoloSeAgreganLosIndicesDeLosHijosPorSuPadre) {
  Base b(ruta());
  preparar(b, {{27, R"sql(
    INSERT INTO negocio (id, nombre, creado_en) VALUES ('n1', 'Abarrotes Lupita', 'T');
    INSERT INTO usuario (id, negocio_id, creado_en, nombre, rol) VALUES ('u1', 'n1', 'T', 'Lupita', 'dueno');
    INSERT INTO articulo (id, negocio_id, creado_en, nombre, precio_centavos) VALUES ('a1', 'n1', 'T', 'Jabón', 1500);
    INSERT INTO venta (id, negocio_id, creado_en, dispositivo_id, usuario_id, total_centavos, cambio_centavos, folio)
      VALUES ('v1', 'n1', 'T', 'eq1', 'u1', 1500, 0, 1);
    INSERT INTO movimiento_inventario (id, negocio_id, creado_en, articulo_id, cantidad_milesimas, tipo, venta_id)
      VALUES ('mi1', 'n1', 'T', 'a1', -1000, 'venta', 'v1');
  )sql"}});
  // Joins the SQL of tables and triggers into one text and leaves the indexes out. If it is the
  // same after the migration, no table was rebuilt and no column was added. The version number is
  // not stored in sqlite_schema, so its change does not disturb the comparison.
  const std::string antes = b.filas("SELECT group_concat(sql, ';') FROM sqlite_schema WHERE type <> 'index'")[0][0];
  // It stops at 28 because later migrations do change tables, such as the one that adds
  // venta_vigente_en to detalle_venta. Going on to the last version would make the next comparison
  // fail for reasons foreign to this step.
  migrar_conservando(b, 28);
  // Ninguna tabla cambia: solo hay cuatro índices más.
  EXPECT_EQ(b.filas("SELECT group_concat(sql, ';') FROM sqlite_schema WHERE type <> 'index'")[0][0], antes);
  EXPECT_EQ(b.entero("SELECT count(*) FROM sqlite_schema WHERE type = 'index' AND name IN ("
                     "'movimiento_inventario_por_venta', 'movimiento_efectivo_por_venta', "
                     "'devolucion_detalle_por_devolucion', 'precio_lista_de_articulo')"),
            4);
  // Leer los hijos de una venta usa el índice nuevo en vez de recorrer la tabla.
  const std::string detalle = b.plan(
      "SELECT id FROM movimiento_inventario WHERE negocio_id = 'n1' "
      "AND venta_id = 'v1' AND tipo IN ('venta', 'anulacion') ORDER BY creado_en, id");
  // The file has no gathered statistics, so the choice of the planner depends on the schema and
  // the query and not on how many rows there are; one movement is enough to test it. After
  // negocio_id and venta_id the index continues with creado_en and id, which is the order that the
  // query asks for.
  EXPECT_NE(detalle.find("movimiento_inventario_por_venta"), std::string::npos) << detalle;
}

TEST_F(EsquemaActualizacion, DesdeLaVersion28LaExistenciaElCodigoYElFiadoDeUnaVentaSeLeenPorIndice) {
  Base b(ruta());
  preparar(b, {{28, R"sql(
    INSERT INTO negocio (id, nombre, creado_en) VALUES ('n1', 'Abarrotes Lupita', 'T');
    INSERT INTO articulo (id, negocio_id, creado_en, nombre, precio_centavos, codigo, anulado_en)
      VALUES ('a1', 'n1', 'T', 'Jabón', 1500, '750100', NULL), ('a2', 'n1', 'T', 'Jabón viejo', 1500, '750100', 'T');
    INSERT INTO movimiento_inventario (id, negocio_id, creado_en, articulo_id, cantidad_milesimas, tipo, motivo)
      VALUES ('mi1', 'n1', 'T', 'a1', 5000, 'ajuste', 'Conteo'), ('mi2', 'n1', 'T', 'a1', -2000, 'ajuste', 'Merma');
  )sql"}});
  const std::string antes = b.filas("SELECT group_concat(sql, ';') FROM sqlite_schema WHERE type <> 'index'")[0][0];
  // Version 29 is also examined alone. One of the queries below expects articulo_por_nombre, an
  // index that exists at this version and is gone at the last one, where articulo_catalogo does
  // its work.
  migrar_conservando(b, 29);
  EXPECT_EQ(b.filas("SELECT group_concat(sql, ';') FROM sqlite_schema WHERE type <> 'index'")[0][0], antes);
  // 5000 - 2000 = 3000. The stock of a product is the sum of its movements and is not stored
  // apart, so it is read often and over many rows. That is why the index of the first case carries
  // cantidad_milesimas beside the product: the sum comes out of the index alone.
  EXPECT_EQ(
      b.entero(
          "SELECT sum(cantidad_milesimas) FROM movimiento_inventario WHERE negocio_id = 'n1' AND articulo_id = 'a1'"),
      3000);
  // Cada lectura usa su índice (la existencia, sin tocar la tabla) en vez de recorrer la tabla del negocio.
  const std::pair<std::string, std::string> casos[] = {
      {"SELECT articulo_id, sum(cantidad_milesimas) FROM movimiento_inventario WHERE negocio_id = 'n1' GROUP BY "
       "articulo_id",
       "COVERING INDEX movimiento_inventario_existencia"},
      {"SELECT id FROM articulo WHERE negocio_id = 'n1' AND codigo = '750100'", "articulo_por_codigo"},
      {"SELECT id FROM movimiento_fiado WHERE negocio_id = 'n1' AND venta_id = 'v1'", "movimiento_fiado_por_venta"},
      {"SELECT id FROM articulo WHERE negocio_id = 'n1' AND anulado_en IS NULL ORDER BY nombre COLLATE NOCASE, id",
       "articulo_por_nombre"},
      {"SELECT id, codigo, precio_centavos FROM presentacion WHERE negocio_id = 'n1' AND anulado_en IS NULL "
       "ORDER BY articulo_id, factor_milesimas DESC, nombre COLLATE NOCASE, id",
       "COVERING INDEX presentacion_catalogo"},
  };
  // COVERING INDEX is the stricter expectation: the engine writes it when the index holds all that
  // the query needs. Where a case gives just a name, the table may still be read for the rest. The
  // search by code can use an index limited to codigo IS NOT NULL because a comparison with =
  // already rules out nulls, and it finds both the current product and the annulled one.
  for (const auto& [sql, indice] : casos) {
    const auto p = b.plan(sql);
    EXPECT_NE(p.find(indice), std::string::npos) << sql << ": " << p;
  }
  // Each index is one more write per movement, so the earlier one must not stay beside the new.
  // Searches by product are served by movimiento_inventario_existencia, which begins with
  // negocio_id and articulo_id.
  EXPECT_EQ(b.entero("SELECT count(*) FROM sqlite_schema WHERE name = 'movimiento_inventario_por_articulo'"), 0);
}

TEST_F(EsquemaActualizacion, DesdeLaVersion29LosReportesLeenVentasRenglonesYCobrosSinVolverALasTablas) {
  Base b(ruta());
  preparar(b, {{29, R"sql(
    INSERT INTO negocio (id, nombre, creado_en) VALUES ('n1', 'Abarrotes Lupita', 'T');
    INSERT INTO usuario (id, negocio_id, creado_en, nombre, rol) VALUES ('u1', 'n1', 'T', 'Lupita', 'dueno');
    INSERT INTO articulo (id, negocio_id, creado_en, nombre, precio_centavos) VALUES ('a1', 'n1', 'T', 'Jabón', 1500);
    INSERT INTO venta (id, negocio_id, creado_en, dispositivo_id, usuario_id, total_centavos, cambio_centavos, folio)
      VALUES ('v1', 'n1', '2024-05-01T10:00:00.000Z', 'eq1', 'u1', 3000, 0, 1);
    INSERT INTO detalle_venta (id, negocio_id, creado_en, venta_id, articulo_id, cantidad_milesimas,
      precio_unitario_centavos, importe_centavos) VALUES ('d1', 'n1', 'T', 'v1', 'a1', 2000, 1500, 3000);
    INSERT INTO cobro (id, negocio_id, creado_en, venta_id, metodo_pago, monto_centavos, recibido_centavos)
      VALUES ('c1', 'n1', 'T', 'v1', 'fiado', 3000, 0);
  )sql"}});
  const std::string antes = b.filas("SELECT group_concat(sql, ';') FROM sqlite_schema WHERE type <> 'index'")[0][0];
  migrar_conservando(b, 30);
  EXPECT_EQ(b.filas("SELECT group_concat(sql, ';') FROM sqlite_schema WHERE type <> 'index'")[0][0], antes);
  // Las ventas de un periodo y sus renglones o cobros salen de los índices, sin leer las tablas;
  // los renglones de un producto se buscan por el producto.
  const std::string ventas =
      "FROM venta v CROSS JOIN detalle_venta d ON d.venta_id = v.id AND d.negocio_id = v.negocio_id "
      "WHERE v.negocio_id = 'n1' AND v.anulado_en IS NULL "
      "AND v.creado_en >= '2024-01-01' AND v.creado_en < '2025-01-01'";
  // Each query goes with the indexes that its plan must name. CROSS JOIN makes SQLite keep the
  // written order of the tables: the sales of the period first and their lines or charges after,
  // or the lines of a product first and their sales after. With a plain JOIN the planner could
  // swap them and the expected indexes would no longer apply.
  const std::pair<std::string, std::vector<std::string>> casos[] = {
      {"SELECT d.iva_puntos_base, SUM(d.iva_centavos), SUM(d.importe_centavos - d.descuento_centavos), "
       "SUM(d.cantidad_milesimas * d.costo_unitario_centavos), COUNT(DISTINCT d.articulo_id) " +
           ventas + " GROUP BY d.iva_puntos_base",
       {"COVERING INDEX venta_por_fecha", "COVERING INDEX detalle_venta_por_venta"}},
      {"SELECT COUNT(*), SUM(v.total_centavos), SUM(v.descuento_centavos) FROM venta v WHERE v.negocio_id = 'n1' "
       "AND v.creado_en >= '2024-01-01' AND v.creado_en < '2025-01-01' GROUP BY v.cliente_id",
       {"COVERING INDEX venta_por_fecha"}},
      {"SELECT SUM(c.monto_centavos) FROM venta v CROSS JOIN cobro c "
       "ON c.venta_id = v.id AND c.negocio_id = v.negocio_id AND c.metodo_pago = 'fiado' "
       "WHERE v.negocio_id = 'n1' AND v.creado_en >= '2024-01-01'",
       {"COVERING INDEX venta_por_fecha", "COVERING INDEX cobro_por_venta"}},
      {"SELECT MAX(v.creado_en) FROM detalle_venta d CROSS JOIN venta v "
       "ON v.id = d.venta_id AND v.negocio_id = d.negocio_id "
       "WHERE d.negocio_id = 'n1' AND d.articulo_id = 'a1' AND v.anulado_en IS NULL",
       {"COVERING INDEX detalle_venta_por_articulo"}},
      {"SELECT id FROM venta WHERE negocio_id = 'n1' AND creado_en >= '2024-01-01' ORDER BY creado_en, id",
       {"venta_por_fecha"}},
  };
  for (const auto& [sql, indices] : casos) {
    const std::string p = b.plan(sql);
    // When a query reads two tables both indexes have to appear, so the inner loop goes over the
    // list. For the last sale of a product just the line index is required: the sale is then found
    // by its id, and the case does not say how.
    for (const auto& indice : indices) EXPECT_NE(p.find(indice), std::string::npos) << sql << ": " << p;
    // A temporary sort would hold the whole period before giving the first row; the last query
    // avoids it because the index is already in order of creado_en and id. The text looked for is
    // limited to ORDER BY, so a temporary structure for grouping or for counting different
    // products does not fail the case.
    EXPECT_EQ(p.find("TEMP B-TREE FOR ORDER BY"), std::string::npos) << sql << ": " << p;
  }
  // The index by date that came before has to be gone. venta_por_fecha begins with negocio_id and
  // creado_en too, and also carries the state, the totals and the client that the reports read.
  EXPECT_EQ(b.entero("SELECT count(*) FROM sqlite_schema WHERE name = 'venta_por_negocio_fecha'"), 0);
}

TEST_F(EsquemaActualizacion, DesdeLaVersion30CadaRenglonTomaElInstanteDeSuVentaVigente) {
  Base b(ruta());
  preparar(b, {{30, R"sql(
    INSERT INTO negocio (id, nombre, creado_en) VALUES ('n1', 'Abarrotes Lupita', 'T');
    INSERT INTO usuario (id, negocio_id, creado_en, nombre, rol) VALUES ('u1', 'n1', 'T', 'Lupita', 'dueno');
    INSERT INTO articulo (id, negocio_id, creado_en, nombre, precio_centavos) VALUES ('a1', 'n1', 'T', 'Jabón', 1500);
    INSERT INTO venta (id, negocio_id, creado_en, dispositivo_id, usuario_id, total_centavos, cambio_centavos, folio,
                       anulado_en, anulado_por, motivo_anulacion)
      VALUES ('v1', 'n1', '2024-05-01T10:00:00.000Z', 'eq1', 'u1', 3000, 0, 1, NULL, NULL, NULL),
             ('v2', 'n1', '2024-05-02T10:00:00.000Z', 'eq1', 'u1', 1500, 0, 2, 'T', 'u1', 'Error');
    INSERT INTO detalle_venta (id, negocio_id, creado_en, venta_id, articulo_id, cantidad_milesimas,
      precio_unitario_centavos, importe_centavos)
      VALUES ('d1', 'n1', 'T', 'v1', 'a1', 2000, 1500, 3000), ('d2', 'n1', 'T', 'v2', 'a1', 1000, 1500, 1500);
  )sql"}});
  // Both lines were written at version 30, before the column existed, so their value has to be
  // filled in by the migration. The triggers that maintain it act on later writes and would not
  // have reached them.
  migrar_conservando(b);
  // d1 belongs to v1, which is in force, and takes the creado_en of the sale, not its own T. d2
  // belongs to v2, which is annulled, and stays null. That null keeps the line out of the two
  // partial indexes, so a report that reads them skips annulled sales without looking at venta.
  EXPECT_EQ(b.filas("SELECT id, venta_vigente_en FROM detalle_venta ORDER BY id"),
            (std::vector<Fila>{{"'d1'", "'2024-05-01T10:00:00.000Z'"}, {"'d2'", "NULL"}}));
  // Los renglones vigentes de un producto en un periodo salen del índice, sin la venta ni la tabla.
  std::string plan = b.plan(
      "SELECT SUM(importe_centavos) FROM detalle_venta WHERE negocio_id = 'n1' "
      "AND articulo_id = 'a1' AND venta_vigente_en >= '2024-05-01' AND venta_vigente_en < '2024-06-01'");
  // A range on venta_vigente_en already rules out nulls, which lets the planner use an index
  // limited to the values that are not null. The query gives negocio_id and articulo_id by
  // equality and a range on the third column, the order in which the index is built; the amounts
  // come after, so the table is not read.
  EXPECT_NE(plan.find("COVERING INDEX detalle_venta_vigente_por_articulo"), std::string::npos) << plan;
  plan = b.plan(
      "SELECT SUM(iva_centavos), SUM(importe_centavos - descuento_centavos) "
      "FROM detalle_venta WHERE negocio_id = 'n1' AND iva_puntos_base = 1600 "
      "AND venta_vigente_en >= '2024-05-01' AND venta_vigente_en < '2024-05-02'");
  // The same arrangement by tax rate: iva_puntos_base takes the place of the product, and the
  // index carries the three amounts that both sums use. Adding another column to the query would
  // make the plan go back to the table and lose the word COVERING.
  EXPECT_NE(plan.find("COVERING INDEX detalle_venta_vigente_por_tasa"), std::string::npos) << plan;
}

TEST_F(EsquemaActualizacion, DesdeLaVersion31ElCatalogoYLasCuentasPorCategoriaYUnidadSeLeenPorIndice) {
  Base b(ruta());
  preparar(b, {{31, R"sql(
    INSERT INTO negocio (id, nombre, creado_en) VALUES ('n1', 'Abarrotes Lupita', 'T');
    INSERT INTO articulo (id, negocio_id, creado_en, nombre, precio_centavos) VALUES ('a1', 'n1', 'T', 'jabón', 1500),
      ('a2', 'n1', 'T', 'Arroz', 2000);
  )sql"}});
  migrar_conservando(b);
  // The list by name is now served by articulo_catalogo, which has anulado_en before nombre and id
  // after it. The query of the version 29 test that relied on the earlier index therefore belongs
  // to that version alone.
  EXPECT_EQ(b.entero("SELECT count(*) FROM sqlite_schema WHERE name = 'articulo_por_nombre'"), 0);
  EXPECT_EQ(b.entero("SELECT count(*) FROM articulo WHERE negocio_id = 'n1' AND anulado_en IS NULL"), 2);
  // This filter and the order on the next line repeat the columns of articulo_catalogo:
  // negocio_id, anulado_en, nombre without regard to case, id. The final rowid costs no sort
  // either, because the engine keeps it at the end of each index entry. Changing the collation or
  // the order of these columns would bring back a temporary sort.
  const std::string vigentes = "WHERE a.negocio_id = 'n1' AND a.anulado_en IS NULL";
  const std::string orden = " ORDER BY a.nombre COLLATE NOCASE, a.id, a.rowid";
  // Los productos y lo que se reparte recorriéndolos, en el orden del índice; los empaques, en el de su propio índice.
  const std::pair<std::string, std::string> casos[] = {
      {"SELECT a.rowid, a.nombre, a.precio_centavos FROM articulo a " + vigentes + orden, "articulo_catalogo"},
      {"SELECT a.rowid, q.desde_milesimas FROM articulo a JOIN precio_cantidad q ON q.negocio_id = 'n1' "
       "AND q.articulo_id = a.id AND q.anulado_en IS NULL " +
           vigentes + orden + ", q.desde_milesimas, q.id",
       "articulo_catalogo"},
      {"SELECT e.articulo_id, e.id, e.nombre, e.factor_milesimas, e.codigo, e.precio_centavos, e.costo_centavos, "
       "e.se_vende FROM presentacion e WHERE e.negocio_id = 'n1' AND e.anulado_en IS NULL "
       "ORDER BY e.articulo_id, e.factor_milesimas DESC, e.nombre COLLATE NOCASE, e.id",
       "COVERING INDEX presentacion_catalogo"},
  };
  for (const auto& [sql, indice] : casos) {
    const auto p = b.plan(sql);
    EXPECT_NE(p.find(indice), std::string::npos) << sql << ": " << p;
    // TEMP B-TREE is looked for without further words, so a temporary structure for whatever
    // purpose fails the case. In the query with precio_cantidad the products come in catalog order
    // and the tiers of each one by desde_milesimas, so both indexes have to deliver their rows
    // already sorted.
    EXPECT_EQ(p.find("TEMP B-TREE"), std::string::npos) << sql << ": " << p;
  }
  // Para un id o el número de fila ni siquiera lee la tabla.
  EXPECT_NE(b.plan("SELECT a.rowid, a.id FROM articulo a " + vigentes + orden).find("COVERING INDEX articulo_catalogo"),
            std::string::npos);
  // Los productos de cada categoría y de cada unidad se cuentan en su tramo del índice.
  for (const auto& [sql, indice] : {std::pair{"SELECT count(*) FROM articulo a WHERE a.negocio_id = 'n1' "
                                              "AND a.categoria_id = 'c1' AND a.anulado_en IS NULL",
                                              "COVERING INDEX articulo_por_categoria"},
                                    std::pair{"SELECT count(*) FROM articulo a WHERE a.negocio_id = 'n1' "
                                              "AND a.unidad_id = 'u1' AND a.anulado_en IS NULL",
                                              "COVERING INDEX articulo_por_unidad"}}) {
    const auto p = b.plan(sql);
    // Counting needs no value from the table, so going over the stretch of one category or unit in
    // the index is enough. The ids c1 and u1 do not exist in this file, and it makes no
    // difference: the query is planned and not run.
    EXPECT_NE(p.find(indice), std::string::npos) << sql << ": " << p;
  }
}

TEST_F(EsquemaActualizacion, UnArchivoEnLaUltimaVersionNoRecibeNada) {
  Base b(ruta());
  ASSERT_EQ(migrar(b), "");
  // Keeps the whole schema as text, this time with indexes and triggers. The second migrar finds
  // nothing pending but still opens its transaction, writes the same version and runs both checks,
  // so it shows that opening a current file again succeeds and leaves the schema as it was.
  const std::string esquema = b.filas("SELECT group_concat(sql, ';') FROM sqlite_schema")[0][0];
  ASSERT_EQ(migrar(b), "");
  EXPECT_EQ(b.filas("SELECT group_concat(sql, ';') FROM sqlite_schema")[0][0], esquema);
}

// ---------------------------------------------------------------------------
// Reglas de negocio que cargan los CHECK, índices y disparadores

// Una fila válida de cada tabla, escrita con llaves foráneas encendidas.
constexpr const char* kDatosBase = R"sql(
INSERT INTO negocio (id, nombre, creado_en) VALUES ('n1', 'Abarrotes Lupita', 'T');
INSERT INTO rol (id, negocio_id, creado_en, nombre) VALUES ('r1', 'n1', 'T', 'Cajeros');
INSERT INTO usuario (id, negocio_id, creado_en, nombre, rol, rol_id) VALUES
  ('u1', 'n1', 'T', 'Lupita', 'dueno', NULL),
  ('u2', 'n1', 'T', 'Beto', 'cajero', 'r1');
INSERT INTO permiso_rol (id, negocio_id, creado_en, rol_id, clave, nivel) VALUES
  ('pe1', 'n1', 'T', 'r1', 'caja.corte', 'escritura');
INSERT INTO categoria (id, negocio_id, creado_en, nombre) VALUES ('cat1', 'n1', 'T', 'Bebidas');
INSERT INTO unidad (id, negocio_id, creado_en, nombre, abreviatura) VALUES ('un1', 'n1', 'T', 'Pieza', 'pz');
INSERT INTO articulo (id, negocio_id, creado_en, nombre, precio_centavos, codigo, categoria_id, unidad_id) VALUES
  ('a1', 'n1', 'T', 'Refresco', 1800, '750100', 'cat1', 'un1'),
  ('a2', 'n1', 'T', 'Galletas', 2000, NULL, NULL, 'un1');
INSERT INTO presentacion (id, negocio_id, creado_en, articulo_id, nombre, factor_milesimas, codigo) VALUES
  ('p1', 'n1', 'T', 'a1', 'Paquete 12', 12000, '750199');
INSERT INTO precio_cantidad (id, negocio_id, creado_en, articulo_id, desde_milesimas, precio_centavos) VALUES
  ('pc1', 'n1', 'T', 'a1', 12000, 1600);
INSERT INTO lista_precios (id, negocio_id, creado_en, nombre) VALUES ('l1', 'n1', 'T', 'Mayoreo');
INSERT INTO precio_lista (id, negocio_id, creado_en, articulo_id, lista_precios_id, precio_centavos) VALUES
  ('pl1', 'n1', 'T', 'a1', 'l1', 1500);
INSERT INTO cliente (id, negocio_id, creado_en, nombre) VALUES ('c1', 'n1', 'T', 'Doña Mari');
INSERT INTO sesion_caja (id, negocio_id, creado_en, dispositivo_id, abierta_por, abierta_en) VALUES
  ('s1', 'n1', 'T', 'eq1', 'u2', 'T');
INSERT INTO venta (id, negocio_id, creado_en, dispositivo_id, usuario_id, total_centavos, cambio_centavos, folio,
                   sesion_caja_id) VALUES
  ('v1', 'n1', 'T', 'eq1', 'u2', 3600, 0, 1, 's1');
INSERT INTO detalle_venta (id, negocio_id, creado_en, venta_id, articulo_id, cantidad_milesimas,
                           precio_unitario_centavos, importe_centavos) VALUES
  ('d1', 'n1', 'T', 'v1', 'a1', 2000, 1800, 3600);
INSERT INTO cobro (id, negocio_id, creado_en, venta_id, metodo_pago, monto_centavos, recibido_centavos) VALUES
  ('cb1', 'n1', 'T', 'v1', 'efectivo', 3600, 4000);
INSERT INTO movimiento_inventario (id, negocio_id, creado_en, articulo_id, cantidad_milesimas, tipo, venta_id) VALUES
  ('mi1', 'n1', 'T', 'a1', -2000, 'venta', 'v1');
INSERT INTO movimiento_efectivo (id, negocio_id, creado_en, sesion_caja_id, usuario_id, monto_centavos, tipo,
                                 venta_id) VALUES
  ('me1', 'n1', 'T', 's1', 'u2', 3600, 'venta', 'v1');
INSERT INTO movimiento_guardado (id, negocio_id, creado_en, usuario_id, monto_centavos, tipo, motivo) VALUES
  ('mg1', 'n1', 'T', 'u1', 5000, 'agregar', 'Fondo inicial');
INSERT INTO movimiento_fiado (id, negocio_id, creado_en, cliente_id, usuario_id, monto_centavos, tipo, venta_id) VALUES
  ('mf1', 'n1', 'T', 'c1', 'u2', 1000, 'cargo', 'v1');
INSERT INTO proveedor (id, negocio_id, creado_en, nombre) VALUES ('pv1', 'n1', 'T', 'Central');
INSERT INTO compra (id, negocio_id, creado_en, usuario_id, proveedor_id, fecha, forma_pago, sale_de_caja,
                    total_centavos) VALUES
  ('co1', 'n1', 'T', 'u1', 'pv1', '2024-05-01', 'credito', 0, 24000);
INSERT INTO renglon_compra (id, negocio_id, creado_en, compra_id, articulo_id, cantidad_milesimas, costo_centavos,
                            costo_unidad_centavos, importe_centavos) VALUES
  ('rc1', 'n1', 'T', 'co1', 'a1', 24000, 1000, 1000, 24000);
INSERT INTO movimiento_proveedor (id, negocio_id, creado_en, proveedor_id, usuario_id, monto_centavos, tipo,
                                  compra_id) VALUES
  ('mp1', 'n1', 'T', 'pv1', 'u1', 24000, 'cargo', 'co1');
INSERT INTO abono_proveedor (id, negocio_id, creado_en, proveedor_id, usuario_id, forma_pago, sale_de_caja,
                             monto_centavos) VALUES
  ('ap1', 'n1', 'T', 'pv1', 'u1', 'transferencia', 0, 10000);
INSERT INTO categoria_gasto (id, negocio_id, creado_en, nombre) VALUES ('cg1', 'n1', 'T', 'Luz');
INSERT INTO gasto (id, negocio_id, creado_en, usuario_id, fecha, concepto, categoria_gasto_id, forma_pago,
                   monto_centavos, sale_de_caja) VALUES
  ('g1', 'n1', 'T', 'u1', '2024-05-01', 'Recibo de luz', 'cg1', 'efectivo', 50000, 1);
INSERT INTO promocion (id, negocio_id, creado_en, nombre, clase, precio_centavos, inicio) VALUES
  ('pm1', 'n1', 'T', 'Combo desayuno', 'combo', 5000, '2024-05-01');
INSERT INTO promocion_producto (id, negocio_id, creado_en, promocion_id, articulo_id, cantidad_milesimas) VALUES
  ('pp1', 'n1', 'T', 'pm1', 'a1', 1000);
INSERT INTO cotizacion (id, negocio_id, creado_en, folio, usuario_id, vigente_hasta, total_centavos) VALUES
  ('ct1', 'n1', 'T', 1, 'u1', '2024-05-08', 3600);
INSERT INTO renglon_cotizacion (id, negocio_id, creado_en, cotizacion_id, articulo_id, nombre_articulo,
                                cantidad_milesimas, precio_unitario_centavos, importe_centavos, iva_puntos_base) VALUES
  ('rk1', 'n1', 'T', 'ct1', 'a1', 'Refresco', 2000, 1800, 3600, 1600);
INSERT INTO devolucion (id, negocio_id, creado_en, venta_id, usuario_id, forma, monto_centavos, motivo) VALUES
  ('dv1', 'n1', 'T', 'v1', 'u2', 'efectivo', 1800, 'Caducado');
INSERT INTO devolucion_detalle (id, negocio_id, creado_en, devolucion_id, detalle_venta_id, cantidad_milesimas,
                                monto_centavos) VALUES
  ('dd1', 'n1', 'T', 'dv1', 'd1', 1000, 1800);
INSERT INTO ticket_espera (id, negocio_id, usuario_id, contenido, creado_en) VALUES ('te1', 'n1', 'u2', '{}', 'T');
INSERT INTO bitacora_auditoria (id, negocio_id, creado_en, usuario_id, accion, entidad, entidad_id) VALUES
  ('b1', 'n1', 'T', 'u2', 'venta_registrada', 'venta', 'v1');
INSERT INTO cola_cambios (id, negocio_id, creado_en, entidad, entidad_id, operacion) VALUES
  ('q1', 'n1', 'T', 'venta', 'v1', 'crear');
INSERT INTO restauracion_documento (entidad, entidad_id, negocio_id, version, orden, creado_en, datos) VALUES
  ('venta', 'v1', 'n1', 1, 5, 'T', '{}');
)sql";

// Un caso: sentencias que se prueban juntas y el texto exacto del motor que
// deben producir, o nullptr si se aceptan.
struct Caso {
  const char* que;
  // It owns its text because many cases join it from pieces that disappear at the end of the
  // expression.
  std::string sql;
  // A bare pointer, so the text has to live until revisar has compared it. A literal does; a
  // message that is built needs an owner that keeps it in place, as the deque in the test of
  // annulments does.
  const char* error;
};

// Checks the rules on a file at the last version with a set of valid rows. As the starting rows
// are valid, a case can change one or two columns and know which rule it touched. Many updates
// have no WHERE, which works because those tables hold a single row; a second row in kDatosBase
// would have to satisfy them too.
class EsquemaReglas : public ConCarpeta {
 protected:
  void SetUp() override {
    ConCarpeta::SetUp();
    // The file is opened, migrated and loaded, in that order. The load runs with the keys that
    // migrar left on, so kDatosBase has to insert parents before children. A fatal failure here
    // keeps the body of the test from running on an incomplete base.
    base_ = std::make_unique<Base>(ruta());
    ASSERT_EQ(migrar(*base_), "");
    ASSERT_EQ(base_->ejecutar(kDatosBase), "");
  }

  // Cada caso corre en su propio punto de guardado y se deshace, así que
  // todos parten de los mismos datos.
  void revisar(const std::vector<Caso>& casos) {
    for (const auto& c : casos) {
      // With no transaction open, SAVEPOINT starts one, so all that the case writes can be undone.
      // One case can insert mi9 or annul a1 and the next finds the starting rows again, which is
      // why the same id can be used in many cases without colliding.
      ASSERT_EQ(base_->ejecutar("SAVEPOINT caso"), "");
      // The error is kept before undoing, because the statements that follow change the error
      // state of the connection. It is compared after the undo, so a case that fails leaves the
      // base ready for the next one.
      const std::string r = base_->ejecutar(c.sql);
      // ROLLBACK TO undoes the changes but leaves the savepoint in place; without RELEASE the
      // transaction would stay open and the next case would nest inside it. If the tested
      // statement had ended the transaction by itself, the savepoint would be gone and this check
      // would fail.
      ASSERT_EQ(base_->ejecutar("ROLLBACK TO caso; RELEASE caso"), "");
      EXPECT_EQ(r, c.error == nullptr ? "" : c.error) << c.que << "\n  " << c.sql;
    }
  }

  std::unique_ptr<Base> base_;
};

TEST_F(EsquemaReglas, AnulacionTodoONadaConMotivoNoEnBlanco) {
  // These tables have a CHECK named after the table plus _anulacion, and each goes with the id of
  // one of its rows. Fifteen tables with eight cases each, plus the five loose ones at the end,
  // make 125 cases. A new table with annulment columns goes here if it has the rule and in the
  // last list if it does not.
  static const char* const kConRegla[][2] = {
      {"usuario", "u2"},          {"rol", "r1"},         {"presentacion", "p1"},        {"precio_cantidad", "pc1"},
      {"proveedor", "pv1"},       {"compra", "co1"},     {"renglon_compra", "rc1"},     {"abono_proveedor", "ap1"},
      {"categoria_gasto", "cg1"}, {"gasto", "g1"},       {"lista_precios", "l1"},       {"precio_lista", "pl1"},
      {"promocion", "pm1"},       {"cotizacion", "ct1"}, {"renglon_cotizacion", "rk1"},
  };
  std::vector<Caso> casos;
  // push_back on a deque leaves the existing elements where they are, so the pointers taken with
  // c_str() stay good. A vector would move the strings when it grows, and a short text, which is
  // kept inside the string object itself, would leave its pointer hanging.
  std::deque<std::string> errores;  // dueños estables de los textos esperados
  for (const auto& [tabla, id] : kConRegla) {
    const std::string t = tabla;
    const std::string donde = " WHERE id = '" + std::string(id) + "'";
    // The complete annulment serves as a case of its own, which must be accepted, and as the first
    // statement of the two cases that then change an annulled row.
    const std::string anular =
        "UPDATE " + t + " SET anulado_en = 'T2', anulado_por = 'u1', motivo_anulacion = 'Duplicado'" + donde;
    // For gasto this gives CHECK constraint failed: gasto_anulacion. As the whole text is
    // compared, a different rule that failed first would not be taken for this one.
    errores.push_back("CHECK constraint failed: " + t + "_anulacion");
    const char* error = errores.back().c_str();
    casos.push_back({"anulación completa", anular, nullptr});
    // Four spaces are not null, so a rule that looked just for nulls would let them pass. This
    // case requires that something be left once the spaces are set aside.
    casos.push_back({"motivo de espacios",
                     "UPDATE " + t + " SET anulado_en = 'T2', anulado_por = 'u1', motivo_anulacion = '    '" + donde,
                     error});
    // This case and the next three leave out the motive, then person and motive, then the person,
    // and finally give the motive with no date. Together with the complete annulment they show
    // that the three columns are filled together or not at all.
    casos.push_back({"sin motivo", "UPDATE " + t + " SET anulado_en = 'T2', anulado_por = 'u1'" + donde, error});
    casos.push_back({"solo la fecha", "UPDATE " + t + " SET anulado_en = 'T2'" + donde, error});
    casos.push_back({"sin quién", "UPDATE " + t + " SET anulado_en = 'T2', motivo_anulacion = 'X'" + donde, error});
    casos.push_back({"solo el motivo", "UPDATE " + t + " SET motivo_anulacion = 'X'" + donde, error});
    // Two statements in one text: the annulment goes in and the second leaves person and motive
    // without a date. The expected error therefore belongs to the second. An annulled row that
    // loses its date would otherwise look in force again while still carrying traces of the
    // annulment.
    casos.push_back(
        {"borrar la fecha dejando quién y motivo", anular + "; UPDATE " + t + " SET anulado_en = NULL" + donde, error});
    // Clearing the three columns at once is accepted, so the engine does not forbid undoing an
    // annulment; it forbids leaving it half done. If undoing one has to be prevented, that cannot
    // rest on this rule.
    casos.push_back(
        {"desanular del todo",
         anular + "; UPDATE " + t + " SET anulado_en = NULL, anulado_por = NULL, motivo_anulacion = NULL" + donde,
         nullptr});
  }
  // Estas tablas llevan las columnas de anulación sin la regla que las ata.
  for (const char* suelta : {"UPDATE articulo SET anulado_en = 'T2' WHERE id = 'a2'",
                             "UPDATE categoria SET motivo_anulacion = 'X' WHERE id = 'cat1'",
                             "UPDATE unidad SET anulado_por = 'u1' WHERE id = 'un1'",
                             "UPDATE venta SET anulado_en = 'T2', anulado_por = 'u1' WHERE id = 'v1'",
                             "UPDATE cliente SET anulado_en = 'T2' WHERE id = 'c1'"})
    casos.push_back({"anulación sin regla", suelta, nullptr});
  revisar(casos);
}

// Each case starts from a valid row, so the rule named in the error is the one that the change
// touched. Zero is tried apart from negatives because it is treated in different ways: a product
// may cost 0 and a returned line may refund 0, but a package, a quantity tier and a list price may
// not, and neither may the total of a sale or a purchase.
TEST_F(EsquemaReglas, SignosDeDineroYCantidadesYTiposEnteros) {
  // In a STRICT table the text 1850 converts to an integer without loss and is stored, while 18.5
  // and the text 18.50 are reals and are refused by type. The type goes before the CHECK: 0.5 in a
  // boolean gets the type error and 2 gets the CHECK. In cobro the method decides: for 3600, cash
  // receiving 3599 fails, a transfer of exactly 3600 passes and fiado must receive 0. In credit
  // movements a charge is positive, a payment negative, and an adjustment may be negative.
  revisar({
      {"precio negativo", "UPDATE articulo SET precio_centavos = -1 WHERE id = 'a1'",
       "CHECK constraint failed: articulo_precio"},
      {"precio cero", "UPDATE articulo SET precio_centavos = 0 WHERE id = 'a1'", nullptr},
      {"texto que se lee como entero", "UPDATE articulo SET precio_centavos = '1850' WHERE id = 'a1'", nullptr},
      {"decimal en dinero", "UPDATE articulo SET precio_centavos = 18.5 WHERE id = 'a1'",
       "cannot store REAL value in INTEGER column articulo.precio_centavos"},
      {"texto en dinero", "UPDATE articulo SET precio_centavos = '18.50' WHERE id = 'a1'",
       "cannot store REAL value in INTEGER column articulo.precio_centavos"},
      {"medio en un booleano", "UPDATE negocio SET vender_sin_existencias = 0.5",
       "cannot store REAL value in INTEGER column negocio.vender_sin_existencias"},
      {"dos en un booleano", "UPDATE negocio SET vender_sin_existencias = 2",
       "CHECK constraint failed: negocio_vender_sin_existencias"},
      {"costo negativo", "UPDATE articulo SET costo_centavos = -1 WHERE id = 'a1'",
       "CHECK constraint failed: articulo_costo"},
      {"mínimo negativo", "UPDATE articulo SET minimo_milesimas = -1 WHERE id = 'a1'",
       "CHECK constraint failed: articulo_minimo"},
      {"aviso de caducidad de 366 días", "UPDATE articulo SET dias_aviso_caducidad = 366 WHERE id = 'a1'",
       "CHECK constraint failed: articulo_dias_aviso_caducidad"},
      {"venta en cero", "UPDATE venta SET total_centavos = 0 WHERE id = 'v1'", "CHECK constraint failed: venta_total"},
      {"cambio negativo", "UPDATE venta SET cambio_centavos = -1 WHERE id = 'v1'",
       "CHECK constraint failed: venta_cambio"},
      {"descuento negativo", "UPDATE venta SET descuento_centavos = -1 WHERE id = 'v1'",
       "CHECK constraint failed: venta_descuento"},
      {"redondeo negativo", "UPDATE venta SET redondeo_efectivo_centavos = -50 WHERE id = 'v1'",
       "CHECK constraint failed: venta_redondeo_efectivo"},
      {"renglón sin cantidad", "UPDATE detalle_venta SET cantidad_milesimas = 0 WHERE id = 'd1'",
       "CHECK constraint failed: detalle_venta_cantidad"},
      {"importe negativo", "UPDATE detalle_venta SET importe_centavos = -1 WHERE id = 'd1'",
       "CHECK constraint failed: detalle_venta_importe"},
      {"IVA de más del 100 %", "UPDATE detalle_venta SET iva_puntos_base = 10001 WHERE id = 'd1'",
       "CHECK constraint failed: detalle_venta_iva_puntos_base"},
      {"ahorro negativo", "UPDATE detalle_venta SET ahorro_centavos = -1 WHERE id = 'd1'",
       "CHECK constraint failed: detalle_venta_ahorro"},
      {"costo unitario negativo", "UPDATE detalle_venta SET costo_unitario_centavos = -1 WHERE id = 'd1'",
       "CHECK constraint failed: detalle_venta_costo_unitario"},
      {"cobro en cero", "UPDATE cobro SET monto_centavos = 0, recibido_centavos = 0 WHERE id = 'cb1'",
       "CHECK constraint failed: cobro_monto"},
      {"efectivo que recibe menos de lo que cubre", "UPDATE cobro SET recibido_centavos = 3599 WHERE id = 'cb1'",
       "CHECK constraint failed: cobro_recibido"},
      {"fiado que recibe dinero", "UPDATE cobro SET metodo_pago = 'fiado', recibido_centavos = 100 WHERE id = 'cb1'",
       "CHECK constraint failed: cobro_recibido"},
      {"fiado sin dinero", "UPDATE cobro SET metodo_pago = 'fiado', recibido_centavos = 0 WHERE id = 'cb1'", nullptr},
      {"transferencia exacta", "UPDATE cobro SET metodo_pago = 'transferencia', recibido_centavos = 3600", nullptr},
      {"método desconocido", "UPDATE cobro SET metodo_pago = 'tarjeta'", "CHECK constraint failed: cobro_metodo_pago"},
      {"movimiento de inventario en cero", "UPDATE movimiento_inventario SET cantidad_milesimas = 0",
       "CHECK constraint failed: movimiento_inventario_cantidad"},
      {"movimiento de efectivo en cero", "UPDATE movimiento_efectivo SET monto_centavos = 0",
       "CHECK constraint failed: movimiento_efectivo_monto"},
      {"límite de crédito negativo", "UPDATE cliente SET limite_credito_centavos = -1",
       "CHECK constraint failed: cliente_limite_credito"},
      {"días de crédito negativos", "UPDATE cliente SET dias_credito = -1",
       "CHECK constraint failed: cliente_dias_credito"},
      {"cargo de fiado negativo", "UPDATE movimiento_fiado SET monto_centavos = -1000",
       "CHECK constraint failed: movimiento_fiado_monto"},
      {"abono de fiado positivo", "UPDATE movimiento_fiado SET tipo = 'abono', venta_id = NULL",
       "CHECK constraint failed: movimiento_fiado_monto"},
      {"movimiento de fiado en cero", "UPDATE movimiento_fiado SET monto_centavos = 0",
       "CHECK constraint failed: movimiento_fiado_monto"},
      {"ajuste de fiado negativo con motivo",
       "UPDATE movimiento_fiado SET tipo = 'ajuste', monto_centavos = -500, motivo = 'Error de captura'", nullptr},
      {"redondeo de abono negativo", "UPDATE movimiento_fiado SET redondeo_efectivo_centavos = -1",
       "CHECK constraint failed: movimiento_fiado_redondeo_efectivo"},
      {"cargo de proveedor negativo", "UPDATE movimiento_proveedor SET monto_centavos = -1",
       "CHECK constraint failed: movimiento_proveedor_monto"},
      {"abono a proveedor positivo", "UPDATE movimiento_proveedor SET tipo = 'abono'",
       "CHECK constraint failed: movimiento_proveedor_monto"},
      {"paquete que no contiene nada", "UPDATE presentacion SET factor_milesimas = 0",
       "CHECK constraint failed: presentacion_factor"},
      {"paquete de precio cero", "UPDATE presentacion SET precio_centavos = 0",
       "CHECK constraint failed: presentacion_precio"},
      {"escalón desde cero", "UPDATE precio_cantidad SET desde_milesimas = 0",
       "CHECK constraint failed: precio_cantidad_desde"},
      {"escalón de precio cero", "UPDATE precio_cantidad SET precio_centavos = 0",
       "CHECK constraint failed: precio_cantidad_precio"},
      {"precio de lista cero", "UPDATE precio_lista SET precio_centavos = 0",
       "CHECK constraint failed: precio_lista_precio"},
      {"compra en cero", "UPDATE compra SET total_centavos = 0", "CHECK constraint failed: compra_total"},
      {"gasto en cero", "UPDATE gasto SET monto_centavos = 0", "CHECK constraint failed: gasto_monto"},
      {"pago a proveedor en cero", "UPDATE abono_proveedor SET monto_centavos = 0",
       "CHECK constraint failed: abono_proveedor_monto"},
      {"devolución en cero", "UPDATE devolucion SET monto_centavos = 0", "CHECK constraint failed: devolucion_monto"},
      {"renglón devuelto sin cantidad", "UPDATE devolucion_detalle SET cantidad_milesimas = 0",
       "CHECK constraint failed: devolucion_detalle_cantidad"},
      {"renglón devuelto sin reembolso", "UPDATE devolucion_detalle SET monto_centavos = 0", nullptr},
      {"cotización en cero", "UPDATE cotizacion SET total_centavos = 0", "CHECK constraint failed: cotizacion_total"},
      {"intentos de PIN negativos", "UPDATE usuario SET intentos_pin = -1 WHERE id = 'u2'",
       "CHECK constraint failed: usuario_intentos_pin"},
      {"id nulo", "INSERT INTO negocio (id, nombre, creado_en) VALUES (NULL, 'Otro', 'T')",
       "NOT NULL constraint failed: negocio.id"},
  });
}

// Session s1 starts open, with its closing columns null. The time, the person and the count are
// filled together, and a count of 0 is a complete close. Code that reads this table must not treat
// a count of zero like a missing one.
TEST_F(EsquemaReglas, CorteDeCajaYDineroGuardado) {
  // What is left in the drawer cannot exceed the count: with 500 counted, leaving 500 passes and
  // 501 fails, and without a count even 0 fails. The stored money starts as an agregar of 5000
  // with a motive and no session, so each case changes just what it needs. As corte it requires a
  // session; as sacar it has to be negative, carry a motive and have no session; apertura is
  // accepted with a session and a negative amount.
  revisar({
      {"corte sin conteo", "UPDATE sesion_caja SET cerrada_en = 'T2', cerrada_por = 'u1'",
       "CHECK constraint failed: sesion_caja_corte"},
      {"conteo sin corte", "UPDATE sesion_caja SET efectivo_contado_centavos = 100",
       "CHECK constraint failed: sesion_caja_corte"},
      {"conteo negativo",
       "UPDATE sesion_caja SET cerrada_en = 'T2', cerrada_por = 'u1', efectivo_contado_centavos = -1",
       "CHECK constraint failed: sesion_caja_efectivo_contado"},
      {"corte completo", "UPDATE sesion_caja SET cerrada_en = 'T2', cerrada_por = 'u1', efectivo_contado_centavos = 0",
       nullptr},
      {"dejar todo lo contado",
       "UPDATE sesion_caja SET cerrada_en = 'T2', cerrada_por = 'u1', efectivo_contado_centavos = 500, "
       "dejado_centavos = 500",
       nullptr},
      {"dejar más de lo contado",
       "UPDATE sesion_caja SET cerrada_en = 'T2', cerrada_por = 'u1', efectivo_contado_centavos = 500, "
       "dejado_centavos = 501",
       "CHECK constraint failed: sesion_caja_dejado"},
      {"dejar dinero sin conteo", "UPDATE sesion_caja SET dejado_centavos = 0",
       "CHECK constraint failed: sesion_caja_dejado"},
      {"sacar en positivo", "UPDATE movimiento_guardado SET tipo = 'sacar'",
       "CHECK constraint failed: movimiento_guardado_monto"},
      {"agregar en negativo", "UPDATE movimiento_guardado SET monto_centavos = -5000",
       "CHECK constraint failed: movimiento_guardado_monto"},
      {"guardado en cero", "UPDATE movimiento_guardado SET monto_centavos = 0",
       "CHECK constraint failed: movimiento_guardado_monto"},
      {"corte sin sesión", "UPDATE movimiento_guardado SET tipo = 'corte'",
       "CHECK constraint failed: movimiento_guardado_sesion"},
      {"corte con sesión", "UPDATE movimiento_guardado SET tipo = 'corte', sesion_caja_id = 's1'", nullptr},
      {"apertura con sesión",
       "UPDATE movimiento_guardado SET tipo = 'apertura', sesion_caja_id = 's1', monto_centavos = -5000", nullptr},
      {"sacar con sesión",
       "UPDATE movimiento_guardado SET tipo = 'sacar', monto_centavos = -100, sesion_caja_id = 's1'",
       "CHECK constraint failed: movimiento_guardado_sesion"},
      {"sacar sin motivo", "UPDATE movimiento_guardado SET tipo = 'sacar', monto_centavos = -100, motivo = ' '",
       "CHECK constraint failed: movimiento_guardado_motivo"},
      {"tipo desconocido", "UPDATE movimiento_guardado SET tipo = 'prestamo'",
       "CHECK constraint failed: movimiento_guardado_tipo"},
  });
}

TEST_F(EsquemaReglas, TiposDeMovimientoYSusLigasYMotivos) {
  // The text stops right after the product, so each case completes quantity, type, sale and motive
  // and closes the parenthesis. A loss with its motive, for instance, adds -500, 'merma', NULL and
  // the motive in quotes.
  const std::string inv =
      "INSERT INTO movimiento_inventario (id, negocio_id, creado_en, articulo_id, cantidad_milesimas, tipo, venta_id, "
      "motivo) VALUES ('mi9', 'n1', 'T', 'a1', ";
  // The same for cash, with amount, type and motive left to complete. The column list has no
  // venta_id, so the rows written through it have no sale.
  const std::string efe =
      "INSERT INTO movimiento_efectivo (id, negocio_id, creado_en, sesion_caja_id, usuario_id, monto_centavos, tipo, "
      "motivo) VALUES ('me9', 'n1', 'T', 's1', 'u2', ";
  // In inventory, venta and devolucion require a sale, while compra and entrada_inicial refuse
  // one. A motive is required for anulacion, ajuste and merma but not for conteo, and in cash for
  // entrada and salida but not for devolucion; spaces do not count as a motive. The purchase that
  // does not exist satisfies the CHECKs and is stopped by the foreign key, so both barriers are
  // seen to work.
  revisar({
      {"venta sin venta", inv + "-1000, 'venta', NULL, NULL)", "CHECK constraint failed: movimiento_inventario_venta"},
      {"compra con venta", inv + "1000, 'compra', 'v1', NULL)", "CHECK constraint failed: movimiento_inventario_venta"},
      {"entrada inicial con venta", inv + "1000, 'entrada_inicial', 'v1', NULL)",
       "CHECK constraint failed: movimiento_inventario_venta"},
      {"devolución con su venta", inv + "1000, 'devolucion', 'v1', NULL)", nullptr},
      {"devolución sin venta", inv + "1000, 'devolucion', NULL, NULL)",
       "CHECK constraint failed: movimiento_inventario_venta"},
      {"anulación sin motivo", inv + "2000, 'anulacion', 'v1', NULL)",
       "CHECK constraint failed: movimiento_inventario_motivo"},
      {"anulación con motivo", inv + "2000, 'anulacion', 'v1', 'Venta cancelada')", nullptr},
      {"ajuste con motivo de espacios", inv + "-500, 'ajuste', NULL, '   ')",
       "CHECK constraint failed: movimiento_inventario_motivo"},
      {"merma sin motivo", inv + "-500, 'merma', NULL, NULL)", "CHECK constraint failed: movimiento_inventario_motivo"},
      {"merma con motivo", inv + "-500, 'merma', NULL, 'Se rompió')", nullptr},
      {"conteo sin motivo", inv + "-500, 'conteo', NULL, NULL)", nullptr},
      {"compra de una compra que no existe",
       "INSERT INTO movimiento_inventario (id, negocio_id, creado_en, articulo_id, cantidad_milesimas, tipo, "
       "compra_id) "
       "VALUES ('mi9', 'n1', 'T', 'a1', 1000, 'compra', 'co-fantasma')",
       "FOREIGN KEY constraint failed"},
      {"tipo de inventario desconocido", inv + "1000, 'regalo', NULL, NULL)",
       "CHECK constraint failed: movimiento_inventario_tipo"},
      {"salida con motivo en blanco", efe + "-100, 'salida', '  ')",
       "CHECK constraint failed: movimiento_efectivo_motivo"},
      {"entrada sin motivo", efe + "100, 'entrada', NULL)", "CHECK constraint failed: movimiento_efectivo_motivo"},
      {"entrada con motivo", efe + "100, 'entrada', 'Cambio del banco')", nullptr},
      {"devolución de efectivo", efe + "-100, 'devolucion', NULL)", nullptr},
      {"tipo de efectivo desconocido", efe + "100, 'propina', NULL)",
       "CHECK constraint failed: movimiento_efectivo_tipo"},
      {"ajuste de fiado sin motivo", "UPDATE movimiento_fiado SET tipo = 'ajuste'",
       "CHECK constraint failed: movimiento_fiado_motivo"},
      {"anulación de fiado sin motivo", "UPDATE movimiento_fiado SET tipo = 'anulacion'",
       "CHECK constraint failed: movimiento_fiado_motivo"},
      {"fiado pagado con fiado", "UPDATE movimiento_fiado SET forma_pago = 'fiado'",
       "CHECK constraint failed: movimiento_fiado_forma_pago"},
      {"tipo de fiado desconocido", "UPDATE movimiento_fiado SET tipo = 'regalo'",
       "CHECK constraint failed: movimiento_fiado_tipo"},
      {"cargo a proveedor sin compra", "UPDATE movimiento_proveedor SET compra_id = NULL",
       "CHECK constraint failed: movimiento_proveedor_cargo_con_compra"},
      {"ajuste a proveedor sin motivo", "UPDATE movimiento_proveedor SET tipo = 'ajuste'",
       "CHECK constraint failed: movimiento_proveedor_motivo"},
      {"tipo de proveedor desconocido", "UPDATE movimiento_proveedor SET tipo = 'regalo'",
       "CHECK constraint failed: movimiento_proveedor_tipo"},
      {"operación de cola desconocida", "UPDATE cola_cambios SET operacion = 'borrar'",
       "CHECK constraint failed: cola_cambios_operacion"},
      {"operación de cola actualizar", "UPDATE cola_cambios SET operacion = 'actualizar'", nullptr},
  });
}

TEST_F(EsquemaReglas, UnSoloDuenoPorNegocio) {
  // The rule is a unique index limited to rol = 'dueno', so cashiers can repeat and the owner of
  // another business does not collide. Turning a cashier into an owner shows that it acts on
  // updates as well. The owner of n2 is accepted although negocio has no row n2: negocio_id is not
  // a foreign key in usuario, so the engine does not catch a wrong one.
  revisar({
      {"segundo dueño del mismo negocio",
       "INSERT INTO usuario (id, negocio_id, creado_en, nombre, rol) VALUES ('u9', 'n1', 'T', 'Otro', 'dueno')",
       "UNIQUE constraint failed: usuario.negocio_id"},
      {"cajero que pasa a dueño", "UPDATE usuario SET rol = 'dueno', rol_id = NULL WHERE id = 'u2'",
       "UNIQUE constraint failed: usuario.negocio_id"},
      {"dueño de otro negocio en el mismo archivo",
       "INSERT INTO usuario (id, negocio_id, creado_en, nombre, rol) VALUES ('u9', 'n2', 'T', 'Otra', 'dueno')",
       nullptr},
      {"varios cajeros",
       "INSERT INTO usuario (id, negocio_id, creado_en, nombre, rol) VALUES ('u9', 'n1', 'T', 'Toño', 'cajero')",
       nullptr},
      {"nombre de cuatro espacios", "UPDATE usuario SET nombre = '    ' WHERE id = 'u2'",
       "CHECK constraint failed: usuario_nombre"},
      {"tipo de usuario desconocido", "UPDATE usuario SET rol = 'gerente' WHERE id = 'u2'",
       "CHECK constraint failed: usuario_rol"},
      {"rol que no existe", "UPDATE usuario SET rol_id = 'r-fantasma' WHERE id = 'u2'",
       "FOREIGN KEY constraint failed"},
  });
}

// The messages list the columns of the index and so tell how far each uniqueness reaches: a
// package name is unique within its product, a package code within the business, and a permission
// within its role. Product codes and package codes live in separate tables with separate indexes,
// so the engine does not compare one with the other.
TEST_F(EsquemaReglas, NombresYCodigosUnicosEntreLosActivos) {
  // codigo goes into the SQL as it comes, so the caller passes the code with its own quotes or the
  // word NULL; id and negocio are quoted here. The name is the same in all these rows, which is
  // allowed because product names carry no uniqueness.
  const auto art = [](const char* id, const char* negocio, const char* codigo) {
    return std::string("INSERT INTO articulo (id, negocio_id, creado_en, nombre, precio_centavos, codigo) VALUES ('") +
           id + "', '" + negocio + "', 'T', 'Otro', 100, " + codigo + ")";
  };
  // Fills the three annulment columns at once, since the tables with the rule refuse anything
  // less. It has no WHERE: on tables with one row it is used as it is, and for articulo, which has
  // two, the case adds the id.
  const std::string anula = "SET anulado_en = 'T2', anulado_por = 'u1', motivo_anulacion = 'Se cambió'";
  // Uniqueness holds among rows in force: once a1 is annulled, its code 750100 can be used again.
  // Null codes are outside the index, so several products can lack one. Supplier names ignore
  // case, so central collides with Central. The price for list l2 passes although l2 does not
  // exist, because lista_precios_id has no foreign key. In the upsert the stored version 1 and the
  // new 2 leave max(1, 2) = 2 instead of an error.
  revisar({
      {"código repetido", art("a9", "n1", "'750100'"),
       "UNIQUE constraint failed: articulo.negocio_id, articulo.codigo"},
      {"código de un artículo anulado", "UPDATE articulo " + anula + " WHERE id = 'a1'; " + art("a9", "n1", "'750100'"),
       nullptr},
      {"dos sin código", art("a9", "n1", "NULL") + "; " + art("a8", "n1", "NULL"), nullptr},
      {"mismo código en otro negocio", art("a9", "n2", "'750100'"), nullptr},
      {"código de paquete repetido",
       "INSERT INTO presentacion (id, negocio_id, creado_en, articulo_id, nombre, factor_milesimas, codigo) "
       "VALUES ('p9', 'n1', 'T', 'a2', 'Caja', 6000, '750199')",
       "UNIQUE constraint failed: presentacion.negocio_id, presentacion.codigo"},
      {"paquete con el nombre de otro del mismo artículo",
       "INSERT INTO presentacion (id, negocio_id, creado_en, articulo_id, nombre, factor_milesimas) "
       "VALUES ('p9', 'n1', 'T', 'a1', 'Paquete 12', 6000)",
       "UNIQUE constraint failed: presentacion.negocio_id, presentacion.articulo_id, presentacion.nombre"},
      {"mismo nombre de paquete en otro artículo",
       "INSERT INTO presentacion (id, negocio_id, creado_en, articulo_id, nombre, factor_milesimas) "
       "VALUES ('p9', 'n1', 'T', 'a2', 'Paquete 12', 6000)",
       nullptr},
      {"nombre de un paquete anulado",
       "UPDATE presentacion " + anula +
           "; INSERT INTO presentacion (id, negocio_id, creado_en, articulo_id, nombre, "
           "factor_milesimas, codigo) VALUES ('p9', 'n1', 'T', 'a1', 'Paquete 12', 6000, '750199')",
       nullptr},
      {"rol repetido", "INSERT INTO rol (id, negocio_id, creado_en, nombre) VALUES ('r9', 'n1', 'T', 'Cajeros')",
       "UNIQUE constraint failed: rol.negocio_id, rol.nombre"},
      {"nombre de un rol anulado",
       "UPDATE rol " + anula +
           "; INSERT INTO rol (id, negocio_id, creado_en, nombre) VALUES ('r9', 'n1', 'T', 'Cajeros')",
       nullptr},
      {"categoría repetida",
       "INSERT INTO categoria (id, negocio_id, creado_en, nombre) VALUES ('cat9', 'n1', 'T', 'Bebidas')",
       "UNIQUE constraint failed: categoria.negocio_id, categoria.nombre"},
      {"unidad repetida",
       "INSERT INTO unidad (id, negocio_id, creado_en, nombre, abreviatura) VALUES ('un9', 'n1', 'T', 'Pieza', 'p')",
       "UNIQUE constraint failed: unidad.negocio_id, unidad.nombre"},
      {"categoría de gasto repetida",
       "INSERT INTO categoria_gasto (id, negocio_id, creado_en, nombre) VALUES ('cg9', 'n1', 'T', 'Luz')",
       "UNIQUE constraint failed: categoria_gasto.negocio_id, categoria_gasto.nombre"},
      {"lista repetida",
       "INSERT INTO lista_precios (id, negocio_id, creado_en, nombre) VALUES ('l9', 'n1', 'T', 'Mayoreo')",
       "UNIQUE constraint failed: lista_precios.negocio_id, lista_precios.nombre"},
      {"proveedor que solo cambia mayúsculas",
       "INSERT INTO proveedor (id, negocio_id, creado_en, nombre) VALUES ('pv9', 'n1', 'T', 'central')",
       "UNIQUE constraint failed: proveedor.negocio_id, proveedor.nombre"},
      {"proveedor tras anular el primero",
       "UPDATE proveedor " + anula +
           "; INSERT INTO proveedor (id, negocio_id, creado_en, nombre) VALUES ('pv9', 'n1', 'T', 'central')",
       nullptr},
      {"segundo escalón desde la misma cantidad",
       "INSERT INTO precio_cantidad (id, negocio_id, creado_en, articulo_id, desde_milesimas, precio_centavos) "
       "VALUES ('pc9', 'n1', 'T', 'a1', 12000, 1500)",
       "UNIQUE constraint failed: precio_cantidad.negocio_id, precio_cantidad.articulo_id, "
       "precio_cantidad.desde_milesimas"},
      {"escalón tras anular el primero",
       "UPDATE precio_cantidad " + anula +
           "; INSERT INTO precio_cantidad (id, negocio_id, creado_en, articulo_id, desde_milesimas, precio_centavos) "
           "VALUES ('pc9', 'n1', 'T', 'a1', 12000, 1500)",
       nullptr},
      {"dos precios activos en una lista",
       "INSERT INTO precio_lista (id, negocio_id, creado_en, articulo_id, lista_precios_id, precio_centavos) "
       "VALUES ('pl9', 'n1', 'T', 'a1', 'l1', 1400)",
       "UNIQUE constraint failed: precio_lista.negocio_id, precio_lista.lista_precios_id, precio_lista.articulo_id"},
      {"el mismo artículo en otra lista",
       "INSERT INTO precio_lista (id, negocio_id, creado_en, articulo_id, lista_precios_id, precio_centavos) "
       "VALUES ('pl9', 'n1', 'T', 'a1', 'l2', 1400)",
       nullptr},
      {"artículo dos veces en un combo",
       "INSERT INTO promocion_producto (id, negocio_id, creado_en, promocion_id, articulo_id, cantidad_milesimas) "
       "VALUES ('pp9', 'n1', 'T', 'pm1', 'a1', 2000)",
       "UNIQUE constraint failed: promocion_producto.negocio_id, promocion_producto.promocion_id, "
       "promocion_producto.articulo_id"},
      {"permiso repetido en un rol",
       "INSERT INTO permiso_rol (id, negocio_id, creado_en, rol_id, clave, nivel) "
       "VALUES ('pe9', 'n1', 'T', 'r1', 'caja.corte', 'lectura')",
       "UNIQUE constraint failed: permiso_rol.rol_id, permiso_rol.clave"},
      {"el mismo permiso en otro rol",
       "INSERT INTO rol (id, negocio_id, creado_en, nombre) VALUES ('r9', 'n1', 'T', 'Supervisores'); "
       "INSERT INTO permiso_rol (id, negocio_id, creado_en, rol_id, clave, nivel) "
       "VALUES ('pe9', 'n1', 'T', 'r9', 'caja.corte', 'lectura')",
       nullptr},
      {"permiso de un rol que no existe",
       "INSERT INTO permiso_rol (id, negocio_id, creado_en, rol_id, clave, nivel) "
       "VALUES ('pe9', 'n1', 'T', 'r-fantasma', 'caja.corte', 'lectura')",
       "FOREIGN KEY constraint failed"},
      {"nivel desconocido", "UPDATE permiso_rol SET nivel = 'total'", "CHECK constraint failed: permiso_rol_nivel"},
      {"clave en blanco", "UPDATE permiso_rol SET clave = '  '", "CHECK constraint failed: permiso_rol_clave"},
      {"revertir dos veces un movimiento de fiado",
       "INSERT INTO movimiento_fiado (id, negocio_id, creado_en, cliente_id, usuario_id, monto_centavos, tipo, motivo, "
       "anula_id) VALUES ('mf8', 'n1', 'T', 'c1', 'u2', -1000, 'anulacion', 'Error', 'mf1'); "
       "INSERT INTO movimiento_fiado (id, negocio_id, creado_en, cliente_id, usuario_id, monto_centavos, tipo, motivo, "
       "anula_id) VALUES ('mf9', 'n1', 'T', 'c1', 'u2', -1000, 'anulacion', 'Error', 'mf1')",
       "UNIQUE constraint failed: movimiento_fiado.negocio_id, movimiento_fiado.anula_id"},
      {"el mismo documento de restauración dos veces",
       "INSERT INTO restauracion_documento (entidad, entidad_id, negocio_id, version, orden, creado_en, datos) "
       "VALUES ('venta', 'v1', 'n1', 2, 5, 'T', '{}')",
       "UNIQUE constraint failed: restauracion_documento.entidad, restauracion_documento.entidad_id"},
      {"documento de restauración con upsert",
       "INSERT INTO restauracion_documento (entidad, entidad_id, negocio_id, version, orden, creado_en, datos) "
       "VALUES ('venta', 'v1', 'n1', 2, 5, 'T', '{}') ON CONFLICT (entidad, entidad_id) DO UPDATE "
       "SET version = max(version, excluded.version), datos = excluded.datos",
       nullptr},
  });
}

TEST_F(EsquemaReglas, FoliosYSesionesAbiertasPuedenRepetirseEntreComputadoras) {
  // A repeated folio and a second open session are accepted, so the engine guards neither and the
  // code that creates them has to. What remains are rules on the value: a folio of zero is refused
  // in sales and in quotations. A sale may have no folio but a quotation may not, which is why one
  // case is accepted and the other ends in NOT NULL.
  revisar({
      {"dos ventas con el mismo folio",
       "INSERT INTO venta (id, negocio_id, creado_en, dispositivo_id, usuario_id, total_centavos, cambio_centavos, "
       "folio) VALUES ('v9', 'n1', 'T', 'eq2', 'u2', 100, 0, 1)",
       nullptr},
      {"venta de folio cero", "UPDATE venta SET folio = 0", "CHECK constraint failed: venta_folio"},
      {"venta sin folio", "UPDATE venta SET folio = NULL", nullptr},
      {"dos cotizaciones con el mismo folio",
       "INSERT INTO cotizacion (id, negocio_id, creado_en, folio, usuario_id, vigente_hasta, total_centavos) "
       "VALUES ('ct9', 'n1', 'T', 1, 'u2', '2024-05-08', 100)",
       nullptr},
      {"cotización sin folio", "UPDATE cotizacion SET folio = NULL", "NOT NULL constraint failed: cotizacion.folio"},
      {"cotización de folio cero", "UPDATE cotizacion SET folio = 0", "CHECK constraint failed: cotizacion_folio"},
      {"dos sesiones abiertas del negocio",
       "INSERT INTO sesion_caja (id, negocio_id, creado_en, dispositivo_id, abierta_por, abierta_en) "
       "VALUES ('s9', 'n1', 'T', 'eq2', 'u1', 'T')",
       nullptr},
  });
}

// In a line the package columns go together. A loose line must have none of them filled, not even
// the price, and a package line needs id, name, factor and count. The package price may be missing
// from a package line, as the accepted sale and quotation cases show.
TEST_F(EsquemaReglas, PaquetesEnVentasComprasYCotizaciones) {
  // The quantity has to equal factor by count, in thousandths: 12000 × 2 = 24000 passes and 23000
  // fails; 24000 × 3 = 72000 passes and 70000 fails. The package that does not exist satisfies the
  // product, 1000 × 2 = 2000, and so gets as far as the foreign key. A package that is not for
  // sale needs a cost, and 0 counts as one while null does not.
  revisar({
      {"2 paquetes de 12 que suman 23 piezas",
       "UPDATE detalle_venta SET presentacion_id = 'p1', presentacion_nombre = 'Paquete 12', "
       "presentacion_factor_milesimas = 12000, presentacion_cantidad = 2, cantidad_milesimas = 23000",
       "CHECK constraint failed: detalle_venta_presentacion"},
      {"2 paquetes de 12 que suman 24 piezas",
       "UPDATE detalle_venta SET presentacion_id = 'p1', presentacion_nombre = 'Paquete 12', "
       "presentacion_factor_milesimas = 12000, presentacion_cantidad = 2, cantidad_milesimas = 24000",
       nullptr},
      {"paquete sin nombre",
       "UPDATE detalle_venta SET presentacion_id = 'p1', presentacion_factor_milesimas = 12000, "
       "presentacion_cantidad = 2, cantidad_milesimas = 24000",
       "CHECK constraint failed: detalle_venta_presentacion"},
      {"venta suelta con el id de un paquete", "UPDATE detalle_venta SET presentacion_id = 'p1'",
       "CHECK constraint failed: detalle_venta_presentacion"},
      {"venta suelta con precio de paquete", "UPDATE detalle_venta SET presentacion_precio_centavos = 20000",
       "CHECK constraint failed: detalle_venta_presentacion"},
      {"cero paquetes",
       "UPDATE detalle_venta SET presentacion_id = 'p1', presentacion_nombre = 'Paquete 12', "
       "presentacion_factor_milesimas = 12000, presentacion_cantidad = 0, cantidad_milesimas = 24000",
       "CHECK constraint failed: detalle_venta_presentacion"},
      {"paquete vendido que no existe",
       "UPDATE detalle_venta SET presentacion_id = 'p-fantasma', presentacion_nombre = 'X', "
       "presentacion_factor_milesimas = 1000, presentacion_cantidad = 2, cantidad_milesimas = 2000",
       "FOREIGN KEY constraint failed"},
      {"3 cajas de 24 que suman 72 piezas",
       "UPDATE renglon_compra SET presentacion_id = 'p1', presentacion_nombre = 'Caja', "
       "presentacion_factor_milesimas = 24000, presentacion_cantidad = 3, cantidad_milesimas = 72000",
       nullptr},
      {"3 cajas de 24 que suman 70 piezas",
       "UPDATE renglon_compra SET presentacion_id = 'p1', presentacion_nombre = 'Caja', "
       "presentacion_factor_milesimas = 24000, presentacion_cantidad = 3, cantidad_milesimas = 70000",
       "CHECK constraint failed: renglon_compra_presentacion"},
      {"compra suelta con nombre de paquete", "UPDATE renglon_compra SET presentacion_nombre = 'Caja'",
       "CHECK constraint failed: renglon_compra_presentacion"},
      {"cotización de paquete sin su precio",
       "UPDATE renglon_cotizacion SET presentacion_id = 'p1', presentacion_nombre = 'Paquete 12', "
       "presentacion_factor_milesimas = 12000, presentacion_cantidad = 1, cantidad_milesimas = 12000",
       nullptr},
      {"cotización suelta con precio de paquete", "UPDATE renglon_cotizacion SET presentacion_precio_centavos = 0",
       "CHECK constraint failed: renglon_cotizacion_presentacion"},
      {"cotización de paquete con cantidad que no cuadra",
       "UPDATE renglon_cotizacion SET presentacion_id = 'p1', presentacion_nombre = 'Paquete 12', "
       "presentacion_factor_milesimas = 12000, presentacion_cantidad = 1, cantidad_milesimas = 2000",
       "CHECK constraint failed: renglon_cotizacion_presentacion"},
      {"paquete solo de compra sin costo", "UPDATE presentacion SET se_vende = 0",
       "CHECK constraint failed: presentacion_se_vende"},
      {"paquete solo de compra con costo cero", "UPDATE presentacion SET se_vende = 0, costo_centavos = 0", nullptr},
      {"se_vende en dos", "UPDATE presentacion SET se_vende = 2, costo_centavos = 100",
       "CHECK constraint failed: presentacion_se_vende"},
      {"costo de paquete negativo", "UPDATE presentacion SET costo_centavos = -1",
       "CHECK constraint failed: presentacion_costo"},
  });
}

TEST_F(EsquemaReglas, NegocioProveedoresComprasGastosYDias) {
  // It is an SQL expression and not a text, so it goes into the statements without quotes. hex
  // turns 201 zero bytes into 402 characters and substr keeps the first 201. The cases for phones
  // and supplier notes do the same with 31 and 501 characters.
  const std::string largo201 = "substr(hex(zeroblob(201)), 1, 201)";
  // The starting rows make one change enough to break a rule. The purchase is on credit, so it
  // fails on losing its supplier; the expense is cash from the drawer, so it fails on becoming a
  // transfer; the supplier payment is a transfer, so it fails on being marked as drawer money. An
  // RFC of 12 or 13 characters passes, 11 and 14 fail. For the days between cuts 30 passes, 0 and
  // 31 fail. A day written without a leading zero or with slashes is refused.
  revisar({
      {"nombre de negocio en blanco", "UPDATE negocio SET nombre = '   '", "CHECK constraint failed: negocio_nombre"},
      {"IVA negativo", "UPDATE negocio SET iva_puntos_base = -1", "CHECK constraint failed: negocio_iva"},
      {"IVA de 100 %", "UPDATE negocio SET iva_puntos_base = 10000", nullptr},
      {"modo de corte desconocido", "UPDATE negocio SET corte_modo = 'semanal'",
       "CHECK constraint failed: negocio_corte_modo"},
      {"cero días de corte", "UPDATE negocio SET corte_dias_maximos = 0",
       "CHECK constraint failed: negocio_corte_dias_maximos"},
      {"31 días de corte", "UPDATE negocio SET corte_dias_maximos = 31",
       "CHECK constraint failed: negocio_corte_dias_maximos"},
      {"30 días de corte", "UPDATE negocio SET corte_dias_maximos = 30", nullptr},
      {"RFC de 11", "UPDATE negocio SET rfc = 'ABC12345678'", "CHECK constraint failed: negocio_rfc"},
      {"RFC de 14", "UPDATE negocio SET rfc = 'ABCD1234567890'", "CHECK constraint failed: negocio_rfc"},
      {"RFC de 12 y de 13", "UPDATE negocio SET rfc = 'ABC123456789'; UPDATE negocio SET rfc = 'ABCD123456789'",
       nullptr},
      {"dirección vacía", "UPDATE negocio SET direccion = ''", "CHECK constraint failed: negocio_direccion"},
      {"teléfono de 31", "UPDATE negocio SET telefono = substr(hex(zeroblob(31)), 1, 31)",
       "CHECK constraint failed: negocio_telefono"},
      {"pie de 201", "UPDATE negocio SET mensaje_pie = " + largo201, "CHECK constraint failed: negocio_mensaje_pie"},
      {"compra a crédito sin proveedor", "UPDATE compra SET proveedor_id = NULL",
       "CHECK constraint failed: compra_credito_con_proveedor"},
      {"compra por transferencia que sale del cajón",
       "UPDATE compra SET forma_pago = 'transferencia', sale_de_caja = 1",
       "CHECK constraint failed: compra_caja_solo_efectivo"},
      {"compra en efectivo del cajón sin proveedor",
       "UPDATE compra SET forma_pago = 'efectivo', sale_de_caja = 1, proveedor_id = NULL", nullptr},
      {"nota de compra de 201", "UPDATE compra SET nota = " + largo201, "CHECK constraint failed: compra_nota"},
      {"día de compra sin ceros", "UPDATE compra SET fecha = '2024-5-01'", "CHECK constraint failed: compra_fecha"},
      {"caducidad con diagonales", "UPDATE renglon_compra SET caducidad = '2024/06/01'",
       "CHECK constraint failed: renglon_compra_caducidad"},
      {"caducidad válida", "UPDATE renglon_compra SET caducidad = '2024-06-01'", nullptr},
      {"gasto con concepto en blanco", "UPDATE gasto SET concepto = '  '", "CHECK constraint failed: gasto_concepto"},
      {"gasto en un día sin ceros", "UPDATE gasto SET fecha = '2024-05-1'", "CHECK constraint failed: gasto_fecha"},
      {"gasto por transferencia del cajón", "UPDATE gasto SET forma_pago = 'transferencia'",
       "CHECK constraint failed: gasto_caja_solo_efectivo"},
      {"pago a proveedor por transferencia del cajón", "UPDATE abono_proveedor SET sale_de_caja = 1",
       "CHECK constraint failed: abono_proveedor_caja_solo_efectivo"},
      {"pago a proveedor a crédito", "UPDATE abono_proveedor SET forma_pago = 'credito'",
       "CHECK constraint failed: abono_proveedor_forma_pago"},
      {"teléfono de proveedor de 31", "UPDATE proveedor SET telefono = substr(hex(zeroblob(31)), 1, 31)",
       "CHECK constraint failed: proveedor_telefono"},
      {"notas de proveedor de 501", "UPDATE proveedor SET notas = substr(hex(zeroblob(501)), 1, 501)",
       "CHECK constraint failed: proveedor_notas"},
      {"cliente sin nombre", "UPDATE cliente SET nombre = ' '", "CHECK constraint failed: cliente_nombre"},
      {"devolución con motivo de espacios", "UPDATE devolucion SET motivo = '   '",
       "CHECK constraint failed: devolucion_motivo"},
      {"renglón devuelto con motivo propio", "UPDATE devolucion_detalle SET motivo = 'Roto'", nullptr},
      {"versión cero de un documento a restaurar", "UPDATE restauracion_documento SET version = 0",
       "CHECK constraint failed: restauracion_documento_version"},
      {"orden negativo de un documento a restaurar", "UPDATE restauracion_documento SET orden = -1",
       "CHECK constraint failed: restauracion_documento_orden"},
  });
}

TEST_F(EsquemaReglas, PromocionesSegunSuClaseYCotizaciones) {
  // Both lists must have the same number of items in the same order, and the texts in valores
  // bring their own quotes. The name and the starting day are set here, so a case shows just the
  // columns that matter for its class.
  const auto promo = [](const std::string& columnas, const std::string& valores) {
    return "INSERT INTO promocion (id, negocio_id, creado_en, nombre, inicio, " + columnas +
           ") VALUES ('pm9', 'n1', 'T', 'Promo', '2024-05-01', " + valores + ")";
  };
  // One CHECK decides which columns each class may fill, so many wrong combinations share this
  // message. The limits on a single value have rules of their own, with their own names, and are
  // expected apart.
  const char* const kClase = "CHECK constraint failed: promocion_columnas_de_clase";
  // A discount needs a scope and a single reduction, and a fixed price is valid for a product but
  // not for a category. In basis points 1500 is 15 % and passes, while 9901 is 99.01 % and fails.
  // Take 3 pay 2 passes and take 3 pay 3 does not. Combos hold whole pieces: 1500 thousandths is a
  // piece and a half and fails, 999000 is 999 pieces and passes, 1000000 fails. A promotion may
  // end on the day it starts.
  revisar({
      {"descuento en categoría con precio fijo",
       promo("clase, alcance, categoria_id, precio_centavos", "'descuento', 'categoria', 'cat1', 1000"), kClase},
      {"descuento en categoría con porcentaje",
       promo("clase, alcance, categoria_id, porcentaje_puntos_base", "'descuento', 'categoria', 'cat1', 1500"),
       nullptr},
      {"descuento en artículo con precio fijo",
       promo("clase, alcance, articulo_id, precio_centavos", "'descuento', 'articulo', 'a1', 1500"), nullptr},
      {"descuento a todo con porcentaje", promo("clase, alcance, porcentaje_puntos_base", "'descuento', 'todo', 1000"),
       nullptr},
      {"descuento con porcentaje y precio",
       promo("clase, alcance, articulo_id, porcentaje_puntos_base, precio_centavos",
             "'descuento', 'articulo', 'a1', 1000, 1500"),
       kClase},
      {"descuento sin reducción", promo("clase, alcance, articulo_id", "'descuento', 'articulo', 'a1'"), kClase},
      {"descuento sin alcance", promo("clase, porcentaje_puntos_base", "'descuento', 1000"), kClase},
      {"descuento de artículo sin artículo",
       promo("clase, alcance, porcentaje_puntos_base", "'descuento', 'articulo', 1000"), kClase},
      {"descuento a todo con artículo",
       promo("clase, alcance, articulo_id, porcentaje_puntos_base", "'descuento', 'todo', 'a1', 1000"), kClase},
      {"descuento de 99.01 %", promo("clase, alcance, porcentaje_puntos_base", "'descuento', 'todo', 9901"),
       "CHECK constraint failed: promocion_porcentaje"},
      {"lleva 3 paga 2", promo("clase, articulo_id, lleva_piezas, paga_piezas", "'lleva_paga', 'a1', 3, 2"), nullptr},
      {"lleva 3 paga 3", promo("clase, articulo_id, lleva_piezas, paga_piezas", "'lleva_paga', 'a1', 3, 3"),
       "CHECK constraint failed: promocion_paga_piezas"},
      {"lleva 101", promo("clase, articulo_id, lleva_piezas, paga_piezas", "'lleva_paga', 'a1', 101, 2"),
       "CHECK constraint failed: promocion_lleva_piezas"},
      {"paga sin lleva", promo("clase, articulo_id, paga_piezas", "'lleva_paga', 'a1', 1"),
       "CHECK constraint failed: promocion_paga_piezas"},
      {"lleva y paga sin artículo", promo("clase, lleva_piezas, paga_piezas", "'lleva_paga', 3, 2"), kClase},
      {"combo con porcentaje", promo("clase, porcentaje_puntos_base, precio_centavos", "'combo', 1000, 5000"), kClase},
      {"combo sin precio", promo("clase", "'combo'"), kClase},
      {"clase desconocida", promo("clase, precio_centavos", "'regalo', 100"),
       "CHECK constraint failed: promocion_clase"},
      {"termina antes de empezar", "UPDATE promocion SET fin = '2024-04-30'", "CHECK constraint failed: promocion_fin"},
      {"termina el día que empieza", "UPDATE promocion SET fin = '2024-05-01'", nullptr},
      {"empieza en un día mal escrito", "UPDATE promocion SET inicio = '01/05/2024'",
       "CHECK constraint failed: promocion_inicio"},
      {"combo de pieza y media", "UPDATE promocion_producto SET cantidad_milesimas = 1500",
       "CHECK constraint failed: promocion_producto_cantidad"},
      {"combo de cero piezas", "UPDATE promocion_producto SET cantidad_milesimas = 0",
       "CHECK constraint failed: promocion_producto_cantidad"},
      {"combo de mil piezas", "UPDATE promocion_producto SET cantidad_milesimas = 1000000",
       "CHECK constraint failed: promocion_producto_cantidad"},
      {"combo de 999 piezas", "UPDATE promocion_producto SET cantidad_milesimas = 999000", nullptr},
      {"cotización con cliente y nombre suelto", "UPDATE cotizacion SET cliente_id = 'c1', nombre_cliente = 'Juan'",
       "CHECK constraint failed: cotizacion_cliente"},
      {"cotización con nombre suelto", "UPDATE cotizacion SET nombre_cliente = 'Juan'", nullptr},
      {"cotización con nombre en blanco", "UPDATE cotizacion SET nombre_cliente = '  '",
       "CHECK constraint failed: cotizacion_nombre_cliente"},
      {"cotización vigente hasta un día mal escrito", "UPDATE cotizacion SET vigente_hasta = '2024-05-8'",
       "CHECK constraint failed: cotizacion_vigente_hasta"},
  });
}

TEST_F(EsquemaReglas, CadaRenglonLlevaElInstanteDeSuVentaSoloMientrasSigueVigente) {
  Base& b = *base_;
  // Reads the stored copy of one line. at(0) throws when the line does not exist, so a mistaken id
  // cannot be confused with a line whose value is null, which reads NULL.
  const auto copia = [&](const std::string& renglon) {
    return b.filas("SELECT venta_vigente_en FROM detalle_venta WHERE id = '" + renglon + "'").at(0).at(0);
  };
  // La venta ya estaba cuando se escribió su renglón.
  EXPECT_EQ(copia("d1"), "'T'");

  // Cancelarla la saca de los renglones; deshacer la cancelación la regresa.
  ASSERT_EQ(
      b.ejecutar("UPDATE venta SET anulado_en = 'T2', anulado_por = 'u1', motivo_anulacion = 'Error' WHERE id = 'v1'"),
      "");
  // The statement touched venta and not the line, so this null was written by a trigger. When the
  // annulment is undone further on, the instant can come only from the creado_en of the sale,
  // because the line no longer held it.
  EXPECT_EQ(copia("d1"), "NULL");
  ASSERT_EQ(
      b.ejecutar("UPDATE venta SET anulado_en = NULL, anulado_por = NULL, motivo_anulacion = NULL WHERE id = 'v1'"),
      "");
  EXPECT_EQ(copia("d1"), "'T'");
  // Moving the instant of the sale has to reach its lines as well. Otherwise a report that reads
  // lines and one that reads sales would place the same sale in different periods.
  ASSERT_EQ(b.ejecutar("UPDATE venta SET creado_en = 'T3' WHERE id = 'v1'"), "");
  EXPECT_EQ(copia("d1"), "'T3'");

  // Los renglones que llegan antes que su venta (una restauración sin llaves) la toman al llegar ella,
  // ya cancelada o no; los de otro negocio nunca.
  // Un renglón de un producto de 18 pesos, con la copia que se intenta poner al escribirlo.
  const auto renglon = [](const std::string& id, const std::string& negocio, const std::string& venta,
                          const std::string& copia) {
    // copia goes in without added quotes, so the caller passes NULL or a text with its own. The
    // amounts agree with each other: 1000 thousandths at 1800 each make 1800.
    return "('" + id + "', '" + negocio + "', 'T', '" + venta + "', 'a1', 1000, 1800, 1800, " + copia + ")";
  };
  const std::string renglones =
      "INSERT INTO detalle_venta (id, negocio_id, creado_en, venta_id, articulo_id, cantidad_milesimas, "
      "precio_unitario_centavos, importe_centavos, venta_vigente_en) VALUES ";
  ASSERT_EQ(b.ejecutar("PRAGMA foreign_keys = OFF"), "");
  // Three lines without a sale: d8 for v8 with an invented instant, d9 for v9, which will arrive
  // annulled, and d10, which also names v8 but belongs to n2. The next check finds d8 in null, so
  // the value brought by the insertion is discarded and the one of the sale, here absent, is used.
  ASSERT_EQ(b.ejecutar(renglones + renglon("d8", "n1", "v8", "'inventado'") + ", " + renglon("d9", "n1", "v9", "NULL") +
                       ", " + renglon("d10", "n2", "v8", "NULL")),
            "");
  EXPECT_EQ(copia("d8"), "NULL");
  ASSERT_EQ(b.ejecutar("INSERT INTO venta (id, negocio_id, creado_en, dispositivo_id, usuario_id, total_centavos, "
                       "cambio_centavos, folio, anulado_en, anulado_por, motivo_anulacion) VALUES "
                       "('v8', 'n1', 'T8', 'eq1', 'u2', 1800, 0, 8, NULL, NULL, NULL), "
                       "('v9', 'n1', 'T9', 'eq1', 'u2', 1800, 0, 9, 'T9', 'u1', 'Error')"),
            "");
  // v8 arrives in force and d8 takes its T8. v9 arrives annulled, so d9 stays null. d10 names v8
  // as well but is from n2, which shows that a line is matched by business and sale id together
  // and not by the id alone.
  EXPECT_EQ(copia("d8"), "'T8'");
  EXPECT_EQ(copia("d9"), "NULL");
  EXPECT_EQ(copia("d10"), "NULL");

  // Mover un renglón a otra venta toma la de la nueva; borrar la venta lo deja sin ella.
  ASSERT_EQ(b.ejecutar("UPDATE detalle_venta SET venta_id = 'v1' WHERE id = 'd8'"), "");
  // v1 carries T3 since the change made above, so the moved line takes that and drops the T8 of
  // its former sale.
  EXPECT_EQ(copia("d8"), "'T3'");
  // Renames the sale while the keys are off, so the lines that named v8 do not stop it. d10 still
  // names v8 and still belongs to n2, so it stays null. The sale keeps its instant under the new
  // id, which is why d11, written for v7 further on, takes T8.
  ASSERT_EQ(b.ejecutar("UPDATE venta SET id = 'v7' WHERE id = 'v8'"), "");
  EXPECT_EQ(copia("d10"), "NULL");
  // The line goes before its sale, so none is left naming v9. The next deletion of a sale does
  // leave one.
  ASSERT_EQ(b.ejecutar("DELETE FROM detalle_venta WHERE venta_id = 'v9'; DELETE FROM venta WHERE id = 'v9'"), "");
  ASSERT_EQ(b.ejecutar(renglones + renglon("d11", "n1", "v7", "NULL")), "");
  EXPECT_EQ(copia("d11"), "'T8'");
  // With the keys off the engine lets the sale go while d11 still names it. The line stays, but
  // its copy becomes null, so a line without a sale does not add to the reports that read the
  // partial indexes.
  ASSERT_EQ(b.ejecutar("DELETE FROM venta WHERE id = 'v7'"), "");
  EXPECT_EQ(copia("d11"), "NULL");
  ASSERT_EQ(b.ejecutar("PRAGMA foreign_keys = ON"), "");

  // Nadie más la escribe.
  revisar({
      {"otro instante", "UPDATE detalle_venta SET venta_vigente_en = 'T0' WHERE id = 'd1'",
       "La fecha de la venta en el renglón solo la pone la base"},
      {"quitarla", "UPDATE detalle_venta SET venta_vigente_en = NULL WHERE id = 'd1'",
       "La fecha de la venta en el renglón solo la pone la base"},
      {"la misma", "UPDATE detalle_venta SET venta_vigente_en = 'T3' WHERE id = 'd1'", nullptr},
  });
}

TEST_F(EsquemaReglas, LaBitacoraNoSeBorraNiSeReescribe) {
  std::vector<Caso> casos;
  // Each column is set to itself, so no value changes and the refusal comes just from naming the
  // column in the UPDATE. The list has 11 of the 13 columns of the table; version and
  // actualizado_en are the other two. A new column in the log has to be added to the trigger and
  // to this list.
  for (const char* columna : {"id", "negocio_id", "usuario_id", "dispositivo_id", "accion", "entidad", "entidad_id",
                              "valor_anterior", "valor_nuevo", "motivo", "creado_en"})
    casos.push_back({columna, std::string("UPDATE bitacora_auditoria SET ") + columna + " = " + columna,
                     "La bitácora de auditoría no se modifica"});
  // Deletion has its own trigger and message. Triggers in SQLite run once per row, so this case
  // needs the entry b1 of the starting data: on an empty table the same DELETE would be accepted.
  casos.push_back({"borrar", "DELETE FROM bitacora_auditoria", "La bitácora de auditoría no se borra"});
  // Changes the two columns that the triggers leave free, so the marks needed to synchronize an
  // entry can be updated while its content stays closed.
  casos.push_back(
      {"sincronización", "UPDATE bitacora_auditoria SET version = version + 1, actualizado_en = 'T3'", nullptr});
  revisar(casos);

  // Una tanda que escribe un renglón y luego lo cambia no deja nada.
  Base& b = *base_;
  // Uses a transaction of its own instead of revisar, to see the rule act on an entry written
  // moments before in the same batch: not being confirmed yet does not make it editable.
  ASSERT_EQ(b.ejecutar("BEGIN"), "");
  ASSERT_EQ(b.ejecutar("INSERT INTO bitacora_auditoria (id, negocio_id, creado_en, accion, entidad) "
                       "VALUES ('b2', 'n1', 'T', 'gasto_registrado', 'gasto')"),
            "");
  // The error undoes this UPDATE alone. The insertion of b2 is still pending, and the ROLLBACK
  // that follows is accepted because the transaction remains open. Whoever runs a batch has to
  // roll it back when a statement fails; committing instead would keep b2. After the ROLLBACK the
  // count is 0.
  EXPECT_EQ(b.ejecutar("UPDATE bitacora_auditoria SET motivo = 'otro' WHERE id = 'b2'"),
            "La bitácora de auditoría no se modifica");
  ASSERT_EQ(b.ejecutar("ROLLBACK"), "");
  EXPECT_EQ(b.entero("SELECT count(*) FROM bitacora_auditoria WHERE id = 'b2'"), 0);
}

}  // namespace
