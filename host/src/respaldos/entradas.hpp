#pragma once
// Ayudas de archivos compartidas por las copias y la restauración.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "base/archivos.hpp"
#include "base/manejadores.hpp"
#include "nucleo/resultado.hpp"

namespace quelma::entradas {

inline std::string texto_errno(int e) { return std::generic_category().message(e); }

// Hay una entrada con ese nombre, sea lo que sea (también un enlace roto).
inline bool existe(const std::filesystem::path& p) {
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::symlink_status(p, ec));
}

// Borra un archivo (nunca una carpeta). El error es el texto del sistema de archivos.
inline Resultado<void> borrar(const std::filesystem::path& p) {
  if (::unlink(p.c_str()) != 0) return fallo(texto_errno(errno));
  return {};
}

// Borra la entrada si existe; que no exista no es error.
inline Resultado<void> borrar_si_existe(const std::filesystem::path& p) {
  if (::unlink(p.c_str()) != 0 && errno != ENOENT) return fallo(texto_errno(errno));
  return {};
}

inline std::filesystem::path con_sufijo(const std::filesystem::path& ruta, std::string_view sufijo) {
  std::filesystem::path p = ruta;
  p += std::string(sufijo);
  return p;
}

// Los archivos que el motor deja junto a una base mientras la usa. Uno viejo junto a un archivo
// nuevo del mismo nombre se aplicaría sobre él al abrirlo y lo corrompería.
inline constexpr std::string_view ACOMPANANTES[] = {"-journal", "-wal", "-shm"};

// Borra el archivo y sus acompañantes que existan; el primer fallo responde su texto.
inline Resultado<void> borrar_con_acompanantes(const std::filesystem::path& p) {
  if (auto r = borrar_si_existe(p); !r) return r;
  for (auto s : ACOMPANANTES)
    if (auto r = borrar_si_existe(con_sufijo(p, s)); !r) return r;
  return {};
}

// Tope de lo que se acepta como copia de la base: más que eso no es una base de esta tienda y
// copiarlo llenaría el disco.
inline constexpr std::uint64_t BYTES_MAXIMOS_COPIA = std::uint64_t{8} << 30;

// Los archivos de copias guardan hashes de PIN y datos de clientes: solo el usuario los lee.
inline constexpr mode_t PERMISOS_COPIA = 0600;

// Crea vacío y con permisos de copia el archivo que luego llenará el motor (VACUUM INTO acepta un
// archivo vacío), así nunca existe con permisos más abiertos.
inline Resultado<void> crear_vacio_privado(const std::filesystem::path& p) {
  Descriptor fd(::open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, PERMISOS_COPIA));
  if (!fd) return fallo(texto_errno(errno));
  if (::fchmod(fd.get(), PERMISOS_COPIA) != 0) return fallo(texto_errno(errno));
  if (int e = fd.cerrar(); e != 0) return fallo(texto_errno(e));
  return {};
}

// Los bytes de `origen`, tal cual, en `destino` (creado o vaciado, solo para el usuario). El origen
// debe ser un archivo regular de a lo más BYTES_MAXIMOS_COPIA: se abre sin bloquear, así una tubería
// o un dispositivo se rehúsan al momento en vez de colgar el hilo o llenar el disco. No vuelca a
// disco: cada quien vuelca donde su orden lo pide. El error es el del sistema.
inline Resultado<void> copiar_bytes(const std::filesystem::path& origen, const std::filesystem::path& destino) {
  Descriptor entrada(::open(origen.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (!entrada) return fallo(texto_errno(errno));
  struct stat datos {};
  if (::fstat(entrada.get(), &datos) != 0) return fallo(texto_errno(errno));
  if (S_ISDIR(datos.st_mode)) return fallo(texto_errno(EISDIR));
  if (!S_ISREG(datos.st_mode)) return fallo(archivos::make_error_code(archivos::Fallo::no_regular).message());
  if (static_cast<std::uint64_t>(datos.st_size) > BYTES_MAXIMOS_COPIA)
    return fallo(archivos::make_error_code(archivos::Fallo::muy_grande).message());
  // Un archivo regular nunca hace esperar; se quita O_NONBLOCK por si el sistema lo honrara igual.
  if (::fcntl(entrada.get(), F_SETFL, 0) != 0) return fallo(texto_errno(errno));
  Descriptor salida(::open(destino.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, PERMISOS_COPIA));
  if (!salida) return fallo(texto_errno(errno));
  if (::fchmod(salida.get(), PERMISOS_COPIA) != 0) return fallo(texto_errno(errno));
  std::vector<std::uint8_t> bufer(1 << 20);
  std::uint64_t total = 0;
  for (;;) {
    ssize_t leidos = ::read(entrada.get(), bufer.data(), bufer.size());
    if (leidos < 0) {
      if (errno == EINTR) continue;
      return fallo(texto_errno(errno));
    }
    if (leidos == 0) break;
    // Un archivo que crece mientras se copia tampoco pasa del tope.
    total += static_cast<std::uint64_t>(leidos);
    if (total > BYTES_MAXIMOS_COPIA) return fallo(archivos::make_error_code(archivos::Fallo::muy_grande).message());
    if (auto r = archivos::escribir_todo(salida.get(), std::span(bufer.data(), static_cast<std::size_t>(leidos))); !r)
      return fallo(r.error().message());
  }
  // El cierre también puede informar de una escritura que falló.
  if (int e = salida.cerrar(); e != 0) return fallo(texto_errno(e));
  return {};
}

inline bool empieza_con(std::string_view texto, std::string_view prefijo) {
  return texto.size() >= prefijo.size() && texto.substr(0, prefijo.size()) == prefijo;
}

inline bool termina_con(std::string_view texto, std::string_view sufijo) {
  return texto.size() >= sufijo.size() && texto.substr(texto.size() - sufijo.size()) == sufijo;
}

}  // namespace quelma::entradas
