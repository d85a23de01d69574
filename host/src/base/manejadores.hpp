#pragma once
// Dueños de los recursos C que hay que liberar a mano: cada uno se libera una sola vez, al salir
// de su alcance, también cuando una función sale temprano por un error.
#include <memory>
#include <utility>

namespace quelma {

// Cierra un descriptor del sistema y devuelve 0 o el número del error. Implementación en
// plataforma/linux: close no se reintenta con EINTR, porque el descriptor ya quedó cerrado.
int cerrar_descriptor(int fd) noexcept;

// Un descriptor de archivo propio; -1 es «ninguno».
class Descriptor {
 public:
  Descriptor() noexcept = default;
  explicit Descriptor(int fd) noexcept : fd_(fd) {}
  Descriptor(Descriptor&& otro) noexcept : fd_(std::exchange(otro.fd_, -1)) {}
  Descriptor& operator=(Descriptor&& otro) noexcept {
    if (this != &otro) reiniciar(std::exchange(otro.fd_, -1));
    return *this;
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() { reiniciar(); }

  [[nodiscard]] int get() const noexcept { return fd_; }
  explicit operator bool() const noexcept { return fd_ >= 0; }

  // Entrega el descriptor sin cerrarlo: desde aquí lo cierra quien lo recibe.
  [[nodiscard]] int soltar() noexcept { return std::exchange(fd_, -1); }

  // Cierra el actual (si hay) y se queda con otro.
  void reiniciar(int fd = -1) noexcept {
    if (fd_ >= 0) (void)cerrar_descriptor(fd_);
    fd_ = fd;
  }

  // Cierra ya y dice cómo fue: tras escribir, un fallo al cerrar puede ser datos perdidos.
  [[nodiscard]] int cerrar() noexcept {
    if (fd_ < 0) return 0;
    return cerrar_descriptor(std::exchange(fd_, -1));
  }

 private:
  int fd_ = -1;
};

// Libera con la función de la biblioteca que dio el puntero (g_object_unref, curl_easy_cleanup...).
template <auto Liberar>
struct Liberador {
  template <class T>
  void operator()(T* p) const noexcept {
    Liberar(p);
  }
};

// Un puntero C propio que se libera con su función: Propio<GBytes, g_bytes_unref>.
template <class T, auto Liberar>
using Propio = std::unique_ptr<T, Liberador<Liberar>>;

// Para las funciones que entregan el recurso por un parámetro de salida (GError** y parecidos):
// f(..., recibir(error)) deja en `error` lo que la función escribió, al terminar la expresión.
template <class Puntero>
class Recibir {
 public:
  explicit Recibir(Puntero& destino) noexcept : destino_(destino) {}
  Recibir(const Recibir&) = delete;
  Recibir& operator=(const Recibir&) = delete;
  ~Recibir() { destino_.reset(crudo_); }
  // NOLINTNEXTLINE(google-explicit-constructor): se usa justamente como argumento T**.
  operator typename Puntero::pointer *() noexcept { return &crudo_; }

 private:
  Puntero& destino_;
  typename Puntero::pointer crudo_ = nullptr;
};

template <class Puntero>
[[nodiscard]] Recibir<Puntero> recibir(Puntero& destino) noexcept {
  return Recibir<Puntero>(destino);
}

}  // namespace quelma
