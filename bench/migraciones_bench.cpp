// Tiempo de llevar una base a la última versión del esquema: un archivo
// nuevo (meta: menos de 150 ms) y un archivo en la versión 5 con 100 000
// ventas con sus renglones, cobros y movimientos, que pasa por las
// reconstrucciones de tablas grandes.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "migraciones/migraciones.hpp"

namespace {

namespace fs = std::filesystem;

using Conexion = std::unique_ptr<sqlite3, decltype(&sqlite3_close_v2)>;

// The handle is wrapped whatever the open returns, because SQLite usually hands one back even on
// failure and it still has to be closed.
Conexion abrir(const fs::path& ruta) {
  sqlite3* b = nullptr;
  sqlite3_open_v2(ruta.c_str(), &b, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI, nullptr);
  return Conexion(b, &sqlite3_close_v2);
}

// An empty string means success and anything else is the error text. sqlite3_exec runs several
// statements separated by semicolons and stops at the first that fails.
std::string ejecutar(sqlite3* b, const std::string& sql) {
  char* error = nullptr;
  if (sqlite3_exec(b, sql.c_str(), nullptr, nullptr, &error) == SQLITE_OK) return {};
  // The text is copied before sqlite3_free releases SQLite's buffer. error may still be null, in
  // which case the connection's own message is used and freeing it does nothing.
  std::string texto = error != nullptr ? error : sqlite3_errmsg(b);
  sqlite3_free(error);
  return texto;
}

// Returns the first column of the first row as text. No row, a NULL and a failed query all give an
// empty string.
std::string primer_valor(sqlite3* b, const char* sql) {
  sqlite3_stmt* s = nullptr;
  std::string r;
  if (sqlite3_prepare_v2(b, sql, -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW &&
      sqlite3_column_type(s, 0) != SQLITE_NULL)
    r = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
  // The pointer from sqlite3_column_text dies with the statement, so r must already hold its copy
  // here.
  sqlite3_finalize(s);
  return r;
}

// Lo mismo que hace la apertura de la aplicación: ajustes de conexión y todas
// las migraciones pendientes en una transacción con llaves foráneas apagadas,
// seguidas de las revisiones de integridad y de llaves.
std::string migrar(sqlite3* b, int hasta) {
  // Returns an empty string on success. These settings go before BEGIN because SQLite does not
  // allow the journal mode to change to WAL inside a transaction.
  std::string e = ejecutar(b, "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL; PRAGMA foreign_keys = ON; "
                              "PRAGMA busy_timeout = 5000;");
  if (!e.empty()) return e;
  // SQLite keeps user_version in the file header and a new file reads 0, so every migration up to
  // hasta is then pending.
  const int desde = std::stoi(primer_valor(b, "PRAGMA user_version"));
  e = ejecutar(b, "PRAGMA foreign_keys = OFF; BEGIN IMMEDIATE");
  for (const auto& m : quelma::migraciones()) {
    if (!e.empty()) break;
    // Takes versions above desde up to and including hasta: from 5, the first to run is 6. They
    // run in list order, so the list has to be ascending.
    if (m.version > desde && m.version <= hasta) {
      e = ejecutar(b, std::string(m.sql));
      if (!e.empty()) e = "Falló la migración " + std::to_string(m.version) + ": " + e;
    }
  }
  if (e.empty()) e = ejecutar(b, "PRAGMA user_version = " + std::to_string(hasta));
  if (e.empty()) {
    if (auto r = primer_valor(b, "PRAGMA integrity_check"); r != "ok") e = "integrity_check: " + r;
  }
  if (e.empty() && !primer_valor(b, "PRAGMA foreign_key_check").empty()) e = "foreign_key_check";
  if (e.empty()) e = ejecutar(b, "COMMIT");
  // Some SQLite errors roll the transaction back by themselves. Autocommit reads 0 only while one
  // is still open, so ROLLBACK is not sent without need.
  if (!e.empty() && sqlite3_get_autocommit(b) == 0) ejecutar(b, "ROLLBACK");
  // Has to come after COMMIT or ROLLBACK, because inside the transaction it would have no effect.
  ejecutar(b, "PRAGMA foreign_keys = ON");
  return e;
}

fs::path carpeta_temporal() {
  // mkdtemp replaces the XXXXXX in place, so it needs a writable string and not a literal. An
  // empty path signals failure.
  std::string plantilla = (fs::temp_directory_path() / "quelma-bench-XXXXXX").string();
  if (mkdtemp(plantilla.data()) == nullptr) return {};
  return plantilla;
}

void borrar_base(const fs::path& ruta) {
  std::error_code ec;
  // The companion files go too: a log left from the previous pass must not sit beside a new base
  // of the same name. The empty suffix is the base itself, and the error_code form reports through
  // ec instead of throwing.
  for (const char* sufijo : {"", "-wal", "-shm", "-journal"}) fs::remove(ruta.string() + sufijo, ec);
}

void ArchivoNuevoHastaLaUltima(benchmark::State& estado) {
  const fs::path carpeta = carpeta_temporal();
  const fs::path ruta = carpeta / "quelma.db";
  // Takes the last entry as the newest version, so the list must not be empty and must end with
  // the highest number.
  const int ultima = quelma::migraciones().back().version;
  for (auto _ : estado) {
    estado.PauseTiming();
    borrar_base(ruta);
    estado.ResumeTiming();
    // b is destroyed at the end of each pass with the clock running, so the time covers opening,
    // migrating and closing.
    auto b = abrir(ruta);
    if (auto e = migrar(b.get(), ultima); !e.empty()) {
      estado.SkipWithError(e.c_str());
      break;
    }
  }
  fs::remove_all(carpeta);
}
BENCHMARK(ArchivoNuevoHastaLaUltima)->Unit(benchmark::kMillisecond);

// Base en la versión 5 con un negocio que ya vendió mucho: 100 000 ventas de
// dos renglones, su cobro, sus dos salidas de inventario, su efectivo y su
// renglón en la cola. Los ids crecen con el tiempo, como los UUID versión 7
// que hace la aplicación.
constexpr const char* kCienMilVentas = R"sql(
INSERT INTO negocio (id, nombre, creado_en) VALUES ('n1', 'Abarrotes Lupita', '2023-01-01T08:00:00.000Z');
INSERT INTO usuario (id, negocio_id, creado_en, nombre, rol, hash_pin) VALUES
  ('u1', 'n1', '2023-01-01T08:00:00.000Z', 'Lupita', 'dueno', NULL),
  ('u2', 'n1', '2023-01-01T08:00:00.000Z', 'Beto', 'cajero', '$argon2id$v=19$m=19456,t=2,p=1$c2FsdA$aGFzaA');
INSERT INTO sesion_caja (id, negocio_id, creado_en, dispositivo_id, abierta_por, abierta_en) VALUES
  ('s1', 'n1', '2023-01-01T08:00:00.000Z', 'eq1', 'u2', '2023-01-01T08:00:00.000Z');
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 99)
INSERT INTO articulo (id, negocio_id, creado_en, nombre, precio_centavos, codigo)
SELECT printf('0185%08x-7000-8000-a00000000000', i), 'n1', '2023-01-01T08:00:00.000Z', 'Artículo ' || i,
       1000 + i * 10, '750' || (100000 + i)
FROM n;
INSERT INTO movimiento_inventario (id, negocio_id, creado_en, articulo_id, cantidad_milesimas, tipo)
SELECT replace(id, '-a', '-b'), 'n1', creado_en, id, 1000000, 'entrada_inicial' FROM articulo;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000)
INSERT INTO venta (id, negocio_id, creado_en, dispositivo_id, usuario_id, total_centavos, cambio_centavos, folio,
                   sesion_caja_id)
SELECT printf('0186%08x-7000-8000-000000000000', i), 'n1',
       strftime('%Y-%m-%dT%H:%M:%fZ', '2023-01-02', '+' || (i * 90) || ' seconds'), 'eq1', 'u2',
       3000 + (i % 100) * 20, 0, i, 's1'
FROM n;
INSERT INTO detalle_venta (id, negocio_id, creado_en, venta_id, articulo_id, cantidad_milesimas,
                           precio_unitario_centavos, importe_centavos)
SELECT substr(v.id, 1, 24) || printf('%012x', 1 + k.k), 'n1', v.creado_en, v.id,
       printf('0185%08x-7000-8000-a00000000000', (v.folio + k.k) % 100), 1000,
       v.total_centavos / 2, v.total_centavos / 2
FROM venta v, (SELECT 0 AS k UNION ALL SELECT 1) k;
INSERT INTO cobro (id, negocio_id, creado_en, venta_id, metodo_pago, monto_centavos, recibido_centavos)
SELECT substr(id, 1, 24) || printf('%012x', 3), 'n1', creado_en, id,
       CASE WHEN folio % 4 = 0 THEN 'transferencia' ELSE 'efectivo' END, total_centavos, total_centavos
FROM venta;
INSERT INTO movimiento_inventario (id, negocio_id, creado_en, articulo_id, cantidad_milesimas, tipo, venta_id)
SELECT substr(id, 1, 24) || printf('%012x', 3 + substr(id, 25)), 'n1', creado_en, articulo_id, -cantidad_milesimas,
       'venta', venta_id
FROM detalle_venta;
INSERT INTO movimiento_efectivo (id, negocio_id, creado_en, sesion_caja_id, usuario_id, monto_centavos, tipo,
                                 venta_id)
SELECT substr(venta_id, 1, 24) || printf('%012x', 6), 'n1', creado_en, 's1', 'u2', monto_centavos, 'venta', venta_id
FROM cobro WHERE metodo_pago = 'efectivo';
INSERT INTO cola_cambios (id, negocio_id, creado_en, entidad, entidad_id, operacion, enviado_en)
SELECT substr(id, 1, 24) || printf('%012x', 7), 'n1', creado_en, 'venta', id, 'crear',
       CASE WHEN folio < 99000 THEN creado_en END
FROM venta;
)sql";

void Version5ConCienMilVentas(benchmark::State& estado) {
  const fs::path carpeta = carpeta_temporal();
  const fs::path plantilla = carpeta / "plantilla.db";
  const fs::path ruta = carpeta / "quelma.db";
  {
    auto b = abrir(plantilla);
    // The template is built once, at version 5 and outside the measured loop. Each pass then
    // migrates a fresh copy, since a base already at the last version would have nothing left to
    // do.
    std::string e = migrar(b.get(), 5);
    // One transaction for all the inserts avoids a commit per statement.
    if (e.empty()) e = ejecutar(b.get(), "BEGIN; " + std::string(kCienMilVentas) + " COMMIT;");
    // La plantilla se copia como archivo suelto, sin registro de escritura aparte.
    if (e.empty()) e = ejecutar(b.get(), "PRAGMA journal_mode = DELETE");
    if (!e.empty()) {
      estado.SkipWithError(e.c_str());
      fs::remove_all(carpeta);
      return;
    }
  }
  const int ultima = quelma::migraciones().back().version;
  for (auto _ : estado) {
    estado.PauseTiming();
    borrar_base(ruta);
    // copy_file fails if the destination exists, so borrar_base has to run first. The block above
    // has closed the template's connection by now.
    fs::copy_file(plantilla, ruta);
    estado.ResumeTiming();
    auto b = abrir(ruta);
    if (auto e = migrar(b.get(), ultima); !e.empty()) {
      estado.SkipWithError(e.c_str());
      break;
    }
    estado.PauseTiming();
    const std::string ventas = primer_valor(b.get(), "SELECT count(*) FROM venta");
    const std::string movimientos = primer_valor(b.get(), "SELECT count(*) FROM movimiento_inventario");
    // 200100 is 100 initial entries, one per article, plus 100 000 sales × 2 lines. Counting
    // happens with the clock paused.
    if (ventas != "100000" || movimientos != "200100") estado.SkipWithError("se perdieron filas al migrar");
    estado.ResumeTiming();
  }
  fs::remove_all(carpeta);
}
BENCHMARK(Version5ConCienMilVentas)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
