// El proceso en Linux: la ruta del programa por /proc, el entorno por environ, hilos de pthread y
// el reinicio con execv.
#include "plataforma/proceso.hpp"

#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

extern char** environ;

namespace quelma {

namespace {
// La ruta del programa se lee al cargar el proceso: después de instalar una actualización,
// /proc/self/exe sigue apuntando al archivo viejo, y el reinicio debe correr el nuevo.
std::filesystem::path leer_ruta_programa() {
  char ruta[4096];
  ssize_t n = readlink("/proc/self/exe", ruta, sizeof ruta - 1);
  if (n <= 0) return {};
  return std::string(ruta, static_cast<std::size_t>(n));
}
const std::filesystem::path RUTA_PROGRAMA = leer_ruta_programa();
}  // namespace

Resultado<void> reiniciar_proceso(const std::vector<std::string>& argumentos) {
  std::vector<char*> argv;
  argv.reserve(argumentos.size() + 1);
  for (const auto& a : argumentos) argv.push_back(const_cast<char*>(a.c_str()));
  if (argv.empty()) argv.push_back(const_cast<char*>("quelma"));
  argv.push_back(nullptr);
  const char* programa = RUTA_PROGRAMA.empty() ? "/proc/self/exe" : RUTA_PROGRAMA.c_str();
  execv(programa, argv.data());
  return fallo(std::string("no se pudo reiniciar: ") + std::strerror(errno));
}

namespace plataforma {

const std::filesystem::path& ruta_programa() { return RUTA_PROGRAMA; }

void quitar_variables(std::string_view prefijo) {
  // Primero se juntan los nombres: unsetenv mueve las entradas de environ mientras se recorre.
  std::vector<std::string> nombres;
  for (char** e = environ; e && *e; ++e) {
    std::string_view v(*e);
    if (v.starts_with(prefijo)) nombres.emplace_back(v.substr(0, v.find('=')));
  }
  for (const auto& n : nombres) unsetenv(n.c_str());
}

void poner_variable(const std::string& nombre, const std::string& valor) { setenv(nombre.c_str(), valor.c_str(), 1); }

Resultado<void> correr_con_pila(std::size_t bytes, const std::function<void()>& trabajo) {
  pthread_attr_t atributos;
  pthread_t hilo;
  if (pthread_attr_init(&atributos) != 0) return fallo("no se pudo crear el hilo");
  // Los atributos se sueltan también cuando el hilo no se pudo crear.
  const bool creado =
      pthread_attr_setstacksize(&atributos, bytes) == 0 && pthread_create(
                                                               &hilo, &atributos,
                                                               +[](void* datos) -> void* {
                                                                 (*static_cast<const std::function<void()>*>(datos))();
                                                                 return nullptr;
                                                               },
                                                               const_cast<std::function<void()>*>(&trabajo)) == 0;
  pthread_attr_destroy(&atributos);
  if (!creado) return fallo("no se pudo crear el hilo");
  pthread_join(hilo, nullptr);
  return {};
}

}  // namespace plataforma

}  // namespace quelma
