#pragma once
// Ayudas de archivos compartidas por las copias y la restauración.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "nucleo/resultado.hpp"
#include "plataforma/archivos.hpp"

namespace quelma::entradas {

// Hay una entrada con ese nombre, sea lo que sea (también un enlace roto).
inline bool existe(const std::filesystem::path& p) {
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::symlink_status(p, ec));
}

// Borra un archivo (nunca una carpeta). El error es el texto del sistema de archivos.
inline Resultado<void> borrar(const std::filesystem::path& p) {
  if (auto r = archivos::borrar(p); !r) return fallo(r.error().message());
  return {};
}

// Borra la entrada si existe; que no exista no es error.
inline Resultado<void> borrar_si_existe(const std::filesystem::path& p) {
  if (auto r = archivos::borrar(p); !r && r.error() != std::errc::no_such_file_or_directory)
    return fallo(r.error().message());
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
inline constexpr archivos::Permisos PERMISOS_COPIA = 0600;

// Crea vacío y con permisos de copia el archivo que luego llenará el motor (VACUUM INTO acepta un
// archivo vacío), así nunca existe con permisos más abiertos.
inline Resultado<void> crear_vacio_privado(const std::filesystem::path& p) {
  if (auto r = archivos::crear_vacio(p, PERMISOS_COPIA); !r) return fallo(r.error().message());
  return {};
}

// Los bytes de `origen`, tal cual, en `destino` (creado o vaciado, solo para el usuario). El origen
// debe ser un archivo regular de a lo más BYTES_MAXIMOS_COPIA: se abre sin bloquear, así una tubería
// o un dispositivo se rehúsan al momento en vez de colgar el hilo o llenar el disco. No vuelca a
// disco: cada quien vuelca donde su orden lo pide. El error es el del sistema.
inline Resultado<void> copiar_bytes(const std::filesystem::path& origen, const std::filesystem::path& destino) {
  if (auto r = archivos::copiar_acotado(origen, destino, BYTES_MAXIMOS_COPIA, PERMISOS_COPIA); !r)
    return fallo(r.error().message());
  return {};
}

inline bool empieza_con(std::string_view texto, std::string_view prefijo) {
  return texto.size() >= prefijo.size() && texto.substr(0, prefijo.size()) == prefijo;
}

inline bool termina_con(std::string_view texto, std::string_view sufijo) {
  return texto.size() >= sufijo.size() && texto.substr(texto.size() - sufijo.size()) == sufijo;
}

}  // namespace quelma::entradas
