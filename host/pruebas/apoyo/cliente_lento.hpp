#pragma once
// Un cliente HTTP de pruebas que entrega el manifiesto de una vez y el paquete despacio, trozo a
// trozo, hasta que lo cortan: así una prueba destruye el actualizador a media descarga.
#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "plataforma/actualizador.hpp"

namespace quelma::prueba {

class ClienteLento : public ClienteHttp {
 public:
  ClienteLento(std::string manifiesto_url, std::string manifiesto_json)
      : manifiesto_url_(std::move(manifiesto_url)), manifiesto_json_(std::move(manifiesto_json)) {}

  Resultado<void> traer(const PeticionHttp& p, const std::function<void(std::optional<std::uint64_t>)>& al_empezar,
                        const std::function<Resultado<void>(std::string_view)>& dar) override {
    if (p.url == manifiesto_url_) {
      al_empezar(manifiesto_json_.size());
      return dar(manifiesto_json_);
    }
    al_empezar(std::nullopt);
    for (;;) {
      if (auto r = dar("xxxxxxxx"); !r) return r;
      ++trozos;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

  // Espera a que la descarga lleve `n` trozos.
  void esperar_trozos(int n) const {
    while (trozos < n) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  std::atomic<int> trozos{0};

 private:
  std::string manifiesto_url_;
  std::string manifiesto_json_;
};

}  // namespace quelma::prueba
