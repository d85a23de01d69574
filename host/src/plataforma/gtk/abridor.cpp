/*
 * Hands a URL to the desktop's default handler through GIO and turns a failed launch into an error
 * text carrying GIO's message.
 */
#include "plataforma/abridor.hpp"

#include <gio/gio.h>

#include <string>

namespace quelma {

Resultado<void> abrir_url_externa(std::string_view url) {
  GError* error = nullptr;
  const std::string u(url);
  if (!g_app_info_launch_default_for_uri(u.c_str(), nullptr, &error)) {
    std::string texto = std::string("No se pudo abrir la dirección: ") + (error ? error->message : "error desconocido");
    g_clear_error(&error);
    return fallo(texto);
  }
  return {};
}

}  // namespace quelma
