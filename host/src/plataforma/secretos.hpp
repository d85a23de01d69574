#pragma once
// Almacén seguro del sistema para secretos con nombre. Los cuerpos de comando solo ven esta
// interfaz; la implementación de cada sistema vive aparte (libsecret en Linux).
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "nucleo/resultado.hpp"

namespace quelma::plataforma {

// Una entrada del almacén, direccionada por (servicio, usuario). Los errores son el texto del
// propio almacén.
class EntradaSecreta {
 public:
  virtual ~EntradaSecreta() = default;
  // nullopt cuando la entrada no existe (no es un error).
  virtual Resultado<std::optional<std::string>> leer() = 0;
  // Crea la entrada o reemplaza su valor.
  virtual Resultado<void> guardar(std::string_view valor) = 0;
  // Una entrada que no existe cuenta como borrada.
  virtual Resultado<void> borrar() = 0;
};

class AlmacenSecretos {
 public:
  virtual ~AlmacenSecretos() = default;
  // `servicio` y `usuario` no llevan bytes nulos. Error: el texto del almacén.
  virtual Resultado<std::unique_ptr<EntradaSecreta>> abrir(std::string_view servicio, std::string_view usuario) = 0;
};

// El almacén del sistema (Secret Service por libsecret en Linux).
AlmacenSecretos& almacen_del_sistema();

// El que usan los comandos: el del sistema, salvo que las pruebas pongan otro.
AlmacenSecretos& almacen();
// Pone otro almacén (nulo: vuelve el del sistema) y devuelve el que había puesto.
AlmacenSecretos* sustituir_almacen(AlmacenSecretos* otro);

}  // namespace quelma::plataforma
