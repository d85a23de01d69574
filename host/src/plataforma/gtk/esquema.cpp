// El esquema propio: sirve los archivos de la interfaz con la política de contenido, y decide
// a qué direcciones puede navegar una vista.
#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <string>

#include "configuracion/archivos.hpp"
#include "plataforma/gtk/interno.hpp"

namespace quelma {

FuenteArchivos fuente_incrustada() {
  return [](std::string_view ruta) -> std::optional<ArchivoServido> {
    const ArchivoEmbebido* a = buscar_archivo(ruta);
    if (!a) return std::nullopt;
    return ArchivoServido{descomprimir(*a), std::string(tipo_mime(a->ruta))};
  };
}

struct EnlacesEsquema {
  static void pedir_archivo(WebKitURISchemeRequest* pedido, gpointer datos) {
    auto* s = static_cast<Shell*>(datos);
    const char* ruta = webkit_uri_scheme_request_get_path(pedido);
    std::optional<ArchivoServido> a;
    if (s->opciones_.fuente) a = s->opciones_.fuente(ruta ? ruta : "");
    if (!a) {
      ErrorG e(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "archivo no encontrado"));
      webkit_uri_scheme_request_finish_error(pedido, e.get());
      return;
    }
    auto* bytes = new std::string(std::move(a->bytes));
    BytesG b(g_bytes_new_with_free_func(
        bytes->data(), bytes->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, bytes));
    ObjetoG<GInputStream> flujo(g_memory_input_stream_new_from_bytes(b.get()));
    ObjetoG<WebKitURISchemeResponse> r(
        webkit_uri_scheme_response_new(flujo.get(), static_cast<gint64>(g_bytes_get_size(b.get()))));
    webkit_uri_scheme_response_set_status(r.get(), 200, "OK");
    webkit_uri_scheme_response_set_content_type(r.get(), a->tipo.c_str());
    // Con cabeceras propias WebKit deja de usar el tipo de arriba si Content-Type no va entre ellas.
    // La respuesta se queda con las cabeceras.
    SoupMessageHeaders* h = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(h, "Content-Type", a->tipo.c_str());
    soup_message_headers_append(h, "Content-Security-Policy", s->csp_.c_str());
    soup_message_headers_append(h, "Cache-Control", "no-store");
    webkit_uri_scheme_response_set_http_headers(r.get(), h);
    webkit_uri_scheme_request_finish_with_response(pedido, r.get());
  }
};

void Shell::registrar_esquema() {
  const std::string esquema(ESQUEMA);
  webkit_web_context_register_uri_scheme(contexto_.get(), esquema.c_str(), &EnlacesEsquema::pedir_archivo, this,
                                         nullptr);
  WebKitSecurityManager* seguridad = webkit_web_context_get_security_manager(contexto_.get());
  // Seguro: crypto.randomUUID y crypto.subtle; con CORS: fetch a la nube desde este origen.
  webkit_security_manager_register_uri_scheme_as_secure(seguridad, esquema.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(seguridad, esquema.c_str());
}

bool Shell::navegacion_permitida(std::string_view uri) const {
  if (gtk::empieza(uri, std::string(ORIGEN) + "/") || uri == "about:blank" || uri == "about:srcdoc") return true;
  return std::any_of(marcos_.begin(), marcos_.end(), [&](const std::string& m) { return gtk::empieza(uri, m); });
}

}  // namespace quelma
