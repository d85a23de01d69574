#pragma once
// Ventanas y vistas web sobre GTK3 y WebKitGTK: el esquema propio que sirve los archivos de la
// interfaz, el canal de llamadas de la página, las operaciones de ventana, los eventos entre
// ventanas, los diálogos de archivos, el manejador de carga de página y el vigilante de `main`.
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
#include "plataforma/operaciones.hpp"

typedef struct _GtkWidget GtkWidget;
typedef struct _WebKitWebContext WebKitWebContext;
typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitUserContentManager WebKitUserContentManager;

namespace quelma {

struct Configuracion;
class Despachador;
class Actualizador;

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

class Shell {
 public:
  Shell(const Configuracion& configuracion, Despachador& despachador, Actualizador& actualizador, OpcionesShell opciones);
  ~Shell();
  Shell(const Shell&) = delete;
  Shell& operator=(const Shell&) = delete;

  // Crea la ventana `main` como la declara la configuración (oculta) y carga su página.
  Resultado<void> crear_principal();
  Resultado<void> crear_ventana(const OpcionesVentana& opciones);

  // Lo que hace la instancia que corre cuando arrancan el programa otra vez.
  void al_abrir_otra_instancia(const std::vector<std::string>& argumentos, const std::string& directorio);
  void traer_ventana_al_frente();

  // Estado de las ventanas, para las pruebas y el vigilante.
  bool existe(std::string_view etiqueta) const;
  std::optional<bool> es_visible(std::string_view etiqueta) const;
  std::optional<bool> esta_minimizada(std::string_view etiqueta) const;
  std::vector<std::string> etiquetas() const;
  WebKitWebView* vista(std::string_view etiqueta) const;
  GtkWidget* ventana_gtk(std::string_view etiqueta) const;
  int vigilantes_iniciados() const { return vigilantes_; }

  // Una operación de plataforma ya admitida; la respuesta puede llegar después (diálogos).
  void ejecutar(const PeticionPlataforma& peticion, std::function<void(bool ok, std::string texto)> responder);

  struct Ventana;

 private:
  friend struct Enlaces;
  void recibir_mensaje(Ventana& v, std::string mensaje, std::function<void(std::string)> contestar);
  void al_cargar_pagina(Ventana& v, bool termino);
  void vigilar_ventana_principal();
  void al_destruirse(const std::string& etiqueta);
  void emitir(const std::string& evento, const std::string& datos_json, const std::string& origen,
              const std::optional<std::string>& destino);
  WebKitWebView* nueva_vista(Ventana& v);
  Ventana* buscar(std::string_view etiqueta) const;
  bool navegacion_permitida(std::string_view etiqueta, std::string_view uri) const;
  void abrir_dialogo(Ventana& v, const PeticionPlataforma& p, std::function<void(bool, std::string)> responder);

  const Configuracion& configuracion_;
  Despachador& despachador_;
  Actualizador& actualizador_;
  OpcionesShell opciones_;
  WebKitWebContext* contexto_ = nullptr;
  std::string csp_;
  std::string csp_registro_;
  std::vector<std::string> marcos_;  // orígenes de frame-src, con su "/" final
  std::map<std::string, std::unique_ptr<Ventana>, std::less<>> ventanas_;
  // Quien sigue vivo: los vigilantes y las respuestas que llegan tarde lo consultan en el hilo principal.
  std::shared_ptr<Shell*> vivo_;
  int vigilantes_ = 0;
};

}  // namespace quelma
