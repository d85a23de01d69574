#pragma once
// Lectura de JSON que llega de fuera (la página, el canal de pruebas, lo guardado o descargado)
// con un límite de anidamiento: copiar, escribir o comparar un valor recorre sus niveles de forma
// recursiva, y decenas de miles de niveles agotan la pila del hilo.
#include <cstddef>
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "nucleo/resultado.hpp"

namespace quelma {

// Ningún mensaje, argumento ni archivo del programa se acerca a esto.
inline constexpr std::size_t PROFUNDIDAD_MAXIMA_JSON = 200;

// Revisa sin construir nada que ningún valor tenga más niveles que `maxima`.
Resultado<void> revisar_profundidad_json(std::string_view texto, std::size_t maxima = PROFUNDIDAD_MAXIMA_JSON);

// El valor JSON del texto, o el error del lector (también el del anidamiento).
Resultado<nlohmann::json> leer_json(std::string_view texto, std::size_t maxima = PROFUNDIDAD_MAXIMA_JSON);

// Un miembro de primer nivel de un objeto JSON: su clave ya leída y el texto crudo de su valor.
struct MiembroCrudo {
  std::string clave;
  std::string_view valor;
};

// Los miembros de un objeto JSON sin construir sus valores (un archivo puede traer millones de
// números). Solo separa: el texto de cada valor lo revisa quien lo lea. Falla si el texto no es un
// objeto bien delimitado.
Resultado<std::vector<MiembroCrudo>> miembros_crudos(std::string_view objeto);

// Una lista JSON de enteros de 0 a 255 leída directo a bytes. Nulo si no es exactamente eso: quien
// llama toma entonces el camino general, que da los textos de error de siempre.
std::optional<std::vector<std::uint8_t>> leer_bytes_crudos(std::string_view lista);

}  // namespace quelma
