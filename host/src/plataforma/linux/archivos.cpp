// Las ayudas de archivos sobre las llamadas POSIX.
#include "plataforma/archivos.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "base/manejadores.hpp"

namespace quelma {

// Reads, writes, copies and replaces files through POSIX calls, returning each failure as an error
// code instead of throwing it. Errors from the system carry errno in the generic category, while
// the two refusals that have no errno, too large and not a regular file, use a category of their
// own. Interrupted reads, writes and syncs are retried in shared helpers. Replacing a file goes
// through a temporary, a sync, a rename and a folder sync, in that order, whereas copying writes
// straight into the destination.
int cerrar_descriptor(int fd) noexcept { return ::close(fd) == 0 ? 0 : errno; }

}  // namespace quelma

namespace quelma::archivos {

namespace {

std::unexpected<std::error_code> error_sistema(int codigo) {
  return std::unexpected(std::error_code(codigo, std::generic_category()));
}

// Gives text to the Fallo values; a number outside them falls through the switch to the general
// message.
class Categoria final : public std::error_category {
 public:
  const char* name() const noexcept override { return "quelma.archivos"; }
  std::string message(int codigo) const override {
    switch (static_cast<Fallo>(codigo)) {
      case Fallo::muy_grande:
        return "el archivo pasa del tamaño permitido";
      case Fallo::no_regular:
        return "no es un archivo regular";
    }
    return "error de archivo";
  }
};

// Una lectura, repetida si una señal la corta: los bytes leídos, 0 al fin del archivo.
Resultado<std::size_t> leer_parte(int fd, void* destino, std::size_t n) {
  for (;;) {
    ssize_t leidos = ::read(fd, destino, n);
    if (leidos >= 0) return static_cast<std::size_t>(leidos);
    if (errno != EINTR) return error_sistema(errno);
  }
}

}  // namespace

// Error categories compare by address, so every code must refer to this single object for
// comparisons to work.
const std::error_category& categoria() noexcept {
  static const Categoria unica;
  return unica;
}

std::error_code make_error_code(Fallo f) noexcept { return {static_cast<int>(f), categoria()}; }

// Escritor se declara sin ssize_t para no sacar los tipos POSIX a la interfaz.
static_assert(std::is_same_v<ssize_t, std::ptrdiff_t>, "Escritor tiene la forma de write");

// Loops because a write may accept fewer bytes than asked: with 10 pending and 4 accepted, the
// next turn offers the remaining 6. An empty input succeeds without calling the writer. A null
// escribir means the system's write; a replacement must follow the same contract, returning -1 and
// setting errno on failure.
Resultado<void> escribir_todo(int fd, std::span<const std::uint8_t> datos, Escritor escribir) {
  if (!escribir) escribir = ::write;
  while (!datos.empty()) {
    ssize_t n = escribir(fd, datos.data(), datos.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return error_sistema(errno);
    }
    // write nunca debería devolver 0 con bytes pendientes; reintentar sería un ciclo sin fin.
    if (n == 0) return error_sistema(EIO);
    datos = datos.subspan(static_cast<std::size_t>(n));
  }
  return {};
}

Resultado<void> escribir_todo(int fd, std::string_view datos, Escritor escribir) {
  return escribir_todo(fd, std::span(reinterpret_cast<const std::uint8_t*>(datos.data()), datos.size()), escribir);
}

Resultado<void> sincronizar(int fd) {
  while (::fsync(fd) != 0) {
    if (errno != EINTR) return error_sistema(errno);
  }
  return {};
}

// Syncing the folder is what makes a rename or a new entry in it survive a power cut; syncing the
// file alone covers its content, not its name.
Resultado<void> sincronizar_carpeta(const std::filesystem::path& carpeta) {
  Descriptor fd(::open(carpeta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd) return error_sistema(errno);
  return sincronizar(fd.get());
}

Resultado<void> sincronizar_ruta(const std::filesystem::path& ruta) {
  Descriptor fd(::open(ruta.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) return error_sistema(errno);
  return sincronizar(fd.get());
}

// Readers of destino see either the old content or the whole new one, because the new bytes become
// visible only through the rename. Any failure before that removes the temporary and leaves
// destino as it was.
Resultado<void> reemplazar(const std::filesystem::path& destino, std::span<const std::uint8_t> contenido,
                           const Reemplazo& opciones) {
  // A bare name such as "a.txt" has no parent, so "." is used. The temporary sits in the same
  // folder because rename cannot cross file systems: "datos/a.txt" with suffix ".tmp" gives
  // "datos/.a.txt.tmp".
  const std::filesystem::path carpeta = destino.parent_path().empty() ? "." : destino.parent_path();
  const std::filesystem::path temporal = carpeta / ("." + destino.filename().string() + std::string(opciones.sufijo));
  // Un temporal que dejó una caída se quita antes; así O_EXCL nunca sigue un enlace puesto en su lugar.
  if (::unlink(temporal.c_str()) != 0 && errno != ENOENT) return error_sistema(errno);
  Descriptor fd(::open(temporal.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, opciones.permisos));
  if (!fd) return error_sistema(errno);
  auto hecho = escribir_todo(fd.get(), contenido, opciones.escribir);
  // Must come before the rename; otherwise a power cut could leave the final name pointing at
  // content that never reached the disk.
  if (hecho) hecho = sincronizar(fd.get());
  // Closing can report a delayed write error, so it is checked before the rename, but it never
  // hides an earlier failure.
  if (int e = fd.cerrar(); e != 0 && hecho) hecho = error_sistema(e);
  if (hecho && ::rename(temporal.c_str(), destino.c_str()) != 0) hecho = error_sistema(errno);
  if (!hecho) {
    ::unlink(temporal.c_str());
    return hecho;
  }
  auto carpeta_lista = sincronizar_carpeta(carpeta);
  // By now destino already has the new content; an error returned here means its durability is in
  // doubt, not that the replacement was undone.
  if (!carpeta_lista && opciones.carpeta_obligatoria) return carpeta_lista;
  return {};
}

Resultado<void> reemplazar(const std::filesystem::path& destino, std::string_view contenido,
                           const Reemplazo& opciones) {
  return reemplazar(destino, std::span(reinterpret_cast<const std::uint8_t*>(contenido.data()), contenido.size()),
                    opciones);
}

Resultado<std::string> leer_acotado(const std::filesystem::path& ruta, std::size_t maximo) {
  // O_NONBLOCK: abrir una tubería sin escritor o ciertos dispositivos no espera a nadie.
  Descriptor fd(::open(ruta.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (!fd) return error_sistema(errno);
  struct stat datos {};
  // Asks about the open descriptor, not the path, so the checks apply to the same file that is
  // read below.
  if (::fstat(fd.get(), &datos) != 0) return error_sistema(errno);
  if (!S_ISREG(datos.st_mode)) return std::unexpected(make_error_code(Fallo::no_regular));
  if (datos.st_size < 0 || static_cast<std::uintmax_t>(datos.st_size) > maximo)
    return std::unexpected(make_error_code(Fallo::muy_grande));
  // El tamaño puede cambiar mientras se lee: se lee hasta el fin y un byte de más delata que creció.
  std::string texto(static_cast<std::size_t>(datos.st_size), '\0');
  std::size_t leidos = 0;
  for (;;) {
    if (leidos == texto.size()) {
      // A full buffer larger than maximo means the extra byte was really read, so the file passed
      // the limit.
      if (texto.size() > maximo) return std::unexpected(make_error_code(Fallo::muy_grande));
      // Crece al doble (los de /proc dicen medir 0) sin pasar del tope más el byte delator.
      const std::size_t tope = maximo < SIZE_MAX ? maximo + 1 : maximo;
      // With a 10-byte file and maximo 100, the first read fills 10, the buffer grows to min(101,
      // 10 + 4096) = 101, and the next read returns 0, which ends the loop. The text is then cut
      // back to 10.
      texto.resize(std::min(tope, texto.size() + std::max<std::size_t>(texto.size(), 4096)));
    }
    auto n = leer_parte(fd.get(), texto.data() + leidos, texto.size() - leidos);
    if (!n) return std::unexpected(n.error());
    if (*n == 0) break;
    leidos += *n;
  }
  if (leidos > maximo) return std::unexpected(make_error_code(Fallo::muy_grande));
  texto.resize(leidos);
  return texto;
}

// Empties an existing file, and fails if the last part of the path is a link. permisos counts only
// when the file is created, and the umask trims it. The caller owns the returned descriptor.
Resultado<Descriptor> crear_para_escribir(const std::filesystem::path& ruta, Permisos permisos) {
  Descriptor fd(::open(ruta.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, permisos));
  if (!fd) return error_sistema(errno);
  return fd;
}

Resultado<void> crear_vacio(const std::filesystem::path& ruta, Permisos permisos) {
  // O_EXCL makes an existing path fail with EEXIST, leaving its content untouched.
  Descriptor fd(::open(ruta.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, permisos));
  if (!fd) return error_sistema(errno);
  // fchmod: la umask no recorta los permisos pedidos.
  if (::fchmod(fd.get(), permisos) != 0) return error_sistema(errno);
  if (int e = fd.cerrar(); e != 0) return error_sistema(e);
  return {};
}

Resultado<void> copiar_acotado(const std::filesystem::path& origen, const std::filesystem::path& destino,
                               std::uint64_t maximo, Permisos permisos) {
  Descriptor entrada(::open(origen.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (!entrada) return error_sistema(errno);
  struct stat datos {};
  if (::fstat(entrada.get(), &datos) != 0) return error_sistema(errno);
  // A folder gets the system's own EISDIR, so callers can tell it from pipes and devices, which
  // give no_regular.
  if (S_ISDIR(datos.st_mode)) return error_sistema(EISDIR);
  if (!S_ISREG(datos.st_mode)) return std::unexpected(make_error_code(Fallo::no_regular));
  if (static_cast<std::uint64_t>(datos.st_size) > maximo) return std::unexpected(make_error_code(Fallo::muy_grande));
  // Un archivo regular nunca hace esperar; se quita O_NONBLOCK por si el sistema lo honrara igual.
  if (::fcntl(entrada.get(), F_SETFL, 0) != 0) return error_sistema(errno);
  // Opened after the checks on the source, so a source rejected there does not empty destino. From
  // here on the old content is gone, and a later failure leaves a partial copy in place.
  Descriptor salida(::open(destino.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, permisos));
  if (!salida) return error_sistema(errno);
  // Sets the mode even when destino already existed, a case in which open ignores permisos.
  if (::fchmod(salida.get(), permisos) != 0) return error_sistema(errno);
  std::vector<std::uint8_t> bufer(1 << 20);
  std::uint64_t total = 0;
  for (;;) {
    auto leidos = leer_parte(entrada.get(), bufer.data(), bufer.size());
    if (!leidos) return std::unexpected(leidos.error());
    if (*leidos == 0) break;
    // Un archivo que crece mientras se copia tampoco pasa del tope.
    total += *leidos;
    if (total > maximo) return std::unexpected(make_error_code(Fallo::muy_grande));
    if (auto r = escribir_todo(salida.get(), std::span(bufer.data(), *leidos)); !r) return r;
  }
  if (int e = salida.cerrar(); e != 0) return error_sistema(e);
  return {};
}

Resultado<void> borrar(const std::filesystem::path& ruta) {
  if (::unlink(ruta.c_str()) != 0) return error_sistema(errno);
  return {};
}

// Replaces an existing file at destino in one step; across file systems it fails with EXDEV, since
// there is no copy to fall back on.
Resultado<void> renombrar(const std::filesystem::path& origen, const std::filesystem::path& destino) {
  if (::rename(origen.c_str(), destino.c_str()) != 0) return error_sistema(errno);
  return {};
}

Resultado<void> crear_carpeta_privada(const std::filesystem::path& carpeta) {
  // An existing path counts as success and keeps its permissions; mode 0700 applies only to a
  // folder created here. The parent must already exist.
  if (::mkdir(carpeta.c_str(), 0700) != 0 && errno != EEXIST) return error_sistema(errno);
  return {};
}

}  // namespace quelma::archivos
