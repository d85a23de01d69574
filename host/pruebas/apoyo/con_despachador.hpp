#pragma once
// El host real para las pruebas de copias y restauración: la configuración generada, una BaseDatos
// y el despachador, con la carpeta de datos en una carpeta temporal y "quelma.db" abierta con dos
// artículos de prueba. Viven como ajustes "prueba-…" del esquema real: una tabla propia de la prueba
// haría que sus copias no pasaran la revisión del esquema al prepararlas.
#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "apoyo/comun.hpp"
#include "base_datos/base_datos.hpp"
#include "comandos/despachador.hpp"
#include "configuracion/configuracion.hpp"
#include "migraciones/migraciones.hpp"

namespace quelma::prueba {

// Los textos de los artículos de prueba en el orden en que se agregaron, separados por comas.
inline constexpr const char* TEXTOS_PRUEBA =
    "SELECT group_concat(valor) AS t FROM (SELECT valor FROM ajuste_dispositivo WHERE clave LIKE 'prueba-%' "
    "ORDER BY rowid)";
inline constexpr const char* CUENTA_PRUEBA = "SELECT count(*) AS n FROM ajuste_dispositivo WHERE clave LIKE 'prueba-%'";
// La versión en que quedan las bases de la aplicación: la de la última migración incrustada.
inline int version_actual() { return migraciones().back().version; }
// Lo que contesta preparar_copia por una copia buena de esa versión.
inline nlohmann::json copia_valida_actual() { return {{"valida", true}, {"version", version_actual()}}; }

// El INSERT de un artículo de prueba más.
std::string agregar_prueba(std::string_view texto);

class ConDespachador : public ::testing::Test {
 protected:
  void SetUp() override;
  // Ninguna prueba deja puesta su sustituta del volcado a disco.
  void TearDown() override;

  std::future<Respuesta> enviar(const std::string& comando, const nlohmann::json& args);
  Respuesta llamar(const std::string& comando, const nlohmann::json& args);
  // La respuesta correcta ya leída como JSON; si fue error, la prueba falla con su texto.
  nlohmann::json ok(const std::string& comando, const nlohmann::json& args);
  std::string error(const std::string& comando, const nlohmann::json& args);
  // Un lote de sentencias sin parámetros.
  static nlohmann::json sentencias(std::initializer_list<const char*> sql);
  void lote(std::initializer_list<const char*> sql);

  std::filesystem::path datos() const { return carpeta.ruta() / "mx.quelma.quelma"; }
  std::filesystem::path copias() const { return datos() / "copias"; }
  std::filesystem::path fuera() const { return carpeta.ruta() / "usb"; }

  Carpeta carpeta;
  Entorno xdg{"XDG_DATA_HOME", carpeta.ruta().string()};
  Configuracion config = *contexto_generado();
  BaseDatos base;
  std::optional<Despachador> despachador;
};

}  // namespace quelma::prueba
