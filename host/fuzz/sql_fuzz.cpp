// Conversión JSON <-> SQL de consultar y ejecutar_lote con parámetros y formas arbitrarias.
// El SQL sale de una lista fija (elegida por índice) para que el fuzzer no toque archivos.
#include <sqlite3.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>

#include "base_datos/conexion.hpp"
#include "base_datos/consultas.hpp"
#include "comandos/json_acotado.hpp"

namespace {

constexpr std::array<const char*, 9> SQL = {
    "SELECT ?",
    "SELECT ? AS a, ? AS a, ? AS b",
    "INSERT INTO t (n, s) VALUES (?, ?)",
    "SELECT n, s, x FROM t WHERE n >= ? ORDER BY n LIMIT 50",
    "SELECT x'00ff' AS binaria",
    "SELECT 1e308 * 10 AS infinito, -1e308 * 10 AS menos, 0.5 AS mitad",
    "UPDATE t SET s = ? WHERE n = ?",
    "SELECT 1; SELECT 2",
    "DELETE FROM t WHERE n < ?",
};

quelma::Conexion& conexion() {
  static quelma::Conexion c = [] {
    auto r = quelma::Conexion::abrir(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX);
    if (!r) std::abort();
    if (!r->ejecutar("CREATE TABLE t (n INTEGER, s TEXT, x BLOB) STRICT")) std::abort();
    return std::move(*r);
  }();
  return c;
}

// Reemplaza un índice numérico por su SQL; cualquier otra cosa pasa tal cual (forma inválida).
nlohmann::json con_sql(const nlohmann::json& v) {
  if (v.is_number_unsigned()) return SQL[v.get<std::uint64_t>() % SQL.size()];
  return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t tam) {
  using nlohmann::json;
  // Con el mismo límite de anidamiento que todo JSON que el host lee de fuera.
  auto leida = quelma::leer_json(std::string_view(reinterpret_cast<const char*>(datos), tam));
  if (!leida) {
    if (leida.error().empty()) std::abort();
    return 0;
  }
  json entrada = std::move(*leida);
  auto& c = conexion();
  if (entrada.is_object() && entrada.contains("q")) {
    json sql = con_sql(entrada["q"]);
    if (!sql.is_string()) return 0;
    json parametros = entrada.value("p", json::array());
    if (!parametros.is_array()) return 0;
    auto r = quelma::consultar_en(c, sql.get<std::string>(), parametros);
    if (r) {
      if (!r->is_array()) std::abort();
      (void)r->dump();
    } else if (r.error().empty()) {
      std::abort();
    }
  } else if (entrada.is_array()) {
    json sentencias = json::array();
    for (auto& s : entrada) {
      if (s.is_object() && s.contains("sql")) {
        json copia = s;
        copia["sql"] = con_sql(s["sql"]);
        if (!copia["sql"].is_string()) return 0;
        sentencias.push_back(copia);
      } else if (s.is_array() && s.size() == 2) {
        json copia = s;
        copia[0] = con_sql(s[0]);
        if (!copia[0].is_string()) return 0;
        sentencias.push_back(copia);
      } else {
        return 0;  // las formas ya las revisa el despachador
      }
    }
    auto antes = quelma::consultar_en(c, "SELECT count(*) AS n FROM t", json::array());
    auto r = quelma::ejecutar_lote_en(c, sentencias);
    if (!r) {
      if (r.error().empty()) std::abort();
      // Todo o nada: un lote fallido no deja rastro.
      auto despues = quelma::consultar_en(c, "SELECT count(*) AS n FROM t", json::array());
      if (!antes || !despues || *antes != *despues) std::abort();
    }
    // Que la tabla no crezca sin fin entre entradas.
    (void)quelma::consultar_en(c, "DELETE FROM t WHERE n IS NULL OR n % 7 <> 0", json::array());
  }
  return 0;
}
