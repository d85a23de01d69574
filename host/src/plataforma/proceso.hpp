#pragma once
// Reinicio del proceso: vuelve a ejecutar el mismo programa con los mismos argumentos. El candado
// de instancia única se abre con O_CLOEXEC, así que se suelta en el exec y el programa nuevo lo toma.
#include <string>
#include <vector>

#include "nucleo/resultado.hpp"

namespace quelma {

// Solo vuelve si no se pudo reiniciar.
Resultado<void> reiniciar_proceso(const std::vector<std::string>& argumentos);

}  // namespace quelma
