#include "plataforma/proceso.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace quelma {

namespace {
// La ruta del programa se lee al cargar el proceso: después de instalar una actualización,
// /proc/self/exe sigue apuntando al archivo viejo, y el reinicio debe correr el nuevo.
std::string leer_ruta_programa() {
  char ruta[4096];
  ssize_t n = readlink("/proc/self/exe", ruta, sizeof ruta - 1);
  if (n <= 0) return "/proc/self/exe";
  return std::string(ruta, static_cast<std::size_t>(n));
}
const std::string RUTA_PROGRAMA = leer_ruta_programa();
}  // namespace

Resultado<void> reiniciar_proceso(const std::vector<std::string>& argumentos) {
  std::vector<char*> argv;
  argv.reserve(argumentos.size() + 1);
  for (const auto& a : argumentos) argv.push_back(const_cast<char*>(a.c_str()));
  if (argv.empty()) argv.push_back(const_cast<char*>("quelma"));
  argv.push_back(nullptr);
  execv(RUTA_PROGRAMA.c_str(), argv.data());
  return fallo(std::string("no se pudo reiniciar: ") + std::strerror(errno));
}

}  // namespace quelma
