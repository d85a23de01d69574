/*
 * Builds the configuration from compiled-in settings and answers permission questions against it.
 * contexto_generado fills in the main window, two content policies, a permission set for each
 * window and the updater data; the admite_ methods then only read the result. Permissions are
 * plain strings matched exactly, and a window without an entry is refused everything. Command
 * permissions are spelled by the same helpers when they are granted and when they are checked, so
 * the two sides cannot drift apart.
 */
#include "configuracion/configuracion.hpp"

#include <algorithm>
#include <cctype>

#include "ajustes.hpp"

namespace quelma {

// Must list the same names as the command table. A command missing here gets no allow permission,
// so admite_comando refuses it even to the main window.
const std::vector<std::string_view>& nombres_comandos() {
  static const std::vector<std::string_view> nombres = {
      "abrir_base",      "cerrar_base",       "borrar_base",       "consultar",          "ejecutar_lote",
      "crear_copia",     "listar_copias",     "borrar_copia",      "copiar_a",           "preparar_copia",
      "consultar_copia", "restaurar_copia",   "calcular_hash_pin", "verificar_hash_pin", "listar_impresoras",
      "imprimir_crudo",  "leer_secreto",      "guardar_secreto",   "borrar_secreto",     "guardar_archivo",
      "datos_equipo",    "consultar_columnas"};
  return nombres;
}

namespace {
// With the prefix added by the callers, "abrir_base" becomes "allow-abrir-base" or
// "deny-abrir-base".
std::string con_guiones(std::string_view comando) {
  std::string r(comando);
  std::replace(r.begin(), r.end(), '_', '-');
  return r;
}
}  // namespace

std::string permiso_permitir(std::string_view comando) { return "allow-" + con_guiones(comando); }
std::string permiso_negar(std::string_view comando) { return "deny-" + con_guiones(comando); }

namespace {
std::string texto_politica(const std::vector<std::pair<std::string, std::vector<std::string>>>& politica) {
  std::string r;
  for (const auto& [directiva, fuentes] : politica) {
    // The separator goes before every directive but the first, so the text has no trailing one:
    // "default-src 'self'; img-src 'self' data:". Directives keep the order of the vector.
    if (!r.empty()) r += "; ";
    r += directiva;
    for (const auto& f : fuentes) r += " " + f;
  }
  return r;
}
}  // namespace

std::string Configuracion::texto_csp() const { return texto_politica(csp); }
std::string Configuracion::texto_csp_registro() const { return texto_politica(csp_registro); }

bool Configuracion::admite_comando(std::string_view ventana, std::string_view comando) const {
  auto it = permisos.find(ventana);
  if (it == permisos.end()) return false;
  const auto& p = it->second;
  // A deny entry wins over an allow entry, and having neither also means refusal.
  return p.contains(permiso_permitir(comando)) && !p.contains(permiso_negar(comando));
}

bool Configuracion::admite_operacion(std::string_view ventana, std::string_view operacion) const {
  auto it = permisos.find(ventana);
  return it != permisos.end() && it->second.contains(std::string(operacion));
}

bool Configuracion::admite_url(std::string_view ventana, std::string_view url) const {
  if (!admite_operacion(ventana, operaciones::abrir_url)) return false;
  constexpr std::string_view esquema = "https://";
  // Comes before the loop so that url[i] stays in range on short input.
  if (url.size() < esquema.size()) return false;
  for (size_t i = 0; i < esquema.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(url[i])) != esquema[i]) return false;
  std::string_view resto = url.substr(esquema.size());
  // Without any of these characters fin is npos, and substr then takes the whole remainder as the
  // authority.
  size_t fin = resto.find_first_of("/?#");
  std::string_view autoridad = resto.substr(0, fin);
  // Sin usuario, contraseña ni puerto: solo el anfitrión exacto.
  if (autoridad.size() != anfitrion_mensajeria.size()) return false;
  // Only the URL side is lowered here. The comparison relies on contexto_generado having stored
  // the host in lower case already, and on the equal sizes checked just above.
  for (size_t i = 0; i < autoridad.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(autoridad[i])) != anfitrion_mensajeria[i]) return false;
  // Nada de espacios ni caracteres de control en el resto de la dirección.
  return std::none_of(url.begin(), url.end(), [](char c) { return static_cast<unsigned char>(c) <= 0x20; });
}

std::vector<std::string> origenes_de_desarrollo() {
  std::vector<std::string> origenes;
  std::string_view resto = ajustes::origenes_desarrollo;
  while (!resto.empty()) {
    const auto espacio = resto.find(' ');
    // Repeated spaces give empty pieces, which are skipped: "a  b" yields just "a" and "b".
    if (auto origen = resto.substr(0, espacio); !origen.empty()) origenes.emplace_back(origen);
    // Has to leave before remove_prefix: npos + 1 wraps to 0, so nothing would be removed and the
    // loop would never end.
    if (espacio == std::string_view::npos) break;
    resto.remove_prefix(espacio + 1);
  }
  return origenes;
}

Resultado<std::optional<std::uint16_t>> puerto_nube_de_prueba(const char* valor) {
  // An unset or empty value is a success holding no port, which callers can tell apart from the
  // error given for a malformed one.
  if (!valor || !*valor) return std::optional<std::uint16_t>{};
  const std::string_view texto(valor);
  unsigned puerto = 0;
  // Five digits at most keep puerto at 99999 or below, so the sum cannot overflow before the range
  // is checked.
  bool bien = texto.size() <= 5;
  for (char c : texto) {
    if (c < '0' || c > '9') bien = false;
    if (bien) puerto = puerto * 10 + static_cast<unsigned>(c - '0');
  }
  // "70000" survives the digit loop and is refused here by range, as is "0". "08080" is accepted
  // as 8080.
  if (!bien || puerto == 0 || puerto > 65535) return fallo("QUELMA_NUBE_LOCAL no es un puerto: " + std::string(texto));
  return std::optional<std::uint16_t>{static_cast<std::uint16_t>(puerto)};
}

Resultado<Configuracion> contexto_generado(std::optional<std::uint16_t> puerto_nube_de_prueba) {
  Configuracion c;
  c.identificador = ajustes::identificador;
  c.producto = ajustes::producto;
  c.version = ajustes::version;

  c.principal.etiqueta = std::string(VENTANA_PRINCIPAL);
  c.principal.pagina = "index.html";
  c.principal.titulo = c.producto;

  // La nube local de una prueba sirve a la vez la nube y la verificación, como en el perfil de desarrollo.
  if (puerto_nube_de_prueba) c.nube_de_prueba = "http://127.0.0.1:" + std::to_string(*puerto_nube_de_prueba);
  // When a test cloud is set, it replaces both compiled-in origins, so neither of those reaches
  // the policies built below.
  const std::string nube = c.nube_de_prueba.empty() ? ajustes::nube : c.nube_de_prueba;
  const std::string verificacion = c.nube_de_prueba.empty() ? ajustes::verificacion_script : c.nube_de_prueba;
  // Solo lo que la aplicación usa: sus propios archivos, la nube y la verificación humana. Un perfil
  // de desarrollo agrega sus orígenes locales al compilar; la compilación de entrega no trae ninguno.
  std::vector<std::string> conexiones = {"'self'", nube};
  // Development origins are added to connect-src alone; they gain no right to supply scripts or
  // frames.
  for (auto& origen : origenes_de_desarrollo()) conexiones.push_back(std::move(origen));
  c.csp = {
      {"default-src", {"'self'"}},
      {"connect-src", std::move(conexiones)},
      {"script-src", {"'self'", verificacion}},
      {"frame-src", {verificacion}},
      {"img-src", {"'self'", "data:"}},
      {"style-src", {"'self'", "'unsafe-inline'"}},
  };
  // La ventana principal tiene todos los comandos: ahí no corre guion ni marco de terceros.
  c.csp_registro = c.csp;
  // Tightens csp only, and must run after the copy to csp_registro, which keeps the verification
  // origin for scripts and frames. Connections stay the same in both policies.
  for (auto& [directiva, fuentes] : c.csp) {
    if (directiva == "script-src") fuentes = {"'self'"};
    if (directiva == "frame-src") fuentes = {"'none'"};
  }

  std::set<std::string> principal;
  for (auto nombre : nombres_comandos()) principal.insert(permiso_permitir(nombre));
  namespace op = operaciones;
  // Operations are granted one by one, so a new one is refused to the main window until it is
  // added here. abrir_url is also the first condition in admite_url.
  for (auto o : {op::mostrar,
                 op::ocultar,
                 op::cerrar,
                 op::minimizar,
                 op::desminimizar,
                 op::alternar_maximizar,
                 op::arrastrar,
                 op::enfocar,
                 op::es_visible,
                 op::esta_maximizada,
                 op::esta_minimizada,
                 op::esta_enfocada,
                 op::factor_escala,
                 op::posicion_exterior,
                 op::tamano_interior,
                 op::tamano_exterior,
                 op::titulo,
                 op::tema,
                 op::listar_ventanas,
                 op::crear_ventana,
                 op::listar_webviews,
                 op::emitir,
                 op::emitir_a,
                 op::escuchar,
                 op::dejar_de_escuchar,
                 op::version_app,
                 op::nombre_app,
                 op::identificador_app,
                 op::dialogo_abrir,
                 op::dialogo_guardar,
                 op::abrir_url,
                 op::reiniciar,
                 op::buscar_actualizacion,
                 op::descargar_actualizacion,
                 op::instalar_actualizacion})
    principal.insert(std::string(o));
  c.permisos.emplace(std::string(VENTANA_PRINCIPAL), std::move(principal));

  // La ventana de registro no llama comandos ni escucha: solo avisa a una ventana y se maneja a sí misma.
  c.permisos.emplace(std::string(VENTANA_REGISTRO),
                     std::set<std::string>{std::string(op::emitir_a), std::string(op::cerrar),
                                           std::string(op::minimizar), std::string(op::alternar_maximizar),
                                           std::string(op::arrastrar), std::string(op::esta_maximizada)});

  c.anfitrion_mensajeria = ajustes::mensajeria;
  std::transform(c.anfitrion_mensajeria.begin(), c.anfitrion_mensajeria.end(), c.anfitrion_mensajeria.begin(),
                 [](unsigned char ch) { return std::tolower(ch); });

  c.actualizador.endpoint = std::string(ajustes::descargas) + "/quelma/latest.json";
  c.actualizador.clave_publica = ajustes::clave_actualizaciones;
  c.actualizador.modo_instalacion = "passive";
  // Checks the length alone, not the content. This is the only way contexto_generado fails, and it
  // then yields no configuration at all.
  if (c.actualizador.clave_publica.size() != 152) return fallo("clave de actualizaciones mal formada");
  return c;
}

}  // namespace quelma
