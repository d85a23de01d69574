/*
 * Ties each command name to its class, its body and the arguments it expects, in a table built at
 * compile time. One function finds a row by name and the other checks JSON arguments against that
 * row, stopping at the first bad one. The check yields only success or an error text: values read
 * along the way are dropped. No command body runs here, and the rows are constant, so a returned
 * row pointer stays valid for the whole program.
 */
#include <array>
#include <nlohmann/json.hpp>

#include "comandos/argumentos.hpp"
#include "comandos/comandos.hpp"

namespace quelma {

namespace {
using enum ClaseComando;
using T = TipoArgumento;
// The size must follow the rows: one row too many does not compile, one too few leaves a blank row
// at the end. A new command also has to be added to nombres_comandos, because the main window's
// permissions are built from that list and not from this table.
constexpr std::array<Comando, 22> TABLA = {{
    {"abrir_base", tarea_trabajador, comando_abrir_base, {{{"archivo", T::texto}}}},
    {"cerrar_base", tarea_trabajador, comando_cerrar_base, {}},
    {"borrar_base", tarea_trabajador, comando_borrar_base, {{{"archivo", T::texto}}}},
    {"consultar",
     tarea_trabajador,
     comando_consultar,
     {{{"sql", T::texto}, {"parametros", T::lista}}},
     comando_consultar_texto},
    {"consultar_columnas",
     tarea_trabajador,
     comando_consultar_columnas,
     {{{"sql", T::texto}, {"parametros", T::lista}}},
     comando_consultar_columnas_texto},
    {"ejecutar_lote", tarea_trabajador, comando_ejecutar_lote, {{{"sentencias", T::sentencias}}}},
    {"crear_copia", tarea_trabajador, comando_crear_copia, {{{"archivo", T::texto}}}},
    {"listar_copias", tarea_trabajador, comando_listar_copias, {{{"archivo", T::texto}}}},
    {"borrar_copia", tarea_trabajador, comando_borrar_copia, {{{"archivo", T::texto}, {"nombre", T::texto}}}},
    {"copiar_a", tarea_trabajador, comando_copiar_a, {{{"archivo", T::texto}, {"ruta", T::texto}}}},
    {"preparar_copia",
     tarea_trabajador,
     comando_preparar_copia,
     {{{"archivo", T::texto}, {"nombre", T::texto_o_nulo}, {"ruta", T::texto_o_nulo}}}},
    {"consultar_copia",
     tarea_trabajador,
     comando_consultar_copia,
     {{{"archivo", T::texto}, {"sql", T::texto}, {"parametros", T::lista}}}},
    {"restaurar_copia",
     tarea_trabajador,
     comando_restaurar_copia,
     {{{"archivo", T::texto}, {"sentencias", T::sentencias}}}},
    {"calcular_hash_pin", tarea_propia, comando_calcular_hash_pin, {{{"pin", T::texto}}}},
    {"verificar_hash_pin", tarea_propia, comando_verificar_hash_pin, {{{"pin", T::texto}, {"hash", T::texto}}}},
    {"listar_impresoras", tarea_trabajador, comando_listar_impresoras, {}},
    {"imprimir_crudo", tarea_trabajador, comando_imprimir_crudo, {{{"impresora", T::texto}, {"datos", T::bytes}}}},
    {"leer_secreto", tarea_en_orden, comando_leer_secreto, {{{"nombre", T::texto}}}},
    {"guardar_secreto", tarea_en_orden, comando_guardar_secreto, {{{"nombre", T::texto}, {"valor", T::texto}}}},
    {"borrar_secreto", tarea_en_orden, comando_borrar_secreto, {{{"nombre", T::texto}}}},
    // Escribir megas al disco no detiene la ventana: va al grupo de hilos como imprimir.
    {"guardar_archivo", tarea_trabajador, comando_guardar_archivo, {{{"ruta", T::texto}, {"contenido", T::bytes}}}},
    {"datos_equipo", inmediato, comando_datos_equipo, {}},
}};

// Una Sentencia: {"sql": texto, "parametros": lista} o [texto, lista].
Resultado<void> revisar_sentencias(const Json& args, std::string_view clave, std::string_view comando) {
  namespace a = argumentos;
  const Json* lista = a::buscar(args, clave);
  if (!lista) return fallo(a::error_falta(clave, comando));
  if (!lista->is_array()) return fallo(a::error_argumento(clave, comando, a::tipo_invalido(*lista, "a sequence")));
  // An empty list passes. [["SELECT 1", []]] passes too, while [["SELECT 1"]] fails with "invalid
  // length 1, expected 2 elements".
  for (const auto& s : *lista) {
    const Json* sql = nullptr;
    const Json* parametros = nullptr;
    if (s.is_object()) {
      // Extra fields in the object are ignored. If both fields are missing, the error names sql,
      // since it is tested first.
      auto is = s.find("sql");
      auto ip = s.find("parametros");
      if (is == s.end()) return fallo(a::error_argumento(clave, comando, "missing field `sql`"));
      if (ip == s.end()) return fallo(a::error_argumento(clave, comando, "missing field `parametros`"));
      sql = &*is;
      parametros = &*ip;
    } else if (s.is_array()) {
      if (s.size() != 2)
        return fallo(
            a::error_argumento(clave, comando, "invalid length " + std::to_string(s.size()) + ", expected 2 elements"));
      sql = &s[0];
      parametros = &s[1];
    } else {
      return fallo(a::error_argumento(clave, comando, a::tipo_invalido(s, "struct Sentencia")));
    }
    // Both forms meet here through pointers into args, so the type rules are written once. What
    // the parameter list contains is not examined.
    if (!sql->is_string()) return fallo(a::error_argumento(clave, comando, a::tipo_invalido(*sql, "a string")));
    if (!parametros->is_array())
      return fallo(a::error_argumento(clave, comando, a::tipo_invalido(*parametros, "a sequence")));
  }
  return {};
}

}  // namespace

// The length window has to grow with the table: a 19-byte name would not be found even with its
// own row. The present ends are copiar_a with 8 bytes and verificar_hash_pin with 18.
const Comando* buscar_comando(std::string_view nombre) {
  // Los nombres miden de 8 a 18 bytes: cualquier otro largo no es comando.
  if (nombre.size() < 8 || nombre.size() > 18) return nullptr;
  // Iterating by reference matters, as the address handed back must be that of the table row and
  // not of a loop copy.
  for (const auto& c : TABLA)
    if (c.nombre.size() == nombre.size() && c.nombre == nombre) return &c;
  return nullptr;
}

Resultado<void> decodificar_argumentos(const Comando& c, const Json& args) {
  namespace a = argumentos;
  for (const auto& arg : c.argumentos) {
    // An empty key marks the end of the used slots. A command without arguments, such as
    // cerrar_base, therefore passes whatever args holds.
    if (arg.clave.empty()) break;
    Resultado<void> r;
    // r starts as success and only a case can turn it into an error, so a new argument type
    // without its own case would be accepted unchecked.
    switch (arg.tipo) {
      case T::texto:
        if (auto v = a::texto(args, arg.clave, c.nombre); !v) r = fallo(v.error());
        break;
      case T::texto_o_nulo:
        if (auto v = a::texto_o_nulo(args, arg.clave, c.nombre); !v) r = fallo(v.error());
        break;
      case T::lista:
        if (auto v = a::lista(args, arg.clave, c.nombre); !v) r = fallo(v.error());
        break;
      case T::sentencias:
        r = revisar_sentencias(args, arg.clave, c.nombre);
        break;
      case T::bytes:
        r = a::revisar_bytes(args, arg.clave, c.nombre);
        break;
    }
    if (!r) return r;
  }
  return {};
}

}  // namespace quelma
