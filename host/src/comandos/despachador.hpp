#pragma once
// Admite cada llamada por los permisos de la ventana, empareja el nombre y corre
// el cuerpo: los inmediatos en el hilo que llama, las tareas en grupos de hilos.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace quelma {

class BaseDatos;
struct Configuracion;
class PoolHilos;

struct Respuesta {
  bool ok;
  std::string texto;  // el valor en JSON si ok; si no, el texto plano del error
};
using Responder = std::function<void(Respuesta)>;

class Despachador {
 public:
  Despachador(const Configuracion& configuracion, BaseDatos& base);
  ~Despachador();  // espera las tareas en curso

  // Una llamada de la ventana `ventana`. La respuesta llega por `responder`: enseguida para los
  // inmediatos y los rechazos; desde otro hilo para las tareas.
  void llamar(std::string_view ventana, std::string_view nombre, std::string args_json, Responder responder);

  // Sin la admisión: false si el nombre no es ningún comando.
  bool manejador_comandos(std::string_view nombre, std::string args_json, Responder& responder);

  void esperar_tareas();

 private:
  const Configuracion& configuracion_;
  BaseDatos& base_;
  std::unique_ptr<PoolHilos> bloqueante_;
  std::unique_ptr<PoolHilos> tareas_;
  std::unique_ptr<PoolHilos> en_orden_;  // un solo hilo: lo que llega primero corre primero
};

}  // namespace quelma
