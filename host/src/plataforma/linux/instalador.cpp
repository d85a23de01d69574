// La mitad del actualizador que depende de Linux: el nombre de la plataforma, la carpeta de datos
// donde se baja el paquete y el cambio del ejecutable por el paquete ya verificado.
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "ajustes.hpp"
#include "base/manejadores.hpp"
#include "plataforma/actualizador.hpp"
#include "plataforma/archivos.hpp"
#include "plataforma/proceso.hpp"
#include "plataforma/sistema.hpp"

namespace quelma {

namespace fs = std::filesystem;

EntornoActualizador entorno_actualizador() {
  EntornoActualizador e;
  e.version = ajustes::version;
#if defined(__x86_64__)
  e.plataforma = "linux-x86_64";
#elif defined(__aarch64__)
  e.plataforma = "linux-aarch64";
#else
  e.plataforma = "linux-desconocida";
#endif
  // Sin carpeta de datos, la temporal: el paquete se baja igual y se verifica antes de instalar.
  auto datos = plataforma::carpeta_datos_usuario();
  e.carpeta = (datos ? *datos : fs::temp_directory_path()) / ajustes::identificador / "actualizaciones";
  return e;
}

Resultado<void> instalar_ejecutable(std::string_view datos, const fs::path& ejecutable) {
  if (datos.size() < 4 || datos.compare(0, 4,
                                        "\x7f"
                                        "ELF") != 0)
    return fallo("el paquete no es un ejecutable de Linux");

  // La ruta leída al cargar: tras una instalación /proc/self/exe ya dice "... (deleted)", y una
  // segunda instalación sin reiniciar escribiría a un lado del programa en vez de cambiarlo.
  std::error_code ec;
  const fs::path destino = ejecutable.empty() ? plataforma::ruta_programa() : ejecutable;
  if (destino.empty()) return fallo("no se encontró el ejecutable que actualizar");
  // El nuevo se escribe junto al actual y se cambia con rename: quien arranque ve uno u otro entero.
  const fs::path nuevo = destino.parent_path() / ("." + destino.filename().string() + ".nuevo");
  Descriptor fd(::open(nuevo.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0700));
  if (!fd) return fallo("no se pudo escribir junto a " + destino.string() + ": " + std::strerror(errno));
  bool ok = archivos::escribir_todo(fd.get(), datos).has_value() && ::fchmod(fd.get(), 0755) == 0 &&
            archivos::sincronizar(fd.get()).has_value();
  ok = fd.cerrar() == 0 && ok;
  if (!ok || ::rename(nuevo.c_str(), destino.c_str()) != 0) {
    std::string causa = std::strerror(errno);
    fs::remove(nuevo, ec);
    return fallo("no se pudo reemplazar " + destino.string() + ": " + causa);
  }
  // El cambio de nombre ya se hizo: si la carpeta no llega al disco, queda el viejo tras un corte.
  (void)archivos::sincronizar_carpeta(destino.parent_path());
  return {};
}

}  // namespace quelma
