#include "base_datos/consultas.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <new>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "base_datos/utf8.hpp"

namespace quelma {

namespace {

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

// Columnas en el orden de los miembros de la fila: por bytes del nombre, y con un nombre repetido
// solo la última columna que lo lleva.
std::vector<std::pair<std::string, int>> orden_columnas(sqlite3_stmt* s) {
  const int n = sqlite3_column_count(s);
  std::vector<std::pair<std::string, int>> orden;
  orden.reserve(n);
  for (int i = 0; i < n; ++i) {
    const char* nombre = sqlite3_column_name(s, i);
    orden.emplace_back(nombre ? nombre : "", i);
  }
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
void escribir_cadena(std::string& salida, std::string_view t) {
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

Resultado<Json> consultar_en(Conexion& conexion, std::string_view sql, const Json& parametros) {
  // Una sola forma de convertir filas: la del texto, leída de vuelta.
  auto texto = consultar_texto_en(conexion, sql, parametros);
  if (!texto) return fallo(texto.error());
  try {
    return Json::parse(*texto);
  } catch (const std::bad_alloc&) {
    return fallo("No hubo memoria para la respuesta de la consulta; pide menos filas o columnas");
  }
}

namespace {

std::string texto_respuesta_grande() {
  return "La respuesta de la consulta pasa de " + std::to_string(BYTES_MAXIMOS_RESPUESTA >> 20) +
         " MiB; pide menos filas o columnas";
}

Resultado<std::string> consultar_texto_acotado(Conexion& conexion, std::string_view sql, const Json& parametros) {
  if (auto r = revisar_parametros(parametros); !r) return fallo(r.error());
  auto preparada = conexion.preparar(sql);
  if (!preparada) return fallo(preparada.error());
  sqlite3_stmt* s = preparada->get();
  const auto columnas = orden_columnas(s);
  if (auto r = enlazar(conexion, s, parametros); !r) return fallo(r.error());

  // Los nombres ya escritos como claves JSON, una vez por consulta.
  std::vector<std::string> claves;
  claves.reserve(columnas.size());
  for (const auto& [nombre, i] : columnas) {
    std::string k;
    escribir_cadena(k, nombre);
    k.push_back(':');
    claves.push_back(std::move(k));
  }
  std::string salida = "[";
  int rc;
  bool primera = true;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    salida += primera ? "{" : ",{";
    primera = false;
    for (std::size_t k = 0; k < columnas.size(); ++k) {
      const auto& [nombre, i] = columnas[k];
      if (k) salida.push_back(',');
      salida += claves[k];
      switch (sqlite3_column_type(s, i)) {
        case SQLITE_INTEGER: {
          char buf[24];
          auto [fin, ec] = std::to_chars(buf, buf + sizeof buf, static_cast<std::int64_t>(sqlite3_column_int64(s, i)));
          salida.append(buf, static_cast<std::size_t>(fin - buf));
          break;
        }
        case SQLITE_FLOAT: {
          double d = sqlite3_column_double(s, i);
          if (!std::isfinite(d)) {
            salida += "null";
            break;
          }
          // El más corto que se lee de vuelta al mismo valor.
          char buf[32];
          auto [fin, ec] = std::to_chars(buf, buf + sizeof buf, d);
          std::string_view n(buf, static_cast<std::size_t>(fin - buf));
          salida += n;
          if (n.find_first_of(".e") == std::string_view::npos) salida += ".0";
          break;
        }
        case SQLITE_TEXT: {
          const char* t = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
          std::string_view texto(t ? t : "", static_cast<std::size_t>(sqlite3_column_bytes(s, i)));
          if (salida.size() + texto.size() > BYTES_MAXIMOS_RESPUESTA) return fallo(texto_respuesta_grande());
          if (!utf8_valido(texto)) return fallo("La columna " + nombre + " no es texto UTF-8 válido");
          escribir_cadena(salida, texto);
          break;
        }
        case SQLITE_BLOB:
          return fallo("La columna " + nombre + " es binaria");
        default:
          salida += "null";
      }
    }
    salida.push_back('}');
    // Se corta antes de que la respuesta agote la memoria del proceso.
    if (salida.size() > BYTES_MAXIMOS_RESPUESTA) return fallo(texto_respuesta_grande());
  }
  if (rc != SQLITE_DONE) return fallo(error_motor(conexion.get()));
  salida.push_back(']');
  return salida;
}

}  // namespace

Resultado<std::string> consultar_texto_en(Conexion& conexion, std::string_view sql, const Json& parametros) {
  // Sin memoria para la respuesta se responde un error: la sentencia vuelve a la caché reiniciada y
  // la conexión sigue sana, en vez de marcar el candado como inutilizable por una excepción.
  try {
    return consultar_texto_acotado(conexion, sql, parametros);
  } catch (const std::bad_alloc&) {
    return fallo("No hubo memoria para la respuesta de la consulta; pide menos filas o columnas");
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
