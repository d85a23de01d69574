#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "base_datos/base_datos.hpp"
#include "comandos/comandos.hpp"
#include "comandos/despachador.hpp"
#include "configuracion/configuracion.hpp"

using namespace quelma;
using nlohmann::json;

namespace {

// Reúne las respuestas de un despachador real, en el orden en que llegan.
struct Recolector {
  std::mutex m;
  std::condition_variable cv;
  std::vector<std::pair<int, Respuesta>> llegadas;

  Responder para(int id) {
    return [this, id](Respuesta r) {
      std::lock_guard l(m);
      llegadas.emplace_back(id, std::move(r));
      cv.notify_all();
    };
  }
  Respuesta esperar(int id) {
    std::unique_lock l(m);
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
    d.llamar(c.ventana, c.comando, "{}", rec.para(++id));
    auto r = rec.esperar(id);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.texto, c.error);
  }
  // Sin la admisión, un nombre desconocido no lo maneja nadie.
  Responder nada = [](Respuesta) { FAIL() << "no debía responder"; };
  EXPECT_FALSE(d.manejador_comandos("abrir_bases", "{}", nada));
  EXPECT_FALSE(d.manejador_comandos("listar_copia", "{}", nada));
  EXPECT_EQ(buscar_comando("listar_copia"), nullptr);
}

TEST_F(Despacho, LaTablaTieneLos21ComandosConSuClase) {
  int inmediatos = 0, trabajadores = 0, propias = 0, en_orden = 0;
  for (auto nombre : nombres_comandos()) {
    const Comando* c = buscar_comando(nombre);
    ASSERT_NE(c, nullptr) << nombre;
    EXPECT_EQ(c->nombre, nombre);
    EXPECT_TRUE(config.admite_comando("main", nombre)) << nombre;
    EXPECT_FALSE(config.admite_comando("registro", nombre)) << nombre;
    switch (c->clase) {
      case ClaseComando::inmediato: ++inmediatos; break;
      case ClaseComando::tarea_trabajador: ++trabajadores; break;
      case ClaseComando::tarea_propia: ++propias; break;
      case ClaseComando::tarea_en_orden: ++en_orden; break;
    }
  }
  EXPECT_EQ(nombres_comandos().size(), 21u);
  EXPECT_EQ(inmediatos, 2);
  EXPECT_EQ(trabajadores, 14);
  EXPECT_EQ(propias, 2);
  // El llavero puede tardar en contestar: los secretos no corren en el hilo de la ventana, pero
  // sí uno tras otro, en el orden en que llegan.
  EXPECT_EQ(en_orden, 3);
  for (auto nombre : {"leer_secreto", "guardar_secreto", "borrar_secreto"})
    EXPECT_EQ(buscar_comando(nombre)->clase, ClaseComando::tarea_en_orden) << nombre;
  EXPECT_EQ(buscar_comando("calcular_hash_pin")->clase, ClaseComando::tarea_propia);
  EXPECT_EQ(buscar_comando("guardar_archivo")->clase, ClaseComando::inmediato);
}

TEST_F(Despacho, LasTareasRespondenTodasYLosInmediatosAlMomento) {
  Despachador d(config, base);
  // Un inmediato responde antes de que vuelva llamar().
  bool respondido = false;
  d.llamar("main", "datos_equipo", "{}", [&](Respuesta r) {
    respondido = true;
    EXPECT_TRUE(r.ok) << r.texto;
  });
  EXPECT_TRUE(respondido);
  for (int i = 0; i < 40; ++i) d.llamar("main", "consultar", R"({"sql":"select 1","parametros":[]})", rec.para(1000 + i));
  d.esperar_tareas();
  std::lock_guard l(rec.m);
  EXPECT_EQ(rec.llegadas.size(), 40u);
}
