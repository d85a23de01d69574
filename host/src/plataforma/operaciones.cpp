/*
 * Turns JSON text sent by a page into typed requests for the platform layer and decides whether
 * the calling window may make them. A message is first split by decodificar_mensaje into its kind,
 * its name and its still unparsed arguments. For a platform operation, preparar_operacion checks
 * the permission, parses the arguments, has decodificar fill the fields that operation uses, and
 * then applies the checks that depend on decoded values. Failures come back as a Resultado with
 * the error text, and the first one ends the decoding. The code keeps no state between calls.
 */
#include "plataforma/operaciones.hpp"

#include <algorithm>
#include <cctype>
#include <optional>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <tuple>

#include "comandos/argumentos.hpp"
#include "comandos/json_acotado.hpp"
#include "configuracion/configuracion.hpp"
#include "plataforma/tabla_operaciones.hpp"

namespace quelma {

namespace {

using Json = nlohmann::json;
namespace arg = argumentos;
namespace op = operaciones;

// Las que actúan sobre una ventana aceptan `etiqueta` (por omisión, la propia).
bool es_operacion_ventana(std::string_view o) {
  // The operation table decides: a name missing from it gives null and counts as not being a
  // window operation, so decodificar goes on to its other branches.
  const auto* operacion = plataforma::buscar_operacion(o);
  return operacion && operacion->cuerpo_ventana;
}

// An absent key and an explicit null both give the default. Nothing is coerced: 0 or "true" is an
// error.
Resultado<bool> logico(const Json& args, std::string_view clave, std::string_view o, bool omision) {
  const Json* v = arg::buscar(args, clave);
  if (!v || v->is_null()) return omision;
  if (!v->is_boolean()) return fallo(arg::error_argumento(clave, o, arg::tipo_invalido(*v, "a boolean")));
  return v->get<bool>();
}

// An empty optional means absent or null, which lets callers tell a missing number from 0.
Resultado<std::optional<int>> entero(const Json& args, std::string_view clave, std::string_view o) {
  const Json* v = arg::buscar(args, clave);
  if (!v || v->is_null()) return std::optional<int>{};
  // Las posiciones llegan en unidades lógicas y pueden traer decimales: se redondean.
  if (!v->is_number()) return fallo(arg::error_argumento(clave, o, arg::tipo_invalido(*v, "a number")));
  double d = v->get<double>();
  // Written as a negated range so that NaN, for which both comparisons are false, is refused too.
  // The bound also keeps the cast below within what an int can hold.
  if (!(d > -1e6 && d < 1e6))
    return fallo(arg::error_argumento(clave, o, "invalid value: " + v->dump() + ", out of range"));
  // The cast truncates toward zero, so half a unit is added away from zero first: 2.5 becomes 3,
  // -2.5 becomes -3 and -0.4 becomes 0.
  return std::optional<int>(static_cast<int>(d < 0 ? d - 0.5 : d + 0.5));
}

// Absent, null and "" all end up as an empty string, so callers cannot tell them apart.
Resultado<std::string> texto_opcional(const Json& args, std::string_view clave, std::string_view o) {
  auto r = arg::texto_o_nulo(args, clave, o);
  if (!r) return fallo(r.error());
  return r->value_or("");
}

// No filters is a valid answer, but a single bad filter or extension rejects the whole list.
Resultado<std::vector<FiltroDialogo>> filtros(const Json& args, std::string_view o) {
  std::vector<FiltroDialogo> r;
  const Json* v = arg::buscar(args, "filtros");
  if (!v || v->is_null()) return r;
  if (!v->is_array()) return fallo(arg::error_argumento("filtros", o, arg::tipo_invalido(*v, "a sequence")));
  for (const auto& f : *v) {
    if (!f.is_object()) return fallo(arg::error_argumento("filtros", o, arg::tipo_invalido(f, "a map")));
    FiltroDialogo filtro;
    auto nombre = arg::texto(f, "nombre", o);
    if (!nombre) return fallo(nombre.error());
    filtro.nombre = *nombre;
    auto ext = arg::lista(f, "extensiones", o);
    if (!ext) return fallo(ext.error());
    for (const auto& e : *ext) {
      if (!e.is_string()) return fallo(arg::error_argumento("extensiones", o, arg::tipo_invalido(e, "a string")));
      std::string s = e.get<std::string>();
      // Only one leading dot is dropped: ".png" becomes "png", while "..png" keeps a dot and fails
      // the check below, as does "tar.gz". A lone "." ends up empty and fails as well.
      if (!s.empty() && s[0] == '.') s.erase(0, 1);
      bool limpia = !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '_' || c == '-' || c == '*';
      });
      if (!limpia)
        return fallo(arg::error_argumento("extensiones", o, "invalid value: " + e.dump() + ", expected an extension"));
      filtro.extensiones.push_back(std::move(s));
    }
    r.push_back(std::move(filtro));
  }
  return r;
}

// Una página propia: ruta relativa sin esquema, sin subir de carpeta.
bool pagina_valida(std::string_view p) {
  // The test for ".." looks at the raw text, not at path segments, so "a..b" is refused too.
  if (p.empty() || p.size() > 256 || p[0] == '/' || p.find("..") != std::string_view::npos) return false;
  return std::all_of(p.begin(), p.end(),
                     [](unsigned char c) { return std::isalnum(c) || c == '.' || c == '_' || c == '-' || c == '/'; });
}

// Expects operacion and ventana to be already set in p. The reference o points into p, so
// operacion must not be reassigned or moved from while decoding. An operation that matches no
// branch is returned as it came, with its arguments ignored.
Resultado<PeticionPlataforma> decodificar(PeticionPlataforma p, const Json& args) {
  const std::string& o = p.operacion;
  if (es_operacion_ventana(o)) {
    auto e = texto_opcional(args, "etiqueta", o);
    if (!e) return fallo(e.error());
    p.etiqueta = e->empty() ? p.ventana : *e;
  } else if (o == op::crear_ventana) {
    auto& v = p.nueva_ventana;
    auto etiqueta = arg::texto(args, "etiqueta", o);
    if (!etiqueta) return fallo(etiqueta.error());
    if (!etiqueta_valida(*etiqueta))
      return fallo(arg::error_argumento("etiqueta", o,
                                        "invalid value: " + Json(*etiqueta).dump() + ", expected a window label"));
    v.etiqueta = *etiqueta;
    auto pagina = arg::texto(args, "pagina", o);
    if (!pagina) return fallo(pagina.error());
    if (!pagina_valida(*pagina))
      return fallo(arg::error_argumento(
          "pagina", o, "invalid value: " + Json(*pagina).dump() + ", expected a page of the application"));
    v.pagina = *pagina;
    auto titulo = texto_opcional(args, "titulo", o);
    if (!titulo) return fallo(titulo.error());
    v.titulo = *titulo;
    // Each key is paired with a pointer to its field, so one loop reads and checks them all. A
    // missing or negative minimum becomes 0.
    for (auto [clave, destino] : {std::pair{"anchoMinimo", &v.ancho_minimo}, std::pair{"altoMinimo", &v.alto_minimo}}) {
      auto n = entero(args, clave, o);
      if (!n) return fallo(n.error());
      *destino = std::max(0, n->value_or(0));
    }
    // Here the optional is copied whole, so a missing position or size stays unset instead of
    // becoming 0.
    for (auto [clave, destino] :
         {std::pair{"x", &v.x}, std::pair{"y", &v.y}, std::pair{"ancho", &v.ancho}, std::pair{"alto", &v.alto}}) {
      auto n = entero(args, clave, o);
      if (!n) return fallo(n.error());
      *destino = *n;
    }
    for (auto [clave, destino, omision] :
         {std::tuple{"visible", &v.visible, true}, std::tuple{"marcoNativo", &v.marco_nativo, true},
          std::tuple{"maximizada", &v.maximizada, false}, std::tuple{"centrada", &v.centrada, false}}) {
      auto b = logico(args, clave, o, omision);
      if (!b) return fallo(b.error());
      *destino = *b;
    }
    p.etiqueta = v.etiqueta;
  } else if (o == op::emitir || o == op::emitir_a || o == op::escuchar || o == op::dejar_de_escuchar) {
    auto evento = arg::texto(args, "evento", o);
    if (!evento) return fallo(evento.error());
    if (!evento_valido(*evento))
      return fallo(
          arg::error_argumento("evento", o, "invalid value: " + Json(*evento).dump() + ", expected an event name"));
    p.evento = *evento;
    if (o == op::emitir_a) {
      auto e = arg::texto(args, "etiqueta", o);
      if (!e) return fallo(e.error());
      p.etiqueta = *e;
    }
    if (o == op::emitir || o == op::emitir_a) {
      const Json* d = arg::buscar(args, "datos");
      // With the replace handler, invalid UTF-8 in a string is written as the replacement
      // character; the default handler would throw. Missing data is sent as the JSON text null.
      p.datos_json = d ? d->dump(-1, ' ', false, Json::error_handler_t::replace) : "null";
    }
  } else if (o == op::dialogo_abrir || o == op::dialogo_guardar) {
    auto& d = p.dialogo;
    auto titulo = texto_opcional(args, "titulo", o);
    if (!titulo) return fallo(titulo.error());
    d.titulo = *titulo;
    auto f = filtros(args, o);
    if (!f) return fallo(f.error());
    d.filtros = std::move(*f);
    auto ruta = texto_opcional(args, "rutaPredeterminada", o);
    if (!ruta) return fallo(ruta.error());
    d.ruta_predeterminada = *ruta;
    // Saving skips these two keys, so a wrong type in them is an error only when opening.
    if (o == op::dialogo_abrir) {
      auto m = logico(args, "multiple", o, false);
      if (!m) return fallo(m.error());
      d.multiple = *m;
      auto dir = logico(args, "directorio", o, false);
      if (!dir) return fallo(dir.error());
      d.directorio = *dir;
    }
  } else if (o == op::abrir_url) {
    // Only the type is checked here; preparar_operacion compares the address with what the window
    // is allowed to open.
    auto url = arg::texto(args, "url", o);
    if (!url) return fallo(url.error());
    p.url = *url;
  }
  return p;
}

}  // namespace

// The limit is 64 bytes. The lambda takes unsigned char because std::isalnum is undefined for
// negative values, which a plain char can hold for non-ASCII bytes.
bool etiqueta_valida(std::string_view e) {
  return !e.empty() && e.size() <= 64 &&
         std::all_of(e.begin(), e.end(), [](unsigned char c) { return std::isalnum(c) || c == '_' || c == '-'; });
}

// Same rule as for labels, with ':' and '/' also allowed, so "archivo:guardado" is a valid event
// but not a valid label.
bool evento_valido(std::string_view e) {
  return !e.empty() && e.size() <= 64 && std::all_of(e.begin(), e.end(), [](unsigned char c) {
    return std::isalnum(c) || c == '_' || c == '-' || c == ':' || c == '/';
  });
}

Resultado<PeticionPlataforma> preparar_operacion(const Configuracion& configuracion, std::string_view ventana,
                                                 std::string_view operacion, const std::string& args_json) {
  // Permission comes before parsing, so a refused operation gets this error even when its
  // arguments are malformed.
  if (!configuracion.admite_operacion(ventana, operacion))
    return fallo("Command " + std::string(operacion) + " not allowed by ACL");
  // Empty text stands for a call without arguments and is read as {}.
  auto leidos = args_json.empty() ? Resultado<Json>(Json::object()) : leer_json(args_json);
  if (!leidos) return fallo(leidos.error());
  Json& args = *leidos;
  PeticionPlataforma p;
  p.operacion = std::string(operacion);
  p.ventana = std::string(ventana);
  auto r = decodificar(std::move(p), args);
  if (!r) return r;
  // Actuar sobre otra ventana (o avisarle) solo lo hace quien puede verlas; emitir a una ventana
  // concreta es la excepción, porque es justo lo que se le concede a la ventana de registro.
  if (!r->etiqueta.empty() && r->etiqueta != ventana && r->operacion != op::emitir_a &&
      r->operacion != op::crear_ventana && !configuracion.admite_operacion(ventana, op::listar_ventanas))
    return fallo("La ventana " + std::string(ventana) + " no puede actuar sobre la ventana " + r->etiqueta);
  // This has to wait until after decoding, because the address comes from the arguments.
  if (r->operacion == op::abrir_url && !configuracion.admite_url(ventana, r->url))
    return fallo("No se permite abrir la dirección " + r->url);
  return r;
}

Resultado<MensajePagina> decodificar_mensaje(std::string_view texto) {
  // Los argumentos se pasan como texto sin construirlos aquí: un archivo que se guarda trae millones
  // de números y el despachador los lee directo a bytes. Lo demás del mensaje se lee entero.
  auto miembros = miembros_crudos(texto);
  // The second read is there to pick the error: malformed JSON reports its own parse error, and
  // valid JSON such as [1] gets the message about expecting an object.
  if (!miembros) {
    auto leido = leer_json(texto);
    if (!leido) return fallo(leido.error());
    return fallo("mensaje no válido: se esperaba un objeto");
  }
  Json m = Json::object();
  std::optional<std::string_view> args_crudos;
  for (const auto& miembro : *miembros) {
    if (miembro.clave == "args") {
      // If a key is repeated, the last value wins, both here and for the members stored in m.
      args_crudos = miembro.valor;
      m.erase("args");
      continue;
    }
    auto valor = leer_json(miembro.valor);
    if (!valor) return fallo(valor.error());
    m[miembro.clave] = std::move(*valor);
  }
  MensajePagina r;
  auto tipo = m.find("tipo");
  if (tipo == m.end() || !tipo->is_string()) return fallo("mensaje no válido: falta `tipo`");
  const auto t = tipo->get<std::string>();
  if (t == "comando")
    r.es_comando = true;
  else if (t == "plataforma")
    r.es_comando = false;
  else
    return fallo("mensaje no válido: tipo " + t);
  // Commands carry their name under "nombre" and platform operations under "operacion", so the
  // kind must be settled first.
  auto nombre = m.find(r.es_comando ? "nombre" : "operacion");
  if (nombre == m.end() || !nombre->is_string()) return fallo("mensaje no válido: falta el nombre");
  r.nombre = nombre->get<std::string>();
  // Absent or null arguments leave args_json untouched. Otherwise only the first character is
  // looked at, and the text is copied because args_crudos is just a view.
  if (args_crudos && *args_crudos != "null") {
    if (!args_crudos->starts_with('{')) return fallo("mensaje no válido: `args` debe ser un objeto");
    // Que esté bien escrito lo revisa el despachador al leerlo.
    r.args_json = std::string(*args_crudos);
  }
  return r;
}

// Adds an extension from the chosen filter when the path has none: "foto" with the extensions "*"
// and "png" becomes "foto.png".
std::string con_extension(std::string ruta, const std::vector<FiltroDialogo>& filtros, int filtro_elegido) {
  if (filtros.empty()) return ruta;
  std::filesystem::path p(ruta);
  // A name ending in a dot has the extension ".", which counts as none here. "informe.v2" is left
  // alone, while ".perfil" has no extension for std::filesystem and does get one.
  if (p.has_extension() && p.extension() != ".") return ruta;
  // An index out of range, including a negative one, falls back to the first filter, which exists
  // because the empty list has already returned.
  const auto& f =
      filtros[filtro_elegido >= 0 && filtro_elegido < static_cast<int>(filtros.size()) ? filtro_elegido : 0];
  for (const auto& e : f.extensiones) {
    if (e.find('*') != std::string::npos) continue;
    // Drops the trailing dot so that "foto." gives "foto.png" and not "foto..png".
    if (!ruta.empty() && ruta.back() == '.') ruta.pop_back();
    ruta += '.';
    ruta += e;
    return ruta;
  }
  // Reached when the filter has only wildcards or no extensions; the path stays as given, even
  // with a trailing dot.
  return ruta;
}

}  // namespace quelma
