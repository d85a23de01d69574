#pragma once
// Una sola instancia por usuario y aplicación: la primera en arrancar es la principal y las que
// arrancan después le entregan su línea de órdenes y terminan. Implementación en plataforma/linux.
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/manejadores.hpp"
#include "nucleo/resultado.hpp"

namespace quelma {

// Lo que un segundo arranque entrega a la instancia que ya corre.
struct OtraInstancia {
  std::vector<std::string> argumentos;
  std::string directorio;
};

// Mientras vive, el bucle de eventos del hilo principal atiende los arranques que llegan a la
// instancia principal; al destruirse deja de atenderlos.
class VigiaInstancias {
 public:
  virtual ~VigiaInstancias() = default;
};

class InstanciaUnica {
 public:
  InstanciaUnica(InstanciaUnica&& otra) noexcept;
  InstanciaUnica& operator=(InstanciaUnica&&) = delete;
  ~InstanciaUnica();

  // Carpeta privada (0700) donde viven el candado y el socket: $XDG_RUNTIME_DIR/<identificador>,
  // o /tmp/<identificador>-<uid> si no hay carpeta de ejecución utilizable. Rechaza una carpeta
  // que no sea del usuario, que sea un enlace o que otros puedan leer o escribir.
  static Resultado<std::filesystem::path> carpeta(std::string_view identificador);

  // Intenta ser la instancia principal. Si ya hay una, le entrega argumentos y directorio y
  // devuelve una instancia con principal() == false (la entrega puede haber fallado: no importa,
  // el segundo arranque termina igual).
  static Resultado<InstanciaUnica> tomar(std::string_view identificador, const OtraInstancia& esta,
                                         std::optional<std::filesystem::path> carpeta_fija = std::nullopt);

  bool principal() const { return static_cast<bool>(escucha_); }
  bool entregado() const { return entregado_; }

  // Descriptor del socket que escucha (para vigilarlo desde el bucle de eventos); -1 si no es principal.
  int descriptor() const { return escucha_.get(); }

  // Acepta una conexión pendiente y lee lo que entrega. Nada si no había nadie o si el mensaje vino
  // mal formado o de otro usuario. No bloquea más de `espera` por conexión.
  std::optional<OtraInstancia> atender(std::chrono::milliseconds espera = std::chrono::milliseconds(1000));

  // Entrega a `al_llegar`, desde el bucle de eventos del hilo principal, cada arranque que llegue.
  // La vigía no debe vivir más que esta instancia ni que lo que `al_llegar` usa. Solo la principal.
  [[nodiscard]] std::unique_ptr<VigiaInstancias> vigilar(std::function<void(const OtraInstancia&)> al_llegar);

 private:
  InstanciaUnica() = default;
  Descriptor candado_;  // se declara antes: se suelta después de dejar de escuchar
  Descriptor escucha_;
  bool entregado_ = false;
  std::filesystem::path socket_;
};

// Formato del mensaje: directorio, NUL, cada argumento seguido de NUL.
std::string codificar_otra_instancia(const OtraInstancia& otra);
std::optional<OtraInstancia> decodificar_otra_instancia(std::string_view datos);

}  // namespace quelma
