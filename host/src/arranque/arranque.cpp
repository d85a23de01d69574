#include "arranque/arranque.hpp"

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>

#include "ajustes.hpp"
#include "base_datos/base_datos.hpp"
#include "comandos/despachador.hpp"
#include "configuracion/configuracion.hpp"
#include "plataforma/actualizador.hpp"
#include "plataforma/gtk/shell.hpp"
#include "plataforma/instancia.hpp"

extern char** environ;

namespace quelma {

namespace fs = std::filesystem;

#ifndef QUELMA_DEPURACION
#define QUELMA_DEPURACION 0
#endif

namespace {

constexpr size_t PILA_CONTEXTO = size_t{8} * 1024 * 1024;

struct SalidaContexto {
  std::optional<std::uint16_t> puerto_nube_de_prueba;
  std::optional<Resultado<Configuracion>> resultado;
};

// Armar la configuración pide mucha pila: corre en un hilo propio de 8 MiB.
void* hilo_contexto(void* datos) {
  auto* salida = static_cast<SalidaContexto*>(datos);
  salida->resultado.emplace(contexto_generado(salida->puerto_nube_de_prueba));
  return nullptr;
}

// Las variables WEBKIT_INSPECTOR_* abren un inspector remoto: fuera de las pruebas no deben quedar.
void limpiar_inspector() {
  std::vector<std::string> nombres;
  for (char** e = environ; e && *e; ++e) {
    std::string_view v(*e);
    if (v.starts_with("WEBKIT_INSPECTOR_")) nombres.emplace_back(v.substr(0, v.find('=')));
  }
  for (const auto& n : nombres) unsetenv(n.c_str());
}

std::string carpeta_xdg(const char* variable, const char* omision) {
  const char* v = std::getenv(variable);
  if (v && *v && fs::path(v).is_absolute()) return v;
  const char* casa = std::getenv("HOME");
  return std::string(casa ? casa : "/tmp") + "/" + omision;
}

}  // namespace

bool arranque_automatizado(const std::vector<std::string>& argumentos, const char* variable) {
  bool bandera = false;
  for (const auto& a : argumentos)
    if (a == "--automation") bandera = true;
  return bandera && variable && std::strcmp(variable, "1") == 0;
}

std::string carpeta_zonas_icu() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  fs::path dir = exe.parent_path() / "zonas_icu";
  return fs::exists(dir / "zoneinfo64.res", ec) ? dir.string() : std::string();
}

int run(int argc, char** argv) {
  std::vector<std::string> argumentos(argv, argv + argc);
  const bool automatizacion = arranque_automatizado(argumentos, std::getenv("QUELMA_AUTOMATIZACION"));
  if (!automatizacion) limpiar_inspector();
  // ICU de la vista web lee aquí los datos de zonas horarias; los procesos web heredan la variable.
  if (auto zonas = carpeta_zonas_icu(); !zonas.empty()) setenv("ICU_TIMEZONE_FILES_DIR", zonas.c_str(), 1);

  // 1. Instancia única, por el identificador de la aplicación. Un segundo arranque entrega su
  // línea de órdenes y su carpeta y termina con 0, se haya entregado o no.
  OtraInstancia esta;
  esta.argumentos = argumentos;
  std::error_code ec;
  esta.directorio = fs::current_path(ec).string();
  auto instancia = InstanciaUnica::tomar(ajustes::identificador, esta);
  if (!instancia) {
    std::cerr << "no se pudo iniciar Quelma: " << instancia.error() << "\n";
    return 1;
  }
  if (!instancia->principal()) return 0;

  // 2. Estado administrado: la base de datos, todavía sin conexión.
  BaseDatos base;

  // 3. Configuración incorporada, en su hilo de 8 MiB; el hilo principal la espera. Solo un arranque
  // automatizado puede traer la nube local de su prueba (así varias pruebas corren a la vez).
  SalidaContexto salida;
  if (automatizacion) {
    auto puerto = puerto_nube_de_prueba(std::getenv("QUELMA_NUBE_LOCAL"));
    if (!puerto) {
      std::cerr << "no se pudo iniciar Quelma: " << puerto.error() << "\n";
      return 1;
    }
    salida.puerto_nube_de_prueba = *puerto;
  }
  pthread_attr_t atributos;
  pthread_t hilo;
  bool creado = pthread_attr_init(&atributos) == 0;
  if (creado) {
    // Los atributos se sueltan también cuando el hilo no se pudo crear.
    creado = pthread_attr_setstacksize(&atributos, PILA_CONTEXTO) == 0 &&
             pthread_create(&hilo, &atributos, &hilo_contexto, &salida) == 0;
    pthread_attr_destroy(&atributos);
  }
  if (!creado) {
    std::cerr << "unable to create thread with 8MiB stack\n";
    return 1;
  }
  pthread_join(hilo, nullptr);
  if (!salida.resultado || !*salida.resultado) {
    std::cerr << (salida.resultado ? salida.resultado->error() : std::string("la configuración no se armó")) << "\n";
    return 1;
  }
  const Configuracion configuracion = std::move(**salida.resultado);

  // 4. Servicios de la plataforma: diálogos (en el shell), actualizador, proceso y abridor.
  Actualizador actualizador(configuracion.actualizador);

  // 5 y 6. El manejador de carga de página vive en el shell; el despachador atiende las llamadas.
  Despachador despachador(configuracion, base);

  // 7. La aplicación: GTK, la ventana `main` oculta y el bucle de eventos.
  if (!gtk_init_check(&argc, &argv)) {
    std::cerr << "no se pudo iniciar Quelma: no se pudo abrir la pantalla\n";
    return 1;
  }
  OpcionesShell opciones;
  opciones.automatizacion = automatizacion;
  // Las compilaciones Release apagan el inspector web y el menú contextual.
  opciones.depuracion = QUELMA_DEPURACION != 0;
  opciones.argumentos = argumentos;
  // Los datos de la vista web (almacenamiento local del tema) van en la carpeta privada de la aplicación.
  const std::string carpeta_app = carpeta_xdg("XDG_DATA_HOME", ".local/share") + "/" + configuracion.identificador;
  fs::create_directories(fs::path(carpeta_app).parent_path(), ec);
  mkdir(carpeta_app.c_str(), 0700);
  opciones.carpeta_datos_web = carpeta_app + "/web";
  opciones.carpeta_cache_web = carpeta_xdg("XDG_CACHE_HOME", ".cache") + "/" + configuracion.identificador + "/web";
  {
    Shell shell(configuracion, despachador, actualizador, std::move(opciones));
    if (auto r = shell.crear_principal(); !r) {
      std::cerr << "no se pudo iniciar Quelma: " << r.error() << "\n";
      return 1;
    }
    using Par = std::pair<InstanciaUnica*, Shell*>;
    const guint vigia = g_unix_fd_add_full(
        G_PRIORITY_DEFAULT, instancia->descriptor(), G_IO_IN,
        +[](gint, GIOCondition, gpointer datos) -> gboolean {
          auto* par = static_cast<Par*>(datos);
          if (auto otra = par->first->atender())
            par->second->al_abrir_otra_instancia(otra->argumentos, otra->directorio);
          return G_SOURCE_CONTINUE;
        },
        new Par(&*instancia, &shell), +[](gpointer datos) { delete static_cast<Par*>(datos); });
    gtk_main();
    // El shell muere al salir de este bloque: la vigía de otras instancias se quita antes.
    g_source_remove(vigia);
  }
  return 0;
}

}  // namespace quelma
