#pragma once
// La tabla de los 22 comandos y la firma común de sus cuerpos.
#include <array>
#include <nlohmann/json_fwd.hpp>
#include <string_view>

#include "nucleo/resultado.hpp"

namespace quelma {

class BaseDatos;
using Json = nlohmann::json;

enum class ClaseComando {
  inmediato,         // en el hilo principal, antes de que vuelva el despachador
  tarea_trabajador,  // tarea cuyo trabajo va al grupo de hilos bloqueantes
  tarea_propia,      // tarea que trabaja en su propio hilo del motor de tareas (hash de PIN)
  tarea_en_orden,    // tarea de un hilo aparte que las corre de una en una, en el orden de llegada (secretos)
};

// El despachador decodifica los argumentos según la tabla antes de llamar al cuerpo: el cuerpo
// recibe el objeto ya revisado (cada clave declarada está y tiene el tipo declarado).
using CuerpoComando = Resultado<Json> (*)(const Json& args, BaseDatos& base);

enum class TipoArgumento {
  texto,
  texto_o_nulo,  // puede faltar o ser null
  lista,         // lista de valores JSON cualesquiera
  sentencias,    // lista de Sentencia: {sql, parametros} o [sql, parametros]
  bytes,         // lista de enteros de 0 a 255
};

struct Argumento {
  std::string_view clave;
  TipoArgumento tipo;
};

// Un cuerpo que ya entrega su respuesta escrita como texto JSON (respuestas grandes).
using CuerpoTexto = Resultado<std::string> (*)(const Json& args, BaseDatos& base);

struct Comando {
  std::string_view nombre;
  ClaseComando clase;
  CuerpoComando cuerpo;
  std::array<Argumento, 3> argumentos;  // los no usados tienen clave vacía
  CuerpoTexto cuerpo_texto = nullptr;   // si está, el despachador lo usa en lugar de `cuerpo`
};

// Revisa los argumentos en el orden declarado; el primer error es la respuesta.
Resultado<void> decodificar_argumentos(const Comando& comando, const Json& args);

// Empareja por largo y luego byte a byte; nulo si no es un comando.
const Comando* buscar_comando(std::string_view nombre);

// Cuerpos, definidos cada uno en su módulo.
Resultado<Json> comando_abrir_base(const Json&, BaseDatos&);
Resultado<Json> comando_cerrar_base(const Json&, BaseDatos&);
Resultado<Json> comando_borrar_base(const Json&, BaseDatos&);
Resultado<Json> comando_consultar(const Json&, BaseDatos&);
Resultado<std::string> comando_consultar_texto(const Json&, BaseDatos&);
Resultado<Json> comando_consultar_columnas(const Json&, BaseDatos&);
Resultado<std::string> comando_consultar_columnas_texto(const Json&, BaseDatos&);
Resultado<Json> comando_ejecutar_lote(const Json&, BaseDatos&);
Resultado<Json> comando_crear_copia(const Json&, BaseDatos&);
Resultado<Json> comando_listar_copias(const Json&, BaseDatos&);
Resultado<Json> comando_borrar_copia(const Json&, BaseDatos&);
Resultado<Json> comando_copiar_a(const Json&, BaseDatos&);
Resultado<Json> comando_preparar_copia(const Json&, BaseDatos&);
Resultado<Json> comando_consultar_copia(const Json&, BaseDatos&);
Resultado<Json> comando_restaurar_copia(const Json&, BaseDatos&);
Resultado<Json> comando_calcular_hash_pin(const Json&, BaseDatos&);
Resultado<Json> comando_verificar_hash_pin(const Json&, BaseDatos&);
Resultado<Json> comando_listar_impresoras(const Json&, BaseDatos&);
Resultado<Json> comando_imprimir_crudo(const Json&, BaseDatos&);
Resultado<Json> comando_leer_secreto(const Json&, BaseDatos&);
Resultado<Json> comando_guardar_secreto(const Json&, BaseDatos&);
Resultado<Json> comando_borrar_secreto(const Json&, BaseDatos&);
Resultado<Json> comando_guardar_archivo(const Json&, BaseDatos&);
Resultado<Json> comando_datos_equipo(const Json&, BaseDatos&);

}  // namespace quelma
