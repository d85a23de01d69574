#include "respaldos/copias.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <iterator>
#include <memory>
#include <optional>
#include <system_error>

#include "base_datos/conexion.hpp"
#include "base_datos/disco.hpp"
#include "base_datos/rutas.hpp"
#include "base_datos/utf8.hpp"
#include "migraciones/migrar.hpp"
#include "respaldos/entradas.hpp"

namespace quelma {

namespace fs = std::filesystem;
using namespace entradas;

namespace {

// El mayor entero que un double representa exacto (2^53 - 1).
constexpr std::uint64_t MILISEGUNDOS_MAXIMOS = 9007199254740991ull;

fs::path carpeta_de(const fs::path& ruta) {
  fs::path padre = ruta.parent_path();
  return padre.empty() ? fs::path(".") : padre;
}

// El número de milisegundos del nombre de una copia: lo que sigue al prefijo hasta el primer "-"
// (o hasta ".db"), un decimal sin signo de 64 bits con un "+" opcional.
std::optional<std::uint64_t> milisegundos_del_nombre(std::string_view nombre, std::string_view prefijo) {
  if (!empieza_con(nombre, prefijo)) return std::nullopt;
  std::string_view resto = nombre.substr(prefijo.size());
  if (!termina_con(resto, ".db")) return std::nullopt;
  resto.remove_suffix(3);
  resto = resto.substr(0, resto.find('-'));
  if (!resto.empty() && resto.front() == '+') resto.remove_prefix(1);
  if (resto.empty() || resto.front() == '+' || resto.front() == '-') return std::nullopt;
  std::uint64_t n = 0;
  auto [fin, ec] = std::from_chars(resto.data(), resto.data() + resto.size(), n);
  if (ec != std::errc() || fin != resto.data() + resto.size()) return std::nullopt;
  // La interfaz lee el número como double: más allá ya no es exacto ni es una fecha.
  if (n > MILISEGUNDOS_MAXIMOS) return std::nullopt;
  return n;
}

struct ObjetoEsquema {
  std::string tipo, nombre, tabla, sql;
  auto operator<=>(const ObjetoEsquema&) const = default;
};

// Tablas, índices, vistas y disparadores con su SQL, en orden. Las tablas internas que el motor
// crea por su cuenta (contadores, estadísticas) no cuentan.
Resultado<std::vector<ObjetoEsquema>> objetos_del_esquema(sqlite3* base) {
  sqlite3_stmt* crudo = nullptr;
  const char* sql =
      "SELECT type, name, tbl_name, sql FROM sqlite_schema WHERE sql IS NOT NULL AND NOT (type = 'table' AND "
      "name IN ('sqlite_sequence', 'sqlite_stat1', 'sqlite_stat4')) ORDER BY type, name";
  if (sqlite3_prepare_v2(base, sql, -1, &crudo, nullptr) != SQLITE_OK) return fallo(error_motor(base));
  std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> s(crudo, sqlite3_finalize);
  std::vector<ObjetoEsquema> objetos;
  auto texto = [&](int i) {
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), i));
    return std::string(t ? t : "");
  };
  int rc;
  while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) objetos.push_back({texto(0), texto(1), texto(2), texto(3)});
  if (rc != SQLITE_DONE) return fallo(error_motor(base));
  std::sort(objetos.begin(), objetos.end());
  return objetos;
}

// VACUUM INTO con la ruta enlazada como texto: nunca se arma SQL con ella.
Resultado<void> vaciar_en(sqlite3* base, const fs::path& destino) {
  sqlite3_stmt* crudo = nullptr;
  if (sqlite3_prepare_v2(base, "VACUUM INTO ?1", -1, &crudo, nullptr) != SQLITE_OK) return fallo(error_motor(base));
  std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> s(crudo, sqlite3_finalize);
  const std::string texto = destino.string();
  sqlite3_bind_text(s.get(), 1, texto.c_str(), static_cast<int>(texto.size()), SQLITE_TRANSIENT);
  if (sqlite3_step(s.get()) != SQLITE_DONE) return fallo(error_motor(base));
  return {};
}

// Los pasos del copiado después de revisar el destino; quien llama borra el temporal si fallan.
Resultado<std::uint64_t> copiar_por_temporal(const fs::path& ruta_base, const fs::path& temporal,
                                             const fs::path& destino) {
  // Lo que dejó un intento anterior que se cortó se quita antes de escribir encima.
  if (auto r = borrar_con_acompanantes(temporal); !r) return fallo(r.error());
  if (auto r = crear_vacio_privado(temporal); !r) return fallo("no_se_pudo_copiar: " + r.error());

  std::int64_t version = 0;
  {
    // Conexión propia de solo lectura: lee una foto coherente mientras la compartida sigue escribiendo.
    auto origen = Conexion::abrir(ruta_base, SQLITE_OPEN_READONLY);
    if (!origen) return fallo(origen.error());
    sqlite3_busy_timeout(origen->get(), 5000);
    auto leida = leer_version(origen->get());
    if (!leida) return fallo(leida.error());
    version = *leida;
    if (auto r = vaciar_en(origen->get(), temporal); !r) return fallo("no_se_pudo_copiar: " + r.error());
  }

  auto revisada = revisar_copia(temporal);
  if (!revisada) return fallo(revisada.error());
  if (*revisada != version) return fallo("La copia no tiene la versión de la base");

  // Completa en disco antes de tener su nombre: un archivo con nombre final nunca está a medias.
  if (auto ec = disco::sincronizar(temporal)) return fallo(ec.message());
  if (auto r = archivos::renombrar(temporal, destino); !r) {
    const std::error_code e = r.error();
    if (e == std::errc::permission_denied || e == std::errc::operation_not_permitted)
      return fallo(TEXTO_ARCHIVO_EN_USO);
    return fallo("no_se_pudo_copiar: " + e.message());
  }
  // Y el nombre nuevo, que vive en la carpeta.
  if (auto ec = disco::sincronizar(carpeta_de(destino))) return fallo(ec.message());

  std::error_code ec;
  const auto bytes = fs::file_size(destino, ec);
  if (ec) return fallo(ec.message());
  return static_cast<std::uint64_t>(bytes);
}

}  // namespace

fs::path carpeta_copias(const fs::path& ruta_base) {
  fs::path padre = ruta_base.parent_path();
  return padre.empty() ? fs::path("copias") : padre / "copias";
}

std::string prefijo_copia(const fs::path& ruta_base) { return raiz_archivo(ruta_base) + "-copia-"; }

fs::path ruta_temporal(const fs::path& destino) {
  return destino.parent_path() / ("." + destino.filename().string() + ".guardando");
}

Resultado<std::uint64_t> copiar_verificado(const fs::path& ruta_base, const fs::path& destino) {
  if (destino.parent_path().empty() || !destino.has_filename() || !utf8_valido(destino.filename().native()))
    return fallo(TEXTO_RUTA_NO_VALIDA);
  const fs::path temporal = ruta_temporal(destino);
  auto r = copiar_por_temporal(ruta_base, temporal, destino);
  if (!r) (void)borrar_con_acompanantes(temporal);
  return r;
}

Resultado<Conexion> abrir_ajena(const fs::path& archivo, int banderas) {
  auto abierta = Conexion::abrir(archivo, banderas);
  if (!abierta) return abierta;
  // Una copia puede venir hecha a mano: ni su esquema escribe donde no debe ni sus vistas o
  // disparadores llaman funciones con efectos.
  sqlite3* b = abierta->get();
  if (sqlite3_db_config(b, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr) != SQLITE_OK ||
      sqlite3_db_config(b, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr) != SQLITE_OK)
    return fallo(error_motor(b));
  return abierta;
}

Resultado<void> revisar_esquema(sqlite3* copia, std::int64_t version, std::span<const Migracion> lista) {
  // Lo que no se conoce no se compara: una copia más nueva se rehúsa al restaurar.
  if (!lista.empty() && version > lista.back().version) return {};
  auto esperada = Conexion::abrir(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX);
  if (!esperada) return fallo(esperada.error());
  if (auto r = esperada->ejecutar("PRAGMA foreign_keys = OFF"); !r) return r;
  for (const auto& m : lista) {
    if (m.version > version) break;
    if (auto r = esperada->ejecutar(std::string(m.sql).c_str()); !r)
      return fallo("Falló la migración " + std::to_string(m.version) + ": " + r.error());
  }
  auto a = objetos_del_esquema(esperada->get());
  if (!a) return fallo(a.error());
  auto b = objetos_del_esquema(copia);
  if (!b) return fallo(b.error());
  if (*a == *b) return {};
  // Se nombra el primer objeto que sobra, falta o cambió.
  std::vector<ObjetoEsquema> diferentes;
  std::set_symmetric_difference(a->begin(), a->end(), b->begin(), b->end(), std::back_inserter(diferentes));
  return fallo("El esquema de la copia no es el de la versión " + std::to_string(version) + ": " +
               diferentes.front().tipo + " " + diferentes.front().nombre);
}

Resultado<std::int64_t> revisar_copia_ajena(const fs::path& archivo, std::span<const Migracion> lista) {
  auto version = revisar_copia(archivo);
  if (!version) return version;
  auto abierta = abrir_ajena(archivo, SQLITE_OPEN_READONLY);
  if (!abierta) return fallo(abierta.error());
  if (auto r = revisar_esquema(abierta->get(), *version, lista); !r) return fallo(r.error());
  return version;
}

Resultado<std::int64_t> revisar_copia(const fs::path& archivo) {
  auto abierta = abrir_ajena(archivo, BANDERAS_APERTURA);
  if (!abierta) return fallo(abierta.error());
  // En diario DELETE la copia es un solo archivo, sin "-wal" ni "-shm" que llevar con ella.
  if (auto r = abierta->ejecutar("PRAGMA journal_mode = DELETE"); !r) return fallo(r.error());
  if (auto r = verificar_integridad(abierta->get()); !r) return fallo(r.error());
  return leer_version(abierta->get());
}

Resultado<fs::path> ruta_de_copia(const fs::path& ruta_base, std::string_view nombre) {
  if (auto v = validar_nombre_archivo(nombre); !v) return fallo(v.error());
  if (!empieza_con(nombre, prefijo_copia(ruta_base)) || !termina_con(nombre, ".db"))
    return fallo("No es una copia de esta base: " + std::string(nombre));
  return carpeta_copias(ruta_base) / std::string(nombre);
}

Resultado<Copia> crear_copia(const fs::path& ruta_base) {
  const fs::path carpeta = carpeta_copias(ruta_base);
  std::error_code ec;
  fs::create_directories(carpeta, ec);
  if (ec) return fallo(ec.message());

  const auto ahora = std::chrono::system_clock::now().time_since_epoch();
  if (ahora.count() < 0) return fallo("El reloj del equipo marca una fecha anterior a 1970");
  const auto ms = static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(ahora).count());

  const std::string raiz = prefijo_copia(ruta_base) + std::to_string(ms);
  std::string nombre = raiz + ".db";
  for (int n = 1; existe(carpeta / nombre); ++n) nombre = raiz + "-" + std::to_string(n) + ".db";

  auto bytes = copiar_verificado(ruta_base, carpeta / nombre);
  if (!bytes) return fallo(bytes.error());
  return Copia{std::move(nombre), *bytes, ms};
}

std::vector<Copia> listar_copias(const fs::path& ruta_base) {
  std::vector<Copia> copias;
  const std::string prefijo = prefijo_copia(ruta_base);
  std::error_code ec;
  fs::directory_iterator it(carpeta_copias(ruta_base), ec);
  if (ec) return copias;  // sin carpeta (o ilegible) no hay copias
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    std::string nombre = it->path().filename().string();
    auto ms = milisegundos_del_nombre(nombre, prefijo);
    if (!ms) continue;
    // Una sola regla de nombres: lo que borrar_copia rehusaría no se ofrece como copia.
    if (!ruta_de_copia(ruta_base, nombre)) continue;
    std::error_code ee;
    const auto bytes = it->file_size(ee);
    if (ee) continue;  // una entrada que no se puede leer no se lista
    copias.push_back({std::move(nombre), static_cast<std::uint64_t>(bytes), *ms});
  }
  // La más nueva primero. En el mismo milisegundo la del contador va antes que la que no lo tiene
  // (se hizo después): se comparan los nombres sin ".db", y uno que es el comienzo de otro va después.
  std::stable_sort(copias.begin(), copias.end(), [](const Copia& a, const Copia& b) {
    if (a.creada_en != b.creada_en) return a.creada_en > b.creada_en;
    std::string_view na(a.nombre), nb(b.nombre);
    na.remove_suffix(3);
    nb.remove_suffix(3);
    return na > nb;
  });
  return copias;
}

Resultado<void> borrar_copia(const fs::path& ruta_base, std::string_view nombre) {
  auto ruta = ruta_de_copia(ruta_base, nombre);
  if (!ruta) return fallo(ruta.error());
  if (existe(*ruta))
    if (auto r = borrar(*ruta); !r) return r;
  return {};
}

Resultado<std::uint64_t> copiar_a(const fs::path& ruta_base, std::string_view ruta) {
  // Un NUL cortaría la ruta en otra distinta al llegar al sistema de archivos.
  if (ruta.find('\0') != std::string_view::npos) return fallo(TEXTO_RUTA_NO_VALIDA);
  const fs::path destino{std::string(ruta)};
  if (!destino.is_absolute()) return fallo(TEXTO_RUTA_NO_VALIDA);
  const std::string nombre = destino.filename().string();
  const auto punto = nombre.rfind('.');
  if (punto == std::string::npos) return fallo(TEXTO_RUTA_NO_VALIDA);
  std::string extension = nombre.substr(punto + 1);
  for (char& c : extension)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (extension != "quelma") return fallo(TEXTO_RUTA_NO_VALIDA);
  return copiar_verificado(ruta_base, destino);
}

}  // namespace quelma
