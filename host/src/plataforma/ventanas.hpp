#pragma once
// Ventanas y vistas web tal como las ven las operaciones de plataforma, sin ningún sistema de
// ventanas de por medio. La implementación sobre GTK y WebKitGTK vive en plataforma/gtk.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "nucleo/resultado.hpp"
#include "plataforma/operaciones.hpp"

namespace quelma::plataforma {

// ok con el valor en JSON, o el texto plano del error. Se llama una sola vez.
using Contestar = std::function<void(bool ok, std::string texto)>;

struct Punto {
  int x = 0, y = 0;
};
struct Medida {
  int ancho = 0, alto = 0;
};

// Una ventana con su vista web. Posiciones y medidas en píxeles físicos.
class Ventana {
 public:
  virtual ~Ventana() = default;
  virtual void mostrar() = 0;
  virtual void ocultar() = 0;
  // La ventana puede dejar de existir dentro de la llamada: no se usa después.
  virtual void cerrar() = 0;
  virtual void minimizar() = 0;
  virtual void desminimizar() = 0;
  virtual void alternar_maximizar() = 0;
  // Mueve la ventana con el último clic sobre la vista; error si no hay clic con que hacerlo.
  virtual Resultado<void> arrastrar() = 0;
  // Trae al frente sin mostrar: una ventana oculta sigue oculta.
  virtual void enfocar() = 0;
  [[nodiscard]] virtual bool es_visible() const = 0;
  [[nodiscard]] virtual bool esta_maximizada() const = 0;
  [[nodiscard]] virtual bool esta_minimizada() const = 0;
  [[nodiscard]] virtual bool esta_enfocada() const = 0;
  [[nodiscard]] virtual int factor_escala() const = 0;
  [[nodiscard]] virtual Punto posicion_exterior() const = 0;
  [[nodiscard]] virtual Medida tamano_interior() const = 0;
  [[nodiscard]] virtual Medida tamano_exterior() const = 0;
  [[nodiscard]] virtual std::string titulo() const = 0;
  // El tema con que se pinta la ventana: oscuro o claro.
  [[nodiscard]] virtual bool tema_oscuro() const = 0;
  // Eventos que escucha la página cargada (un mismo evento puede escucharse varias veces).
  virtual void escuchar(const std::string& evento) = 0;
  virtual void dejar_de_escuchar(const std::string& evento) = 0;
  // Diálogo de archivos modal sobre esta ventana: contesta la ruta, la lista de rutas o null.
  virtual void abrir_dialogo(const OpcionesDialogo& opciones, bool guardar, Contestar contestar) = 0;
};

class Ventanas;

// Lo que un hilo aparte se lleva para volver al hilo de las ventanas. Es una copia que no apunta a
// las ventanas, así que se puede usar aunque se hayan destruido: `al_principal` corre siempre y
// `con_ventanas` no corre si para entonces ya no existen.
struct Regreso {
  std::function<void(std::function<void()>)> al_principal;
  std::function<void(std::function<void(Ventanas&)>)> con_ventanas;
};

// Todas las ventanas de la aplicación y lo que el sistema de ventanas da a todas.
class Ventanas {
 public:
  virtual ~Ventanas() = default;
  // Nulo si no existe.
  virtual Ventana* ventana(std::string_view etiqueta) = 0;
  [[nodiscard]] virtual std::vector<std::string> etiquetas() const = 0;
  virtual Resultado<void> crear_ventana(const OpcionesVentana& opciones) = 0;
  // Entrega el evento a las páginas que lo escuchan (solo a `destino` si viene).
  virtual void emitir(const std::string& evento, const std::string& datos_json, const std::string& origen,
                      const std::optional<std::string>& destino) = 0;
  // Para volver al hilo de las ventanas desde otro hilo; ver Regreso.
  virtual Regreso regreso() = 0;
};

}  // namespace quelma::plataforma
