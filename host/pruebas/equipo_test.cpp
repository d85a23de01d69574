// datos_equipo por el despachador real, con COMPUTERNAME puesta, vacía, rota o sin definir.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "base_datos/base_datos.hpp"
#include "comandos/despachador.hpp"
#include "configuracion/configuracion.hpp"

using namespace quelma;
using nlohmann::json;

namespace {

class Equipo : public ::testing::Test {
 protected:
  void SetUp() override {
    // An unset variable leaves anterior_ without a value, while one set to an empty text gives a
    // present but empty value, so TearDown can restore both states.
    if (const char* v = std::getenv("COMPUTERNAME")) anterior_ = v;
  }
  void TearDown() override {
    if (anterior_)
      setenv("COMPUTERNAME", anterior_->c_str(), 1);
    else
      unsetenv("COMPUTERNAME");
  }

  json datos() {
    // The lambda writes to this local, which works because datos_equipo answers before llamar
    // returns. Without an answer, the initial value makes the check below fail.
    Respuesta r{false, "sin respuesta"};
    despachador_.llamar("main", "datos_equipo", "{}", [&](Respuesta x) { r = std::move(x); });
    EXPECT_TRUE(r.ok) << r.texto;
    return r.ok ? json::parse(r.texto) : json();
  }

 private:
  std::optional<std::string> anterior_;
  Configuracion config_ = *contexto_generado();
  BaseDatos base_;
  Despachador despachador_{config_, base_};
};

struct Caso {
  const char* valor;
  const char* nombre;
};

TEST_F(Equipo, QuitaLosEspaciosDeUnicodeDeLosExtremosDeComputername) {
  const Caso casos[] = {
      {"  CAJA-1  ", "CAJA-1"},
      {"\t\nCaja principal\r\n", "Caja principal"},
      {"\u00a0\u3000Mostrador\u2003\u202f", "Mostrador"},
      {"Caja\u00a0 de  atrás", "Caja\u00a0 de  atrás"},  // los de en medio se quedan
      {"  ", ""},
      {"", ""},
      {"CAJA\xff", ""},      // no es UTF-8
      {"\xed\xa0\x80", ""},  // un sustituto suelto
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.valor);
    // A value that is not valid UTF-8 gives an empty nombre and does not fall back to the host
    // name: CAJA followed by byte ff returns an empty text.
    setenv("COMPUTERNAME", c.valor, 1);
    EXPECT_EQ(datos(), json({{"nombre", c.nombre}, {"sistema", "linux"}}));
  }
}

TEST_F(Equipo, SinComputernameUsaElNombreDelEquipo) {
  unsetenv("COMPUTERNAME");
  // One zeroed byte stays beyond the size passed to gethostname, so the name ends in NUL even when
  // it fills the buffer.
  char propio[HOST_NAME_MAX + 1] = {};
  ASSERT_EQ(gethostname(propio, sizeof propio - 1), 0);
  EXPECT_EQ(datos(), json({{"nombre", propio}, {"sistema", "linux"}}));
}

}  // namespace
