/*
 * Drives a real Despachador over the generated configuration and an unopened database, and checks
 * both the text of its answers and the moment they arrive. A call enters through llamar with a
 * window, a command name and raw JSON, and leaves through a Responder that stores the answer in a
 * Recolector, where esperar finds it by id. Admission by window comes before argument decoding, so
 * a call can end in an ACL refusal, a decoding error or the error of the command body. The last
 * tests exercise the JSON reader alone and the command binary run as a separate process.
 */
#include "comandos/despachador.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "apoyo/comun.hpp"
#include "base_datos/base_datos.hpp"
#include "comandos/comandos.hpp"
#include "comandos/json_acotado.hpp"
#include "configuracion/configuracion.hpp"
#include "plataforma/operaciones.hpp"

using namespace quelma;
using nlohmann::json;

namespace {

// Reúne las respuestas de un despachador real, en el orden en que llegan.
struct Recolector {
  std::mutex m;
  std::condition_variable cv;
  // Pairs stay in arrival order and repeated ids are not rejected, so esperar returns the first
  // answer with a given id. Hold m to read or write it, because task answers can come from other
  // threads.
  std::vector<std::pair<int, Respuesta>> llegadas;

  // The lambda keeps a raw this, so the Recolector has to outlive the pending calls. Here it
  // belongs to the fixture, which is destroyed after the Despachador that each test creates as a
  // local.
  Responder para(int id) {
    return [this, id](Respuesta r) {
      std::lock_guard l(m);
      llegadas.emplace_back(id, std::move(r));
      cv.notify_all();
    };
  }
  Respuesta esperar(int id) {
    std::unique_lock l(m);
    // The predicate runs under the lock before the first sleep and after each wake, so an answer
    // that arrived before the wait is still found. After 20 seconds the wait gives up, the search
    // below finds nothing and the caller gets ok false with the text sin respuesta instead of a
    // hang.
    cv.wait_for(l, std::chrono::seconds(20), [&] {
      for (auto& [i, r] : llegadas)
        if (i == id) return true;
      return false;
    });
    for (auto& [i, r] : llegadas)
      if (i == id) return r;
    return {false, "sin respuesta"};
  }
};

class Despacho : public ::testing::Test {
 protected:
  Configuracion config = *contexto_generado();
  BaseDatos base;
  Recolector rec;
};

struct CasoDecodificacion {
  const char* comando;
  const char* args;
  const char* error;
};

}  // namespace

TEST_F(Despacho, DecodificaArgumentosConLosTextosExactos) {
  const CasoDecodificacion casos[] = {
      {"consultar", R"({"sql":"select 1"})",
       "invalid args `parametros` for command `consultar`: command consultar missing required key parametros"},
      {"consultar", R"({"parametros":[]})",
       "invalid args `sql` for command `consultar`: command consultar missing required key sql"},
      {"consultar", R"({"sql":5,"parametros":[]})",
       "invalid args `sql` for command `consultar`: invalid type: integer `5`, expected a string"},
      {"consultar", R"({"sql":"x","parametros":{}})",
       "invalid args `parametros` for command `consultar`: invalid type: map, expected a sequence"},
      {"consultar_columnas", R"({"sql":"select 1"})",
       "invalid args `parametros` for command `consultar_columnas`: command consultar_columnas missing required key "
       "parametros"},
      {"consultar_columnas", R"({"sql":[],"parametros":[]})",
       "invalid args `sql` for command `consultar_columnas`: invalid type: sequence, expected a string"},
      {"imprimir_crudo", R"({"impresora":"T","datos":[1,256]})",
       "invalid args `datos` for command `imprimir_crudo`: invalid value: integer `256`, expected u8"},
      {"imprimir_crudo", R"({"impresora":"T","datos":[-1]})",
       "invalid args `datos` for command `imprimir_crudo`: invalid value: integer `-1`, expected u8"},
      {"imprimir_crudo", R"({"impresora":"T","datos":[2.5]})",
       "invalid args `datos` for command `imprimir_crudo`: invalid type: floating point `2.5`, expected u8"},
      {"imprimir_crudo", R"({"datos":[]})",
       "invalid args `impresora` for command `imprimir_crudo`: command imprimir_crudo missing required key impresora"},
      {"ejecutar_lote", R"({"sentencias":[{"sql":"x"}]})",
       "invalid args `sentencias` for command `ejecutar_lote`: missing field `parametros`"},
      {"ejecutar_lote", R"({"sentencias":[["x"]]})",
       "invalid args `sentencias` for command `ejecutar_lote`: invalid length 1, expected 2 elements"},
      {"ejecutar_lote", R"({"sentencias":[7]})",
       "invalid args `sentencias` for command `ejecutar_lote`: invalid type: integer `7`, expected struct Sentencia"},
      // Los bytes se leen aparte, pero lo que no es una lista de bytes da los mismos textos.
      {"imprimir_crudo", R"({"impresora":"T","datos":[1, 1e2]})",
       "invalid args `datos` for command `imprimir_crudo`: invalid type: floating point `100.0`, expected u8"},
      {"imprimir_crudo", R"({"impresora":"T","datos":[1,"2"]})",
       "invalid args `datos` for command `imprimir_crudo`: invalid type: string \"2\", expected u8"},
      {"imprimir_crudo", R"({"impresora":5,"datos":[1,2]})",
       "invalid args `impresora` for command `imprimir_crudo`: invalid type: integer `5`, expected a string"},
      {"guardar_archivo", R"({"ruta":"/tmp/a.csv","contenido":"hola"})",
       "invalid args `contenido` for command `guardar_archivo`: invalid type: string \"hola\", expected a sequence"},
      {"guardar_secreto", R"({"nombre":"sesion","valor":null})",
       "invalid args `valor` for command `guardar_secreto`: invalid type: null, expected a string"},
      {"preparar_copia", R"({"ruta":"/x"})",
       "invalid args `archivo` for command `preparar_copia`: command preparar_copia missing required key archivo"},
  };
  int id = 0;
  for (const auto& c : casos) {
    Despachador d(config, base);
    // The id is raised in the call and reused by esperar: the first case registers 1 and waits for
    // 1, so an answer to an earlier case cannot be taken for this one.
    d.llamar("main", c.comando, c.args, rec.para(++id));
    auto r = rec.esperar(id);
    EXPECT_FALSE(r.ok) << c.comando << " " << c.args;
    EXPECT_EQ(r.texto, c.error) << c.comando << " " << c.args;
  }
}

TEST_F(Despacho, PrepararCopiaAceptaNombreYRutaAusentesONulos) {
  const Comando* c = buscar_comando("preparar_copia");
  ASSERT_NE(c, nullptr);
  for (const char* args : {R"({"archivo":"quelma.db","ruta":"/tmp/x"})", R"({"archivo":"quelma.db","nombre":null})",
                           R"({"archivo":"quelma.db"})"})
    EXPECT_TRUE(decodificar_argumentos(*c, json::parse(args))) << args;
  // Absent and null both count as not given, but a wrong type is refused: nombre set to 3 fails
  // even though nombre is optional.
  EXPECT_FALSE(decodificar_argumentos(*c, json::parse(R"({"archivo":"quelma.db","nombre":3})")));
}

TEST_F(Despacho, AdmisionYEmparejamiento) {
  Despachador d(config, base);
  struct {
    const char* ventana;
    const char* comando;
    const char* error;
  } casos[] = {
      {"registro", "consultar", "Command consultar not allowed by ACL"},
      {"registro", "datos_equipo", "Command datos_equipo not allowed by ACL"},
      {"otra", "consultar", "Command consultar not allowed by ACL"},
      // Un nombre de 11 letras que no es ninguno de los tres de ese largo.
      {"main", "abrir_bases", "Command abrir_bases not allowed by ACL"},
      {"main", "", "Command  not allowed by ACL"},
  };
  int id = 100;
  for (auto& c : casos) {
    // The empty object lacks the keys that consultar requires, so getting the ACL text shows that
    // admission is decided before the arguments are decoded.
    d.llamar(c.ventana, c.comando, "{}", rec.para(++id));
    auto r = rec.esperar(id);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.texto, c.error);
  }
  // Sin la admisión, un nombre desconocido no lo maneja nadie.
  Responder nada = [](Respuesta) { FAIL() << "no debía responder"; };
  // Calling manejador_comandos directly skips admission. For a name outside the table it returns
  // false and must leave the responder alone, since calling it fails the test.
  EXPECT_FALSE(d.manejador_comandos("abrir_bases", "{}", nada));
  EXPECT_FALSE(d.manejador_comandos("listar_copia", "{}", nada));
  EXPECT_EQ(buscar_comando("listar_copia"), nullptr);
}

TEST_F(Despacho, LaTablaTieneLos22ComandosConSuClase) {
  int inmediatos = 0, trabajadores = 0, propias = 0, en_orden = 0;
  for (auto nombre : nombres_comandos()) {
    const Comando* c = buscar_comando(nombre);
    ASSERT_NE(c, nullptr) << nombre;
    EXPECT_EQ(c->nombre, nombre);
    EXPECT_TRUE(config.admite_comando("main", nombre)) << nombre;
    EXPECT_FALSE(config.admite_comando("registro", nombre)) << nombre;
    switch (c->clase) {
      case ClaseComando::inmediato:
        ++inmediatos;
        break;
      case ClaseComando::tarea_trabajador:
        ++trabajadores;
        break;
      case ClaseComando::tarea_propia:
        ++propias;
        break;
      case ClaseComando::tarea_en_orden:
        ++en_orden;
        break;
    }
  }
  // The four class counters add up to this total: 1 + 16 + 2 + 3 = 22. A new command changes its
  // counter and the total together.
  EXPECT_EQ(nombres_comandos().size(), 22u);
  EXPECT_EQ(inmediatos, 1);
  EXPECT_EQ(trabajadores, 16);
  EXPECT_EQ(propias, 2);
  // El llavero puede tardar en contestar: los secretos no corren en el hilo de la ventana, pero
  // sí uno tras otro, en el orden en que llegan.
  EXPECT_EQ(en_orden, 3);
  for (auto nombre : {"leer_secreto", "guardar_secreto", "borrar_secreto"})
    EXPECT_EQ(buscar_comando(nombre)->clase, ClaseComando::tarea_en_orden) << nombre;
  EXPECT_EQ(buscar_comando("calcular_hash_pin")->clase, ClaseComando::tarea_propia);
  // Guardar un archivo grande no detiene el hilo de la ventana.
  EXPECT_EQ(buscar_comando("guardar_archivo")->clase, ClaseComando::tarea_trabajador);
}

TEST_F(Despacho, LasTareasRespondenTodasYLosInmediatosAlMomento) {
  Despachador d(config, base);
  // Un inmediato responde antes de que vuelva llamar().
  bool respondido = false;
  // The lambda writes to a local by reference, which works because an immediate command answers
  // inside llamar; a task could write after the scope had ended.
  d.llamar("main", "datos_equipo", "{}", [&](Respuesta r) {
    respondido = true;
    EXPECT_TRUE(r.ok) << r.texto;
  });
  EXPECT_TRUE(respondido);
  for (int i = 0; i < 40; ++i)
    d.llamar("main", "consultar", R"({"sql":"select 1","parametros":[]})", rec.para(1000 + i));
  // This has to return before rec.m is taken, because answers still on their way need that mutex
  // to be stored. Error answers count too, since the 40 queries run without an open database.
  d.esperar_tareas();
  std::lock_guard l(rec.m);
  EXPECT_EQ(rec.llegadas.size(), 40u);
}

namespace {

// Argumentos anidados `niveles` veces dentro de `parametros`: unos 120 KB con 60 000 niveles.
std::string anidados(std::size_t niveles) {
  // With 60 000 levels this gives 32 + 60 000 + 60 000 + 2 = 120 034 bytes. The outer object and
  // the parametros list add two levels, so the deepest bracket sits at niveles + 2.
  return R"({"sql":"SELECT 1","parametros":[)" + std::string(niveles, '[') + std::string(niveles, ']') + "]}";
}

}  // namespace

TEST_F(Despacho, ArgumentosAnidadosSinFinSeRehusanSinTumbarLaAplicacion) {
  const std::string error = "JSON demasiado anidado: más de " + std::to_string(PROFUNDIDAD_MAXIMA_JSON) + " niveles";
  // El mensaje de la página tal como llega a la vista web.
  auto m = decodificar_mensaje(R"({"tipo":"comando","nombre":"consultar","args":)" + anidados(60000) + "}");
  ASSERT_FALSE(m);
  EXPECT_EQ(m.error(), error);

  Despachador d(config, base);
  d.llamar("main", "consultar", anidados(60000), rec.para(1));
  EXPECT_EQ(rec.esperar(1).texto, error);
  d.llamar("main", "consultar", R"({"sql":"SELECT 1","parametros":[]})", rec.para(2));
  EXPECT_EQ(rec.esperar(2).texto, "La base de datos no está abierta");
  // Dentro del límite el anidamiento llega al cuerpo, que responde su propio rechazo.
  d.llamar("main", "consultar", anidados(PROFUNDIDAD_MAXIMA_JSON - 2), rec.para(3));
  // PROFUNDIDAD_MAXIMA_JSON - 2 lists plus the outer object and parametros reach exactly the
  // limit, so the limit itself is still accepted.
  EXPECT_EQ(rec.esperar(3).texto, "La base de datos no está abierta");
}

TEST(LecturaJson, UnNumeroQueNoCabeEsUnErrorYNoUnaExcepcion) {
  // The exponent puts the number beyond the range of a double; leer_json must return that as an
  // error value carrying the text of the parser.
  auto r = leer_json(R"({"q":0,"p":[922922547758083266666666666666666666666666666666E0380]})");
  ASSERT_FALSE(r);
  EXPECT_NE(r.error().find("number overflow"), std::string::npos) << r.error();
}

TEST(CanalDePruebas, UnaLineaAnidadaSinFinRespondeErrorYLaSiguienteSeAtiende) {
  prueba::Carpeta carpeta;
  const auto entrada = carpeta.ruta() / "entrada.txt";
  const auto salida = carpeta.ruta() / "salida.txt";
  {
    std::ofstream f(entrada);
    f << R"({"id":1,"comando":"consultar","args":)" << anidados(60000) << "}\n"
      << R"({"id":2,"comando":"consultar","args":{"sql":"SELECT 7 AS n","parametros":[]}})"
      << "\n";
  }
  // Runs the binary through the shell with its data folder moved to the temporary one. Exit code 0
  // shows that the deep first line did not end the process before the second was read.
  const std::string orden = "XDG_DATA_HOME='" + carpeta.ruta().string() + "' '" QUELMA_COMANDOS_BIN "' < '" +
                            entrada.string() + "' > '" + salida.string() + "'";
  ASSERT_EQ(std::system(orden.c_str()), 0);
  std::ifstream f(salida);
  std::vector<json> respuestas;
  for (std::string linea; std::getline(f, linea);) respuestas.push_back(json::parse(linea));
  ASSERT_EQ(respuestas.size(), 2u);
  std::sort(respuestas.begin(), respuestas.end(), [](const json& a, const json& b) { return a["id"] < b["id"]; });
  EXPECT_EQ(respuestas[0]["error"],
            "JSON demasiado anidado: más de " + std::to_string(PROFUNDIDAD_MAXIMA_JSON) + " niveles");
  EXPECT_EQ(respuestas[1]["error"], "La base de datos no está abierta");
}
