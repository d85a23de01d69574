#pragma once
// Estado administrado del host: un candado alrededor de la conexión opcional.
#include <mutex>

struct sqlite3;

namespace quelma {

class BaseDatos {
 public:
  BaseDatos() = default;
  BaseDatos(const BaseDatos&) = delete;
  BaseDatos& operator=(const BaseDatos&) = delete;

  std::mutex candado;
  bool envenenada = false;       // un cuerpo terminó de forma anormal con el candado tomado
  sqlite3* conexion = nullptr;   // sin conexión hasta abrir_base
};

}  // namespace quelma
