#pragma once
// Bytes al azar del generador criptográfico del sistema (la sal de los hashes de PIN).
// Implementación en plataforma/linux.
#include <cstddef>
#include <cstdint>

#include "nucleo/resultado.hpp"

namespace quelma::plataforma {

// Llena `bytes` bytes o da el texto del error del sistema.
Resultado<void> llenar_al_azar(std::uint8_t* destino, std::size_t bytes);

}  // namespace quelma::plataforma
