#pragma once
// Los errores cruzan la frontera del host como texto plano, nunca como excepciones.
#include <expected>
#include <string>

namespace quelma {

template <class T>
using Resultado = std::expected<T, std::string>;

inline std::unexpected<std::string> fallo(std::string texto) { return std::unexpected(std::move(texto)); }

}  // namespace quelma
