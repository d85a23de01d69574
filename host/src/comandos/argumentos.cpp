/*
 * Reads typed values out of a JSON argument object and builds the error text when a key is missing
 * or has the wrong type. The readers share buscar for the lookup and error_argumento for the
 * wording, so messages keep one shape. Byte arguments take two steps: revisar_bytes checks them in
 * place, then ver_bytes exposes them without checking again.
 */
#include "comandos/argumentos.hpp"

namespace quelma::argumentos {

std::string error_argumento(std::string_view clave, std::string_view comando, std::string_view razon) {
  std::string r = "invalid args `";
  r += clave;
  r += "` for command `";
  r += comando;
  r += "`: ";
  r += razon;
  return r;
}

std::string error_falta(std::string_view clave, std::string_view comando) {
  std::string razon = "command ";
  razon += comando;
  razon += " missing required key ";
  razon += clave;
  return error_argumento(clave, comando, razon);
}

std::string describir(const Json& v) {
  switch (v.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return std::string("boolean `") + (v.get<bool>() ? "true" : "false") + "`";
    case Json::value_t::number_integer:
      return "integer `" + std::to_string(v.get<std::int64_t>()) + "`";
    case Json::value_t::number_unsigned:
      return "integer `" + std::to_string(v.get<std::uint64_t>()) + "`";
    // dump() keeps the JSON spelling, so 1.5 reads `1.5` where std::to_string would give 1.500000.
    case Json::value_t::number_float:
      return "floating point `" + v.dump() + "`";
    case Json::value_t::string:
      return "string " + v.dump();
    case Json::value_t::array:
      return "sequence";
    case Json::value_t::object:
      return "map";
    default:
      return "value";
  }
}

std::string tipo_invalido(const Json& valor, std::string_view esperado) {
  return "invalid type: " + describir(valor) + ", expected " + std::string(esperado);
}

// The pointer refers into args, so it is valid just while args lives and that entry is not
// removed. Args that are not an object behave as if the key were missing.
const Json* buscar(const Json& args, std::string_view clave) {
  if (!args.is_object()) return nullptr;
  auto it = args.find(clave);
  return it == args.end() ? nullptr : &*it;
}

Resultado<std::string> texto(const Json& args, std::string_view clave, std::string_view comando) {
  const Json* v = buscar(args, clave);
  if (!v) return fallo(error_falta(clave, comando));
  if (!v->is_string()) return fallo(error_argumento(clave, comando, tipo_invalido(*v, "a string")));
  return v->get<std::string>();
}

Resultado<std::optional<std::string>> texto_o_nulo(const Json& args, std::string_view clave, std::string_view comando) {
  const Json* v = buscar(args, clave);
  if (!v || v->is_null()) return std::optional<std::string>{};
  if (!v->is_string()) return fallo(error_argumento(clave, comando, tipo_invalido(*v, "a string")));
  return std::optional<std::string>(v->get<std::string>());
}

Resultado<std::vector<Json>> lista(const Json& args, std::string_view clave, std::string_view comando) {
  const Json* v = buscar(args, clave);
  if (!v) return fallo(error_falta(clave, comando));
  if (!v->is_array()) return fallo(error_argumento(clave, comando, tipo_invalido(*v, "a sequence")));
  return std::vector<Json>(v->begin(), v->end());
}

Resultado<void> revisar_bytes(const Json& args, std::string_view clave, std::string_view comando) {
  const Json* v = buscar(args, clave);
  if (!v) return fallo(error_falta(clave, comando));
  if (v->is_binary()) return {};  // el despachador ya los leyó como bytes
  if (!v->is_array()) return fallo(error_argumento(clave, comando, tipo_invalido(*v, "a sequence")));
  for (const auto& b : *v) {
    // This test comes first because is_number_integer() is also true for unsigned values. Here 256
    // is an invalid value, -1 is caught by the signed branch below, and 1.0 is an invalid type
    // even though it is whole.
    if (b.is_number_unsigned()) {
      if (b.get<std::uint64_t>() > 255)
        return fallo(error_argumento(clave, comando, "invalid value: " + describir(b) + ", expected u8"));
    } else if (b.is_number_integer()) {
      auto n = b.get<std::int64_t>();
      if (n < 0 || n > 255)
        return fallo(error_argumento(clave, comando, "invalid value: " + describir(b) + ", expected u8"));
    } else {
      return fallo(error_argumento(clave, comando, tipo_invalido(b, "u8")));
    }
  }
  return {};
}

Resultado<std::vector<std::uint8_t>> bytes(const Json& args, std::string_view clave, std::string_view comando) {
  if (auto r = revisar_bytes(args, clave, comando); !r) return fallo(r.error());
  std::vector<std::uint8_t> copia;
  // The check above has already proved that the key exists, so the result of buscar can be
  // dereferenced.
  auto vista = ver_bytes(*buscar(args, clave), copia);
  // A binary value leaves copia empty and the view pointing into args, so the bytes are copied
  // here. A list has already filled copia, and the view then points at copia itself, which must
  // not be assigned from its own range.
  if (copia.empty()) copia.assign(vista.begin(), vista.end());
  return copia;
}

// The returned span owns nothing: it borrows from v or from copia, and both must outlive it
// unchanged. The cast does no range check and would turn 256 into 0, so revisar_bytes has to
// accept the value first.
std::span<const std::uint8_t> ver_bytes(const Json& v, std::vector<std::uint8_t>& copia) {
  if (v.is_binary()) return std::span<const std::uint8_t>(v.get_binary().data(), v.get_binary().size());
  copia.clear();
  copia.reserve(v.size());
  for (const auto& b : v) copia.push_back(static_cast<std::uint8_t>(b.get<std::int64_t>()));
  return copia;
}

}  // namespace quelma::argumentos
