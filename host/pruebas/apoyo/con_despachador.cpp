/*
 * Turns the dispatcher's callback interface into blocking calls that tests can check. Every
 * command goes through enviar, which ties the reply to a future; llamar waits on it, and ok and
 * error add the expectation about the outcome. SetUp opens the database before lote inserts the
 * first rows.
 */
#include "apoyo/con_despachador.hpp"

#include <memory>

#include "base_datos/disco.hpp"
#include "base_datos/rutas.hpp"

namespace quelma::prueba {

using nlohmann::json;

void ConDespachador::SetUp() {
  ASSERT_EQ(*carpeta_datos(), datos());  // nunca la carpeta de datos de verdad
  despachador.emplace(config, base);
  auto r = llamar("abrir_base", {{"archivo", "quelma.db"}});
  ASSERT_TRUE(r.ok) << r.texto;
  // The temporary strings live until the end of this statement, and lote has its reply by then.
  lote({agregar_prueba("jabón").c_str(), agregar_prueba("arroz").c_str()});
}

std::string agregar_prueba(std::string_view texto) {
  // The random key, 16 hex digits, keeps repeated inserts apart. The text is pasted in unescaped,
  // so it must not contain a single quote.
  return "INSERT INTO ajuste_dispositivo (clave, valor, actualizado_en) VALUES ('prueba-' || hex(randomblob(8)), '" +
         std::string(texto) + "', 't')";
}

void ConDespachador::TearDown() { disco::sustituir_sincronizador(nullptr); }

std::future<Respuesta> ConDespachador::enviar(const std::string& comando, const json& args) {
  // Shared so that the promise outlives this function and the lambda stays copyable.
  auto promesa = std::make_shared<std::promise<Respuesta>>();
  auto futuro = promesa->get_future();
  despachador->llamar("main", comando, args.dump(), [promesa](Respuesta r) { promesa->set_value(std::move(r)); });
  return futuro;
}

Respuesta ConDespachador::llamar(const std::string& comando, const json& args) { return enviar(comando, args).get(); }

json ConDespachador::ok(const std::string& comando, const json& args) {
  auto r = llamar(comando, args);
  EXPECT_TRUE(r.ok) << comando << ": " << r.texto;
  return r.ok ? json::parse(r.texto) : json();
}

std::string ConDespachador::error(const std::string& comando, const json& args) {
  auto r = llamar(comando, args);
  EXPECT_FALSE(r.ok) << comando << " respondió " << r.texto;
  return r.texto;
}

json ConDespachador::sentencias(std::initializer_list<const char*> sql) {
  json lista = json::array();
  // Each statement becomes a pair with an empty parameter list, like ["SELECT 1", []].
  for (const char* s : sql) lista.push_back(json::array({s, json::array()}));
  return lista;
}

void ConDespachador::lote(std::initializer_list<const char*> sql) {
  ok("ejecutar_lote", {{"sentencias", sentencias(sql)}});
}

}  // namespace quelma::prueba
