#include "plataforma/actualizador.hpp"

namespace quelma {

namespace {
constexpr const char* NO_DISPONIBLE = "El actualizador aún no está disponible";
}

Resultado<std::string> Actualizador::buscar() { return fallo(NO_DISPONIBLE); }
Resultado<std::string> Actualizador::descargar() { return fallo(NO_DISPONIBLE); }
Resultado<std::string> Actualizador::instalar() { return fallo(NO_DISPONIBLE); }

}  // namespace quelma
