// Bytes al azar del generador criptográfico del núcleo, sin archivos de por medio.
#include "plataforma/azar.hpp"

#include <sys/random.h>

#include <cerrno>
#include <system_error>

namespace quelma::plataforma {

Resultado<void> llenar_al_azar(std::uint8_t* destino, std::size_t bytes) {
  std::size_t listos = 0;
  while (listos < bytes) {
    const ssize_t n = getrandom(destino + listos, bytes - listos, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fallo(std::system_category().message(errno));
    }
    listos += static_cast<std::size_t>(n);
  }
  return {};
}

}  // namespace quelma::plataforma
