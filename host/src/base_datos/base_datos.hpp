#pragma once
// Estado administrado del host: un candado alrededor de la conexión opcional. No guarda ruta:
// cada comando la deriva otra vez de su argumento `archivo`.
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <optional>
#include <utility>

#include "base_datos/conexion.hpp"
#include "nucleo/resultado.hpp"

namespace quelma {

inline constexpr const char* TEXTO_CONEXION_INUTILIZABLE = "La conexión quedó inutilizable";
inline constexpr const char* TEXTO_BASE_NO_ABIERTA = "La base de datos no está abierta";

class BaseDatos {
 public:
  // Acceso exclusivo a la conexión mientras vive. Si el cuerpo que lo tiene termina por una
  // excepción, el candado queda marcado para siempre: a medio camino la conexión pudo quedar
  // dentro de una transacción o con una migración a medias, y nadie debe volver a usarla.
  class Acceso {
   public:
    Acceso(Acceso&& otro) noexcept : base_(std::exchange(otro.base_, nullptr)), excepciones_(otro.excepciones_) {}
    Acceso& operator=(Acceso&&) = delete;
    ~Acceso() {
      if (!base_) return;
      if (std::uncaught_exceptions() > excepciones_) base_->envenenada_ = true;
      base_->soltar();
    }

    // Vacía cuando no hay base abierta.
    std::optional<Conexion>& conexion() { return base_->conexion_; }

   private:
    friend class BaseDatos;
    explicit Acceso(BaseDatos& base) : base_(&base), excepciones_(std::uncaught_exceptions()) { base.esperar_turno(); }

    BaseDatos* base_;
    int excepciones_;
  };

  BaseDatos() = default;
  BaseDatos(const BaseDatos&) = delete;
  BaseDatos& operator=(const BaseDatos&) = delete;

  // Espera el candado. Si un cuerpo terminó de forma anormal con él tomado: "La conexión quedó inutilizable".
  Resultado<Acceso> tomar() {
    Acceso acceso(*this);
    if (envenenada_) return fallo(TEXTO_CONEXION_INUTILIZABLE);
    return Resultado<Acceso>(std::in_place, std::move(acceso));
  }

  // Toma el candado y exige una conexión abierta (consultar, ejecutar_lote y quienes los imitan).
  Resultado<Acceso> tomar_abierta() {
    auto acceso = tomar();
    if (acceso && !acceso->conexion()) return fallo(TEXTO_BASE_NO_ABIERTA);
    return acceso;
  }

 private:
  // El candado atiende por turno, en el orden en que los hilos lo piden: ninguna espera para siempre
  // detrás de otras. Dos consultas que la interfaz manda juntas pueden tomarlas hilos distintos y
  // contestarse en otro orden; quien necesita que sus partes sean del mismo momento lo comprueba
  // (las respuestas en columnas traen la cuenta de escrituras).
  void esperar_turno() {
    std::unique_lock l(turnos_);
    const std::uint64_t mio = siguiente_++;
    cambio_.wait(l, [&] { return atendido_ == mio; });
  }
  void soltar() {
    {
      std::lock_guard l(turnos_);
      ++atendido_;
    }
    cambio_.notify_all();
  }

  std::mutex turnos_;
  std::condition_variable cambio_;
  std::uint64_t siguiente_ = 0;
  std::uint64_t atendido_ = 0;
  bool envenenada_ = false;
  std::optional<Conexion> conexion_;
};

}  // namespace quelma
