#include "base_datos/consultas.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "base_datos/utf8.hpp"

namespace quelma {

namespace {

constexpr const char* TEXTO_SIN_MEMORIA =
    "No hubo memoria para la respuesta de la consulta; pide menos filas o columnas";

std::string compacto(const Json& v) { return v.dump(-1, ' ', false, Json::error_handler_t::replace); }

// Enlaza valores ya revisados por posición (1..n). Los textos se enlazan sin copiar: la lista vive
// hasta que la sentencia vuelve a la caché, y allí se sueltan los valores.
Resultado<void> enlazar(Conexion& conexion, sqlite3_stmt* s, const Json& parametros) {
  const int esperados = sqlite3_bind_parameter_count(s);
  const auto llegados = parametros.size();
  if (llegados != static_cast<std::size_t>(esperados))
    return fallo("La sentencia espera " + std::to_string(esperados) + " parámetros y llegaron " +
                 std::to_string(llegados));
  int i = 0;
  for (const auto& v : parametros) {
    ++i;
    int rc = SQLITE_OK;
    switch (v.type()) {
      case Json::value_t::null:
        rc = sqlite3_bind_null(s, i);
        break;
      case Json::value_t::number_integer:
        rc = sqlite3_bind_int64(s, i, v.get<std::int64_t>());
        break;
      case Json::value_t::number_unsigned:
        rc = sqlite3_bind_int64(s, i, static_cast<sqlite3_int64>(v.get<std::uint64_t>()));
        break;
      case Json::value_t::string: {
        const auto& t = v.get_ref<const std::string&>();
        rc = sqlite3_bind_text64(s, i, t.data(), t.size(), SQLITE_STATIC, SQLITE_UTF8);
        break;
      }
      default:
        return fallo("Tipo de parámetro no permitido: " + compacto(v));
    }
    if (rc != SQLITE_OK) return fallo(error_motor(conexion.get()));
  }
  return {};
}

Resultado<void> revisar_parametros(const Json& parametros) {
  if (!parametros.is_array()) return fallo("Los parámetros deben ser una lista; llegó " + compacto(parametros));
  for (const auto& v : parametros)
    if (auto r = revisar_parametro(v); !r) return r;
  return {};
}

// Cada columna con su nombre, en el orden del SELECT: las filas en listas.
std::vector<std::pair<std::string, int>> columnas_en_orden(sqlite3_stmt* s) {
  const int n = sqlite3_column_count(s);
  std::vector<std::pair<std::string, int>> columnas;
  columnas.reserve(n);
  for (int i = 0; i < n; ++i) {
    const char* nombre = sqlite3_column_name(s, i);
    columnas.emplace_back(nombre ? nombre : "", i);
  }
  return columnas;
}

// Columnas en el orden de los miembros de la fila: por bytes del nombre, y con un nombre repetido
// solo la última columna que lo lleva.
std::vector<std::pair<std::string, int>> orden_columnas(sqlite3_stmt* s) {
  auto orden = columnas_en_orden(s);
  std::sort(orden.begin(), orden.end());
  // Con nombres iguales el índice mayor queda al final del grupo: se conserva ese.
  std::vector<std::pair<std::string, int>> unicos;
  unicos.reserve(orden.size());
  for (auto& c : orden) {
    if (!unicos.empty() && unicos.back().first == c.first)
      unicos.back().second = c.second;
    else
      unicos.push_back(std::move(c));
  }
  return unicos;
}

// Agrega `t` como cadena JSON con los mismos escapes que el escritor JSON (UTF-8 tal cual).
template <typename Salida>
void escribir_cadena(Salida& salida, std::string_view t) {
  static constexpr char HEX[] = "0123456789abcdef";
  salida.push_back('"');
  std::size_t inicio = 0;
  for (std::size_t i = 0; i < t.size(); ++i) {
    const auto c = static_cast<unsigned char>(t[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    salida.append(t.data() + inicio, i - inicio);
    inicio = i + 1;
    switch (c) {
      case '"':
        salida += "\\\"";
        break;
      case '\\':
        salida += "\\\\";
        break;
      case '\b':
        salida += "\\b";
        break;
      case '\f':
        salida += "\\f";
        break;
      case '\n':
        salida += "\\n";
        break;
      case '\r':
        salida += "\\r";
        break;
      case '\t':
        salida += "\\t";
        break;
      default:
        salida += "\\u00";
        salida.push_back(HEX[c >> 4]);
        salida.push_back(HEX[c & 0xF]);
    }
  }
  salida.append(t.data() + inicio, t.size() - inicio);
  salida.push_back('"');
}

// Si el texto es ASCII sin comillas, barras inversas ni controles: así va tal cual entre comillas
// (los ids, los códigos y casi todos los nombres). Se revisan ocho bytes a la vez.
bool ascii_sin_escapes(std::string_view t) {
  constexpr std::uint64_t UNOS = 0x0101010101010101ULL;
  constexpr std::uint64_t ALTOS = 0x8080808080808080ULL;
  auto hay_cero = [](std::uint64_t x) { return (x - UNOS) & ~x & ALTOS; };
  const char* p = t.data();
  std::size_t n = t.size();
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t v;
    std::memcpy(&v, p + i, 8);
    // Un byte alto, uno menor que 0x20, una comilla o una barra inversa.
    if ((v & ALTOS) | ((v - UNOS * 0x20) & ~v & ALTOS) | hay_cero(v ^ (UNOS * '"')) | hay_cero(v ^ (UNOS * '\\')))
      return false;
  }
  for (; i < n; ++i) {
    const auto c = static_cast<unsigned char>(p[i]);
    if (c < 0x20 || c >= 0x80 || c == '"' || c == '\\') return false;
  }
  return true;
}

// El texto de la respuesta, que crece de a mucho: escribir cada fila sin preguntar por la
// capacidad en cada byte es lo que más pesa cuando la respuesta trae miles de filas.
class TextoRespuesta {
 public:
  TextoRespuesta() : TextoRespuesta(std::size_t{1} << 16) {}
  // Deja al menos `k` bytes libres y devuelve dónde escribirlos.
  char* libre(std::size_t k) {
    if (usados_ + k > texto_.size()) crecer(std::max(texto_.size() * 2, usados_ + k));
    return texto_.data() + usados_;
  }
  void avanzar(std::size_t k) { usados_ += k; }
  void agregar(std::string_view t) {
    std::memcpy(libre(t.size()), t.data(), t.size());
    usados_ += t.size();
  }
  void agregar(char c) {
    *libre(1) = c;
    ++usados_;
  }
  // Lo que usa escribir_cadena.
  void push_back(char c) { agregar(c); }
  void append(const char* t, std::size_t n) { agregar(std::string_view(t, n)); }
  TextoRespuesta& operator+=(std::string_view t) {
    agregar(t);
    return *this;
  }
  // Entre comillas y tal cual: solo para texto que pasó ascii_sin_escapes.
  void agregar_cadena(std::string_view t) {
    char* d = libre(t.size() + 2);
    d[0] = '"';
    std::memcpy(d + 1, t.data(), t.size());
    d[t.size() + 1] = '"';
    usados_ += t.size() + 2;
  }
  std::size_t size() const { return usados_; }
  std::string_view vista() const { return {texto_.data(), usados_}; }
  // Sin reserva: para soltar la memoria de un texto ya copiado.
  static TextoRespuesta vacio() { return TextoRespuesta(0); }
  std::string tomar() && {
    texto_.resize(usados_);
    return std::move(texto_);
  }

 private:
  explicit TextoRespuesta(std::size_t reserva) { crecer(reserva); }
  // Sin llenar de ceros lo nuevo: siempre se escribe antes de leerse, y son megas en cada respuesta.
  void crecer(std::size_t n) {
    texto_.resize_and_overwrite(n, [](char*, std::size_t m) { return m; });
  }
  std::string texto_;
  std::size_t usados_ = 0;
};

// Una sentencia del lote: convertir, preparar, enlazar y correr una vez sin que devuelva filas.
Resultado<void> correr_sentencia(Conexion& conexion, const Json& sentencia) {
  const Json* sql = nullptr;
  const Json* parametros = nullptr;
  if (sentencia.is_array() && sentencia.size() == 2) {
    sql = &sentencia[0];
    parametros = &sentencia[1];
  } else if (sentencia.is_object()) {
    auto is = sentencia.find("sql");
    auto ip = sentencia.find("parametros");
    if (is != sentencia.end()) sql = &*is;
    if (ip != sentencia.end()) parametros = &*ip;
  }
  if (!sql || !parametros || !sql->is_string()) return fallo("Sentencia mal formada: " + compacto(sentencia));
  if (auto r = revisar_parametros(*parametros); !r) return r;
  auto preparada = conexion.preparar(sql->get_ref<const std::string&>());
  if (!preparada) return fallo(preparada.error());
  sqlite3_stmt* s = preparada->get();
  if (auto r = enlazar(conexion, s, *parametros); !r) return r;
  int rc = sqlite3_step(s);
  if (rc == SQLITE_ROW) return fallo("Una sentencia del lote devolvió filas; en un lote ninguna puede devolverlas");
  if (rc != SQLITE_DONE) return fallo(error_motor(conexion.get()));
  return {};
}

void revertir_si_hace_falta(sqlite3* base) {
  // El motor revierte solo algunas transacciones fallidas; si sigue abierta, se revierte aquí.
  if (!sqlite3_get_autocommit(base)) sqlite3_exec(base, "ROLLBACK", nullptr, nullptr, nullptr);
}

}  // namespace

Resultado<void> revisar_parametro(const Json& v) {
  switch (v.type()) {
    case Json::value_t::null:
    case Json::value_t::string:
    case Json::value_t::number_integer:
      return {};
    case Json::value_t::number_unsigned: {
      auto u = v.get<std::uint64_t>();
      if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return {};
      return fallo("Solo se aceptan números enteros; llegó " + std::to_string(u));
    }
    case Json::value_t::number_float:
      // Con fracción, con exponente o fuera del rango de 64 bits: el lector JSON lo dejó en flotante.
      return fallo("Solo se aceptan números enteros; llegó " + compacto(v));
    default:
      return fallo("Tipo de parámetro no permitido: " + compacto(v));
  }
}

Resultado<Json> leer_texto_consulta(const Resultado<std::string>& texto) {
  if (!texto) return fallo(texto.error());
  try {
    return Json::parse(*texto);
  } catch (const std::bad_alloc&) {
    return fallo(TEXTO_SIN_MEMORIA);
  }
}

Resultado<Json> consultar_en(Conexion& conexion, std::string_view sql, const Json& parametros) {
  // Una sola forma de convertir filas: la del texto, leída de vuelta.
  return leer_texto_consulta(consultar_texto_en(conexion, sql, parametros));
}

namespace {

std::string texto_respuesta_grande() {
  return "La respuesta de la consulta pasa de " + std::to_string(BYTES_MAXIMOS_RESPUESTA >> 20) +
         " MiB; pide menos filas o columnas";
}

// Una celda escrita como valor JSON: el tipo y el contenido salen de un solo valor del motor, porque
// cada llamada por columna pasa otra vez por la revisión de la sentencia y son cientos de miles de
// celdas. `antes` es lo ya escrito de la respuesta, para cortar un texto enorme antes de copiarlo.
Resultado<void> escribir_celda(TextoRespuesta& salida, sqlite3_value* valor, const std::string& nombre,
                               std::size_t antes) {
  switch (sqlite3_value_type(valor)) {
    case SQLITE_INTEGER: {
      char* d = salida.libre(24);
      auto [fin, ec] = std::to_chars(d, d + 24, static_cast<std::int64_t>(sqlite3_value_int64(valor)));
      salida.avanzar(static_cast<std::size_t>(fin - d));
      return {};
    }
    case SQLITE_FLOAT: {
      double d = sqlite3_value_double(valor);
      if (!std::isfinite(d)) {
        salida.agregar("null");
        return {};
      }
      // El más corto que se lee de vuelta al mismo valor.
      char buf[32];
      auto [fin, ec] = std::to_chars(buf, buf + sizeof buf, d);
      std::string_view n(buf, static_cast<std::size_t>(fin - buf));
      salida.agregar(n);
      if (n.find_first_of(".e") == std::string_view::npos) salida.agregar(".0");
      return {};
    }
    case SQLITE_TEXT: {
      const char* t = reinterpret_cast<const char*>(sqlite3_value_text(valor));
      std::string_view texto(t ? t : "", static_cast<std::size_t>(sqlite3_value_bytes(valor)));
      if (antes + texto.size() > BYTES_MAXIMOS_RESPUESTA) return fallo(texto_respuesta_grande());
      if (ascii_sin_escapes(texto)) {
        salida.agregar_cadena(texto);
        return {};
      }
      if (!utf8_valido(texto)) return fallo("La columna " + nombre + " no es texto UTF-8 válido");
      escribir_cadena(salida, texto);
      return {};
    }
    case SQLITE_BLOB:
      return fallo("La columna " + nombre + " es binaria");
    default:
      salida.agregar("null");
      return {};
  }
}

// Las filas en objetos: [{columna: valor, ...}, ...].
Resultado<std::string> escribir_objetos(Conexion& conexion, sqlite3_stmt* s,
                                        const std::vector<std::pair<std::string, int>>& columnas) {
  // Lo que va antes de cada valor, armado una vez por consulta: la clave JSON de la columna, la
  // primera con "{" delante y las demás con ",".
  std::vector<std::string> claves;
  claves.reserve(columnas.size());
  for (std::size_t k = 0; k < columnas.size(); ++k) {
    std::string c(k ? "," : "{");
    escribir_cadena(c, columnas[k].first);
    c.push_back(':');
    claves.push_back(std::move(c));
  }
  TextoRespuesta salida;
  salida.agregar('[');
  int rc;
  bool primera = true;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    if (!primera) salida.agregar(',');
    primera = false;
    if (columnas.empty()) salida.agregar('{');
    for (std::size_t k = 0; k < columnas.size(); ++k) {
      const auto& [nombre, i] = columnas[k];
      salida.agregar(claves[k]);
      // La conexión es de este comando mientras tiene el candado: nadie más toca el valor.
      if (auto r = escribir_celda(salida, sqlite3_column_value(s, i), nombre, salida.size()); !r)
        return fallo(r.error());
    }
    salida.agregar('}');
    // Se corta antes de que la respuesta agote la memoria del proceso.
    if (salida.size() > BYTES_MAXIMOS_RESPUESTA) return fallo(texto_respuesta_grande());
  }
  if (rc != SQLITE_DONE) return fallo(error_motor(conexion.get()));
  salida.agregar(']');
  return std::move(salida).tomar();
}

// Las filas en columnas: {"columnas": [nombre, ...], "valores": [[valores de la primera], ...], "cambios": n}.
// Cada columna se escribe en su propio texto y al final se juntan. `cambios` es la cuenta de filas
// escritas por la conexión hasta esta lectura, tomada con el mismo candado: quien lee en varias
// consultas sabe que todas vieron la misma base si todas traen la misma cuenta, sin preguntarla
// antes y después.
Resultado<std::string> escribir_columnas(Conexion& conexion, sqlite3_stmt* s,
                                         const std::vector<std::pair<std::string, int>>& columnas) {
  std::vector<TextoRespuesta> valores(columnas.size());
  for (auto& v : valores) v.agregar('[');
  std::size_t escritos = 0;
  int rc;
  bool primera = true;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    for (std::size_t k = 0; k < columnas.size(); ++k) {
      const auto& [nombre, i] = columnas[k];
      auto& v = valores[k];
      const std::size_t antes = v.size();
      if (!primera) v.agregar(',');
      if (auto r = escribir_celda(v, sqlite3_column_value(s, i), nombre, escritos); !r) return fallo(r.error());
      escritos += v.size() - antes;
    }
    primera = false;
    if (escritos > BYTES_MAXIMOS_RESPUESTA) return fallo(texto_respuesta_grande());
  }
  if (rc != SQLITE_DONE) return fallo(error_motor(conexion.get()));
  const std::string cierre = "],\"cambios\":" + std::to_string(sqlite3_total_changes64(conexion.get())) + "}";
  // El encabezado aparte, para saber el largo exacto de la respuesta y reservarlo de una vez: juntar
  // columnas de megas creciendo de a poco las copiaría otra vez, y con nombres largos un margen fijo
  // no alcanza.
  std::string encabezado = "{\"columnas\":[";
  for (std::size_t k = 0; k < columnas.size(); ++k) {
    if (k) encabezado.push_back(',');
    escribir_cadena(encabezado, columnas[k].first);
  }
  encabezado += "],\"valores\":[";
  // Cada columna con su "]" y la coma que la separa de la siguiente; al final el cierre con la cuenta.
  std::size_t largo = encabezado.size() + cierre.size();
  for (const auto& v : valores) largo += v.size() + 2;
  TextoRespuesta salida = TextoRespuesta::vacio();
  salida.libre(largo);
  salida.agregar(encabezado);
  for (std::size_t k = 0; k < valores.size(); ++k) {
    if (k) salida.agregar(',');
    valores[k].agregar(']');
    salida.agregar(valores[k].vista());
    valores[k] = TextoRespuesta::vacio();
  }
  salida.agregar(cierre);
  return std::move(salida).tomar();
}

Resultado<std::string> consultar_texto_acotado(Conexion& conexion, std::string_view sql, const Json& parametros,
                                               FormaFilas forma) {
  if (auto r = revisar_parametros(parametros); !r) return fallo(r.error());
  auto preparada = conexion.preparar(sql);
  if (!preparada) return fallo(preparada.error());
  sqlite3_stmt* s = preparada->get();
  // En objetos, una columna por nombre distinto en orden de bytes; en columnas, todas en su orden.
  const bool en_columnas = forma == FormaFilas::columnas;
  const auto columnas = en_columnas ? columnas_en_orden(s) : orden_columnas(s);
  if (auto r = enlazar(conexion, s, parametros); !r) return fallo(r.error());
  return en_columnas ? escribir_columnas(conexion, s, columnas) : escribir_objetos(conexion, s, columnas);
}

}  // namespace

Resultado<std::string> consultar_texto_en(Conexion& conexion, std::string_view sql, const Json& parametros,
                                          FormaFilas forma) {
  // Sin memoria para la respuesta se responde un error: la sentencia vuelve a la caché reiniciada y
  // la conexión sigue sana, en vez de marcar el candado como inutilizable por una excepción.
  try {
    return consultar_texto_acotado(conexion, sql, parametros, forma);
  } catch (const std::bad_alloc&) {
    return fallo(TEXTO_SIN_MEMORIA);
  }
}

Resultado<void> ejecutar_lote_en(Conexion& conexion, const Json& sentencias) {
  sqlite3* base = conexion.get();
  if (!sentencias.is_array()) return fallo("Las sentencias deben ser una lista; llegó " + compacto(sentencias));
  // IMMEDIATE toma el candado de escritura al empezar: con busy_timeout espera a otro escritor
  // en vez de fallar a medio lote al querer escribir.
  if (auto r = conexion.ejecutar("BEGIN IMMEDIATE"); !r) return r;
  for (const auto& sentencia : sentencias) {
    if (auto r = correr_sentencia(conexion, sentencia); !r) {
      revertir_si_hace_falta(base);
      return r;
    }
  }
  if (auto r = conexion.ejecutar("COMMIT"); !r) {
    revertir_si_hace_falta(base);
    return r;
  }
  return {};
}

}  // namespace quelma
