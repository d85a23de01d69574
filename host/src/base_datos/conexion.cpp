#include "base_datos/conexion.hpp"

#include <sqlite3.h>
#include <strings.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <string_view>
#include <vector>

namespace quelma {

namespace {

struct CerrarBase {
  void operator()(sqlite3* b) const { sqlite3_close_v2(b); }
};

struct Entrada {
  std::string sql;
  sqlite3_stmt* sentencia;
};

// Pragmas que solo leen aunque lleven argumento (el nombre de una tabla o un límite).
constexpr std::array<std::string_view, 12> PRAGMAS_DE_LECTURA = {
    "table_info",       "table_xinfo",       "table_list",      "index_info",  "index_xinfo", "index_list",
    "foreign_key_list", "foreign_key_check", "integrity_check", "quick_check", "page_count",  "page_size"};

// Pragmas sin argumento que igual cambian algo: se tratan como escritura.
constexpr std::array<std::string_view, 4> PRAGMAS_CON_EFECTO = {"optimize", "incremental_vacuum", "shrink_memory",
                                                                "wal_checkpoint"};

bool en_lista(auto const& lista, const char* nombre) {
  if (!nombre) return false;
  for (auto n : lista)
    if (n.size() == std::strlen(nombre) && strncasecmp(n.data(), nombre, n.size()) == 0) return true;
  return false;
}

// El SQL de la página no sale de la carpeta de datos (ATTACH, VACUUM INTO), no apaga la
// durabilidad ni las llaves (pragmas que escriben) y no deja transacciones abiertas entre llamadas.
int autorizar_pagina(void*, int accion, const char* a, const char* b, const char*, const char*) {
  switch (accion) {
    case SQLITE_ATTACH:
    case SQLITE_DETACH:
    case SQLITE_TRANSACTION:
    case SQLITE_SAVEPOINT:
      return SQLITE_DENY;
    case SQLITE_PRAGMA:
      if (b == nullptr) return en_lista(PRAGMAS_CON_EFECTO, a) ? SQLITE_DENY : SQLITE_OK;
      return en_lista(PRAGMAS_DE_LECTURA, a) ? SQLITE_OK : SQLITE_DENY;
    default:
      return SQLITE_OK;
  }
}

// La primera palabra de la sentencia, saltando espacios y comentarios.
std::string_view primera_palabra(std::string_view sql) {
  std::size_t i = 0;
  while (i < sql.size()) {
    const char c = sql[i];
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
      ++i;
    } else if (sql.substr(i, 2) == "--") {
      const auto fin = sql.find('\n', i);
      i = fin == std::string_view::npos ? sql.size() : fin + 1;
    } else if (sql.substr(i, 2) == "/*") {
      const auto fin = sql.find("*/", i + 2);
      i = fin == std::string_view::npos ? sql.size() : fin + 2;
    } else {
      break;
    }
  }
  std::size_t j = i;
  while (j < sql.size() && (std::isalnum(static_cast<unsigned char>(sql[j])) || sql[j] == '_')) ++j;
  return sql.substr(i, j - i);
}

// Pone el autorizador de la página mientras se prepara su SQL; el host usa la conexión sin él.
struct ConAutorizador {
  sqlite3* base;
  explicit ConAutorizador(sqlite3* b) : base(b) { sqlite3_set_authorizer(base, autorizar_pagina, nullptr); }
  ~ConAutorizador() { sqlite3_set_authorizer(base, nullptr, nullptr); }
};

}  // namespace

// La caché va de la menos reciente (al frente) a la más reciente (al fondo). Con 16 entradas una
// búsqueda lineal cuesta menos que mantener un índice.
struct EstadoConexion {
  std::unique_ptr<sqlite3, CerrarBase> base;
  std::vector<Entrada> cache;

  ~EstadoConexion() {
    // Las sentencias antes que la conexión: sqlite3_close_v2 dejaría la conexión viva si quedara alguna.
    for (auto& e : cache) sqlite3_finalize(e.sentencia);
  }

  void devolver(std::string sql, sqlite3_stmt* s) {
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    auto igual = std::find_if(cache.begin(), cache.end(), [&](const Entrada& e) { return e.sql == sql; });
    if (igual != cache.end()) {
      // Ya hay otra preparada con el mismo texto: basta una.
      sqlite3_finalize(s);
      return;
    }
    if (cache.size() >= CAPACIDAD_CACHE_SENTENCIAS) {
      sqlite3_finalize(cache.front().sentencia);
      cache.erase(cache.begin());
    }
    cache.push_back({std::move(sql), s});
  }
};

std::string error_motor(sqlite3* base) {
  const char* m = base ? sqlite3_errmsg(base) : nullptr;
  return m ? m : "error desconocido de la base de datos";
}

SentenciaPreparada::SentenciaPreparada(SentenciaPreparada&& otra) noexcept
    : estado_(otra.estado_), sql_(std::move(otra.sql_)), sentencia_(otra.sentencia_) {
  otra.sentencia_ = nullptr;
}

SentenciaPreparada::~SentenciaPreparada() {
  if (sentencia_) estado_->devolver(std::move(sql_), sentencia_);
}

Conexion::Conexion(sqlite3* base) : estado_(std::make_unique<EstadoConexion>()) {
  estado_->base.reset(base);
  estado_->cache.reserve(CAPACIDAD_CACHE_SENTENCIAS + 1);
}

Conexion::Conexion(Conexion&&) noexcept = default;
Conexion& Conexion::operator=(Conexion&&) noexcept = default;
Conexion::~Conexion() = default;

Resultado<Conexion> Conexion::abrir(const std::filesystem::path& ruta, int banderas) {
  sqlite3* b = nullptr;
  int rc = sqlite3_open_v2(ruta.c_str(), &b, banderas, nullptr);
  // Aun al fallar, sqlite3_open_v2 suele entregar un manejador que hay que cerrar.
  std::unique_ptr<sqlite3, CerrarBase> base(b);
  if (rc != SQLITE_OK) return fallo(base ? error_motor(base.get()) : std::string(sqlite3_errstr(rc)));
  sqlite3_extended_result_codes(base.get(), 1);
  return Conexion(base.release());
}

sqlite3* Conexion::get() const { return estado_->base.get(); }

std::size_t Conexion::sentencias_en_cache() const { return estado_->cache.size(); }

Resultado<SentenciaPreparada> Conexion::preparar(std::string_view sql) {
  auto& cache = estado_->cache;
  for (auto it = cache.begin(); it != cache.end(); ++it) {
    if (it->sql.size() == sql.size() && it->sql == sql) {
      Entrada e = std::move(*it);
      cache.erase(it);
      return SentenciaPreparada(estado_.get(), std::move(e.sql), e.sentencia);
    }
  }
  sqlite3* b = get();
  // VACUUM no pasa por el autorizador y VACUUM INTO escribe donde se le pida.
  if (const auto palabra = primera_palabra(sql);
      std::ranges::equal(palabra, std::string_view("VACUUM"),
                         [](char a, char b) { return std::toupper(static_cast<unsigned char>(a)) == b; }))
    return fallo(std::string(TEXTO_NO_AUTORIZADA));
  ConAutorizador autorizador(b);
  sqlite3_stmt* s = nullptr;
  const char* resto = nullptr;
  if (int rc = sqlite3_prepare_v3(b, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &s, &resto);
      rc != SQLITE_OK)
    return fallo(rc == SQLITE_AUTH ? std::string(TEXTO_NO_AUTORIZADA) : error_motor(b));
  if (!s) return fallo("El texto SQL no tiene ninguna sentencia");
  // Lo que sigue a la primera sentencia no puede ser otra: si al prepararlo sale una sentencia
  // (o un error), el texto traía más de una.
  const char* fin = sql.data() + sql.size();
  if (resto && resto < fin) {
    sqlite3_stmt* otra = nullptr;
    int rc = sqlite3_prepare_v2(b, resto, static_cast<int>(fin - resto), &otra, nullptr);
    if (rc != SQLITE_OK || otra) {
      sqlite3_finalize(otra);
      sqlite3_finalize(s);
      return fallo("El texto SQL tiene más de una sentencia");
    }
  }
  return SentenciaPreparada(estado_.get(), std::string(sql), s);
}

Resultado<void> Conexion::ejecutar(const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(get(), sql, nullptr, nullptr, &error) == SQLITE_OK) return {};
  std::string texto = error ? error : error_motor(get());
  sqlite3_free(error);
  return fallo(std::move(texto));
}

}  // namespace quelma
