#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "nucleo/resultado.hpp"

namespace quelma {

inline constexpr std::string_view VENTANA_PRINCIPAL = "main";
inline constexpr std::string_view VENTANA_REGISTRO = "registro";

struct AjustesVentana {
  std::string etiqueta;
  std::string pagina;
  std::string titulo;
  int ancho = 1024;
  int alto = 768;
  int ancho_minimo = 800;
  int alto_minimo = 600;
  bool centrada = true;
  bool maximizada = true;
  bool visible = false;
  bool marco_nativo = false;
  bool redimensionable = true;
};

struct AjustesActualizador {
  std::string endpoint;       // manifiesto JSON por HTTPS
  std::string clave_publica;  // clave pública minisign en Base64 (152 caracteres)
  std::string modo_instalacion;
};

// Configuración incorporada: se arma una vez al arrancar y no cambia.
struct Configuracion {
  std::string identificador;
  std::string producto;
  std::string version;
  AjustesVentana principal;
  // Directivas de la política de contenido, en orden: `csp` la de index.html y `csp_registro` la de
  // registro.html, la única página que carga el guion y el marco de la verificación anti-robots.
  std::vector<std::pair<std::string, std::vector<std::string>>> csp;
  std::vector<std::pair<std::string, std::vector<std::string>>> csp_registro;
  // Identificadores concedidos por ventana ("allow-abrir-base", "ventana:mostrar", ...).
  std::map<std::string, std::set<std::string>, std::less<>> permisos;
  // Anfitrión del abridor de enlaces (solo HTTPS, cualquier ruta).
  std::string anfitrion_mensajeria;
  AjustesActualizador actualizador;
  // La nube local de una prueba de punta a punta ("http://127.0.0.1:PUERTO"), que sirve la nube y la
  // verificación en lugar de las compiladas. Vacía fuera de esas pruebas.
  std::string nube_de_prueba;

  std::string texto_csp() const;
  std::string texto_csp_registro() const;
  bool admite_comando(std::string_view ventana, std::string_view comando) const;
  bool admite_operacion(std::string_view ventana, std::string_view operacion) const;
  // El abridor de enlaces: además del permiso, la dirección debe ajustarse al patrón.
  bool admite_url(std::string_view ventana, std::string_view url) const;
};

// Los 21 nombres de comando, en el orden de la tabla.
const std::vector<std::string_view>& nombres_comandos();

// "abrir_base" -> "allow-abrir-base" / "deny-abrir-base".
std::string permiso_permitir(std::string_view comando);
std::string permiso_negar(std::string_view comando);

// Operaciones de la plataforma (ventanas, eventos, diálogos...) que una ventana puede pedir.
namespace operaciones {
inline constexpr std::string_view mostrar = "ventana:mostrar";
inline constexpr std::string_view ocultar = "ventana:ocultar";
inline constexpr std::string_view cerrar = "ventana:cerrar";
inline constexpr std::string_view minimizar = "ventana:minimizar";
inline constexpr std::string_view desminimizar = "ventana:desminimizar";
inline constexpr std::string_view alternar_maximizar = "ventana:alternar_maximizar";
inline constexpr std::string_view arrastrar = "ventana:arrastrar";
inline constexpr std::string_view enfocar = "ventana:enfocar";
inline constexpr std::string_view es_visible = "ventana:es_visible";
inline constexpr std::string_view esta_maximizada = "ventana:esta_maximizada";
inline constexpr std::string_view esta_minimizada = "ventana:esta_minimizada";
inline constexpr std::string_view esta_enfocada = "ventana:esta_enfocada";
inline constexpr std::string_view factor_escala = "ventana:factor_escala";
inline constexpr std::string_view posicion_exterior = "ventana:posicion_exterior";
inline constexpr std::string_view tamano_interior = "ventana:tamano_interior";
inline constexpr std::string_view tamano_exterior = "ventana:tamano_exterior";
inline constexpr std::string_view titulo = "ventana:titulo";
inline constexpr std::string_view tema = "ventana:tema";
inline constexpr std::string_view listar_ventanas = "ventana:listar";
inline constexpr std::string_view crear_ventana = "webview:crear";
inline constexpr std::string_view listar_webviews = "webview:listar";
inline constexpr std::string_view emitir = "evento:emitir";
inline constexpr std::string_view emitir_a = "evento:emitir_a";
inline constexpr std::string_view escuchar = "evento:escuchar";
inline constexpr std::string_view dejar_de_escuchar = "evento:dejar_de_escuchar";
inline constexpr std::string_view version_app = "app:version";
inline constexpr std::string_view nombre_app = "app:nombre";
inline constexpr std::string_view identificador_app = "app:identificador";
inline constexpr std::string_view dialogo_abrir = "dialogo:abrir";
inline constexpr std::string_view dialogo_guardar = "dialogo:guardar";
inline constexpr std::string_view abrir_url = "abridor:abrir_url";
inline constexpr std::string_view reiniciar = "proceso:reiniciar";
inline constexpr std::string_view buscar_actualizacion = "actualizador:buscar";
inline constexpr std::string_view descargar_actualizacion = "actualizador:descargar";
inline constexpr std::string_view instalar_actualizacion = "actualizador:instalar";
}  // namespace operaciones

// Con `puerto_nube_de_prueba`, la nube y la verificación son las de la nube local en ese puerto.
Resultado<Configuracion> contexto_generado(std::optional<std::uint16_t> puerto_nube_de_prueba = std::nullopt);

// QUELMA_NUBE_LOCAL de un arranque automatizado: el puerto de la nube local de la prueba, o nada si
// no se dio. Lo que no es un puerto de 1 a 65535 es un error.
Resultado<std::optional<std::uint16_t>> puerto_nube_de_prueba(const char* valor);

// Los orígenes que un perfil de desarrollo agrega a connect-src (QUELMA_ORIGENES_DESARROLLO al
// configurar, separados por espacios). Vacío en la compilación de entrega.
std::vector<std::string> origenes_de_desarrollo();

}  // namespace quelma
