/*
 * Finds embedded interface files by path, unpacks them on request and names their MIME type.
 * Lookup returns a pointer to the embedded entry, and each unpacking builds a fresh string from
 * it.
 */
#include "configuracion/archivos.hpp"

#include <brotli/decode.h>

#include <stdexcept>

namespace quelma {

namespace {
const ArchivoEmbebido* exacto(std::string_view ruta) {
  for (const auto& a : archivos_embebidos())
    if (a.ruta == ruta) return &a;
  return nullptr;
}
}  // namespace

const ArchivoEmbebido* buscar_archivo(std::string_view ruta) {
  if (ruta.empty()) ruta = "/index.html";
  std::string r(ruta);
  if (auto* a = exacto(r)) return a;
  if (auto* a = exacto(r + ".html")) return a;
  std::string con_indice = r;
  // Drops one final slash to avoid a double one: "/ayuda/" ends up trying "/ayuda/index.html", and
  // "/" tries "/index.html".
  if (!con_indice.empty() && con_indice.back() == '/') con_indice.pop_back();
  if (auto* a = exacto(con_indice + "/index.html")) return a;
  return exacto("/index.html");
}

std::string descomprimir(const ArchivoEmbebido& archivo) {
  std::string salida(archivo.tamano, '\0');
  // Goes in as the buffer's capacity and comes back as the bytes written, which is how output
  // shorter than the recorded size is noticed below.
  size_t tam = salida.size();
  auto r = BrotliDecoderDecompress(archivo.comprimido.size(), archivo.comprimido.data(), &tam,
                                   reinterpret_cast<uint8_t*>(salida.data()));
  if (r != BROTLI_DECODER_RESULT_SUCCESS || tam != archivo.tamano)
    throw std::runtime_error("archivo embebido dañado: " + std::string(archivo.ruta));
  return salida;
}

// Suffixes are compared case-sensitively, so "A.PNG" gets the generic type at the end.
std::string_view tipo_mime(std::string_view ruta) {
  auto termina = [&](std::string_view ext) { return ruta.ends_with(ext); };
  if (termina(".html")) return "text/html; charset=utf-8";
  if (termina(".js") || termina(".mjs")) return "text/javascript; charset=utf-8";
  if (termina(".css")) return "text/css; charset=utf-8";
  if (termina(".woff2")) return "font/woff2";
  if (termina(".woff")) return "font/woff";
  if (termina(".svg")) return "image/svg+xml";
  if (termina(".png")) return "image/png";
  if (termina(".ico")) return "image/x-icon";
  if (termina(".json")) return "application/json";
  if (termina(".wasm")) return "application/wasm";
  return "application/octet-stream";
}

}  // namespace quelma
