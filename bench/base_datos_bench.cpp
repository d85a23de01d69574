// Mediciones de la conexión compartida contra la API C del motor, en la misma corrida:
// cada iteración corre las dos variantes una tras otra y el contador "razon" es propio/referencia.
//   - un lote del tamaño de una venta (30 sentencias) con los ajustes de conexión del producto;
//   - consultar 10 000 filas x 10 columnas hasta la respuesta JSON;
//   - respaldar_verificado de una base grande contra `cp`. Por omisión la base mide 8 MB para que
//     `make bench` no tarde; QUELMA_BENCH_RESPALDO_MB=200 mide la de 200 MB y 0 la omite.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "../host/pruebas/apoyo/comun.hpp"
#include "base_datos/base_datos.hpp"
#include "base_datos/consultas.hpp"
#include "comandos/comandos.hpp"
#include "migraciones/migrar.hpp"
#include "respaldos/respaldos.hpp"

using namespace quelma;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

using Reloj = std::chrono::steady_clock;

// Callers take t from Reloj just before the work, so only what runs between the two readings
// counts. A steady clock keeps a change of system time from bending the sums.
double segundos_desde(Reloj::time_point t) { return std::chrono::duration<double>(Reloj::now() - t).count(); }

using quelma::prueba::Carpeta;

// Accepts SQLITE_ROW and SQLITE_DONE besides SQLITE_OK because sqlite3_step reports success with
// those two. The message comes from the connection's latest error, so check a result before making
// another call on b.
void exigir(int rc, sqlite3* b) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) throw std::runtime_error(sqlite3_errmsg(b));
}

// La conexión de referencia: mismos ajustes que el producto, sin nada más.
sqlite3* abrir_referencia(const fs::path& ruta) {
  // The caller owns the returned handle and must close it. The file must already hold its tables,
  // since nothing here creates them.
  sqlite3* b = nullptr;
  exigir(sqlite3_open_v2(ruta.c_str(), &b, BANDERAS_APERTURA, nullptr), b);
  exigir(sqlite3_exec(b, std::string(PRAGMAS_CONEXION).c_str(), nullptr, nullptr, nullptr), b);
  return b;
}

// Both the product's file and the reference file are built from this one migration, so
// constraints, foreign keys and the two secondary indexes cost the same on either side. STRICT
// tables reject a value of the wrong type, so each parameter of the batch must match its column.
constexpr Migracion ESQUEMA_VENTAS[] = {{1, R"(
CREATE TABLE venta (id INTEGER PRIMARY KEY, folio INTEGER NOT NULL, total_centavos INTEGER NOT NULL CHECK (total_centavos >= 0),
  creado_en TEXT NOT NULL) STRICT;
CREATE TABLE venta_linea (id INTEGER PRIMARY KEY, venta_id INTEGER NOT NULL REFERENCES venta(id), articulo_id TEXT NOT NULL,
  cantidad_milesimas INTEGER NOT NULL CHECK (cantidad_milesimas > 0), precio_unitario_centavos INTEGER NOT NULL,
  importe_centavos INTEGER NOT NULL) STRICT;
CREATE INDEX venta_linea_venta ON venta_linea (venta_id);
CREATE TABLE cobro (id INTEGER PRIMARY KEY, venta_id INTEGER NOT NULL REFERENCES venta(id), forma TEXT NOT NULL,
  monto_centavos INTEGER NOT NULL) STRICT;
CREATE TABLE movimiento_inventario (id INTEGER PRIMARY KEY, articulo_id TEXT NOT NULL, tipo TEXT NOT NULL
  CHECK (tipo IN ('venta', 'compra')), cantidad_milesimas INTEGER NOT NULL, creado_en TEXT NOT NULL) STRICT;
CREATE INDEX movimiento_inventario_articulo ON movimiento_inventario (articulo_id);
CREATE TABLE movimiento_efectivo (id INTEGER PRIMARY KEY, tipo TEXT NOT NULL, monto_centavos INTEGER NOT NULL,
  creado_en TEXT NOT NULL) STRICT;
CREATE TABLE auditoria (id INTEGER PRIMARY KEY, accion TEXT NOT NULL, valores TEXT NOT NULL, creado_en TEXT NOT NULL) STRICT;
CREATE TABLE cola_cambios (id INTEGER PRIMARY KEY, documento TEXT NOT NULL, documento_id TEXT NOT NULL,
  creado_en TEXT NOT NULL) STRICT;
)"}};

// Las 30 sentencias de una venta de 12 renglones, en la forma {sql, parametros}.
json lote_de_venta() {
  // The count is 1 sale, 12 lines with 12 stock movements, 2 payments, 1 cash movement, 1 audit
  // row and 1 queue row: 1 + 24 + 2 + 3 = 30. The sale goes first because later statements look up
  // its id.
  const std::string ahora = "2025-03-14T18:22:05.123Z";
  json s = json::array();
  auto agregar = [&](const char* sql, json p) { s.push_back({{"sql", sql}, {"parametros", std::move(p)}}); };
  // The folio comes from the table, so the same batch can run again on every pass: an empty table
  // gives 0 + 1 = 1, and the next run gives 2.
  agregar("INSERT INTO venta (folio, total_centavos, creado_en) "
          "VALUES ((SELECT coalesce(max(folio), 0) + 1 FROM venta), ?, ?)",
          {15840, ahora});
  for (int i = 0; i < 12; ++i) {
    std::string articulo = "0195b2c4-7d1e-7a3b-9c2d-00000000000" + std::to_string(i % 10);
    // max(id) finds the sale inserted at the start of the batch, because a new INTEGER PRIMARY KEY
    // takes the largest id plus one. Moving this ahead of the sale would attach the lines to an
    // older sale or, in an empty table, to NULL, which the column refuses.
    agregar("INSERT INTO venta_linea (venta_id, articulo_id, cantidad_milesimas, precio_unitario_centavos, "
            "importe_centavos) VALUES ((SELECT max(id) FROM venta), ?, ?, ?, ?)",
            {articulo, 1000 + i, 1320, 1320 + i});
    agregar("INSERT INTO movimiento_inventario (articulo_id, tipo, cantidad_milesimas, creado_en) VALUES (?, ?, ?, ?)",
            {articulo, "venta", -(1000 + i), ahora});
  }
  // The braces make a JSON array, not an object: nlohmann builds an object only when every element
  // is itself a pair that starts with a string. The two payments add up to the sale total, 10000 +
  // 5840 = 15840.
  agregar("INSERT INTO cobro (venta_id, forma, monto_centavos) VALUES ((SELECT max(id) FROM venta), ?, ?)",
          {"efectivo", 10000});
  agregar("INSERT INTO cobro (venta_id, forma, monto_centavos) VALUES ((SELECT max(id) FROM venta), ?, ?)",
          {"tarjeta", 5840});
  agregar("INSERT INTO movimiento_efectivo (tipo, monto_centavos, creado_en) VALUES (?, ?, ?)", {"venta", 10000, ahora});
  agregar("INSERT INTO auditoria (accion, valores, creado_en) VALUES (?, ?, ?)",
          {"venta.registrar", R"({"folio":"12","total":"15840","renglones":"12"})", ahora});
  agregar("INSERT INTO cola_cambios (documento, documento_id, creado_en) VALUES (?, ?, ?)",
          {"venta", "0195b2c4-7d1e-7a3b-9c2d-0000000000ff", ahora});
  return s;
}

// Handles just the two kinds of value the batch holds: strings are bound as text and everything
// else is read as a 64-bit integer.
void enlazar_referencia(sqlite3_stmt* st, const json& parametros) {
  int i = 0;
  for (const auto& v : parametros) {
    // SQLite numbers parameters from 1, so the index goes up before the bind.
    ++i;
    if (v.is_string()) {
      // SQLITE_STATIC makes SQLite keep this pointer instead of copying the text. The string must
      // therefore be the one inside the JSON, taken by reference, and the JSON must stay alive and
      // unchanged until the statement has run.
      const auto& t = v.get_ref<const std::string&>();
      sqlite3_bind_text(st, i, t.data(), static_cast<int>(t.size()), SQLITE_STATIC);
    } else {
      sqlite3_bind_int64(st, i, v.get<std::int64_t>());
    }
  }
}

// Referencia: preparar, enlazar, correr y finalizar cada sentencia dentro de una transacción.
void lote_referencia(sqlite3* b, const json& lote) {
  // IMMEDIATE takes the write lock at once rather than at the first INSERT. One transaction around
  // the batch means one commit for 30 statements instead of 30.
  exigir(sqlite3_exec(b, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), b);
  for (const auto& s : lote) {
    sqlite3_stmt* st = nullptr;
    exigir(sqlite3_prepare_v2(b, s["sql"].get_ref<const std::string&>().c_str(), -1, &st, nullptr), b);
    enlazar_referencia(st, s["parametros"]);
    exigir(sqlite3_step(st), b);
    sqlite3_finalize(st);
  }
  exigir(sqlite3_exec(b, "COMMIT", nullptr, nullptr, nullptr), b);
}

// Referencia en su mejor caso: cada texto distinto se prepara una sola vez fuera de la medición.
struct ReferenciaPreparada {
  // Holds one statement per batch entry, even where the SQL repeats, so sentencias[i] always pairs
  // with lote[i]. correr relies on that and must get a batch with the same statements in the same
  // order as the constructor.
  std::vector<sqlite3_stmt*> sentencias;
  ReferenciaPreparada(sqlite3* b, const json& lote) {
    for (const auto& s : lote) {
      sqlite3_stmt* st = nullptr;
      exigir(sqlite3_prepare_v2(b, s["sql"].get_ref<const std::string&>().c_str(), -1, &st, nullptr), b);
      sentencias.push_back(st);
    }
  }
  ~ReferenciaPreparada() {
    for (auto* s : sentencias) sqlite3_finalize(s);
  }
  void correr(sqlite3* b, const json& lote) {
    exigir(sqlite3_exec(b, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), b);
    for (std::size_t i = 0; i < sentencias.size(); ++i) {
      enlazar_referencia(sentencias[i], lote[i]["parametros"]);
      exigir(sqlite3_step(sentencias[i]), b);
      // Without the reset, the next pass would bind to a statement that has already been stepped,
      // which SQLite refuses with SQLITE_MISUSE. The reset keeps the old bindings until
      // enlazar_referencia replaces them.
      sqlite3_reset(sentencias[i]);
    }
    exigir(sqlite3_exec(b, "COMMIT", nullptr, nullptr, nullptr), b);
  }
};

void BM_LoteDeVenta(benchmark::State& state) {
  Carpeta carpeta("quelma-bench-lote");
  BaseDatos base;
  auto abierta = abrir_y_migrar(carpeta.ruta() / "propia.db", ESQUEMA_VENTAS);
  if (!abierta) throw std::runtime_error(abierta.error());
  // Moves the migrated connection into base, where comando_ejecutar_lote gets it from.
  base.tomar()->conexion().emplace(std::move(abierta->conexion));
  { auto r = abrir_y_migrar(carpeta.ruta() / "referencia.db", ESQUEMA_VENTAS); }
  // The block above has already ended, so the object returned by the migration is gone before the
  // plain connection opens the same file.
  sqlite3* ref = abrir_referencia(carpeta.ruta() / "referencia.db");
  const json args = {{"sentencias", lote_de_venta()}};
  // All three variants read this one JSON. It is a reference into args, so args has to outlive
  // every run that binds its strings.
  const json& lote = args["sentencias"];
  ReferenciaPreparada preparada(ref, lote);

  // Each variant gets its own sum because the library's time per iteration covers all three
  // together. Error checks on the product's result fall outside its timed span.
  double propio = 0, referencia = 0, mejor_caso = 0;
  for (auto _ : state) {
    auto t = Reloj::now();
    auto r = comando_ejecutar_lote(args, base);
    propio += segundos_desde(t);
    if (!r) throw std::runtime_error(r.error());
    t = Reloj::now();
    lote_referencia(ref, lote);
    referencia += segundos_desde(t);
    t = Reloj::now();
    preparada.correr(ref, lote);
    mejor_caso += segundos_desde(t);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["propio_us"] = propio / n * 1e6;
  state.counters["api_c_us"] = referencia / n * 1e6;
  // Below 1 the product is faster. With 300 µs for the product and 250 µs for the reference, the
  // ratio is 1.2.
  state.counters["razon"] = propio / referencia;
  state.counters["razon_vs_preparadas"] = propio / mejor_caso;
  state.counters["sentencias"] = static_cast<double>(lote.size());
  // preparada still holds its statements here, and plain sqlite3_close would answer SQLITE_BUSY
  // and leave the connection open.
  sqlite3_close_v2(ref);  // se cierra del todo cuando se finalicen las preparadas
}
BENCHMARK(BM_LoteDeVenta)->Unit(benchmark::kMicrosecond);

// The migration also fills the table with 10 000 rows. categoria is NULL in every fourth row (2
// 500) and notas in every third (3 333), while peso is a fraction, so the reply has to write
// nulls, reals, integers and accented text.
constexpr Migracion ESQUEMA_LISTA[] = {{1, R"(
CREATE TABLE articulo (id INTEGER PRIMARY KEY, codigo TEXT NOT NULL, nombre TEXT NOT NULL, categoria TEXT,
  precio_centavos INTEGER NOT NULL, costo_centavos INTEGER NOT NULL, existencia_milesimas INTEGER NOT NULL,
  tasa_puntos_base INTEGER NOT NULL, peso REAL, notas TEXT) STRICT;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000)
INSERT INTO articulo SELECT i, printf('750%010d', i), printf('Artículo de prueba número %d', i),
  CASE i % 4 WHEN 0 THEN NULL ELSE printf('Categoría %d', i % 17) END, 1000 + i, 700 + i, i * 1000, 1600,
  i / 7.0, CASE i % 3 WHEN 0 THEN NULL ELSE 'sin notas' END FROM n;
)"}};

// Prices run from 1001 to 11000, so the bound 0 lets every row through while the filter is still
// evaluated. Ordering by the primary key follows the table's own order and needs no sort.
constexpr const char* CONSULTA_LISTA = "SELECT * FROM articulo WHERE precio_centavos > ? ORDER BY id";

void BM_Consultar10000x10(benchmark::State& state) {
  Carpeta carpeta("quelma-bench-consulta");
  BaseDatos base;
  auto abierta = abrir_y_migrar(carpeta.ruta() / "lista.db", ESQUEMA_LISTA);
  if (!abierta) throw std::runtime_error(abierta.error());
  base.tomar()->conexion().emplace(std::move(abierta->conexion));
  sqlite3* ref = abrir_referencia(carpeta.ruta() / "lista.db");
  const json args = {{"sql", CONSULTA_LISTA}, {"parametros", {0}}};

  double propio = 0, referencia = 0;
  std::size_t bytes = 0;
  for (auto _ : state) {
    // La respuesta que cruza hacia la interfaz es el texto JSON, escrito directo por el comando.
    auto t = Reloj::now();
    auto r = comando_consultar_texto(args, base);
    propio += segundos_desde(t);
    // Ten thousand rows cannot fit in fewer than 10 000 bytes, so a shorter reply means rows are
    // missing and the timing would be worthless.
    if (!r || r->size() < 10000) throw std::runtime_error(r ? "respuesta corta" : r.error());
    bytes = r->size();
    benchmark::DoNotOptimize(*r);

    t = Reloj::now();
    sqlite3_stmt* st = nullptr;
    exigir(sqlite3_prepare_v2(ref, CONSULTA_LISTA, -1, &st, nullptr), ref);
    sqlite3_bind_int64(st, 1, 0);
    // The sum forces every value to be fetched, and handing it to DoNotOptimize keeps the compiler
    // from dropping the loop. No JSON is built here, so the ratio includes what serializing the
    // reply costs the product.
    std::int64_t suma = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
      for (int c = 0; c < 10; ++c) {
        switch (sqlite3_column_type(st, c)) {
          case SQLITE_INTEGER: suma += sqlite3_column_int64(st, c); break;
          case SQLITE_FLOAT: suma += static_cast<std::int64_t>(sqlite3_column_double(st, c)); break;
          // Adds the length and the first byte, which makes SQLite deliver the text itself and not
          // just its size. NULL columns fall to default and add nothing.
          case SQLITE_TEXT: suma += sqlite3_column_bytes(st, c) + *sqlite3_column_text(st, c); break;
          default: break;
        }
      }
    }
    sqlite3_finalize(st);
    referencia += segundos_desde(t);
    benchmark::DoNotOptimize(suma);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["propio_ms"] = propio / n * 1e3;
  state.counters["api_c_ms"] = referencia / n * 1e3;
  state.counters["razon"] = propio / referencia;
  state.counters["respuesta_bytes"] = static_cast<double>(bytes);
  sqlite3_close(ref);
}
BENCHMARK(BM_Consultar10000x10)->Unit(benchmark::kMillisecond);

long megas_respaldo() {
  const char* v = std::getenv("QUELMA_BENCH_RESPALDO_MB");
  // Unset or empty gives 8. Text that does not start with a number reads as 0, which skips the
  // benchmark just as an explicit 0 does.
  return v && *v ? std::strtol(v, nullptr, 10) : 8;
}

void BM_RespaldoVerificadoVsCp(benchmark::State& state) {
  const long megas = megas_respaldo();
  if (megas <= 0) {
    state.SkipWithError("omitida con QUELMA_BENCH_RESPALDO_MB=0");
    for (auto _ : state) {
    }
    return;
  }
  Carpeta carpeta("quelma-bench-respaldo");
  const fs::path ruta = carpeta.ruta() / "quelma.db";
  constexpr Migracion esquema[] = {
      {1, "CREATE TABLE renglon (id INTEGER PRIMARY KEY, venta_id INTEGER NOT NULL, texto TEXT NOT NULL,"
          " importe_centavos INTEGER NOT NULL); CREATE INDEX renglon_venta ON renglon (venta_id);"}};
  auto abierta = abrir_y_migrar(ruta, esquema);
  if (!abierta) throw std::runtime_error(abierta.error());
  Conexion& c = abierta->conexion;
  // Renglones de unos 200 bytes con su índice: unos 218 bytes de archivo por renglón.
  const long filas = megas * 1024 * 1024 / 218;
  // With 8 MB, filas is 8 × 1048576 / 218 = 38479. Integer division i / 12 puts twelve rows under
  // most venta_id values, and %0180d pads each text to 180 characters. The checkpoint comes after
  // COMMIT because it moves the write-ahead log into the main file, the only one that file_size
  // and cp look at.
  std::string llenar = "BEGIN; WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                       std::to_string(filas) +
                       ") INSERT INTO renglon SELECT i, i / 12, printf('%0180d', i), i * 13 FROM n; COMMIT;"
                       " PRAGMA wal_checkpoint(TRUNCATE);";
  if (auto r = c.ejecutar(llenar.c_str()); !r) throw std::runtime_error(r.error());
  const double tamano = static_cast<double>(fs::file_size(ruta));

  double propio = 0, referencia = 0;
  for (auto _ : state) {
    auto t = Reloj::now();
    auto r = respaldar_verificado(c, ruta, 1);
    propio += segundos_desde(t);
    if (!r) throw std::runtime_error(r.error());
    // Deleted after the clock is read, so copies do not pile up between passes and the removal is
    // not measured.
    fs::remove(*r);

    const fs::path destino = carpeta.ruta() / "copia.db";
    const std::string orden = "cp '" + ruta.string() + "' '" + destino.string() + "'";
    t = Reloj::now();
    // The measured time includes starting the shell and the cp process, which weighs more the
    // smaller the base is.
    if (std::system(orden.c_str()) != 0) throw std::runtime_error("cp falló");
    referencia += segundos_desde(t);
    fs::remove(destino);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["base_mb"] = tamano / (1024 * 1024);
  state.counters["propio_ms"] = propio / n * 1e3;
  state.counters["cp_ms"] = referencia / n * 1e3;
  state.counters["razon"] = propio / referencia;
}
// A fixed count keeps the library from adding passes to reach its minimum time, which would be
// slow with a large base.
BENCHMARK(BM_RespaldoVerificadoVsCp)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
