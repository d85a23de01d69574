#include "migraciones/migrar.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "respaldos/respaldos.hpp"

namespace quelma {

namespace fs = std::filesystem;

const int BANDERAS_APERTURA = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;

namespace {

struct Finalizar {
  void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Sentencia = std::unique_ptr<sqlite3_stmt, Finalizar>;

Resultado<Sentencia> preparar(sqlite3* base, const char* sql) {
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(base, sql, -1, &s, nullptr) != SQLITE_OK) return fallo(error_motor(base));
  return Sentencia(s);
}

Resultado<void> ejecutar(sqlite3* base, const std::string& sql) {
  char* error = nullptr;
  if (sqlite3_exec(base, sql.c_str(), nullptr, nullptr, &error) == SQLITE_OK) return {};
  std::string texto = error ? error : error_motor(base);
  sqlite3_free(error);
  return fallo(std::move(texto));
}

// Aplica las migraciones con versión mayor que la actual, todas juntas o ninguna. Devuelve la
// versión a la que quedó el archivo.
Resultado<std::int64_t> migrar(sqlite3* base, std::span<const Migracion> lista) {
  auto actual = leer_version(base);
  if (!actual) return fallo(actual.error());
  std::vector<const Migracion*> pendientes;
  for (const auto& m : lista)
    if (m.version > *actual) pendientes.push_back(&m);
  if (pendientes.empty()) return *actual;
  const std::int64_t destino = pendientes.back()->version;

  // Fuera de toda transacción, donde el motor lo respeta. Una migración puede reconstruir una tabla
  // a la que otras apuntan (crear, copiar, borrar la vieja, renombrar); la revisión de llaves
  // foráneas antes del COMMIT cuida cada referencia.
  if (auto r = ejecutar(base, "PRAGMA foreign_keys = OFF"); !r) return fallo(r.error());

  auto en_transaccion = [&]() -> Resultado<void> {
    if (auto r = ejecutar(base, "BEGIN IMMEDIATE"); !r) return r;
    for (const Migracion* m : pendientes) {
      if (auto r = ejecutar(base, std::string(m->sql)); !r)
        return fallo("Falló la migración " + std::to_string(m->version) + ": " + r.error());
    }
    if (auto r = ejecutar(base, "PRAGMA user_version = " + std::to_string(destino)); !r) return r;
    if (auto r = verificar_integridad(base); !r) return r;
    return ejecutar(base, "COMMIT");
  };
  auto r = en_transaccion();
  // Si el COMMIT falló la transacción puede seguir abierta: se descarta aquí o al cerrar.
  if (!r && !sqlite3_get_autocommit(base)) sqlite3_exec(base, "ROLLBACK", nullptr, nullptr, nullptr);
  auto encendidas = ejecutar(base, "PRAGMA foreign_keys = ON");
  if (!r) return fallo(r.error());
  if (!encendidas) return fallo(encendidas.error());
  return destino;
}

}  // namespace

std::string texto_base_mas_nueva(std::int64_t version, std::int64_t ultima) {
  return "La base de datos es de una versión más nueva de Quelma (esquema " + std::to_string(version) +
         "; esta versión llega al " + std::to_string(ultima) + "). Actualiza Quelma para abrirla.";
}

nlohmann::json apertura_a_json(const Apertura& a) {
  nlohmann::json j = nlohmann::json::object();
  j["versionAnterior"] = a.version_anterior;
  j["version"] = a.version;
  j["respaldo"] = a.respaldo ? nlohmann::json(a.respaldo->string()) : nlohmann::json(nullptr);
  return j;
}

Resultado<std::int64_t> leer_version(sqlite3* base) {
  auto s = preparar(base, "PRAGMA user_version");
  if (!s) return fallo(s.error());
  if (sqlite3_step(s->get()) != SQLITE_ROW) return fallo(error_motor(base));
  return static_cast<std::int64_t>(sqlite3_column_int64(s->get(), 0));
}

Resultado<void> verificar_integridad(sqlite3* base) {
  {
    auto s = preparar(base, "PRAGMA integrity_check");
    if (!s) return fallo(s.error());
    int rc = sqlite3_step(s->get());
    if (rc != SQLITE_ROW) return fallo(error_motor(base));
    const char* t = reinterpret_cast<const char*>(sqlite3_column_text(s->get(), 0));
    std::string primera = t ? t : "";
    // Solo se nombra el primer problema que reporta.
    if (primera != "ok") return fallo("integrity_check: " + primera);
  }
  auto s = preparar(base, "PRAGMA foreign_key_check");
  if (!s) return fallo(s.error());
  int rc = sqlite3_step(s->get());
  if (rc == SQLITE_ROW) return fallo("Hay filas que apuntan a registros que no existen (foreign_key_check)");
  if (rc != SQLITE_DONE) return fallo(error_motor(base));
  return {};
}

Resultado<BaseAbierta> abrir_y_migrar(const fs::path& ruta, std::span<const Migracion> lista) {
  // Los fallos hasta leer la versión responden solo el texto del motor; la conexión se cierra al salir.
  auto abierta = Conexion::abrir(ruta, BANDERAS_APERTURA);
  if (!abierta) return fallo(abierta.error());
  std::optional<Conexion> conexion(std::move(*abierta));
  sqlite3* base = conexion->get();
  // La versión se lee antes de los pragmas: pasar a WAL ya escribe en el archivo.
  auto al_abrir = leer_version(base);
  if (!al_abrir) return fallo(al_abrir.error());
  const std::int64_t version_anterior = *al_abrir;
  // Este programa no conoce ese esquema: escribir en él lo corrompería. Se deja como está.
  if (!lista.empty() && version_anterior > lista.back().version)
    return fallo(texto_base_mas_nueva(version_anterior, lista.back().version));
  if (auto r = conexion->ejecutar(std::string(PRAGMAS_CONEXION).c_str()); !r) return fallo(r.error());

  bool hay_pendientes =
      std::any_of(lista.begin(), lista.end(), [&](const Migracion& m) { return m.version > version_anterior; });
  if (!hay_pendientes) return BaseAbierta{std::move(*conexion), {version_anterior, version_anterior, std::nullopt}};

  // Un archivo nuevo (versión 0) no tiene nada que respaldar.
  std::optional<fs::path> respaldo;
  if (version_anterior >= 1) {
    auto r = respaldar_verificado(*conexion, ruta, version_anterior);
    if (!r) return fallo(r.error());
    respaldo = std::move(*r);
  }

  auto migrado = migrar(base, lista);
  if (!migrado) {
    conexion.reset();
    if (!respaldo) return fallo("No se pudo preparar la base de datos: " + migrado.error());
    if (auto r = restaurar_respaldo(*respaldo, ruta); !r) return fallo(r.error());
    // Una base que falla al migrar en cada arranque dejaría un respaldo por intento: se poda igual
    // que tras un éxito. El aviso de la migración fallida importa más que una poda fallida.
    (void)podar_respaldos(ruta, respaldo);
    return fallo("No se pudo actualizar la base de datos: " + migrado.error() + ". Se restauró la copia anterior (" +
                 respaldo->string() + ").");
  }

  if (respaldo) {
    // Las migraciones ya quedaron; si la poda falla se responde su texto y el próximo arranque abre normal.
    if (auto r = podar_respaldos(ruta, respaldo); !r) return fallo(r.error());
  }
  return BaseAbierta{std::move(*conexion), {version_anterior, *migrado, std::move(respaldo)}};
}

}  // namespace quelma
