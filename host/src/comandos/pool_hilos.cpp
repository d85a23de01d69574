/*
 * Runs queued jobs on a fixed set of threads; one mutex guards the queue, the running count and
 * the stop flag, while the jobs themselves run outside it.
 */
#include "comandos/pool_hilos.hpp"

namespace quelma {

PoolHilos::PoolHilos(std::size_t hilos) {
  if (hilos == 0) hilos = 1;
  for (std::size_t i = 0; i < hilos; ++i) hilos_.emplace_back([this] { bucle(); });
}

PoolHilos::~PoolHilos() {
  {
    // Set under the mutex so no worker misses the wake-up between checking the flag and going to
    // sleep.
    std::lock_guard l(m_);
    parar_ = true;
  }
  hay_trabajo_.notify_all();
  for (auto& h : hilos_) h.join();
}

void PoolHilos::encolar(std::function<void()> trabajo) {
  {
    std::lock_guard l(m_);
    cola_.push_back(std::move(trabajo));
  }
  hay_trabajo_.notify_one();
}

void PoolHilos::esperar_vacio() {
  std::unique_lock l(m_);
  vacio_.wait(l, [this] { return cola_.empty() && corriendo_ == 0; });
}

void PoolHilos::bucle() {
  for (;;) {
    std::function<void()> t;
    {
      std::unique_lock l(m_);
      hay_trabajo_.wait(l, [this] { return parar_ || !cola_.empty(); });
      if (cola_.empty()) return;  // parar_ y nada pendiente
      t = std::move(cola_.front());
      cola_.pop_front();
      // Counted before unlocking, so esperar_vacio cannot take an empty queue for finished work.
      ++corriendo_;
    }
    t();
    {
      std::lock_guard l(m_);
      --corriendo_;
      if (cola_.empty() && corriendo_ == 0) vacio_.notify_all();
    }
  }
}

}  // namespace quelma
