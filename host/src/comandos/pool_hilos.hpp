#pragma once
// Grupo fijo de hilos con cola de trabajos.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace quelma {

class PoolHilos {
 public:
  explicit PoolHilos(std::size_t hilos);
  ~PoolHilos();  // termina lo encolado y une los hilos
  PoolHilos(const PoolHilos&) = delete;
  PoolHilos& operator=(const PoolHilos&) = delete;

  void encolar(std::function<void()> trabajo);
  // Espera a que no quede nada en cola ni corriendo.
  void esperar_vacio();

 private:
  void bucle();
  std::mutex m_;
  std::condition_variable hay_trabajo_;
  std::condition_variable vacio_;
  std::deque<std::function<void()>> cola_;
  std::size_t corriendo_ = 0;
  bool parar_ = false;
  std::vector<std::thread> hilos_;
};

}  // namespace quelma
