#include "base_datos/disco.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace quelma::disco {

namespace {
std::atomic<Sincronizador> sustituto{nullptr};
}

std::error_code sincronizar_de_verdad(const std::filesystem::path& ruta) {
  int fd = ::open(ruta.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {errno, std::generic_category()};
  std::error_code ec;
  if (::fsync(fd) != 0) ec = {errno, std::generic_category()};
  ::close(fd);
  return ec;
}

std::error_code sincronizar(const std::filesystem::path& ruta) {
  if (auto s = sustituto.load()) return s(ruta);
  return sincronizar_de_verdad(ruta);
}

Sincronizador sustituir_sincronizador(Sincronizador nuevo) { return sustituto.exchange(nuevo); }

}  // namespace quelma::disco
