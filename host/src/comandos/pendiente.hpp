#pragma once
// Respuesta de un comando cuyo cuerpo todavía no existe en esta versión.
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "nucleo/resultado.hpp"

namespace quelma {

inline Resultado<nlohmann::json> sin_construir(std::string_view comando) {
  return fallo("El comando " + std::string(comando) + " aún no está disponible");
}

}  // namespace quelma
