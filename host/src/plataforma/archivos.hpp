#pragma once
// Escritura y lectura cuidadosas de archivos: todo o error, reemplazo que deja el archivo viejo o
// el nuevo (nunca medio), lectura y copia con tope que no se cuelgan en algo que no es un archivo,
// y las pocas operaciones sueltas (borrar, renombrar, crear privado) que el código portable pide.
// Los errores son std::error_code: el número del sistema o los propios de Fallo.
// Implementación en plataforma/linux.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <system_error>

#include "base/manejadores.hpp"

namespace quelma::archivos {

template <class T>
using Resultado = std::expected<T, std::error_code>;

enum class Fallo {
  muy_grande = 1,  // el archivo pasa el tope pedido
  no_regular,      // carpeta, tubería, dispositivo o enlace a uno de ellos
};
const std::error_category& categoria() noexcept;
std::error_code make_error_code(Fallo f) noexcept;

// Permisos al crear, en la notación octal de siempre (0600: solo el usuario lee y escribe).
using Permisos = unsigned;

// La llamada que escribe, con la forma de write(2); las pruebas ponen una que corta o se
// interrumpe. Nula: la del sistema.
using Escritor = std::ptrdiff_t (*)(int, const void*, std::size_t);

// Escribe todos los bytes: sigue tras escrituras cortas y EINTR. Una escritura que no avanza es EIO.
Resultado<void> escribir_todo(int fd, std::span<const std::uint8_t> datos, Escritor escribir = nullptr);
Resultado<void> escribir_todo(int fd, std::string_view datos, Escritor escribir = nullptr);

// fsync del descriptor, reintentando si una señal lo interrumpe.
Resultado<void> sincronizar(int fd);

// fsync de la carpeta: así un archivo creado o renombrado en ella sobrevive a un corte de luz.
Resultado<void> sincronizar_carpeta(const std::filesystem::path& carpeta);

// fsync de lo que haya en la ruta, archivo o carpeta.
Resultado<void> sincronizar_ruta(const std::filesystem::path& ruta);

struct Reemplazo {
  Permisos permisos = 0666;               // antes de la umask
  std::string_view sufijo = ".temporal";  // el temporal es ".<nombre><sufijo>" junto al destino
  // Si falla el fsync de la carpeta tras el cambio de nombre: el contenido ya quedó reemplazado,
  // pero puede no sobrevivir a un corte. Quien no pueda vivir con eso lo pide como error.
  bool carpeta_obligatoria = true;
  Escritor escribir = nullptr;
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

// Crea o vacía `ruta` para escribirla, con `permisos` (antes de la umask). No sigue un enlace
// puesto en su lugar: falla con ELOOP.
Resultado<Descriptor> crear_para_escribir(const std::filesystem::path& ruta, Permisos permisos);

// Crea vacío un archivo que no existía, con `permisos` exactos (sin umask de por medio).
Resultado<void> crear_vacio(const std::filesystem::path& ruta, Permisos permisos);

// Los bytes de `origen`, tal cual, en `destino` (creado o vaciado, con `permisos` exactos). El
// origen debe ser un archivo regular de a lo más `maximo` bytes, también si crece mientras se
// copia: una carpeta da EISDIR, lo demás que no es regular Fallo::no_regular, y pasarse del tope
// Fallo::muy_grande. No vuelca a disco. El cierre también cuenta: puede informar de una escritura
// que falló.
Resultado<void> copiar_acotado(const std::filesystem::path& origen, const std::filesystem::path& destino,
                               std::uint64_t maximo, Permisos permisos);

// Borra un archivo (nunca una carpeta).
Resultado<void> borrar(const std::filesystem::path& ruta);

// Cambia el nombre de un archivo, reemplazando el destino si existe, en un solo paso.
Resultado<void> renombrar(const std::filesystem::path& origen, const std::filesystem::path& destino);

// Crea la carpeta (no sus padres) con acceso solo para el usuario. Que ya exista no es error: no
// se le cambian los permisos.
Resultado<void> crear_carpeta_privada(const std::filesystem::path& carpeta);

}  // namespace quelma::archivos

template <>
struct std::is_error_code_enum<quelma::archivos::Fallo> : std::true_type {};
