#pragma once
// Abridor de direcciones externas: entrega la dirección al programa que el escritorio tenga para
// ella. La admisión (permiso y patrón de la dirección) ya se hizo antes de llegar aquí.
#include <string_view>

#include "nucleo/resultado.hpp"

namespace quelma {

Resultado<void> abrir_url_externa(std::string_view url);

}  // namespace quelma
