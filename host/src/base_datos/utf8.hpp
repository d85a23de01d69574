#pragma once
// Revisión de UTF-8 para los textos que salen de la base hacia JSON.
#include <string>
#include <string_view>

namespace quelma {

// UTF-8 bien formado: sin sobrelargos, sin sustitutos y hasta U+10FFFF.
bool utf8_valido(std::string_view texto);

// El texto con cada secuencia mal formada cambiada por U+FFFD.
std::string utf8_con_reemplazo(std::string_view texto);

}  // namespace quelma
