#include "respaldos/respaldos.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <system_error>
#include <vector>

#include "base_datos/disco.hpp"
#include "base_datos/rutas.hpp"
#include "migraciones/migrar.hpp"
#include "respaldos/entradas.hpp"

namespace quelma {

namespace fs = std::filesystem;
using namespace entradas;

namespace {

// Copia el contenido de `origen` en un archivo nuevo `destino` y lo vuelca a disco.
Resultado<void> copiar_volcado(const fs::path& origen, const fs::path& destino) {
  if (auto r = copiar_bytes(origen, destino); !r) return r;
  if (auto ec = disco::sincronizar(destino)) return fallo(ec.message());
  return {};
}

fs::path carpeta_de(const fs::path& ruta) {
  fs::path padre = ruta.parent_path();
  return padre.empty() ? fs::path(".") : padre;
}

}  // namespace

fs::path carpeta_respaldos(const fs::path& ruta_base) {
  fs::path padre = ruta_base.parent_path();
  return padre.empty() ? fs::path("respaldos") : padre / "respaldos";
}

std::string prefijo_respaldo(const fs::path& ruta_base) { return raiz_archivo(ruta_base) + "-v"; }

Resultado<fs::path> respaldar_verificado(Conexion& conexion, const fs::path& ruta_base, std::int64_t version) {
  const fs::path carpeta = carpeta_respaldos(ruta_base);
  std::error_code ec;
  fs::create_directories(carpeta, ec);
  if (ec) return fallo(ec.message());

  const auto ahora = std::chrono::system_clock::now().time_since_epoch();
  const auto segundos = std::chrono::duration_cast<std::chrono::seconds>(ahora).count();
  if (segundos < 0) return fallo("El reloj del equipo marca una fecha anterior a 1970");

  const std::string base = prefijo_respaldo(ruta_base) + std::to_string(version) + "-" + std::to_string(segundos);
  fs::path ruta = carpeta / (base + ".db");
  for (int n = 1; existe(ruta); ++n) ruta = carpeta / (base + "-" + std::to_string(n) + ".db");

  // Nace vacío y solo para el usuario: guarda hashes de PIN y datos de clientes.
  if (auto r = crear_vacio_privado(ruta); !r) return fallo("No se pudo crear el respaldo: " + r.error());
  {
    sqlite3* b = conexion.get();
    sqlite3_stmt* crudo = nullptr;
    // Un respaldo que no se escribió no debe quedar vacío en la carpeta, contando como uno.
    auto sin_respaldo = [&](std::string texto) {
      (void)borrar_si_existe(ruta);
      return fallo("No se pudo crear el respaldo: " + std::move(texto));
    };
    if (sqlite3_prepare_v2(b, "VACUUM INTO ?1", -1, &crudo, nullptr) != SQLITE_OK) return sin_respaldo(error_motor(b));
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> s(crudo, sqlite3_finalize);
    const std::string texto = ruta.string();
    sqlite3_bind_text(s.get(), 1, texto.c_str(), static_cast<int>(texto.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(s.get()) != SQLITE_DONE) return sin_respaldo(error_motor(b));
  }
  // VACUUM INTO escribe sin volcar: el respaldo y su entrada en la carpeta se vuelcan antes de
  // darlo por hecho, porque podría ser lo único que quede si la migración falla.
  if (auto e = disco::sincronizar(ruta)) return fallo("No se pudo crear el respaldo: " + e.message());
  if (auto e = disco::sincronizar(carpeta)) return fallo("No se pudo crear el respaldo: " + e.message());

  auto lectura = Conexion::abrir(ruta, SQLITE_OPEN_READONLY);
  if (!lectura) return fallo("No se pudo abrir el respaldo para verificarlo: " + lectura.error());
  if (auto r = verificar_integridad(lectura->get()); !r) return fallo("El respaldo no es válido: " + r.error());
  auto leida = leer_version(lectura->get());
  if (!leida) return fallo(leida.error());
  if (*leida != version) return fallo("El respaldo no tiene la versión esperada");
  return ruta;
}

Resultado<void> podar_respaldos(const fs::path& ruta_base, const std::optional<fs::path>& conservar) {
  const fs::path carpeta = carpeta_respaldos(ruta_base);
  const std::string prefijo = prefijo_respaldo(ruta_base);
  struct Respaldo {
    fs::file_time_type escrito;
    fs::path ruta;
  };
  std::vector<Respaldo> respaldos;
  std::error_code ec;
  fs::directory_iterator it(carpeta, ec);
  if (ec) return fallo(ec.message());
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    std::error_code ee;
    if (!empieza_con(it->path().filename().string(), prefijo)) continue;
    auto escrito = it->last_write_time(ee);
    if (ee) continue;  // una entrada que no se puede leer no cuenta
    respaldos.push_back({escrito, it->path()});
  }
  if (ec) return fallo(ec.message());

  // Más nuevo primero; con la misma fecha, la ruta mayor primero.
  std::stable_sort(respaldos.begin(), respaldos.end(), [](const Respaldo& a, const Respaldo& b) {
    if (a.escrito != b.escrito) return a.escrito > b.escrito;
    return a.ruta.compare(b.ruta) > 0;
  });
  if (conservar) {
    // Con el reloj atrasado el respaldo recién hecho parecería el más viejo: va primero siempre.
    const auto nombre = conservar->filename();
    std::stable_partition(respaldos.begin(), respaldos.end(),
                          [&](const Respaldo& r) { return r.ruta.filename() == nombre; });
  }
  for (std::size_t i = RESPALDOS_CONSERVADOS; i < respaldos.size(); ++i)
    if (auto r = borrar(respaldos[i].ruta); !r) return r;
  return {};
}

Resultado<void> restaurar_respaldo(const fs::path& origen, const fs::path& ruta_base) {
  for (const char* sufijo : {"-wal", "-shm"}) {
    fs::path p = con_sufijo(ruta_base, sufijo);
    if (existe(p))
      if (auto r = borrar(p); !r) return r;
  }
  // Se copia a un temporal en la misma carpeta, se vuelca y se renombra encima de la base: un
  // corte a medio camino deja la base vieja entera o la nueva entera, nunca una mezcla.
  const fs::path carpeta = carpeta_de(ruta_base);
  const fs::path temporal = carpeta / ("." + ruta_base.filename().string() + ".restaurando");
  auto copiada = copiar_volcado(origen, temporal);
  if (copiada)
    if (auto r = archivos::renombrar(temporal, ruta_base); !r) copiada = fallo(r.error().message());
  if (!copiada) {
    (void)archivos::borrar(temporal);
    return fallo("No se pudo restaurar el respaldo: " + copiada.error());
  }
  if (auto ec = disco::sincronizar(carpeta)) return fallo("No se pudo restaurar el respaldo: " + ec.message());
  return {};
}

Resultado<void> borrar_archivos_base(const fs::path& ruta_base) {
  for (const char* sufijo : {"", "-wal", "-shm", "-journal"}) {
    fs::path p = con_sufijo(ruta_base, sufijo);
    if (existe(p))
      if (auto r = borrar(p); !r) return r;
  }
  std::error_code ec;
  fs::directory_iterator it(carpeta_respaldos(ruta_base), ec);
  if (ec) return {};  // sin carpeta de respaldos no hay nada más que borrar
  const std::string prefijo = prefijo_respaldo(ruta_base);
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    if (!empieza_con(it->path().filename().string(), prefijo)) continue;
    if (auto r = borrar(it->path()); !r) return r;
  }
  return {};
}

}  // namespace quelma
