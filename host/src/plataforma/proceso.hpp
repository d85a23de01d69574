#pragma once
// El proceso que corre: su programa, su entorno, un hilo con pila grande y el reinicio.
// Implementación en plataforma/linux.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "nucleo/resultado.hpp"

namespace quelma {

// Reinicio del proceso: vuelve a ejecutar el mismo programa con los mismos argumentos. El candado
// de instancia única se abre con O_CLOEXEC, así que se suelta en el exec y el programa nuevo lo toma.
// Solo vuelve si no se pudo reiniciar.
Resultado<void> reiniciar_proceso(const std::vector<std::string>& argumentos);

namespace plataforma {

// La ruta del programa que corre, leída al cargar el proceso; vacía si el sistema no la dice.
const std::filesystem::path& ruta_programa();

// Quita del entorno del proceso cada variable cuyo nombre empieza con `prefijo`.
void quitar_variables(std::string_view prefijo);

// Pone (o reemplaza) una variable en el entorno del proceso; los procesos hijos la heredan.
void poner_variable(const std::string& nombre, const std::string& valor);

// Corre `trabajo` en un hilo con una pila de `bytes` y lo espera. Falla, sin correrlo, si el
// hilo no se pudo crear.
Resultado<void> correr_con_pila(std::size_t bytes, const std::function<void()>& trabajo);

}  // namespace plataforma

}  // namespace quelma
