#pragma once
// Escritura y lectura cuidadosas de archivos: todo o error, reemplazo que deja el archivo viejo o
// el nuevo (nunca medio), y lectura con tope que no se cuelga en algo que no es un archivo.
// Los errores son std::error_code: errno del sistema o los propios de Fallo.
#include <sys/types.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <system_error>

namespace quelma::archivos {

template <class T>
using Resultado = std::expected<T, std::error_code>;

enum class Fallo {
  muy_grande = 1,  // el archivo pasa el tope pedido
  no_regular,      // carpeta, tubería, dispositivo o enlace a uno de ellos
};
const std::error_category& categoria() noexcept;
std::error_code make_error_code(Fallo f) noexcept;

// La llamada que escribe; las pruebas ponen una que corta o se interrumpe.
using Escritor = ssize_t (*)(int, const void*, std::size_t);

// Escribe todos los bytes: sigue tras escrituras cortas y EINTR. Una escritura que no avanza es EIO.
Resultado<void> escribir_todo(int fd, std::span<const std::uint8_t> datos, Escritor escribir = ::write);
Resultado<void> escribir_todo(int fd, std::string_view datos, Escritor escribir = ::write);

// fsync del descriptor, reintentando si una señal lo interrumpe.
Resultado<void> sincronizar(int fd);

// fsync de la carpeta: así un archivo creado o renombrado en ella sobrevive a un corte de luz.
Resultado<void> sincronizar_carpeta(const std::filesystem::path& carpeta);

struct Reemplazo {
  mode_t permisos = 0666;                 // antes de la umask
  std::string_view sufijo = ".temporal";  // el temporal es ".<nombre><sufijo>" junto al destino
  // Si falla el fsync de la carpeta tras el cambio de nombre: el contenido ya quedó reemplazado,
  // pero puede no sobrevivir a un corte. Quien no pueda vivir con eso lo pide como error.
  bool carpeta_obligatoria = true;
  Escritor escribir = ::write;
};

// Escribe en un temporal junto al destino, lo lleva al disco y lo cambia por el destino con rename:
// quien lea ve el archivo viejo o el nuevo entero. Si algo falla el temporal se borra.
Resultado<void> reemplazar(const std::filesystem::path& destino, std::span<const std::uint8_t> contenido,
                           const Reemplazo& opciones = {});
Resultado<void> reemplazar(const std::filesystem::path& destino, std::string_view contenido,
                           const Reemplazo& opciones = {});

// Lee un archivo regular entero si no pasa de `maximo` bytes. Abre sin bloquear y revisa con
// fstat antes de leer: una tubería o un dispositivo dan Fallo::no_regular en vez de colgarse.
Resultado<std::string> leer_acotado(const std::filesystem::path& ruta, std::size_t maximo);

}  // namespace quelma::archivos

template <>
struct std::is_error_code_enum<quelma::archivos::Fallo> : std::true_type {};
