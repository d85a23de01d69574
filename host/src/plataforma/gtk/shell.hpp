#pragma once
// Ventanas y vistas web sobre GTK3 y WebKitGTK: la implementación de plataforma::Ventanas.
// Repartida por tema: shell.cpp (ventanas, eventos, carga de página y vigilante de `main`),
// esquema.cpp (archivos de la interfaz), canal.cpp (mensajes de la página), ventana.cpp
// (operaciones de ventana) y dialogos.cpp (diálogos de archivos).
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "nucleo/resultado.hpp"
#include "plataforma/linux/manejadores_glib.hpp"
#include "plataforma/operaciones.hpp"
#include "plataforma/ventanas.hpp"

namespace quelma {

struct Configuracion;
class Despachador;
class Actualizador;
struct VentanaGtk;

inline constexpr std::string_view ESQUEMA = "quelma";
inline constexpr std::string_view ORIGEN = "quelma://app";

// Un archivo servido por el esquema propio.
struct ArchivoServido {
  std::string bytes;
  std::string tipo;
};
// De dónde salen los archivos: en la aplicación, la tabla incrustada; las pruebas ponen los suyos.
using FuenteArchivos = std::function<std::optional<ArchivoServido>(std::string_view ruta)>;
FuenteArchivos fuente_incrustada();

struct OpcionesShell {
  bool automatizacion = false;  // solo al arrancar para las pruebas de punta a punta
  bool depuracion = false;      // inspector web y menú contextual (compilaciones que no son Release)
  std::chrono::milliseconds espera_vigilante{10000};
  FuenteArchivos fuente;
  std::vector<std::string> argumentos;  // para reiniciar el proceso
  // Carpetas de datos de la vista web; vacías: las de WebKit por omisión.
  std::string carpeta_datos_web;
  std::string carpeta_cache_web;
  std::function<void()> al_cerrar_ultima;  // por omisión, sale del bucle de GTK
};

class Shell final : public plataforma::Ventanas {
 public:
  Shell(const Configuracion& configuracion, Despachador& despachador, Actualizador& actualizador,
        OpcionesShell opciones);
  ~Shell() override;
  Shell(const Shell&) = delete;
  Shell& operator=(const Shell&) = delete;

  // Crea la ventana `main` como la declara la configuración (oculta) y carga su página.
  Resultado<void> crear_principal();
  Resultado<void> crear_ventana(const OpcionesVentana& opciones) override;

  // Lo que hace la instancia que corre cuando arrancan el programa otra vez.
  void al_abrir_otra_instancia(const std::vector<std::string>& argumentos, const std::string& directorio);
  void traer_ventana_al_frente();

  // Estado de las ventanas, para las pruebas y el vigilante.
  bool existe(std::string_view etiqueta) const;
  std::optional<bool> es_visible(std::string_view etiqueta) const;
  std::optional<bool> esta_minimizada(std::string_view etiqueta) const;
  std::vector<std::string> etiquetas() const override;
  WebKitWebView* vista(std::string_view etiqueta) const;
  GtkWidget* ventana_gtk(std::string_view etiqueta) const;
  int vigilantes_iniciados() const { return vigilantes_; }

  // Una operación de plataforma ya admitida, por la tabla de operaciones; la respuesta puede
  // llegar después (diálogos, actualizador).
  void ejecutar(const PeticionPlataforma& peticion, plataforma::Contestar responder);

  // plataforma::Ventanas
  plataforma::Ventana* ventana(std::string_view etiqueta) override;
  void emitir(const std::string& evento, const std::string& datos_json, const std::string& origen,
              const std::optional<std::string>& destino) override;
  plataforma::Regreso regreso() override;

 private:
  friend struct EnlacesVista;
  friend struct EnlacesEsquema;
  friend struct EnlacesCanal;
  // esquema.cpp
  void registrar_esquema();
  bool navegacion_permitida(std::string_view uri) const;
  // canal.cpp
  void conectar_canal(VentanaGtk& v);
  void recibir_mensaje(VentanaGtk& v, const std::string& mensaje, const std::function<void(std::string)>& contestar);
  // shell.cpp
  void al_cargar_pagina(VentanaGtk& v, bool termino);
  void vigilar_ventana_principal();
  void al_destruirse(const std::string& etiqueta);
  WebKitWebView* nueva_vista(VentanaGtk& v);
  VentanaGtk* buscar(std::string_view etiqueta) const;

  const Configuracion& configuracion_;
  Despachador& despachador_;
  Actualizador& actualizador_;
  OpcionesShell opciones_;
  // Se suelta después de las vistas: es un miembro y las ventanas se destruyen en el cuerpo.
  ObjetoG<WebKitWebContext> contexto_;
  std::string csp_;
  std::vector<std::string> marcos_;  // orígenes de frame-src, con su "/" final
  std::map<std::string, std::unique_ptr<VentanaGtk>, std::less<>> ventanas_;
  // Quien sigue vivo: los vigilantes y las respuestas que llegan tarde lo consultan en el hilo principal.
  std::shared_ptr<Shell*> vivo_;
  int vigilantes_ = 0;
};

}  // namespace quelma
