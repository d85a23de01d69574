#pragma once
// Guardado de un archivo exportado en la ruta que eligió el usuario: solo CSV, PDF y XLSX, con
// tope de tamaño, y el destino se reemplaza solo cuando el contenido nuevo ya está en el disco.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "nucleo/resultado.hpp"

namespace quelma::archivo {

inline constexpr std::size_t TAMANO_MAXIMO = 52'428'800;  // 50 MiB

// Las revisiones previas, en orden y sin tocar el disco: ruta absoluta, extensión permitida,
// tamaño y carpeta más nombre. Errores: ruta_no_valida, extension_no_permitida, archivo_muy_grande.
Resultado<void> revisar(std::string_view ruta, std::size_t tamano);

// Revisa y escribe por un temporal junto al destino (".<nombre>.guardando") que luego lo reemplaza.
// Errores de escritura: archivo_en_uso (acceso negado) o "no_se_pudo_guardar: {mensaje} (os error {n})".
Resultado<void> guardar(std::string_view ruta, std::span<const std::uint8_t> contenido);

}  // namespace quelma::archivo
