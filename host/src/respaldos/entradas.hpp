#pragma once
// Ayudas de archivos compartidas por las copias y la restauración.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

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

// Un descriptor que se cierra al salir de su alcance.
struct Descriptor {
  int fd = -1;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

// Los bytes de `origen`, tal cual, en `destino` (creado o vaciado). No vuelca a disco: cada quien
// vuelca donde su orden lo pide. El error es el del sistema.
inline Resultado<void> copiar_bytes(const std::filesystem::path& origen, const std::filesystem::path& destino) {
  Descriptor entrada{::open(origen.c_str(), O_RDONLY | O_CLOEXEC)};
  if (entrada.fd < 0) return fallo(texto_errno(errno));
  Descriptor salida{::open(destino.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)};
  if (salida.fd < 0) return fallo(texto_errno(errno));
  std::vector<char> bufer(1 << 20);
  for (;;) {
    ssize_t leidos = ::read(entrada.fd, bufer.data(), bufer.size());
    if (leidos < 0) {
      if (errno == EINTR) continue;
      return fallo(texto_errno(errno));
    }
    if (leidos == 0) break;
    for (ssize_t escritos = 0; escritos < leidos;) {
      ssize_t n = ::write(salida.fd, bufer.data() + escritos, static_cast<std::size_t>(leidos - escritos));
      if (n < 0) {
        if (errno == EINTR) continue;
        return fallo(texto_errno(errno));
      }
      escritos += n;
    }
  }
  // El cierre también puede informar de una escritura que falló.
  const int fd = salida.fd;
  salida.fd = -1;
  if (::close(fd) != 0) return fallo(texto_errno(errno));
  return {};
}

inline bool empieza_con(std::string_view texto, std::string_view prefijo) {
  return texto.size() >= prefijo.size() && texto.substr(0, prefijo.size()) == prefijo;
}

inline bool termina_con(std::string_view texto, std::string_view sufijo) {
  return texto.size() >= sufijo.size() && texto.substr(texto.size() - sufijo.size()) == sufijo;
}

}  // namespace quelma::entradas
