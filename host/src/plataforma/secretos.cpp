/*
 * Picks the store that commands use: a replaceable, non-owning pointer if set, otherwise the
 * system store.
 */
#include "plataforma/secretos.hpp"

#include <atomic>

namespace quelma::plataforma {

namespace {
std::atomic<AlmacenSecretos*> sustituto{nullptr};
}

AlmacenSecretos& almacen() {
  if (auto* s = sustituto.load()) return *s;
  return almacen_del_sistema();
}

AlmacenSecretos* sustituir_almacen(AlmacenSecretos* otro) { return sustituto.exchange(otro); }

}  // namespace quelma::plataforma
