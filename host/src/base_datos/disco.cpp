/*
 * Sends each flush to the function held in an atomic pointer, or to the real one while that
 * pointer is null, so threads calling sincronizar can run during a swap.
 */
#include "base_datos/disco.hpp"

#include <atomic>

#include "plataforma/archivos.hpp"

namespace quelma::disco {

namespace {
std::atomic<Sincronizador> sustituto{nullptr};
}

std::error_code sincronizar_de_verdad(const std::filesystem::path& ruta) {
  auto r = archivos::sincronizar_ruta(ruta);
  return r ? std::error_code() : r.error();
}

std::error_code sincronizar(const std::filesystem::path& ruta) {
  if (auto s = sustituto.load()) return s(ruta);
  return sincronizar_de_verdad(ruta);
}

Sincronizador sustituir_sincronizador(Sincronizador nuevo) { return sustituto.exchange(nuevo); }

}  // namespace quelma::disco
