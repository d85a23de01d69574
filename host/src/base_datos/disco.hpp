#pragma once
// Volcado a disco (fsync) de archivos y carpetas. Un corte de luz no debe dejar a medias un
// archivo que ya se dio por escrito, ni perder el nombre nuevo de un archivo renombrado.
#include <filesystem>
#include <system_error>

namespace quelma::disco {

// Vuelca el contenido de un archivo, o las entradas de una carpeta.
std::error_code sincronizar(const std::filesystem::path& ruta);

// Costura para pruebas: las fallas del disco al volcar no se pueden provocar de verdad.
// Devuelve la operación anterior; nullptr vuelve a la real.
using Sincronizador = std::error_code (*)(const std::filesystem::path&);
Sincronizador sustituir_sincronizador(Sincronizador nuevo);

// La operación real, para que una sustituta pueda delegar en ella.
std::error_code sincronizar_de_verdad(const std::filesystem::path& ruta);

}  // namespace quelma::disco
