// Las operaciones sobre una ventana de GTK.
#include <gtk/gtk.h>

#include "plataforma/gtk/interno.hpp"

namespace quelma {

void VentanaGtk::mostrar() { gtk_widget_show(ventana); }

// Only hides: the page keeps running and the window stays registered under its label.
void VentanaGtk::ocultar() { gtk_widget_hide(ventana); }

// The two paths differ in timing. gtk_window_close queues a delete event and returns with this
// object intact; gtk_widget_destroy runs the destroy handler right away, which frees this object,
// so no member may be touched after it.
void VentanaGtk::cerrar() {
  // Una ventana que nunca se mostró no tiene ventana de GDK y gtk_window_close no haría nada.
  if (gtk_widget_get_realized(ventana))
    gtk_window_close(gtk());
  else
    gtk_widget_destroy(ventana);
}

// Only a request: minimizada changes later, when the window state event arrives.
void VentanaGtk::minimizar() { gtk_window_iconify(gtk()); }

void VentanaGtk::desminimizar() { gtk_window_deiconify(gtk()); }

void VentanaGtk::alternar_maximizar() {
  if (gtk_window_is_maximized(gtk()))
    gtk_window_unmaximize(gtk());
  else
    gtk_window_maximize(gtk());
}

Resultado<void> VentanaGtk::arrastrar() {
  if (!hay_clic) return fallo("No hay un clic con el que arrastrar la ventana");
  gtk_window_begin_move_drag(gtk(), static_cast<gint>(boton), x_raiz, y_raiz, tiempo);
  // Each press serves for one drag; the window manager may take over the pointer, and the release
  // might never reach the view.
  hay_clic = false;
  return {};
}

// A hidden window is left hidden instead of being shown by presenting it.
void VentanaGtk::enfocar() {
  if (gtk_widget_get_visible(ventana)) gtk::presentar(ventana);
}

bool VentanaGtk::es_visible() const { return gtk_widget_get_visible(ventana) != FALSE; }
bool VentanaGtk::esta_maximizada() const { return gtk_window_is_maximized(gtk()) != FALSE; }
bool VentanaGtk::esta_minimizada() const { return minimizada; }
bool VentanaGtk::esta_enfocada() const { return gtk_window_is_active(gtk()) != FALSE; }
int VentanaGtk::factor_escala() const { return gtk_widget_get_scale_factor(ventana); }

// GTK works in logical units and callers get device pixels: at scale 2, (100, 50) becomes (200,
// 100).
plataforma::Punto VentanaGtk::posicion_exterior() const {
  const int escala = factor_escala();
  gint x = 0, y = 0;
  gtk_window_get_position(gtk(), &x, &y);
  return {x * escala, y * escala};
}

plataforma::Medida VentanaGtk::tamano_interior() const {
  const int escala = factor_escala();
  GtkWidget* v = GTK_WIDGET(vista);
  int ancho = gtk_widget_get_allocated_width(v), alto = gtk_widget_get_allocated_height(v);
  // Before its first allocation the view measures 1 by 1, so the window's size stands in for it.
  if (ancho <= 1 || alto <= 1) gtk_window_get_size(gtk(), &ancho, &alto);  // aún sin asignar (oculta)
  return {ancho * escala, alto * escala};
}

plataforma::Medida VentanaGtk::tamano_exterior() const {
  const int escala = factor_escala();
  gint ancho = 0, alto = 0;
  gtk_window_get_size(gtk(), &ancho, &alto);
  return {ancho * escala, alto * escala};
}

std::string VentanaGtk::titulo() const {
  const char* t = gtk_window_get_title(gtk());
  // An unset title is null in GTK, and building a string from null isn't allowed.
  return t ? t : "";
}

bool VentanaGtk::tema_oscuro() const {
  gboolean oscuro = FALSE;
  g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &oscuro, nullptr);
  return oscuro != FALSE;
}

// Repeats are kept: after two registrations and one removal, the page still receives the event.
void VentanaGtk::escuchar(const std::string& evento) { escuchas.insert(evento); }

void VentanaGtk::dejar_de_escuchar(const std::string& evento) {
  // Quita una sola: la página pudo registrar el mismo evento más de una vez.
  if (auto it = escuchas.find(evento); it != escuchas.end()) escuchas.erase(it);
}

}  // namespace quelma
