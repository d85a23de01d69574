#pragma once
// Datos de zonas horarias para ICU armados con los archivos TZif del sistema. El ICU de Debian 12
// trae datos de 2022e, anteriores al fin del horario de verano en México; la vista web usa estos.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "nucleo/resultado.hpp"

namespace quelma::zonas {

struct TipoTzif {
  int32_t desfase = 0;  // segundos al este de UTC
  bool verano = false;
};

struct ZonaTzif {
  std::vector<int64_t> transiciones;
  std::vector<uint8_t> tipo_de;  // tipo de cada transición
  std::vector<TipoTzif> tipos;
  std::string pie;  // regla POSIX para después de la última transición
};

Resultado<ZonaTzif> leer_tzif(std::string_view bytes);

// Una regla anual como la arma SimpleTimeZone de ICU: mes, día, día de la semana, hora y modo del
// inicio, lo mismo del fin, y el adelanto de verano (segundos).
using ReglaIcu = std::array<int32_t, 11>;

struct ZonaIcu {
  std::vector<int64_t> transiciones;
  std::vector<uint8_t> tipo_de;
  std::vector<std::pair<int32_t, int32_t>> tipos;  // (desfase estándar, adelanto de verano); el 0 es el inicial
  std::optional<ReglaIcu> regla_final;
  int32_t desfase_final = 0;
  int32_t anio_final = 0;
};

Resultado<ZonaIcu> convertir(const ZonaTzif& zona);

// zoneinfo64.txt para genrb, a partir de tzdata.zi, zone.tab y los TZif de la carpeta.
Resultado<std::string> generar_zoneinfo64(const std::filesystem::path& carpeta_zoneinfo);

// derb escribe sin comillas claves con ':' o espacios ("Africa:Abidjan{", "AUS Central Standard Time{")
// que genrb no vuelve a leer: pone comillas a toda clave que no las traiga.
std::string citar_claves(std::string_view texto_derb);

}  // namespace quelma::zonas
