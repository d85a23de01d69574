#pragma once
// Operaciones de la plataforma que pide una página (ventanas, eventos, diálogos, abridor,
// proceso, actualizador): admisión por los permisos de la ventana que llama y decodificación de
// sus argumentos. Sin GTK: la ejecución vive en plataforma/gtk.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "nucleo/resultado.hpp"

namespace quelma {

struct Configuracion;

struct OpcionesVentana {
  std::string etiqueta;
  std::string pagina;  // ruta dentro del esquema propio, p. ej. "registro.html"
  std::string titulo;
  int ancho_minimo = 0;
  int alto_minimo = 0;
  std::optional<int> x, y, ancho, alto;  // en unidades lógicas
  bool visible = true;
  bool marco_nativo = true;
  bool maximizada = false;
  bool centrada = false;
};

struct FiltroDialogo {
  std::string nombre;
  std::vector<std::string> extensiones;  // sin punto: "csv", "xlsx"
};

struct OpcionesDialogo {
  std::string titulo;
  std::vector<FiltroDialogo> filtros;
  bool multiple = false;
  bool directorio = false;
  std::string ruta_predeterminada;  // carpeta o archivo sugerido
};

struct PeticionPlataforma {
  std::string operacion;  // uno de quelma::operaciones
  std::string ventana;    // quien llama
  std::string etiqueta;   // ventana sobre la que actúa (por omisión, la que llama)
  std::string evento;
  std::string datos_json = "null";
  std::string url;
  OpcionesVentana nueva_ventana;
  OpcionesDialogo dialogo;
};

// Admite y decodifica, en este orden: permiso de la operación, argumentos, ventana destino (actuar
// sobre otra ventana exige poder listarlas) y, para el abridor, la dirección.
Resultado<PeticionPlataforma> preparar_operacion(const Configuracion& configuracion, std::string_view ventana,
                                                 std::string_view operacion, const std::string& args_json);

// Lo que la página manda por el canal: {"tipo":"comando","nombre","args"} o {"tipo":"plataforma","operacion","args"}.
struct MensajePagina {
  bool es_comando = true;
  std::string nombre;  // comando u operación
  std::string args_json = "{}";
};
Resultado<MensajePagina> decodificar_mensaje(std::string_view json);

// Etiquetas de ventana y nombres de evento: 1 a 64 caracteres de [A-Za-z0-9_-] (los eventos admiten además ':' y '/').
bool etiqueta_valida(std::string_view etiqueta);
bool evento_valido(std::string_view evento);

// Añade la extensión del filtro cuando el nombre elegido no trae ninguna.
std::string con_extension(std::string ruta, const std::vector<FiltroDialogo>& filtros, int filtro_elegido);

}  // namespace quelma
