#pragma once
// Consultas y lotes sobre una conexión cualquiera, con las reglas de conversión entre JSON y SQL.
// El host nunca mira ni reescribe el SQL: solo enlaza valores, corre sentencias y vuelve filas JSON.
#include <cstddef>
#include <nlohmann/json_fwd.hpp>
#include <string_view>

#include "base_datos/conexion.hpp"
#include "nucleo/resultado.hpp"

namespace quelma {

using Json = nlohmann::json;

// Tope del texto JSON de una respuesta de consulta: más que eso no cabe en una pantalla y pondría
// en riesgo la memoria del proceso.
inline constexpr std::size_t BYTES_MAXIMOS_RESPUESTA = std::size_t{64} << 20;

// Un parámetro admitido: null, entero de 64 bits con signo o texto. Si no, el texto del rechazo.
Resultado<void> revisar_parametro(const Json& valor);

// Una consulta: la lista JSON de filas (objetos con las columnas en orden de bytes de su nombre;
// con nombres repetidos gana la última columna) o el texto del error.
Resultado<Json> consultar_en(Conexion& conexion, std::string_view sql, const Json& parametros);

// Cómo van las filas en el texto de una consulta.
enum class FormaFilas {
  objetos,   // [{columna: valor, ...}, ...] como `consultar_en`
  columnas,  // {"columnas": [nombre, ...], "valores": [[valores de la columna], ...]}: cada columna en
             // el orden del SELECT, también las de nombre repetido, con su nombre una sola vez
};

// La misma consulta escrita directo como texto JSON, sin armar el valor intermedio: es la respuesta
// de `consultar` (en objetos) y de `consultar_columnas` (en columnas), que pueden traer miles de filas.
Resultado<std::string> consultar_texto_en(Conexion& conexion, std::string_view sql, const Json& parametros,
                                          FormaFilas forma = FormaFilas::objetos);

// El texto de una consulta leído como valor, o su error; sin memoria para leerlo, un error también.
Resultado<Json> leer_texto_consulta(const Resultado<std::string>& texto);

// Un lote de Sentencia ({sql, parametros} o [sql, parametros]) en una sola transacción: todo o nada.
Resultado<void> ejecutar_lote_en(Conexion& conexion, const Json& sentencias);

}  // namespace quelma
