#pragma once
// Lectura de JSON que llega de fuera (la página, el canal de pruebas, lo guardado o descargado)
// con un límite de anidamiento: copiar, escribir o comparar un valor recorre sus niveles de forma
// recursiva, y decenas de miles de niveles agotan la pila del hilo.
#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <string_view>

#include "nucleo/resultado.hpp"

namespace quelma {

// Ningún mensaje, argumento ni archivo del programa se acerca a esto.
inline constexpr std::size_t PROFUNDIDAD_MAXIMA_JSON = 200;

// Revisa sin construir nada que ningún valor tenga más niveles que `maxima`.
Resultado<void> revisar_profundidad_json(std::string_view texto, std::size_t maxima = PROFUNDIDAD_MAXIMA_JSON);

// El valor JSON del texto, o el error del lector (también el del anidamiento).
Resultado<nlohmann::json> leer_json(std::string_view texto, std::size_t maxima = PROFUNDIDAD_MAXIMA_JSON);

}  // namespace quelma
