#include "arranque/arranque.hpp"

#include <gtk/gtk.h>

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
#include "plataforma/archivos.hpp"
#include "plataforma/gtk/shell.hpp"
#include "plataforma/instancia.hpp"
#include "plataforma/proceso.hpp"
#include "plataforma/sistema.hpp"

namespace quelma {

namespace fs = std::filesystem;

#ifndef QUELMA_DEPURACION
#define QUELMA_DEPURACION 0
#endif

namespace {

constexpr size_t PILA_CONTEXTO = size_t{8} * 1024 * 1024;

}  // namespace

bool arranque_automatizado(const std::vector<std::string>& argumentos, const char* variable) {
  bool bandera = false;
  for (const auto& a : argumentos)
    if (a == "--automation") bandera = true;
  return bandera && variable && std::strcmp(variable, "1") == 0;
}

std::string carpeta_zonas_icu() {
  const fs::path& exe = plataforma::ruta_programa();
  if (exe.empty()) return {};
  std::error_code ec;
  fs::path dir = exe.parent_path() / "zonas_icu";
  return fs::exists(dir / "zoneinfo64.res", ec) ? dir.string() : std::string();
}

int run(int argc, char** argv) {
  std::vector<std::string> argumentos(argv, argv + argc);
  const bool automatizacion = arranque_automatizado(argumentos, std::getenv("QUELMA_AUTOMATIZACION"));
  // Las variables WEBKIT_INSPECTOR_* abren un inspector remoto: fuera de las pruebas no deben quedar.
  if (!automatizacion) plataforma::quitar_variables("WEBKIT_INSPECTOR_");
  // ICU de la vista web lee aquí los datos de zonas horarias; los procesos web heredan la variable.
  if (auto zonas = carpeta_zonas_icu(); !zonas.empty()) plataforma::poner_variable("ICU_TIMEZONE_FILES_DIR", zonas);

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

  // 3. Configuración incorporada: armarla pide mucha pila, así que corre en un hilo de 8 MiB; el
  // hilo principal la espera. Solo un arranque automatizado puede traer la nube local de su prueba
  // (así varias pruebas corren a la vez).
  std::optional<std::uint16_t> puerto_nube;
  if (automatizacion) {
    auto puerto = puerto_nube_de_prueba(std::getenv("QUELMA_NUBE_LOCAL"));
    if (!puerto) {
      std::cerr << "no se pudo iniciar Quelma: " << puerto.error() << "\n";
      return 1;
    }
    puerto_nube = *puerto;
  }
  std::optional<Resultado<Configuracion>> armada;
  if (!plataforma::correr_con_pila(PILA_CONTEXTO,
                                   [&armada, puerto_nube] { armada.emplace(contexto_generado(puerto_nube)); })) {
    std::cerr << "unable to create thread with 8MiB stack\n";
    return 1;
  }
  if (!armada || !*armada) {
    std::cerr << (armada ? armada->error() : std::string("la configuración no se armó")) << "\n";
    return 1;
  }
  const Configuracion configuracion = std::move(**armada);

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
  const fs::path carpeta_app =
      plataforma::carpeta_usuario(plataforma::CarpetaUsuario::datos) / configuracion.identificador;
  fs::create_directories(carpeta_app.parent_path(), ec);
  (void)archivos::crear_carpeta_privada(carpeta_app);
  opciones.carpeta_datos_web = (carpeta_app / "web").string();
  opciones.carpeta_cache_web =
      (plataforma::carpeta_usuario(plataforma::CarpetaUsuario::cache) / configuracion.identificador / "web").string();
  {
    Shell shell(configuracion, despachador, actualizador, std::move(opciones));
    if (auto r = shell.crear_principal(); !r) {
      std::cerr << "no se pudo iniciar Quelma: " << r.error() << "\n";
      return 1;
    }
    auto vigia = instancia->vigilar(
        [&shell](const OtraInstancia& otra) { shell.al_abrir_otra_instancia(otra.argumentos, otra.directorio); });
    gtk_main();
    // El shell muere al salir de este bloque: la vigía de otras instancias se quita antes.
    vigia.reset();
  }
  return 0;
}

}  // namespace quelma
