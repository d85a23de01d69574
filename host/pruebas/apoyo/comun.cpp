/*
 * Gives tests direct access to files and SQLite databases through the standard library and the
 * SQLite C API. The path overloads open a connection for one call and close it before returning.
 */
#include "apoyo/comun.hpp"

#include <fstream>
#include <iterator>

namespace quelma::prueba {

namespace fs = std::filesystem;

std::string leer(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), {}};
}

void escribir(const fs::path& p, const std::string& contenido) { std::ofstream(p, std::ios::binary) << contenido; }

std::set<std::string> nombres(const fs::path& carpeta) {
  std::set<std::string> r;
  std::error_code ec;
  // With the error code, a missing folder yields the end iterator instead of throwing, so the set
  // stays empty.
  for (auto& e : fs::directory_iterator(carpeta, ec)) r.insert(e.path().filename().string());
  return r;
}

void fechar(const fs::path& p, fs::file_time_type::duration desplazamiento) {
  fs::last_write_time(p, fs::file_time_type::clock::now() + desplazamiento);
}

std::string valor(sqlite3* base, const std::string& sql) {
  sqlite3_stmt* s = nullptr;
  std::string r = "(error)";
  if (sqlite3_prepare_v2(base, sql.c_str(), -1, &s, nullptr) == SQLITE_OK) {
    const int rc = sqlite3_step(s);
    // A step that ends in neither a row nor done leaves "(error)" too. The column text belongs to
    // the statement, so it is copied before finalizing.
    if (rc == SQLITE_ROW)
      r = sqlite3_column_text(s, 0) ? reinterpret_cast<const char*>(sqlite3_column_text(s, 0)) : "NULL";
    else if (rc == SQLITE_DONE)
      r = "(ninguna)";
  }
  sqlite3_finalize(s);
  return r;
}

std::string valor(const fs::path& archivo, const std::string& sql) {
  sqlite3* b = nullptr;
  sqlite3_open_v2(archivo.c_str(), &b, SQLITE_OPEN_READONLY, nullptr);
  std::string r = valor(b, sql);
  sqlite3_close(b);
  return r;
}

void ejecutar(const fs::path& archivo, const std::string& sql) {
  sqlite3* b = nullptr;
  sqlite3_open(archivo.c_str(), &b);
  char* e = nullptr;
  const int rc = sqlite3_exec(b, sql.c_str(), nullptr, nullptr, &e);
  // Copied first, because freeing and closing invalidate both possible sources.
  std::string texto = e ? e : sqlite3_errmsg(b);
  sqlite3_free(e);
  sqlite3_close(b);
  if (rc != SQLITE_OK) throw std::runtime_error(texto + " (" + sql + ")");
}

}  // namespace quelma::prueba
