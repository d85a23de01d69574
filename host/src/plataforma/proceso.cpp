/*
 * Replaces the running program with a fresh start of itself through execv.
 */
#include "plataforma/proceso.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace quelma {

Resultado<void> reiniciar_proceso(const std::vector<std::string>& argumentos) {
  std::vector<char*> argv;
  argv.reserve(argumentos.size() + 1);
  for (const auto& a : argumentos) argv.push_back(const_cast<char*>(a.c_str()));
  // An empty list would otherwise leave argv[0] null, so a fixed name is used.
  if (argv.empty()) argv.push_back(const_cast<char*>("quelma"));
  argv.push_back(nullptr);
  execv("/proc/self/exe", argv.data());
  return fallo(std::string("no se pudo reiniciar: ") + std::strerror(errno));
}

}  // namespace quelma
