// Abridor sobre GIO: el programa predeterminado del escritorio para la dirección.
#include <gio/gio.h>

#include <string>

#include "plataforma/abridor.hpp"
#include "plataforma/linux/manejadores_glib.hpp"

namespace quelma {

Resultado<void> abrir_url_externa(std::string_view url) {
  ErrorG error;
  const std::string u(url);
  if (!g_app_info_launch_default_for_uri(u.c_str(), nullptr, recibir(error)))
    return fallo(std::string("No se pudo abrir la dirección: ") + (error ? error->message : "error desconocido"));
  return {};
}

}  // namespace quelma
