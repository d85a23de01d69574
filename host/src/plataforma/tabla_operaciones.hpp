#pragma once
// La tabla de las operaciones de plataforma: cada nombre con su cuerpo, como la de comandos. Los
// cuerpos solo ven plataforma::Ventanas, así que no dependen del sistema de ventanas.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "plataforma/operaciones.hpp"
#include "plataforma/ventanas.hpp"

namespace quelma {

struct Configuracion;
class Actualizador;

namespace plataforma {

struct EntornoOperaciones {
  Ventanas& ventanas;
  const Configuracion& configuracion;
  Actualizador& actualizador;
  std::vector<std::string> argumentos;  // para reiniciar el proceso
};

using CuerpoOperacion = void (*)(EntornoOperaciones& entorno, const PeticionPlataforma& peticion, Contestar& contestar);
using CuerpoVentana = void (*)(Ventana& ventana, Contestar& contestar);

// Exactamente uno de los dos cuerpos. Los de ventana actúan sobre `peticion.etiqueta`, que ya
// trae la ventana que llama cuando la página no nombró otra.
struct OperacionPlataforma {
  std::string_view nombre;
  CuerpoOperacion cuerpo = nullptr;
  CuerpoVentana cuerpo_ventana = nullptr;
};

std::span<const OperacionPlataforma> tabla_operaciones();
// Nulo si el nombre no es una operación.
const OperacionPlataforma* buscar_operacion(std::string_view nombre);

// Corre una operación ya admitida; la respuesta puede llegar después (diálogos, actualizador).
void ejecutar_operacion(EntornoOperaciones& entorno, const PeticionPlataforma& peticion, Contestar contestar);

}  // namespace plataforma
}  // namespace quelma
