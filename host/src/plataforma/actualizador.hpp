#pragma once
// Servicio del actualizador: lee su dirección, su clave de firma y su modo de instalación de la
// configuración incorporada. La revisión, la descarga con su firma y la instalación llegan después:
// mientras tanto cada operación contesta un texto de error.
#include <string>

#include "configuracion/configuracion.hpp"
#include "nucleo/resultado.hpp"

namespace quelma {

class Actualizador {
 public:
  explicit Actualizador(AjustesActualizador ajustes) : ajustes_(std::move(ajustes)) {}

  const AjustesActualizador& ajustes() const { return ajustes_; }

  // Cada una contesta el JSON de su resultado o el texto del error.
  Resultado<std::string> buscar();
  Resultado<std::string> descargar();
  Resultado<std::string> instalar();

 private:
  AjustesActualizador ajustes_;
};

}  // namespace quelma
