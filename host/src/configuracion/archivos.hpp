#pragma once
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace quelma {

// Un archivo de la interfaz guardado comprimido con Brotli dentro del ejecutable.
struct ArchivoEmbebido {
  std::string_view ruta;  // absoluta, p. ej. "/index.html"
  std::span<const unsigned char> comprimido;
  std::size_t tamano;  // bytes ya descomprimido
};

std::span<const ArchivoEmbebido> archivos_embebidos();

// Busca por ruta con los respaldos: vacía -> /index.html; ruta, ruta+".html",
// ruta+"/index.html" y al final /index.html. Nulo solo si no hay /index.html.
const ArchivoEmbebido* buscar_archivo(std::string_view ruta);

// Se descomprime al servir; nada queda descomprimido en memoria.
std::string descomprimir(const ArchivoEmbebido& archivo);

// Tipo MIME por extensión, para la respuesta del esquema propio.
std::string_view tipo_mime(std::string_view ruta);

}  // namespace quelma
