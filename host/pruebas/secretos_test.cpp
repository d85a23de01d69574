// Secretos contra el llavero de pruebas (scripts/servicios/llavero.sh), por el despachador real.
// Las pruebas corren en paralelo sobre el mismo llavero: cada una usa nombres propios.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ajustes.hpp"
#include "base_datos/base_datos.hpp"
#include "comandos/despachador.hpp"
#include "configuracion/configuracion.hpp"

using namespace quelma;
using nlohmann::json;

namespace {

class Secretos : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DBUS_SESSION_BUS_ADDRESS"))
      GTEST_SKIP() << "DBUS_SESSION_BUS_ADDRESS no está definido: falta el llavero de pruebas (make test lo levanta)";
  }

  // Los comandos de secretos son inmediatos: la respuesta llega antes de que vuelva la llamada.
  Respuesta llamar(const std::string& comando, const json& args) {
    Respuesta r{false, "sin respuesta"};
    despachador_.llamar("main", comando, args.dump(), [&](Respuesta x) { r = std::move(x); });
    return r;
  }
  Respuesta leer(const std::string& nombre) { return llamar("leer_secreto", {{"nombre", nombre}}); }
  Respuesta guardar(const std::string& nombre, const std::string& valor) {
    return llamar("guardar_secreto", {{"nombre", nombre}, {"valor", valor}});
  }
  Respuesta borrar(const std::string& nombre) { return llamar("borrar_secreto", {{"nombre", nombre}}); }

  // Un nombre válido que ninguna otra prueba en paralelo usa.
  static std::string nombre_propio(const std::string& sufijo) {
    return "prueba-" + std::to_string(getpid()) + "-" + sufijo;
  }

 private:
  Configuracion config_ = *contexto_generado();
  BaseDatos base_;
  Despachador despachador_{config_, base_};
};

void espera_ok(const Respuesta& r, const std::string& valor_json) {
  EXPECT_TRUE(r.ok) << r.texto;
  if (r.ok) {
    EXPECT_EQ(json::parse(r.texto), json::parse(valor_json));
  }
}

TEST_F(Secretos, NombresFueraDeLaReglaSeRechazanConElNombreRecibido) {
  const std::array<std::string, 6> invalidos = {
      "", std::string(65, 'a'), "Sesion", "sesión", "la sesion", "sesion.json",
  };
  for (const auto& nombre : invalidos) {
    SCOPED_TRACE(nombre);
    std::string esperado = "Nombre de secreto no válido: " + nombre;
    for (auto r : {leer(nombre), guardar(nombre, "x"), borrar(nombre)}) {
      EXPECT_FALSE(r.ok);
      EXPECT_EQ(r.texto, esperado);
    }
  }
}

TEST_F(Secretos, NombresDentroDeLaReglaHacenLaVueltaCompleta) {
  // 64 caracteres exactos, uno solo, y la mezcla de dígitos, "_" y "-".
  std::string de64 = nombre_propio("");
  de64 += std::string(64 - de64.size(), 'z');
  ASSERT_EQ(de64.size(), 64u);
  for (const auto& nombre : {std::string("sesion"), std::string("q"), nombre_propio("a_1-b9_"), de64}) {
    SCOPED_TRACE(nombre);
    std::string valor = "valor de " + std::to_string(getpid());
    espera_ok(guardar(nombre, valor), "null");
    espera_ok(leer(nombre), json(valor).dump());
    espera_ok(borrar(nombre), "null");
    espera_ok(leer(nombre), "null");
  }
}

TEST_F(Secretos, ElValorVuelveExactoYUnaSegundaEscrituraLoReemplaza) {
  std::string nombre = nombre_propio("exacto");
  const std::array<std::string, 5> valores = {
      R"({"token":"a.b.c","expira":"2030-01-01T00:00:00.000Z","lista":[1,"\\",null],"c":"\"'\n\t"})",
      "ñandú café — 🧾 ¿€? \u00a0fin",
      std::string("con\0nulo", 8),
      "",
      std::string(64 * 1024, 'x') + "fin",
  };
  for (const auto& valor : valores) {
    SCOPED_TRACE(valor.substr(0, 40));
    espera_ok(guardar(nombre, valor), "null");
    auto r = leer(nombre);
    ASSERT_TRUE(r.ok) << r.texto;
    EXPECT_EQ(json::parse(r.texto), json(valor));
  }
  espera_ok(borrar(nombre), "null");
}

TEST_F(Secretos, LaEntradaViveEnElLlaveroBajoElIdentificadorDeLaAplicacion) {
  std::string nombre = nombre_propio("llavero");
  espera_ok(guardar(nombre, "visible por secret-tool"), "null");
  std::string orden = std::string("secret-tool lookup servicio ") + ajustes::identificador + " usuario " + nombre;
  std::string salida;
  if (FILE* p = popen(orden.c_str(), "r")) {
    std::array<char, 256> trozo{};
    while (std::fgets(trozo.data(), trozo.size(), p)) salida += trozo.data();
    pclose(p);
  }
  EXPECT_EQ(salida, "visible por secret-tool");
  espera_ok(borrar(nombre), "null");
}

TEST_F(Secretos, LeerSinEntradaYBorrarDosVecesNoSonErrores) {
  std::string nombre = nombre_propio("nunca");
  espera_ok(leer(nombre), "null");
  espera_ok(guardar(nombre, "x"), "null");
  espera_ok(borrar(nombre), "null");
  espera_ok(borrar(nombre), "null");
  espera_ok(leer(nombre), "null");
}

}  // namespace
