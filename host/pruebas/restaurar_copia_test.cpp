// Preparar, mirar y restaurar una copia, y borrar la base con sus respaldos y copias, por el
// despachador real sobre archivos reales en una carpeta temporal. Lo que se revisa siempre: que
// una restauración que falla deje la base como estaba y abierta.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <future>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "apoyo/con_despachador.hpp"
#include "base/manejadores.hpp"
#include "base_datos/disco.hpp"
#include "comandos/despachador.hpp"
#include "migraciones/migraciones.hpp"
#include "migraciones/migrar.hpp"

using namespace quelma;
using nlohmann::json;
namespace fs = std::filesystem;
using namespace quelma::prueba;

namespace {

// Una base de la aplicación llevada solo hasta la migración `version`, con un ajuste que la distingue.
void base_en_version(const fs::path& archivo, std::size_t version) {
  auto r = abrir_y_migrar(archivo, migraciones().first(version));
  ASSERT_TRUE(r) << r.error();
  ASSERT_TRUE(r->conexion.ejecutar(
      "INSERT INTO ajuste_dispositivo (clave, valor, actualizado_en) VALUES ('origen', 'copia', 't')"));
}

// Carpeta en la que el próximo volcado de un archivo falla (vacía: ninguno).
fs::path carpeta_que_falla;

class Restaurar : public ConDespachador {
 protected:
  void SetUp() override {
    fs::create_directories(fuera());
    ConDespachador::SetUp();
  }

  json preparar_ruta(const fs::path& ruta) {
    return ok("preparar_copia", {{"archivo", "quelma.db"}, {"ruta", ruta.string()}});
  }
  Respuesta restaurar(const json& lista) {
    return llamar("restaurar_copia", {{"archivo", "quelma.db"}, {"sentencias", lista}});
  }
  // Una consulta en la conexión compartida; el texto del error si falla.
  std::string consulta(const char* sql) {
    auto r = llamar("consultar", {{"sql", sql}, {"parametros", json::array()}});
    return r.texto;
  }
  std::string en_la_copia(const char* sql) {
    return llamar("consultar_copia", {{"archivo", "quelma.db"}, {"sql", sql}, {"parametros", json::array()}}).texto;
  }
  // La base sigue como antes de la llamada, con sus dos artículos y abierta.
  void base_como_estaba(const char* textos = "jabón,arroz") {
    EXPECT_EQ(consulta(TEXTOS_PRUEBA), json::array({{{"t", textos}}}).dump());
    EXPECT_EQ(consulta("PRAGMA user_version"), json::array({{{"user_version", version_actual()}}}).dump());
  }

  fs::path respaldos() const { return datos() / "respaldos"; }
  fs::path preparada() const { return copias() / ".por-restaurar.db"; }
};

}  // namespace

TEST_F(Restaurar, PrepararEligeUnSoloOrigenYNoDejaMediaCopia) {
  json c = ok("crear_copia", {{"archivo", "quelma.db"}});
  EXPECT_EQ(ok("preparar_copia", {{"archivo", "quelma.db"}, {"nombre", c["nombre"]}, {"ruta", nullptr}}),
            copia_valida_actual());
  fs::create_directories(fuera() / "carpeta");
  struct Caso {
    json args;
    std::string error;
  } casos[] = {
      {{{"archivo", "quelma.db"}}, "ruta_no_valida"},
      {{{"archivo", "quelma.db"}, {"nombre", nullptr}, {"ruta", nullptr}}, "ruta_no_valida"},
      {{{"archivo", "quelma.db"}, {"nombre", c["nombre"]}, {"ruta", (fuera() / "x.quelma").string()}},
       "ruta_no_valida"},
      {{{"archivo", "quelma.db"}, {"ruta", "usb/x.quelma"}}, "ruta_no_valida"},
      {{{"archivo", "quelma.db"}, {"ruta", (fuera() / "x").string() + std::string(1, '\0') + ".quelma"}},
       "ruta_no_valida"},
      {{{"archivo", "quelma.db"}, {"nombre", "otra-copia-1.db"}}, "No es una copia de esta base: otra-copia-1.db"},
      {{{"archivo", "quelma.db"}, {"nombre", ".por-restaurar.db"}}, "No es una copia de esta base: .por-restaurar.db"},
      {{{"archivo", "quelma.db"}, {"nombre", "../quelma-copia-1.db"}},
       "Nombre de archivo no válido: ../quelma-copia-1.db"},
      {{{"archivo", "quelma_1.db"}, {"nombre", "quelma_1-copia-1.db"}}, "Nombre de archivo no válido: quelma_1.db"},
      {{{"archivo", "quelma.db"}, {"nombre", "quelma-copia-1.db"}}, "no_se_pudo_leer: No such file or directory"},
      {{{"archivo", "quelma.db"}, {"ruta", (fuera() / "no-existe.quelma").string()}},
       "no_se_pudo_leer: No such file or directory"},
      {{{"archivo", "quelma.db"}, {"ruta", (fuera() / "carpeta").string()}}, "no_se_pudo_leer: Is a directory"},
  };
  for (const auto& caso : casos) EXPECT_EQ(error("preparar_copia", caso.args), caso.error) << caso.args.dump();
  // La copia que sí se leyó ya no está: el último intento la reemplazó y no llegó a copiarse.
  EXPECT_EQ(en_la_copia("SELECT 1"), "no_hay_copia_preparada");
  EXPECT_FALSE(fs::exists(preparada()));
  EXPECT_EQ(restaurar(json::array()).texto, "no_hay_copia_preparada");
  EXPECT_FALSE(fs::exists(preparada()));  // revisar no dejó un archivo vacío
  base_como_estaba();
}

TEST_F(Restaurar, LaCopiaPreparadaSeMiraConConsultasDeSoloLectura) {
  json c = ok("crear_copia", {{"archivo", "quelma.db"}});
  lote({agregar_prueba("sal").c_str()});
  EXPECT_EQ(ok("preparar_copia", {{"archivo", "quelma.db"}, {"nombre", c["nombre"]}}), copia_valida_actual());

  auto consultar = [&](const char* sql, json parametros) {
    return llamar("consultar_copia", {{"archivo", "quelma.db"}, {"sql", sql}, {"parametros", parametros}});
  };
  // Lo que tenía la copia, no lo que tiene la base ahora; con las reglas de parámetros de siempre.
  EXPECT_EQ(consultar("SELECT valor AS texto FROM ajuste_dispositivo WHERE clave LIKE ? ORDER BY rowid",
                      json::array({"prueba-%"}))
                .texto,
            json::array({{{"texto", "jabón"}}, {{"texto", "arroz"}}}).dump());
  EXPECT_EQ(consultar("SELECT ? AS v", json::array({2.5})).texto, "Solo se aceptan números enteros; llegó 2.5");
  EXPECT_EQ(consultar("SELECT 1; SELECT 2", json::array()).texto, "El texto SQL tiene más de una sentencia");
  auto escritura = consultar(agregar_prueba("x").c_str(), json::array());
  EXPECT_FALSE(escritura.ok);
  EXPECT_EQ(escritura.texto, "attempt to write a readonly database");
  EXPECT_EQ(valor(preparada(), CUENTA_PRUEBA), "2");
}

TEST_F(Restaurar, UnaCopiaEnModoWalQuedaPreparadaEnUnSoloArchivo) {
  const fs::path wal = fuera() / "wal.quelma";
  base_en_version(wal, 9);  // la aplicación abre en modo WAL
  ASSERT_EQ(leer(wal).substr(18, 2), std::string("\x02\x02", 2));
  EXPECT_EQ(preparar_ruta(wal), json::parse(R"({"valida":true,"version":9})"));
  EXPECT_EQ(leer(preparada()).substr(18, 2), std::string("\x01\x01", 2));
  EXPECT_EQ(nombres(copias()), (std::set<std::string>{".por-restaurar.db"}));
}

TEST_F(Restaurar, UnaCopiaQueNoPasaLaRevisionNoSeRestaura) {
  escribir(fuera() / "texto.quelma", "esto no es una base de datos, es una lista del súper");
  const fs::path huerfanas = fuera() / "huerfanas.quelma";
  ejecutar(huerfanas,
           "CREATE TABLE padre (id INTEGER PRIMARY KEY);"
           "CREATE TABLE hijo (id INTEGER PRIMARY KEY, padre_id INTEGER REFERENCES padre (id));"
           "INSERT INTO hijo VALUES (1, 99);");
  struct Caso {
    fs::path ruta;
    const char* linea;
    const char* consulta;  // lo que responde una consulta sobre lo preparado
  } casos[] = {
      {fuera() / "texto.quelma", "La copia no pasó la revisión: file is not a database\n", "file is not a database"},
      {huerfanas,
       "La copia no pasó la revisión: Hay filas que apuntan a registros que no existen (foreign_key_check)\n",
       R"([{"n":1}])"},
  };
  for (const auto& c : casos) {
    testing::internal::CaptureStderr();
    json p = preparar_ruta(c.ruta);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.linea);
    EXPECT_EQ(p, json::parse(R"({"valida":false,"version":0})"));
    // Lo preparado queda y se puede abrir; la consulta responde lo que el motor diga.
    EXPECT_TRUE(fs::exists(preparada()));
    EXPECT_EQ(en_la_copia("SELECT count(*) AS n FROM sqlite_master WHERE name = 'hijo'"), c.consulta);
    EXPECT_EQ(restaurar(json::array()).texto, "no_hay_copia_preparada");
    base_como_estaba();
    EXPECT_FALSE(fs::exists(respaldos()));  // ni siquiera se respaldó
  }
}

TEST_F(Restaurar, UnaCopiaDeUnaVersionMasNuevaNoSeRestaura) {
  const fs::path nueva = fuera() / "nueva.quelma";
  ok("copiar_a", {{"archivo", "quelma.db"}, {"ruta", nueva.string()}});
  const int mas_nueva = version_actual() + 1;
  ejecutar(nueva, "PRAGMA user_version = " + std::to_string(mas_nueva) + "; DELETE FROM ajuste_dispositivo;");
  EXPECT_EQ(preparar_ruta(nueva), (json{{"valida", true}, {"version", mas_nueva}}));
  EXPECT_EQ(restaurar(json::array()).texto, "copia_mas_nueva");
  base_como_estaba();
  EXPECT_FALSE(fs::exists(respaldos()));
  EXPECT_TRUE(fs::exists(preparada()));
}

TEST_F(Restaurar, UnaCopiaViejaSeRestauraMigradaYConLasSentenciasDeLaInterfaz) {
  const fs::path vieja = fuera() / "vieja.quelma";
  base_en_version(vieja, 20);
  EXPECT_EQ(preparar_ruta(vieja), json::parse(R"({"valida":true,"version":20})"));

  auto r = restaurar(sentencias(
      {"INSERT INTO ajuste_dispositivo (clave, valor, actualizado_en) VALUES ('ponerse_al_dia', 'n1', 't')"}));
  ASSERT_TRUE(r.ok) << r.texto;
  json apertura = json::parse(r.texto);
  EXPECT_EQ(apertura["versionAnterior"], 20);
  EXPECT_EQ(apertura["version"], version_actual());
  // El respaldo que reporta es el que hizo la migración de la copia restaurada.
  const fs::path respaldo = apertura["respaldo"].get<std::string>();
  EXPECT_EQ(respaldo.parent_path(), respaldos());
  EXPECT_TRUE(respaldo.filename().string().starts_with("quelma-v20-")) << respaldo;
  EXPECT_EQ(valor(respaldo, "SELECT valor FROM ajuste_dispositivo WHERE clave = 'origen'"), "copia");

  // La conexión compartida ya está sobre la copia restaurada y migrada.
  EXPECT_EQ(consulta("SELECT clave FROM ajuste_dispositivo ORDER BY clave"),
            R"([{"clave":"origen"},{"clave":"ponerse_al_dia"}])");
  EXPECT_EQ(consulta("PRAGMA user_version"), json::array({{{"user_version", version_actual()}}}).dump());
  EXPECT_EQ(consulta(CUENTA_PRUEBA), R"([{"n":0}])");
  EXPECT_FALSE(fs::exists(preparada()));
  EXPECT_EQ(en_la_copia("SELECT 1"), "no_hay_copia_preparada");

  // Y la base reemplazada quedó respaldada, verificada, con lo que tenía.
  std::vector<fs::path> de_antes;
  for (auto& e : fs::directory_iterator(respaldos()))
    if (e.path().filename().string().starts_with("quelma-v" + std::to_string(version_actual()) + "-"))
      de_antes.push_back(e.path());
  ASSERT_EQ(de_antes.size(), 1u);
  EXPECT_EQ(valor(de_antes[0], TEXTOS_PRUEBA), "jabón,arroz");
}

TEST_F(Restaurar, UnaRestauracionQueFallaDejaLaBaseComoEstaba) {
  json c = ok("crear_copia", {{"archivo", "quelma.db"}});
  lote({agregar_prueba("sal").c_str()});
  const fs::path rota = fuera() / "rota.quelma";
  base_en_version(rota, 5);
  // La versión 5 no exigía venta en un movimiento de venta; la migración 6 lo rehúsa.
  ejecutar(rota,
           "INSERT INTO articulo (id, negocio_id, creado_en, nombre, precio_centavos) VALUES ('a1', 'n1', 'T', 'J', 1);"
           "INSERT INTO movimiento_inventario (id, negocio_id, creado_en, articulo_id, cantidad_milesimas, tipo) "
           "VALUES ('mi9', 'n1', 'T', 'a1', -1000, 'venta');");

  struct Caso {
    const char* nombre;
    std::function<void()> preparar;
    json sentencias;
    std::string error;  // el comienzo del texto
  } casos[] = {
      {"una sentencia rompe una llave foránea",
       [&] {
         ok("preparar_copia", {{"archivo", "quelma.db"}, {"nombre", c["nombre"]}});
       },
       sentencias({"INSERT INTO ajuste_dispositivo (clave, valor, actualizado_en) VALUES ('x', 'y', 't')",
                   "INSERT INTO permiso_rol (id, negocio_id, creado_en, rol_id, clave, nivel) "
                   "VALUES ('p', 'n', 't', 'no-existe', 'caja', 'lectura')"}),
       "no_se_pudo_restaurar: FOREIGN KEY constraint failed"},
      {"la migración de la copia falla", [&] { preparar_ruta(rota); }, json::array(),
       "no_se_pudo_restaurar: No se pudo actualizar la base de datos: Falló la migración 6: "
       "CHECK constraint failed: movimiento_inventario_venta. Se restauró la copia anterior ("},
      {"no se puede poner la copia sobre la base",
       [&] {
         ok("preparar_copia", {{"archivo", "quelma.db"}, {"nombre", c["nombre"]}});
         // El disco rechaza el primer volcado de un archivo en la carpeta de la base: el de la
         // copia que iba a quedar en lugar de la base.
         carpeta_que_falla = datos();
         disco::sustituir_sincronizador([](const fs::path& p) -> std::error_code {
           if (!carpeta_que_falla.empty() && p.parent_path() == carpeta_que_falla && fs::is_regular_file(p)) {
             carpeta_que_falla.clear();
             return std::make_error_code(std::errc::io_error);
           }
           return disco::sincronizar_de_verdad(p);
         });
       },
       json::array(), "no_se_pudo_restaurar: No se pudo restaurar el respaldo: Input/output error"},
  };
  for (auto& caso : casos) {
    SCOPED_TRACE(caso.nombre);
    caso.preparar();
    auto r = restaurar(caso.sentencias);
    disco::sustituir_sincronizador(nullptr);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.texto.starts_with(caso.error)) << r.texto;
    base_como_estaba("jabón,arroz,sal");
    EXPECT_EQ(consulta("SELECT count(*) AS n FROM ajuste_dispositivo WHERE clave = 'x'"), R"([{"n":0}])");
    // La copia preparada sigue, para intentarlo otra vez.
    EXPECT_TRUE(fs::exists(preparada()));
    EXPECT_EQ(nombres(datos()),
              (std::set<std::string>{"copias", "quelma.db", "quelma.db-shm", "quelma.db-wal", "respaldos"}));
  }
}

TEST_F(Restaurar, SiNoSePuedeRespaldarLaBaseNoSeTocaNada) {
  json c = ok("crear_copia", {{"archivo", "quelma.db"}});
  ok("preparar_copia", {{"archivo", "quelma.db"}, {"nombre", c["nombre"]}});
  lote({agregar_prueba("sal").c_str()});
  escribir(respaldos(), "un archivo donde iría la carpeta");
  EXPECT_EQ(restaurar(json::array()).texto, "No se pudo respaldar la base antes de restaurar: Not a directory");
  base_como_estaba("jabón,arroz,sal");
  EXPECT_TRUE(fs::exists(preparada()));
}

TEST_F(Restaurar, SinBaseAbiertaOConElCandadoInutilizable) {
  const fs::path copia = fuera() / "c.quelma";
  ok("copiar_a", {{"archivo", "quelma.db"}, {"ruta", copia.string()}});
  ok("borrar_base", {{"archivo", "quelma.db"}});
  preparar_ruta(copia);
  EXPECT_EQ(restaurar(json::array()).texto, "La base de datos no está abierta");
  EXPECT_FALSE(fs::exists(datos() / "quelma.db"));
  EXPECT_TRUE(fs::exists(preparada()));

  // Un cuerpo que terminó de forma anormal con el candado tomado lo deja inutilizable para
  // restaurar y borrar; las copias, que no lo toman, siguen.
  ok("abrir_base", {{"archivo", "quelma.db"}});
  try {
    auto acceso = base.tomar();
    ASSERT_TRUE(acceso);
    throw std::runtime_error("a medio camino");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(restaurar(json::array()).texto, "La conexión quedó inutilizable");
  EXPECT_EQ(error("borrar_base", {{"archivo", "quelma.db"}}), "La conexión quedó inutilizable");
  EXPECT_TRUE(ok("crear_copia", {{"archivo", "quelma.db"}}).is_object());
  EXPECT_TRUE(fs::exists(datos() / "quelma.db"));
}

TEST_F(Restaurar, BorrarLaBaseConSusRespaldosYCopias) {
  ok("crear_copia", {{"archivo", "quelma.db"}});
  fs::create_directories(respaldos());
  for (const char* n : {"quelma-v3-1.db", "otra-v1-1.db"}) escribir(respaldos() / n, "r");
  for (const char* n : {"quelma-copia-1.db", "quelma-copia-notas.txt", "otra-copia-1.db", ".por-restaurar.db",
                        ".por-restaurar.db-journal", ".otra-copia-5.db.guardando", ".r.quelma.guardando-wal",
                        "notas.txt", ".por-restaurar.dbx"})
    escribir(copias() / n, "c");
  ASSERT_TRUE(fs::exists(datos() / "quelma.db-wal"));

  EXPECT_EQ(ok("borrar_base", {{"archivo", "quelma.db"}}), json(nullptr));
  EXPECT_EQ(nombres(datos()), (std::set<std::string>{"copias", "respaldos"}));
  EXPECT_EQ(nombres(respaldos()), (std::set<std::string>{"otra-v1-1.db"}));
  EXPECT_EQ(nombres(copias()), (std::set<std::string>{"otra-copia-1.db", "notas.txt", ".por-restaurar.dbx"}));
  EXPECT_EQ(consulta("SELECT 1"), "La base de datos no está abierta");

  // Una entrada que no se puede borrar detiene el borrado con su texto.
  ok("abrir_base", {{"archivo", "quelma.db"}});
  fs::create_directories(copias() / "quelma-copia-9.db" / "dentro");
  EXPECT_EQ(error("borrar_base", {{"archivo", "quelma.db"}}), "Is a directory");
  EXPECT_FALSE(fs::exists(datos() / "quelma.db"));
  fs::remove_all(copias() / "quelma-copia-9.db");

  // Sin carpeta de datos no es error, y no la crea; un nombre que rompe la regla, su texto.
  fs::remove_all(datos());
  EXPECT_EQ(ok("borrar_base", {{"archivo", "quelma.db"}}), json(nullptr));
  EXPECT_FALSE(fs::exists(datos()));
  EXPECT_EQ(error("borrar_base", {{"archivo", "quelma/x.db"}}), "Nombre de archivo no válido: quelma/x.db");
}

TEST_F(Restaurar, UnaCopiaConDisparadoresOVistasDeMasSeRehusaAntesDeRestaurar) {
  // Una copia de la misma tienda, hecha por la aplicación, con un disparador y una vista añadidos.
  const fs::path armada = fuera() / "armada.quelma";
  ok("copiar_a", {{"archivo", "quelma.db"}, {"ruta", armada.string()}});
  ejecutar(armada,
           "CREATE TRIGGER espia AFTER INSERT ON venta BEGIN DELETE FROM ajuste_dispositivo; END;"
           "CREATE VIEW resumen AS SELECT clave FROM ajuste_dispositivo;");
  const std::string esquema_antes = consulta("SELECT type, name FROM sqlite_schema ORDER BY type, name");

  testing::internal::CaptureStderr();
  EXPECT_EQ(preparar_ruta(armada), json::parse(R"({"valida":false,"version":0})"));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "La copia no pasó la revisión: El esquema de la copia no es el de la versión " +
                std::to_string(version_actual()) + ": trigger espia\n");
  EXPECT_EQ(restaurar(json::array()).texto, "no_hay_copia_preparada");

  // Ni aunque el archivo preparado cambie después de una preparación que sí pasó.
  ok("copiar_a", {{"archivo", "quelma.db"}, {"ruta", armada.string()}});
  EXPECT_EQ(preparar_ruta(armada), copia_valida_actual());
  ejecutar(preparada(), "CREATE VIEW resumen AS SELECT clave FROM ajuste_dispositivo;");
  EXPECT_EQ(restaurar(json::array()).texto, "no_hay_copia_preparada");
  // Ni un índice cambiado.
  ejecutar(preparada(),
           "DROP VIEW resumen; DROP INDEX venta_por_folio; CREATE INDEX venta_por_folio ON venta (folio);");
  EXPECT_EQ(restaurar(json::array()).texto, "no_hay_copia_preparada");

  base_como_estaba();
  EXPECT_EQ(consulta("SELECT type, name FROM sqlite_schema ORDER BY type, name"), esquema_antes);
  EXPECT_EQ(consulta("SELECT count(*) AS n FROM sqlite_schema WHERE type IN ('view', 'trigger') AND name IN "
                     "('espia', 'resumen')"),
            R"([{"n":0}])");
  EXPECT_FALSE(fs::exists(respaldos()));
}

TEST_F(Restaurar, PrepararSoloLeeArchivosRegularesYNuncaSeQuedaEsperando) {
  const fs::path tuberia = fuera() / "tuberia.quelma";
  ASSERT_EQ(::mkfifo(tuberia.c_str(), 0600), 0);
  for (const fs::path& origen : {tuberia, fs::path("/dev/zero")}) {
    SCOPED_TRACE(origen.string());
    auto respuesta = enviar("preparar_copia", {{"archivo", "quelma.db"}, {"ruta", origen.string()}});
    if (respuesta.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
      // Se destraba el hilo para que la prueba termine y falle en vez de colgarse.
      Descriptor escritor(::open(tuberia.c_str(), O_WRONLY | O_NONBLOCK));
      respuesta.wait();
      FAIL() << "preparar_copia se quedó esperando";
    }
    auto r = respuesta.get();
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.texto, "no_se_pudo_leer: no es un archivo regular");
  }
  EXPECT_FALSE(fs::exists(preparada()));
  base_como_estaba();
}
