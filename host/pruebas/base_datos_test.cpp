// La conexión compartida: consultas, lotes, conversión entre JSON y SQL, la caché de sentencias,
// el candado marcado tras un fin anormal, la regla del nombre de archivo y la carpeta de datos.
#include "base_datos/base_datos.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "apoyo/comun.hpp"
#include "base_datos/consultas.hpp"
#include "base_datos/rutas.hpp"
#include "comandos/comandos.hpp"
#include "migraciones/migrar.hpp"

using namespace quelma;
using nlohmann::json;
namespace fs = std::filesystem;
using namespace quelma::prueba;

namespace {

constexpr Migracion ESQUEMA[] = {
    {1,
     "CREATE TABLE t (id INTEGER PRIMARY KEY, n INTEGER CHECK (n >= 0), s TEXT, r REAL, b BLOB);"
     "CREATE TABLE padre (id INTEGER PRIMARY KEY);"
     "CREATE TABLE hijo (id INTEGER PRIMARY KEY, padre_id INTEGER NOT NULL REFERENCES padre(id));"},
};

// Una BaseDatos con una conexión abierta sobre un archivo real de la carpeta temporal.
class ConBase : public ::testing::Test {
 protected:
  void SetUp() override {
    auto abierta = abrir_y_migrar(carpeta.ruta() / "quelma.db", ESQUEMA);
    ASSERT_TRUE(abierta) << abierta.error();
    base.tomar()->conexion().emplace(std::move(abierta->conexion));
  }

  Resultado<Json> consultar(const std::string& sql, json parametros = json::array()) {
    return comando_consultar(json{{"sql", sql}, {"parametros", std::move(parametros)}}, base);
  }
  Resultado<Json> lote(json sentencias) {
    return comando_ejecutar_lote(json{{"sentencias", std::move(sentencias)}}, base);
  }
  // La cuenta de escrituras que trae una respuesta en columnas.
  long long cambios() {
    auto r = comando_consultar_columnas(json{{"sql", "SELECT 1 AS a"}, {"parametros", json::array()}}, base);
    EXPECT_TRUE(r) << r.error();
    return r ? (*r)["cambios"].get<long long>() : -1;
  }
  long long contar(const std::string& tabla) {
    auto r = consultar("SELECT count(*) AS n FROM " + tabla);
    EXPECT_TRUE(r) << r.error();
    return r ? (*r)[0]["n"].get<long long>() : -1;
  }
  static json sentencia(const std::string& sql, json parametros = json::array()) {
    return json{{"sql", sql}, {"parametros", std::move(parametros)}};
  }

  Carpeta carpeta;
  BaseDatos base;
};

}  // namespace

TEST_F(ConBase, ParametrosAdmitidosYRechazados) {
  struct Caso {
    const char* parametro;  // tal como llega en el JSON de la llamada
    const char* leido;      // el valor que vuelve, o nulo si se rechaza
    const char* error;
  } casos[] = {
      {"9223372036854775807", "9223372036854775807", nullptr},
      {"-9223372036854775808", "-9223372036854775808", nullptr},
      {"0", "0", nullptr},
      {"null", "null", nullptr},
      {R"("año ñ")", R"("año ñ")", nullptr},
      {R"("")", R"("")", nullptr},
      {"9223372036854775808", nullptr, "Solo se aceptan números enteros; llegó 9223372036854775808"},
      {"18446744073709551615", nullptr, "Solo se aceptan números enteros; llegó 18446744073709551615"},
      {"2.5", nullptr, "Solo se aceptan números enteros; llegó 2.5"},
      {"1.0", nullptr, "Solo se aceptan números enteros; llegó 1.0"},
      {"true", nullptr, "Tipo de parámetro no permitido: true"},
      {"false", nullptr, "Tipo de parámetro no permitido: false"},
      {"[1,2]", nullptr, "Tipo de parámetro no permitido: [1,2]"},
      {R"({"a":1})", nullptr, R"(Tipo de parámetro no permitido: {"a":1})"},
  };
  for (const auto& c : casos) {
    // Como en la llamada real: el objeto de argumentos se lee del texto JSON.
    auto args = json::parse(std::string(R"({"sql":"SELECT ? AS v","parametros":[)") + c.parametro + "]}");
    auto r = comando_consultar(args, base);
    if (c.error) {
      ASSERT_FALSE(r) << c.parametro;
      EXPECT_EQ(r.error(), c.error);
      // Un valor rechazado en un lote tampoco deja nada.
      auto l = lote(json::array({sentencia("INSERT INTO t (n) VALUES (1)"),
                                 sentencia("INSERT INTO t (s) VALUES (?)", json::array({args["parametros"][0]}))}));
      ASSERT_FALSE(l) << c.parametro;
      EXPECT_EQ(l.error(), c.error);
    } else {
      ASSERT_TRUE(r) << c.parametro << ": " << r.error();
      EXPECT_EQ((*r)[0]["v"], json::parse(c.leido)) << c.parametro;
    }
  }
  EXPECT_EQ(contar("t"), 0);
  // Fuera del rango negativo el lector JSON entrega un flotante: también se rechaza.
  auto r = comando_consultar(json::parse(R"({"sql":"SELECT ? AS v","parametros":[-9223372036854775809]})"), base);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().rfind("Solo se aceptan números enteros; llegó ", 0), 0u) << r.error();
}

TEST_F(ConBase, FilasConMiembrosEnOrdenDeBytesYElUltimoNombreRepetido) {
  struct Caso {
    const char* sql;
    const char* respuesta;  // el JSON compacto tal como sale hacia la interfaz
  } casos[] = {
      {"SELECT 1 AS b, 2 AS a", R"([{"a":2,"b":1}])"},
      {"SELECT 1 AS a, 2 AS a", R"([{"a":2}])"},
      {"SELECT 1 AS a, 2 AS b, 3 AS a", R"([{"a":3,"b":2}])"},
      {"SELECT 1 AS \"é\", 2 AS a, 3 AS _, 4 AS \"B\"", R"([{"B":4,"_":3,"a":2,"é":1}])"},
      {"SELECT NULL AS n, 7 AS i, 1.5 AS r, 'x' AS s", R"([{"i":7,"n":null,"r":1.5,"s":"x"}])"},
      {"SELECT 9e999 AS mas, -9e999 AS menos", R"([{"mas":null,"menos":null}])"},
      {"SELECT 1 AS v WHERE 0", "[]"},
      {"SELECT value AS v FROM json_each('[3,1,2]')", R"([{"v":3},{"v":1},{"v":2}])"},
  };
  for (const auto& c : casos) {
    auto r = consultar(c.sql);
    ASSERT_TRUE(r) << c.sql << ": " << r.error();
    EXPECT_EQ(r->dump(), c.respuesta) << c.sql;
  }
}

// Los textos salen con los mismos escapes que el escritor JSON, esté lo que haya que escapar al
// principio, en medio o al final de un bloque de ocho bytes, y también los textos ASCII que no
// necesitan ninguno (los que se copian tal cual).
TEST_F(ConBase, LosTextosSalenConLosEscapesDelEscritorJson) {
  const std::string especiales[] = {"\"", "\\", "\n", "\t", "\x01", "\x1f", "\x7f", "ñ", "€", "😀", "/", " "};
  for (const auto& e : especiales) {
    for (std::size_t antes : {0u, 1u, 7u, 8u, 13u}) {
      for (std::size_t despues : {0u, 3u, 9u}) {
        const std::string texto = std::string(antes, 'a') + e + std::string(despues, 'z');
        auto r = comando_consultar_texto(json{{"sql", "SELECT ? AS s"}, {"parametros", {texto}}}, base);
        ASSERT_TRUE(r) << r.error();
        EXPECT_EQ(*r, "[{\"s\":" + json(texto).dump() + "}]") << antes << " " << json(e).dump() << " " << despues;
      }
    }
  }
}

TEST_F(ConBase, EnColumnasCadaUnaVaEnSuOrdenConSusValores) {
  struct Caso {
    const char* sql;
    const char* respuesta;
  } casos[] = {
      {"SELECT 1 AS b, 2 AS a", R"({"columnas":["b","a"],"valores":[[1],[2]]})"},
      // En columnas no se pierde ninguna aunque repita nombre.
      {"SELECT 1 AS a, 2 AS a", R"({"columnas":["a","a"],"valores":[[1],[2]]})"},
      {"SELECT NULL AS n, 7 AS i, 1.5 AS r, 'x\"y' AS s, 9e999 AS mas",
       R"({"columnas":["n","i","r","s","mas"],"valores":[[null],[7],[1.5],["x\"y"],[null]]})"},
      // Sin filas, cada columna igual llega, vacía.
      {"SELECT 1 AS \"é\", 2 AS b WHERE 0", R"({"columnas":["é","b"],"valores":[[],[]]})"},
      {"SELECT value AS v, 'Jabón' AS t FROM json_each('[3,1,2]')",
       R"({"columnas":["v","t"],"valores":[[3,1,2],["Jabón","Jabón","Jabón"]]})"},
  };
  // Al final va la cuenta de escrituras de la conexión (ver abajo).
  const std::string cierre = ",\"cambios\":" + std::to_string(cambios()) + "}";
  for (const auto& c : casos) {
    auto r = comando_consultar_columnas_texto(json{{"sql", c.sql}, {"parametros", json::array()}}, base);
    ASSERT_TRUE(r) << c.sql << ": " << r.error();
    const std::string respuesta = c.respuesta;
    EXPECT_EQ(*r, respuesta.substr(0, respuesta.size() - 1) + cierre) << c.sql;
  }
  // Con parámetros y sobre una tabla, igual que consultar.
  ASSERT_TRUE(lote(json::array({sentencia("INSERT INTO t (id, n, s) VALUES (1, 5, 'uno'), (2, 6, NULL)")})));
  auto r = comando_consultar_columnas(
      json{{"sql", "SELECT id, s FROM t WHERE n >= ? ORDER BY id"}, {"parametros", {5}}}, base);
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ((*r)["columnas"].dump(), R"(["id","s"])");
  EXPECT_EQ((*r)["valores"].dump(), R"([[1,2],["uno",null]])");
}

// Quien lee en varias consultas compara las cuentas: iguales solo si nada se escribió entre ellas.
TEST_F(ConBase, EnColumnasCadaRespuestaTraeLaCuentaDeEscrituras) {
  const auto antes = cambios();
  EXPECT_EQ(cambios(), antes) << "leer no cuenta";
  ASSERT_TRUE(lote(json::array({sentencia("INSERT INTO t (id, n) VALUES (1, 1), (2, 2)")})));
  EXPECT_EQ(cambios(), antes + 2);
  ASSERT_TRUE(lote(json::array({sentencia("UPDATE t SET n = 3 WHERE id = 9")})));
  EXPECT_EQ(cambios(), antes + 2) << "un lote que no toca filas no cambia nada";
  // Un lote revertido también cuenta lo que alcanzó a escribir: quien leía vuelve a leer de más, nunca de menos.
  ASSERT_FALSE(lote(json::array({sentencia("UPDATE t SET n = 4"), sentencia("INSERT INTO no_existe VALUES (1)")})));
  EXPECT_GT(cambios(), antes + 2);
  EXPECT_EQ(consultar("SELECT sum(n) AS s FROM t").value(), json::parse(R"([{"s":3}])"));
}

// Muchas filas y textos largos: cada columna crece por su lado y se juntan sin mezclarse.
TEST_F(ConBase, EnColumnasMilesDeFilasQuedanCadaUnaEnSuLugar) {
  auto r =
      comando_consultar_columnas(json{{"sql",
                                       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) "
                                       "SELECT i, printf('%0200d', i) AS largo, 'ñ' || i AS corto FROM n"},
                                      {"parametros", json::array()}},
                                 base);
  ASSERT_TRUE(r) << r.error();
  const auto& v = (*r)["valores"];
  ASSERT_EQ(v.size(), 3u);
  for (const auto& c : v) ASSERT_EQ(c.size(), 5000u);
  for (int i : {0, 1, 2047, 4999}) {
    EXPECT_EQ(v[0][i], i + 1);
    EXPECT_EQ(v[1][i].get<std::string>().size(), 200u);
    EXPECT_EQ(std::stoi(v[1][i].get<std::string>()), i + 1);
    EXPECT_EQ(v[2][i], "ñ" + std::to_string(i + 1));
  }
}

TEST_F(ConBase, EnColumnasLosRechazosSonLosDeConsultar) {
  ASSERT_TRUE(lote(json::array({sentencia("INSERT INTO t (id, n, b) VALUES (2, 2, x'00ff')")})));
  struct Caso {
    const char* sql;
    json parametros;
  } casos[] = {
      {"SELECT b AS dato FROM t", json::array()},      {"SELECT CAST(x'c328' AS TEXT) AS roto", json::array()},
      {"SELECT ? AS a", json::array({1, 2})},          {"SELECT ? AS a", json::array({1.5})},
      {"SELECT 1 AS a; SELECT 2 AS b", json::array()}, {"SELECT * FROM no_existe", json::array()},
      {"ATTACH 'otra.db' AS otra", json::array()},
  };
  for (const auto& c : casos) {
    auto objetos = consultar(c.sql, c.parametros);
    auto columnas = comando_consultar_columnas_texto(json{{"sql", c.sql}, {"parametros", c.parametros}}, base);
    ASSERT_FALSE(objetos) << c.sql;
    ASSERT_FALSE(columnas) << c.sql;
    EXPECT_EQ(columnas.error(), objetos.error()) << c.sql;
  }
}

TEST_F(ConBase, ColumnasQueNoPasanAJson) {
  ASSERT_TRUE(lote(json::array({sentencia("INSERT INTO t (id, n, s) VALUES (1, 1, 'bien')"),
                                sentencia("INSERT INTO t (id, n, b) VALUES (2, 2, x'00ff')"),
                                sentencia("INSERT INTO t (id, r) VALUES (3, 9e999)")})));
  struct Caso {
    const char* sql;
    const char* error;
  } casos[] = {
      // La fila 1 estaba bien: igual falla toda la consulta.
      {"SELECT id, b AS dato FROM t ORDER BY id", "La columna dato es binaria"},
      {"SELECT CAST(x'c328' AS TEXT) AS roto", "La columna roto no es texto UTF-8 válido"},
  };
  for (const auto& c : casos) {
    auto r = consultar(c.sql);
    ASSERT_FALSE(r) << c.sql;
    EXPECT_EQ(r.error(), c.error);
  }
  auto r = consultar("SELECT r FROM t WHERE id = 3");
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r->dump(), R"([{"r":null}])");
}

TEST_F(ConBase, UnLoteEsTodoONada) {
  EXPECT_EQ(lote(json::array()).value(), json(nullptr));

  struct Caso {
    const char* nombre;
    json sentencias;
    const char* error;  // subcadena del texto esperado
  } casos[] = {
      {"la tercera rompe un CHECK",
       json::array({sentencia("INSERT INTO t (n) VALUES (?)", {1}), sentencia("INSERT INTO t (n) VALUES (?)", {2}),
                    sentencia("INSERT INTO t (n) VALUES (?)", {-1})}),
       "CHECK constraint failed"},
      {"un SELECT en el lote", json::array({sentencia("INSERT INTO t (n) VALUES (1)"), sentencia("SELECT * FROM t")}),
       "devolvió filas"},
      {"un RETURNING en el lote", json::array({sentencia("INSERT INTO t (n) VALUES (1) RETURNING id")}),
       "devolvió filas"},
      {"una llave foránea rota",
       json::array(
           {sentencia("INSERT INTO padre (id) VALUES (1)"), sentencia("INSERT INTO hijo (padre_id) VALUES (9)")}),
       "FOREIGN KEY constraint failed"},
      {"dos sentencias en un texto",
       json::array({sentencia("INSERT INTO t (n) VALUES (1); INSERT INTO t (n) VALUES (2)")}), "más de una sentencia"},
      {"faltan parámetros", json::array({sentencia("INSERT INTO t (n, s) VALUES (?, ?)", {1})}),
       "La sentencia espera 2 parámetros y llegaron 1"},
      {"sobran parámetros", json::array({sentencia("INSERT INTO padre (id) VALUES (?)", {1, 2})}),
       "La sentencia espera 1 parámetros y llegaron 2"},
      {"SQL que no se entiende", json::array({sentencia("INSERT INTO padre (id) VALUES (1)"), sentencia("INSERTA x")}),
       "syntax error"},
  };
  for (auto& c : casos) {
    auto r = lote(c.sentencias);
    ASSERT_FALSE(r) << c.nombre;
    EXPECT_NE(r.error().find(c.error), std::string::npos) << c.nombre << ": " << r.error();
    EXPECT_EQ(contar("t"), 0) << c.nombre;
    EXPECT_EQ(contar("padre"), 0) << c.nombre;
  }
  // Tras los fallos no quedó una transacción abierta: el siguiente lote se confirma.
  ASSERT_TRUE(lote(json::array({json::array({"INSERT INTO padre (id) VALUES (?)", {1}}),
                                sentencia("INSERT INTO hijo (padre_id) VALUES (?)", {1})})));
  EXPECT_EQ(contar("hijo"), 1);
  auto conexion = base.tomar();
  EXPECT_TRUE(sqlite3_get_autocommit((*conexion->conexion()).get()));
}

TEST_F(ConBase, UnaSolaSentenciaPorTextoYElConteoDeParametros) {
  struct Caso {
    const char* sql;
    json parametros;
    const char* error;  // nulo si se acepta
  } casos[] = {
      {"SELECT 1 AS a; SELECT 2 AS b", json::array(), "El texto SQL tiene más de una sentencia"},
      {"SELECT 1 AS a; garabato", json::array(), "El texto SQL tiene más de una sentencia"},
      {"SELECT 1 AS a;  ;; -- fin\n /* otro */ ", json::array(), nullptr},
      {"SELECT ? AS a, ? AS b", json::array({1}), "La sentencia espera 2 parámetros y llegaron 1"},
      {"SELECT ? AS a", json::array({1, 2}), "La sentencia espera 1 parámetros y llegaron 2"},
      {"SELECT 1 AS a", json::array({1}), "La sentencia espera 0 parámetros y llegaron 1"},
      {"SELECT ?2 AS a", json::array({1, 2}), nullptr},
      {"  -- solo un comentario", json::array(), "El texto SQL no tiene ninguna sentencia"},
      {"SELECT * FROM no_existe", json::array(), "no such table: no_existe"},
  };
  for (auto& c : casos) {
    auto r = consultar(c.sql, c.parametros);
    if (c.error) {
      ASSERT_FALSE(r) << c.sql;
      EXPECT_EQ(r.error(), c.error) << c.sql;
    } else {
      EXPECT_TRUE(r) << c.sql << ": " << r.error();
    }
  }
  // Un cambio de datos por consultar corre una vez y responde una lista vacía.
  auto r = consultar("INSERT INTO t (n) VALUES (?)", {5});
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(*r, json::array());
  EXPECT_EQ(contar("t"), 1);
}

TEST_F(ConBase, ElSqlDeLaPaginaNoSaleDeLaCarpetaNiApagaLaDurabilidad) {
  const fs::path fuera = carpeta.ruta() / "fuera.db";
  const std::string citada = "'" + fuera.string() + "'";
  const std::string rechazadas[] = {
      "VACUUM INTO " + citada,
      "  /* x */ -- y\n vacuum into " + citada,
      "VACUUM",
      "ATTACH " + citada + " AS otra",
      "DETACH otra",
      "PRAGMA synchronous = OFF",
      "PRAGMA synchronous(0)",
      "PRAGMA journal_mode = DELETE",
      "PRAGMA foreign_keys = OFF",
      "PRAGMA writable_schema = ON",
      "PRAGMA main.user_version = 3",
      "PRAGMA optimize",
      "BEGIN",
      "BEGIN IMMEDIATE",
      "COMMIT",
      "SAVEPOINT s",
  };
  for (const auto& sql : rechazadas) {
    auto r = consultar(sql);
    ASSERT_FALSE(r) << sql;
    EXPECT_EQ(r.error(), TEXTO_NO_AUTORIZADA) << sql;
    auto l = lote(json::array({sentencia("INSERT INTO t (n) VALUES (1)"), sentencia(sql)}));
    ASSERT_FALSE(l) << sql;
    EXPECT_EQ(l.error(), TEXTO_NO_AUTORIZADA) << sql;
  }
  EXPECT_FALSE(fs::exists(fuera));
  EXPECT_EQ(contar("t"), 0);
  // Nada quedó cambiado ni abierto: los pragmas que leen siguen permitidos.
  for (const auto& [sql, valor] : std::vector<std::pair<std::string, json>>{
           {"PRAGMA synchronous", json::array({{{"synchronous", 2}}})},
           {"PRAGMA journal_mode", json::array({{{"journal_mode", "wal"}}})},
           {"PRAGMA foreign_keys", json::array({{{"foreign_keys", 1}}})},
           {"PRAGMA user_version", json::array({{{"user_version", 1}}})},
           {"SELECT count(*) AS n FROM pragma_table_info('t')", json::array({{{"n", 5}}})},
           {"SELECT count(*) AS n FROM pragma_foreign_key_list('hijo')", json::array({{{"n", 1}}})}}) {
    auto r = consultar(sql);
    ASSERT_TRUE(r) << sql << ": " << r.error();
    EXPECT_EQ(*r, valor) << sql;
  }
  ASSERT_TRUE(lote(json::array({sentencia("INSERT INTO t (n) VALUES (1)")})));
  EXPECT_EQ(contar("t"), 1);
}

TEST_F(ConBase, UnaRespuestaDemasiadoGrandeSeRehusaYLaSiguienteConsultaSeAtiende) {
  // Unos 100 MB: 100 000 filas de 1000 caracteres.
  const std::string grande =
      "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 100000) "
      "SELECT i, printf('%.1000c', 'x') AS s FROM c";
  const std::string texto = "La respuesta de la consulta pasa de 64 MiB; pide menos filas o columnas";
  auto r = consultar(grande);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), texto);
  // También un solo valor enorme, antes de copiarlo a la respuesta.
  r = consultar("SELECT printf('%.*c', 70000000, 'x') AS s");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), texto);
  // En columnas el tope es el de toda la respuesta, no el de cada columna.
  for (const char* sql : {grande.c_str(), "SELECT printf('%.*c', 70000000, 'x') AS s",
                          "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 40000) "
                          "SELECT printf('%.900c', 'x') AS a, printf('%.900c', 'y') AS b FROM c"}) {
    auto columnas = comando_consultar_columnas_texto(json{{"sql", sql}, {"parametros", json::array()}}, base);
    ASSERT_FALSE(columnas) << sql;
    EXPECT_EQ(columnas.error(), texto) << sql;
  }
  auto siguiente = consultar("SELECT 7 AS n");
  ASSERT_TRUE(siguiente) << siguiente.error();
  EXPECT_EQ(*siguiente, json::parse(R"([{"n":7}])"));
  ASSERT_TRUE(lote(json::array({sentencia("INSERT INTO t (n) VALUES (1)")})));
  EXPECT_EQ(contar("t"), 1);
}

TEST_F(ConBase, CerrarDosVecesYLuegoNoHayBase) {
  EXPECT_EQ(comando_cerrar_base(json::object(), base).value(), json(nullptr));
  EXPECT_EQ(comando_cerrar_base(json::object(), base).value(), json(nullptr));
  EXPECT_EQ(consultar("SELECT 1").error(), "La base de datos no está abierta");
  EXPECT_EQ(lote(json::array()).error(), "La base de datos no está abierta");
}

TEST_F(ConBase, UnFinAnormalConElCandadoTomadoDejaLaConexionInutilizable) {
  // Un error normal no marca nada.
  EXPECT_FALSE(consultar("SELECT * FROM no_existe"));
  EXPECT_TRUE(consultar("SELECT 1"));
  try {
    auto acceso = base.tomar();
    ASSERT_TRUE(acceso);
    throw std::runtime_error("falla a medio cuerpo");
  } catch (const std::runtime_error&) {
  }
  const char* inutil = "La conexión quedó inutilizable";
  EXPECT_EQ(consultar("SELECT 1").error(), inutil);
  EXPECT_EQ(lote(json::array()).error(), inutil);
  EXPECT_EQ(comando_cerrar_base(json::object(), base).error(), inutil);
  Entorno datos("XDG_DATA_HOME", carpeta.ruta().c_str());
  EXPECT_EQ(comando_abrir_base(json{{"archivo", "quelma.db"}}, base).error(), inutil);
  // Y sigue así: nada lo limpia.
  EXPECT_EQ(consultar("SELECT 1").error(), inutil);
}

TEST_F(ConBase, LasLlamadasConcurrentesNoSeIntercalan) {
  // La conexión se abre sin el mutex del motor: solo el candado de BaseDatos la protege.
  constexpr int hilos = 8, vueltas = 150;
  std::vector<std::thread> grupo;
  std::vector<std::string> errores(hilos);
  for (int h = 0; h < hilos; ++h) {
    grupo.emplace_back([&, h] {
      for (int i = 0; i < vueltas; ++i) {
        auto l = lote(json::array({sentencia("INSERT INTO padre (id) VALUES (?)", {h * 1000 + i}),
                                   sentencia("INSERT INTO hijo (padre_id) VALUES (?)", {h * 1000 + i})}));
        auto c = consultar("SELECT count(*) AS n FROM hijo WHERE padre_id = ?", {h * 1000 + i});
        if (!l) errores[h] = l.error();
        if (!c)
          errores[h] = c.error();
        else if ((*c)[0]["n"] != 1)
          errores[h] = "fila perdida";
      }
    });
  }
  for (auto& t : grupo) t.join();
  for (auto& e : errores) EXPECT_EQ(e, "");
  EXPECT_EQ(contar("hijo"), hilos * vueltas);
}

TEST_F(ConBase, ElCandadoAtiendeEnElOrdenEnQueSePidio) {
  // Mientras uno tiene la conexión, otros cuatro la piden uno tras otro (con tiempo de sobra para
  // que cada uno ya espere antes de que llegue el siguiente): la reciben en ese orden.
  std::vector<int> orden;
  std::vector<std::thread> grupo;
  {
    auto primero = base.tomar();
    ASSERT_TRUE(primero);
    for (int h = 0; h < 4; ++h) {
      grupo.emplace_back([&, h] {
        auto acceso = base.tomar();
        orden.push_back(h);
      });
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
  }
  for (auto& t : grupo) t.join();
  EXPECT_EQ(orden, (std::vector<int>{0, 1, 2, 3}));
  // Y se puede volver a tomar: cada turno se soltó.
  EXPECT_TRUE(consultar("SELECT 1 AS n"));

  // Quien suelta y enseguida vuelve a pedir queda detrás del que ya esperaba: un candado sin turnos
  // se lo devolvería a él, que nunca llegó a dormirse, y el otro podría esperar para siempre.
  orden.clear();
  std::thread otro;
  {
    auto primero = base.tomar();
    ASSERT_TRUE(primero);
    otro = std::thread([&] {
      auto acceso = base.tomar();
      orden.push_back(1);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  }
  {
    auto de_nuevo = base.tomar();
    orden.push_back(0);
  }
  otro.join();
  EXPECT_EQ(orden, (std::vector<int>{1, 0}));
}

TEST_F(ConBase, LaCacheGuarda16SentenciasYDescartaLaMenosReciente) {
  auto acceso = base.tomar();
  Conexion& c = *acceso->conexion();
  auto texto = [](int i) { return "SELECT " + std::to_string(i); };
  // Las veces que corrió la sentencia que entrega la caché: 0 si es recién preparada.
  auto corridas = [&](int i) {
    auto s = c.preparar(texto(i));
    EXPECT_TRUE(s) << s.error();
    int n = sqlite3_stmt_status(s->get(), SQLITE_STMTSTATUS_RUN, 0);
    EXPECT_EQ(sqlite3_step(s->get()), SQLITE_ROW);
    return n;
  };
  for (int i = 1; i <= 16; ++i) EXPECT_EQ(corridas(i), 0) << i;
  EXPECT_EQ(c.sentencias_en_cache(), 16u);
  EXPECT_EQ(corridas(1), 1);   // la 1 vuelve a ser la más reciente
  EXPECT_EQ(corridas(17), 0);  // entra la 17 y sale la menos reciente: la 2
  EXPECT_EQ(c.sentencias_en_cache(), 16u);
  EXPECT_EQ(corridas(1), 2);
  EXPECT_EQ(corridas(3), 1);
  EXPECT_EQ(corridas(2), 0);
  // Una sentencia tomada de la caché llega sin los valores de su uso anterior.
  auto s = c.preparar("SELECT ? AS v");
  sqlite3_bind_int64(s->get(), 1, 42);
  { auto mover = std::move(*s); }
  auto otra = c.preparar("SELECT ? AS v");
  ASSERT_EQ(sqlite3_step(otra->get()), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_type(otra->get(), 0), SQLITE_NULL);
}

TEST(NombreDeArchivo, LaRegla) {
  for (const char* bueno : {"quelma.db", "Quelma-2.db", "a", ".db", "a.b.c"})
    EXPECT_TRUE(validar_nombre_archivo(bueno)) << bueno;
  Carpeta carpeta;
  Entorno datos("XDG_DATA_HOME", carpeta.ruta().c_str());
  BaseDatos base;
  for (const char* malo : {"", "a..b", "..", "quelma_1.db", "quelma 1.db", "a/b.db", "/quelma.db", "a\\b.db",
                           "acción.db", "quelma.db\n"}) {
    auto r = comando_abrir_base(json{{"archivo", malo}}, base);
    ASSERT_FALSE(r) << malo;
    EXPECT_EQ(r.error(), std::string("Nombre de archivo no válido: ") + malo);
  }
  // Un nombre rechazado no crea ni la carpeta de datos.
  EXPECT_TRUE(fs::is_empty(carpeta.ruta()));
}

TEST(CarpetaDeDatos, SeResuelveDelEntornoYSeCreaSoloParaElUsuario) {
  Carpeta carpeta;
  const fs::path xdg = carpeta.ruta() / "xdg" / "anidada";
  {
    Entorno datos("XDG_DATA_HOME", xdg.c_str());
    EXPECT_EQ(carpeta_datos().value(), xdg / "mx.quelma.quelma");
    auto creada = crear_carpeta_datos();
    ASSERT_TRUE(creada) << creada.error();
    struct stat st {};
    ASSERT_EQ(stat(creada->c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(crear_carpeta_datos());  // ya existe: no es error
    EXPECT_EQ(ruta_base_datos("quelma.db", false).value(), xdg / "mx.quelma.quelma" / "quelma.db");
  }
  for (const char* sin_xdg : {static_cast<const char*>(nullptr), "", "relativa/datos"}) {
    Entorno datos("XDG_DATA_HOME", sin_xdg);
    Entorno casa("HOME", carpeta.ruta().c_str());
    EXPECT_EQ(carpeta_datos().value(), carpeta.ruta() / ".local" / "share" / "mx.quelma.quelma");
  }
  // Un archivo donde debía ir la carpeta: el texto del sistema de archivos.
  fs::create_directories(carpeta.ruta() / "ocupada");
  { std::ofstream(carpeta.ruta() / "ocupada" / "mx.quelma.quelma") << "x"; }
  Entorno datos("XDG_DATA_HOME", (carpeta.ruta() / "ocupada").c_str());
  auto r = crear_carpeta_datos();
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "Not a directory");
}

TEST(RaizDeArchivo, SinLaUltimaExtension) {
  EXPECT_EQ(raiz_archivo("/datos/quelma.db"), "quelma");
  EXPECT_EQ(raiz_archivo("quelma.copia.db"), "quelma.copia");
  EXPECT_EQ(raiz_archivo("quelma"), "quelma");
  EXPECT_EQ(raiz_archivo("/datos/"), "base");
  EXPECT_EQ(raiz_archivo(""), "base");
}
