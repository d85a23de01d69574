#pragma once
// Decodificación de argumentos por clave, con los textos exactos del despachador.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "nucleo/resultado.hpp"

namespace quelma::argumentos {

using Json = nlohmann::json;

// "invalid args `{clave}` for command `{comando}`: {razon}"
std::string error_argumento(std::string_view clave, std::string_view comando, std::string_view razon);

// "command {comando} missing required key {clave}", ya envuelto en error_argumento.
std::string error_falta(std::string_view clave, std::string_view comando);

// Cómo describe el lector JSON un valor que no es del tipo esperado: "integer `5`", "string \"a\"", "map"...
std::string describir(const Json& valor);
// "invalid type: {describir(valor)}, expected {esperado}"
std::string tipo_invalido(const Json& valor, std::string_view esperado);

// El valor bajo la clave, o nulo si falta (las claves sobrantes se ignoran).
const Json* buscar(const Json& args, std::string_view clave);

Resultado<std::string> texto(const Json& args, std::string_view clave, std::string_view comando);
// Falta o null -> nullopt.
Resultado<std::optional<std::string>> texto_o_nulo(const Json& args, std::string_view clave, std::string_view comando);
// Una lista de valores JSON cualesquiera.
Resultado<std::vector<Json>> lista(const Json& args, std::string_view clave, std::string_view comando);
// Revisa sin copiar que sea una lista de enteros de 0 a 255 (un archivo puede traer millones).
Resultado<void> revisar_bytes(const Json& args, std::string_view clave, std::string_view comando);
// Una lista de números enteros de 0 a 255.
Resultado<std::vector<std::uint8_t>> bytes(const Json& args, std::string_view clave, std::string_view comando);

// Los bytes de un argumento ya revisado: los del valor binario en que los leyó el despachador, o
// los de la lista copiados en `copia`.
std::span<const std::uint8_t> ver_bytes(const Json& valor, std::vector<std::uint8_t>& copia);

}  // namespace quelma::argumentos
