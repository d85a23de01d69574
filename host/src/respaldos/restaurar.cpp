#include "respaldos/restaurar.hpp"

#include <sqlite3.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "base_datos/base_datos.hpp"
#include "base_datos/consultas.hpp"
#include "respaldos/copias.hpp"
#include "respaldos/entradas.hpp"
#include "respaldos/respaldos.hpp"

namespace quelma {

namespace fs = std::filesystem;
using namespace entradas;

namespace {

// Una sola escritura para que la línea no se mezcle con la de otro hilo.
void avisar_revision_fallida(const std::string& motivo) {
  const std::string linea = "La copia no pasó la revisión: " + motivo + "\n";
  std::fwrite(linea.data(), 1, linea.size(), stderr);
  std::fflush(stderr);
}

// Lo que `borrar_base` quita de `copias`: las copias de esta base, el archivo preparado y los
// temporales de cualquier copia, con los acompañantes que el motor haya dejado junto a ellos.
bool se_borra_con_la_base(std::string_view nombre, std::string_view prefijo) {
  if (empieza_con(nombre, prefijo)) return true;
  for (auto s : ACOMPANANTES)
    if (termina_con(nombre, s)) {
      nombre.remove_suffix(s.size());
      break;
    }
  return nombre == NOMBRE_PREPARADA || termina_con(nombre, ".guardando");
}

}  // namespace

fs::path ruta_preparada(const fs::path& ruta_base) { return carpeta_copias(ruta_base) / std::string(NOMBRE_PREPARADA); }

nlohmann::json preparacion_a_json(const Preparacion& p) {
  nlohmann::json j = nlohmann::json::object();
  j["valida"] = p.valida;
  j["version"] = p.version;
  return j;
}

Resultado<Preparacion> preparar_copia(const fs::path& ruta_base, std::optional<std::string_view> nombre,
                                      std::optional<std::string_view> ruta, std::span<const Migracion> lista) {
  fs::path origen;
  if (nombre && !ruta) {
    auto r = ruta_de_copia(ruta_base, *nombre);
    if (!r) return fallo(r.error());
    origen = std::move(*r);
  } else if (ruta && !nombre) {
    // Un NUL cortaría la ruta en otra distinta al llegar al sistema de archivos.
    if (ruta->find('\0') != std::string_view::npos) return fallo(TEXTO_RUTA_NO_VALIDA);
    origen = fs::path(std::string(*ruta));
    if (!origen.is_absolute()) return fallo(TEXTO_RUTA_NO_VALIDA);
  } else {
    return fallo(TEXTO_RUTA_NO_VALIDA);
  }

  std::error_code ec;
  fs::create_directories(carpeta_copias(ruta_base), ec);
  if (ec) return fallo(ec.message());

  const fs::path preparada = ruta_preparada(ruta_base);
  (void)borrar_con_acompanantes(preparada);
  if (auto r = copiar_bytes(origen, preparada); !r) {
    // Media copia no debe parecer una copia preparada.
    (void)borrar_si_existe(preparada);
    return fallo("no_se_pudo_leer: " + r.error());
  }

  auto version = revisar_copia_ajena(preparada, lista);
  if (!version) {
    avisar_revision_fallida(version.error());
    return Preparacion{false, 0};
  }
  return Preparacion{true, *version};
}

Resultado<nlohmann::json> consultar_copia(const fs::path& ruta_base, std::string_view sql,
                                          const nlohmann::json& parametros) {
  // Solo lectura y sin crear: si no hay archivo preparado no aparece uno vacío.
  auto conexion = abrir_ajena(ruta_preparada(ruta_base), SQLITE_OPEN_READONLY);
  if (!conexion) return fallo(TEXTO_NO_HAY_COPIA_PREPARADA);
  return consultar_en(*conexion, sql, parametros);
}

Resultado<Apertura> restaurar_copia(std::optional<Conexion>& estado, const fs::path& ruta_base,
                                    const nlohmann::json& sentencias, std::span<const Migracion> lista) {
  const fs::path preparada = ruta_preparada(ruta_base);
  // La revisión abre con permiso de crear: sin este aviso dejaría un archivo vacío que sí pasa.
  if (!existe(preparada)) return fallo(TEXTO_NO_HAY_COPIA_PREPARADA);
  // Se revisa otra vez: el archivo preparado pudo cambiar desde que se preparó.
  auto version_copia = revisar_copia_ajena(preparada, lista);
  if (!version_copia) return fallo(TEXTO_NO_HAY_COPIA_PREPARADA);
  if (!lista.empty() && *version_copia > lista.back().version) return fallo(TEXTO_COPIA_MAS_NUEVA);

  // Desde aquí el estado no tiene conexión hasta que se ponga la de la base restaurada o la de vuelta.
  std::optional<Conexion> actual = std::exchange(estado, std::nullopt);
  if (!actual) return fallo(TEXTO_BASE_NO_ABIERTA);
  auto version = leer_version(actual->get());
  if (!version) return fallo(version.error());
  auto respaldo = respaldar_verificado(*actual, ruta_base, *version);
  actual.reset();
  if (!respaldo) {
    auto otra_vez = abrir_y_migrar(ruta_base, lista);
    if (!otra_vez) return fallo(otra_vez.error());
    estado.emplace(std::move(otra_vez->conexion));
    return fallo("No se pudo respaldar la base antes de restaurar: " + respaldo.error());
  }

  // Si algo falla, la conexión a medias se cierra al salir de aquí, antes de poner el respaldo.
  auto restaurada = [&]() -> Resultado<BaseAbierta> {
    if (auto r = restaurar_respaldo(preparada, ruta_base); !r) return fallo(r.error());
    auto abierta = abrir_y_migrar(ruta_base, lista);
    if (!abierta) return abierta;
    if (auto r = ejecutar_lote_en(abierta->conexion, sentencias); !r) return fallo(r.error());
    return abierta;
  }();
  if (restaurada) {
    estado.emplace(std::move(restaurada->conexion));
    (void)borrar_si_existe(preparada);
    return std::move(restaurada->apertura);
  }

  if (auto r = restaurar_respaldo(*respaldo, ruta_base); !r) return fallo(r.error());
  auto de_vuelta = abrir_y_migrar(ruta_base, lista);
  if (!de_vuelta) return fallo(de_vuelta.error());
  estado.emplace(std::move(de_vuelta->conexion));
  return fallo("no_se_pudo_restaurar: " + restaurada.error());
}

Resultado<void> borrar_base_y_copias(std::optional<Conexion>& estado, const fs::path& ruta_base) {
  estado.reset();
  if (auto r = borrar_archivos_base(ruta_base); !r) return r;

  std::error_code ec;
  fs::directory_iterator it(carpeta_copias(ruta_base), ec);
  if (ec) return {};  // sin carpeta de copias no hay más que borrar
  const std::string prefijo = prefijo_copia(ruta_base);
  // Primero se reúnen, en el orden de la carpeta, y luego se borran: así no se borra mientras se lee.
  std::vector<fs::path> por_borrar;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    if (se_borra_con_la_base(it->path().filename().string(), prefijo)) por_borrar.push_back(it->path());
  }
  for (const auto& p : por_borrar)
    if (auto r = borrar_si_existe(p); !r) return r;
  return {};
}

}  // namespace quelma
