#pragma once
// Lo que comparten los archivos de plataforma/gtk: la ventana de GTK con su vista y unas ayudas.
// Solo lo incluyen los .cpp de esta carpeta.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <set>
#include <string>
#include <string_view>

#include "plataforma/gtk/shell.hpp"
#include "plataforma/linux/manejadores_glib.hpp"
#include "plataforma/ventanas.hpp"

namespace quelma {

// Una ventana de GTK con su vista de WebKit (ventana.cpp y dialogos.cpp).
struct VentanaGtk final : plataforma::Ventana {
  Shell* shell = nullptr;
  std::string etiqueta;
  GtkWidget* ventana = nullptr;  // la destruye GTK al cerrarse
  WebKitWebView* vista = nullptr;
  ObjetoG<WebKitUserContentManager> contenido;
  std::multiset<std::string> escuchas;  // eventos que escucha la página cargada
  bool minimizada = false;
  // El último clic sobre la vista: arrastrar la ventana necesita el botón, el punto y la hora.
  bool hay_clic = false;
  guint boton = 1;
  gint x_raiz = 0, y_raiz = 0;
  guint32 tiempo = 0;

  void mostrar() override;
  void ocultar() override;
  void cerrar() override;
  void minimizar() override;
  void desminimizar() override;
  void alternar_maximizar() override;
  Resultado<void> arrastrar() override;
  void enfocar() override;
  bool es_visible() const override;
  bool esta_maximizada() const override;
  bool esta_minimizada() const override;
  bool esta_enfocada() const override;
  int factor_escala() const override;
  plataforma::Punto posicion_exterior() const override;
  plataforma::Medida tamano_interior() const override;
  plataforma::Medida tamano_exterior() const override;
  std::string titulo() const override;
  bool tema_oscuro() const override;
  void escuchar(const std::string& evento) override;
  void dejar_de_escuchar(const std::string& evento) override;
  void abrir_dialogo(const OpcionesDialogo& opciones, bool guardar, plataforma::Contestar contestar) override;

 private:
  GtkWindow* gtk() const { return GTK_WINDOW(ventana); }
};

namespace gtk {

std::string texto_json(std::string_view s);
inline bool empieza(std::string_view s, std::string_view prefijo) { return s.starts_with(prefijo); }

// Lleva una función al bucle de GTK (las tareas del despachador contestan desde otros hilos).
void en_hilo_principal(std::function<void()> f);

// Trae la ventana al frente con la hora del servidor de X, para que el gestor de ventanas no lo niegue.
void presentar(GtkWidget* w);

}  // namespace gtk

}  // namespace quelma
