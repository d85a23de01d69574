// Copias de la base pedidas por la interfaz: crear, listar, borrar y copiar a una ruta, por el
// despachador real sobre archivos reales en una carpeta temporal. También que estas copias corren
// al lado de los comandos de la base sin esperar su candado.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <future>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "apoyo/con_despachador.hpp"
#include "base_datos/disco.hpp"
#include "comandos/despachador.hpp"

using namespace quelma;
using nlohmann::json;
namespace fs = std::filesystem;
using namespace quelma::prueba;

namespace {

std::int64_t ahora_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

class Copias : public ConDespachador {};

}  // namespace

TEST_F(Copias, CrearCopiaEsLaBaseEnteraVerificadaEnUnSoloArchivo) {
  const auto antes = ahora_ms();
  json c = ok("crear_copia", {{"archivo", "quelma.db"}});
  const auto despues = ahora_ms();
  ASSERT_TRUE(c.is_object());
  const auto creada = c["creadaEn"].get<std::int64_t>();
  EXPECT_GE(creada, antes);
  EXPECT_LE(creada, despues);
  EXPECT_EQ(c["nombre"], "quelma-copia-" + std::to_string(creada) + ".db");
  const fs::path archivo = copias() / c["nombre"].get<std::string>();
  EXPECT_EQ(c["bytes"].get<std::uint64_t>(), fs::file_size(archivo));

  EXPECT_EQ(valor(archivo, TEXTOS_PRUEBA), "jabón,arroz");
  EXPECT_EQ(valor(archivo, "PRAGMA user_version"), std::to_string(version_actual()));
  EXPECT_EQ(valor(archivo, "PRAGMA integrity_check"), "ok");
  // Diario clásico (bytes 18 y 19 del encabezado en 1): se copia y se abre sin acompañantes.
  EXPECT_EQ(leer(archivo).substr(18, 2), std::string("\x01\x01", 2));
  EXPECT_EQ(nombres(copias()), (std::set<std::string>{c["nombre"].get<std::string>()}));

  // La lista la da con los mismos datos.
  EXPECT_EQ(ok("listar_copias", {{"archivo", "quelma.db"}}), json::array({c}));
}

TEST_F(Copias, UnNombreOcupadoEnElMismoMilisegundoLlevaContador) {
  // Se ocupan los nombres de los próximos segundos, como si el reloj se hubiera atrasado.
  fs::create_directories(copias());
  const auto desde = ahora_ms();
  for (auto t = desde; t < desde + 5000; ++t) escribir(copias() / ("quelma-copia-" + std::to_string(t) + ".db"), "");
  json c = ok("crear_copia", {{"archivo", "quelma.db"}});
  const auto creada = c["creadaEn"].get<std::int64_t>();
  ASSERT_LT(creada, desde + 5000);
  EXPECT_EQ(c["nombre"], "quelma-copia-" + std::to_string(creada) + "-1.db");

  // Las dos del mismo milisegundo se listan juntas, la del contador (la más nueva) primero.
  json lista = ok("listar_copias", {{"archivo", "quelma.db"}});
  std::vector<std::string> del_milisegundo;
  for (auto& e : lista)
    if (e["creadaEn"] == creada) del_milisegundo.push_back(e["nombre"]);
  EXPECT_EQ(del_milisegundo, (std::vector<std::string>{"quelma-copia-" + std::to_string(creada) + "-1.db",
                                                       "quelma-copia-" + std::to_string(creada) + ".db"}));
}

TEST_F(Copias, ListarSoloLasCopiasDeEstaBaseLaMasNuevaPrimero) {
  EXPECT_EQ(ok("listar_copias", {{"archivo", "quelma.db"}}), json::array());  // sin carpeta `copias`
  fs::create_directories(copias());
  struct Entrada {
    const char* nombre;
    std::size_t bytes;
  } entradas[] = {
      {"quelma-copia-5.db", 50},
      {"quelma-copia-5-1.db", 51},
      {"quelma-copia-5-2.db", 52},
      {"quelma-copia-5-x.db", 53},  // solo cuenta el número hasta el primer "-"
      {"quelma-copia-0007.db", 7},
      {"quelma-copia-9007199254740991.db", 1},  // el mayor entero exacto para la interfaz
      // Nunca se listan:
      {"quelma-copia-+3.db", 3},                // borrar_copia lo rehusaría: la limpieza se atoraría en él
      {"quelma-copia-9007199254740992.db", 1},  // la interfaz ya no lo leería exacto
      {"quelma-copia-18446744073709551615.db", 1},
      {"quelma-copia-18446744073709551616.db", 1},  // no cabe en 64 bits
      {"quelma-copia-abc.db", 1},
      {"quelma-copia-.db", 1},
      {"quelma-copia--5.db", 1},
      {"quelma-copia-++5.db", 1},
      {"quelma-copia- 5.db", 1},
      {"quelma-copia-5.txt", 1},
      {"quelma-copia-5.db.guardando", 1},
      {".quelma-copia-6.db.guardando", 1},
      {".por-restaurar.db", 1},
      {"otra-copia-9.db", 1},
      {"quelma.db-copia-9.db", 1},
  };
  for (auto& e : entradas) escribir(copias() / e.nombre, std::string(e.bytes, 'x'));
  fs::create_directories(copias() / "quelma-copia-8.db");  // una carpeta no se puede medir: no se lista

  json lista = ok("listar_copias", {{"archivo", "quelma.db"}});
  json esperada = json::array();
  auto agregar = [&](const char* nombre, std::uint64_t ms, std::uint64_t bytes) {
    json c = json::object();
    c["nombre"] = nombre;
    c["bytes"] = bytes;
    c["creadaEn"] = ms;
    esperada.push_back(c);
  };
  agregar("quelma-copia-9007199254740991.db", 9007199254740991ull, 1);
  agregar("quelma-copia-0007.db", 7, 7);
  agregar("quelma-copia-5-x.db", 5, 53);
  agregar("quelma-copia-5-2.db", 5, 52);
  agregar("quelma-copia-5-1.db", 5, 51);
  agregar("quelma-copia-5.db", 5, 50);
  EXPECT_EQ(lista, esperada);
  // El tamaño que responde es el del archivo, y la interfaz lo recibe como número exacto.
  EXPECT_NE(llamar("listar_copias", {{"archivo", "quelma.db"}}).texto.find("9007199254740991"), std::string::npos);
  // Todo lo listado lo borra borrar_copia.
  for (const auto& c : lista)
    EXPECT_TRUE(ok("borrar_copia", {{"archivo", "quelma.db"}, {"nombre", c["nombre"]}}).is_null());

  EXPECT_EQ(error("listar_copias", {{"archivo", "../quelma.db"}}), "Nombre de archivo no válido: ../quelma.db");
}

TEST_F(Copias, BorrarCopiaSoloDentroDeCopiasYSoloDeEstaBase) {
  fs::create_directories(copias());
  for (const char* n : {"quelma-copia-1.db", "quelma-copia-viejo.db", "otra-copia-1.db", ".por-restaurar.db"})
    escribir(copias() / n, "x");
  escribir(carpeta.ruta() / "quelma-copia-1.db", "fuera de copias");
  struct Caso {
    const char* nombre;
    const char* error;  // nullptr: responde null
  } casos[] = {
      {"otra-copia-1.db", "No es una copia de esta base: otra-copia-1.db"},
      {"quelma-copia-1.txt", "No es una copia de esta base: quelma-copia-1.txt"},
      {".por-restaurar.db", "No es una copia de esta base: .por-restaurar.db"},
      {"quelma.db", "No es una copia de esta base: quelma.db"},
      {"../quelma-copia-1.db", "Nombre de archivo no válido: ../quelma-copia-1.db"},
      {"copias/quelma-copia-1.db", "Nombre de archivo no válido: copias/quelma-copia-1.db"},
      {"/tmp/quelma-copia-1.db", "Nombre de archivo no válido: /tmp/quelma-copia-1.db"},
      {"", "Nombre de archivo no válido: "},
      {"quelma-copia-1.db", nullptr},
      {"quelma-copia-viejo.db", nullptr},  // no se lista, pero por su nombre sí se borra
      {"quelma-copia-2.db", nullptr},      // ya no existe: no es error
  };
  for (const auto& c : casos) {
    auto r = llamar("borrar_copia", {{"archivo", "quelma.db"}, {"nombre", c.nombre}});
    if (c.error) {
      EXPECT_FALSE(r.ok) << c.nombre;
      EXPECT_EQ(r.texto, c.error);
    } else {
      EXPECT_TRUE(r.ok) << c.nombre << ": " << r.texto;
      EXPECT_EQ(r.texto, "null");
    }
  }
  EXPECT_EQ(nombres(copias()), (std::set<std::string>{"otra-copia-1.db", ".por-restaurar.db"}));
  EXPECT_EQ(leer(carpeta.ruta() / "quelma-copia-1.db"), "fuera de copias");
  EXPECT_TRUE(fs::exists(datos() / "quelma.db"));
  EXPECT_EQ(error("borrar_copia", {{"archivo", "a b.db"}, {"nombre", "a b-copia-1.db"}}),
            "Nombre de archivo no válido: a b.db");
}

TEST_F(Copias, CopiarAUnaRutaAbsolutaConExtensionQuelma) {
  fs::create_directories(fuera());
  for (const std::string& ruta :
       std::vector<std::string>{"respaldo.quelma", "usb/respaldo.quelma", (fuera() / "respaldo.db").string(),
                                (fuera() / "respaldo").string(), (fuera() / "respaldo.quelma.db").string(),
                                (fuera() / "respaldo.quelmas").string(), (fuera() / "sub/").string(), "/"}) {
    EXPECT_EQ(error("copiar_a", {{"archivo", "quelma.db"}, {"ruta", ruta}}), "ruta_no_valida") << ruta;
  }
  // Un NUL en medio haría que el sistema de archivos viera otra ruta.
  EXPECT_EQ(error("copiar_a",
                  {{"archivo", "quelma.db"}, {"ruta", (fuera() / "a").string() + std::string(1, '\0') + ".quelma"}}),
            "ruta_no_valida");
  EXPECT_TRUE(nombres(fuera()).empty());

  for (const char* nombre : {"Respaldo.QUELMA", "r.Quelma", "r.quelma"}) {
    const fs::path destino = fuera() / nombre;
    json bytes = ok("copiar_a", {{"archivo", "quelma.db"}, {"ruta", destino.string()}});
    EXPECT_EQ(bytes.get<std::uint64_t>(), fs::file_size(destino)) << nombre;
    EXPECT_EQ(valor(destino, CUENTA_PRUEBA), "2");
  }
  EXPECT_EQ(nombres(fuera()), (std::set<std::string>{"Respaldo.QUELMA", "r.Quelma", "r.quelma"}));

  // Sobre una copia anterior: la reemplaza con la base de ahora.
  lote({agregar_prueba("sal").c_str()});
  ok("copiar_a", {{"archivo", "quelma.db"}, {"ruta", (fuera() / "r.quelma").string()}});
  EXPECT_EQ(valor(fuera() / "r.quelma", CUENTA_PRUEBA), "3");
  EXPECT_EQ(nombres(fuera()).size(), 3u);
}

TEST_F(Copias, UnaCopiaFallidaNoDejaTemporalNiTocaLaAnterior) {
  fs::create_directories(fuera());
  const fs::path destino = fuera() / "r.quelma";
  escribir(destino, "copia anterior");
  // El disco rechaza el volcado del temporal.
  disco::sustituir_sincronizador([](const fs::path& p) -> std::error_code {
    if (p.filename().string().ends_with(".guardando")) return std::make_error_code(std::errc::io_error);
    return disco::sincronizar_de_verdad(p);
  });
  EXPECT_EQ(error("copiar_a", {{"archivo", "quelma.db"}, {"ruta", destino.string()}}), "Input/output error");
  EXPECT_EQ(error("crear_copia", {{"archivo", "quelma.db"}}), "Input/output error");
  disco::sustituir_sincronizador(nullptr);
  EXPECT_EQ(leer(destino), "copia anterior");
  EXPECT_EQ(nombres(fuera()), (std::set<std::string>{"r.quelma"}));
  EXPECT_TRUE(nombres(copias()).empty());

  // Una carpeta que no existe (la USB se quitó): el texto del motor tras el código.
  auto r = error("copiar_a", {{"archivo", "quelma.db"}, {"ruta", (fuera() / "no-existe" / "r.quelma").string()}});
  EXPECT_TRUE(r.starts_with("no_se_pudo_copiar: ")) << r;
  EXPECT_GT(r.size(), std::string("no_se_pudo_copiar: ").size());

  // Lo que dejó un corte anterior (el temporal y un diario viejo) se quita antes de escribir.
  escribir(fuera() / ".r.quelma.guardando", "a medias");
  escribir(fuera() / ".r.quelma.guardando-journal", "diario viejo");
  ok("copiar_a", {{"archivo", "quelma.db"}, {"ruta", destino.string()}});
  EXPECT_EQ(nombres(fuera()), (std::set<std::string>{"r.quelma"}));
  EXPECT_EQ(valor(destino, CUENTA_PRUEBA), "2");

  // Un temporal que no se puede quitar: su texto, y la copia anterior sigue.
  fs::create_directories(fuera() / ".r.quelma.guardando" / "dentro");
  EXPECT_EQ(error("copiar_a", {{"archivo", "quelma.db"}, {"ruta", destino.string()}}), "Is a directory");
  EXPECT_EQ(valor(destino, CUENTA_PRUEBA), "2");
  fs::remove_all(fuera() / ".r.quelma.guardando");

  // Sin base que copiar: el texto del motor, solo.
  ok("borrar_base", {{"archivo", "quelma.db"}});
  EXPECT_EQ(error("copiar_a", {{"archivo", "quelma.db"}, {"ruta", destino.string()}}), "unable to open database file");
  EXPECT_EQ(nombres(fuera()), (std::set<std::string>{"r.quelma"}));
}

TEST_F(Copias, UnaCopiaAnteriorQueNoSePuedeReemplazarEstaEnUso) {
  fs::create_directories(fuera());
  const fs::path destino = fuera() / "r.quelma";
  escribir(destino, "copia anterior");
  // Lo más parecido aquí a un archivo que otro programa tiene abierto: uno inmutable, que no se
  // deja reemplazar aunque la carpeta sí se deje escribir.
  int fd = ::open(destino.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  int banderas = 0;
  bool inmutable = ::ioctl(fd, FS_IOC_GETFLAGS, &banderas) == 0 &&
                   (banderas |= FS_IMMUTABLE_FL, ::ioctl(fd, FS_IOC_SETFLAGS, &banderas) == 0);
  if (!inmutable) {
    ::close(fd);
    GTEST_SKIP() << "este sistema de archivos o este usuario no permiten archivos inmutables";
  }
  auto r = llamar("copiar_a", {{"archivo", "quelma.db"}, {"ruta", destino.string()}});
  banderas &= ~FS_IMMUTABLE_FL;
  ::ioctl(fd, FS_IOC_SETFLAGS, &banderas);
  ::close(fd);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.texto, "archivo_en_uso");
  EXPECT_EQ(leer(destino), "copia anterior");
  EXPECT_EQ(nombres(fuera()), (std::set<std::string>{"r.quelma"}));
}

TEST_F(Copias, UnaCopiaMientrasCorrenLotesEsUnaFotoCompletaDeLaBase) {
  // Cada lote agrega dos renglones: una copia coherente siempre tiene un número par.
  std::vector<std::future<Respuesta>> lotes, hechas;
  for (int i = 0; i < 300; ++i) {
    lotes.push_back(enviar("ejecutar_lote",
                           {{"sentencias", sentencias({agregar_prueba("a").c_str(), agregar_prueba("b").c_str()})}}));
    if (i % 60 == 30) hechas.push_back(enviar("crear_copia", {{"archivo", "quelma.db"}}));
  }
  for (auto& f : lotes) {
    auto r = f.get();
    EXPECT_TRUE(r.ok) << r.texto;
  }
  std::set<std::string> vistos;
  for (auto& f : hechas) {
    auto r = f.get();
    ASSERT_TRUE(r.ok) << r.texto;
    const fs::path archivo = copias() / json::parse(r.texto)["nombre"].get<std::string>();
    EXPECT_EQ(valor(archivo, "PRAGMA integrity_check"), "ok");
    const int n = std::stoi(valor(archivo, CUENTA_PRUEBA));
    EXPECT_EQ(n % 2, 0) << n;
    EXPECT_GE(n, 2);
    vistos.insert(archivo.filename().string());
  }
  EXPECT_EQ(vistos.size(), hechas.size());
  EXPECT_EQ(ok("consultar", {{"sql", CUENTA_PRUEBA}, {"parametros", json::array()}}), json::parse(R"([{"n":602}])"));
}

TEST_F(Copias, LasCopiasNoEsperanElCandadoYRestaurarYBorrarSi) {
  fs::create_directories(fuera());
  ok("copiar_a", {{"archivo", "quelma.db"}, {"ruta", (fuera() / "vieja.quelma").string()}});
  std::future<Respuesta> restaurar, borrar;
  {
    // El candado tomado con una escritura sin confirmar, como a media transacción de un lote.
    auto acceso = base.tomar_abierta();
    ASSERT_TRUE(acceso);
    ASSERT_TRUE(acceso->conexion()->ejecutar(("BEGIN IMMEDIATE; " + agregar_prueba("sin confirmar")).c_str()));
    restaurar = enviar("restaurar_copia", {{"archivo", "quelma.db"}, {"sentencias", json::array()}});
    borrar = enviar("borrar_base", {{"archivo", "quelma.db"}});

    json c = ok("crear_copia", {{"archivo", "quelma.db"}});
    EXPECT_EQ(valor(copias() / c["nombre"].get<std::string>(), CUENTA_PRUEBA), "2");
    EXPECT_EQ(ok("listar_copias", {{"archivo", "quelma.db"}}).size(), 1u);
    EXPECT_TRUE(ok("copiar_a", {{"archivo", "quelma.db"}, {"ruta", (fuera() / "r.quelma").string()}}).is_number());
    EXPECT_EQ(ok("preparar_copia", {{"archivo", "quelma.db"}, {"ruta", (fuera() / "vieja.quelma").string()}}),
              copia_valida_actual());
    EXPECT_EQ(ok("consultar_copia", {{"archivo", "quelma.db"}, {"sql", CUENTA_PRUEBA}, {"parametros", json::array()}}),
              json::parse(R"([{"n":2}])"));
    EXPECT_TRUE(ok("borrar_copia", {{"archivo", "quelma.db"}, {"nombre", c["nombre"]}}).is_null());

    // Restaurar y borrar la base siguen esperando el candado.
    using namespace std::chrono_literals;
    EXPECT_EQ(restaurar.wait_for(0s), std::future_status::timeout);
    EXPECT_EQ(borrar.wait_for(0s), std::future_status::timeout);
    ASSERT_TRUE(acceso->conexion()->ejecutar("ROLLBACK"));
  }
  // Ya con el candado libre corren, en el orden en que lo alcancen.
  auto r = restaurar.get();
  EXPECT_TRUE(r.ok || r.texto == "no_hay_copia_preparada") << r.texto;
  EXPECT_TRUE(borrar.get().ok);
}

TEST_F(Copias, TodaClaseDeCopiaQuedaSoloParaElUsuario) {
  // Con la máscara de siempre: el motor crearía los archivos legibles por todos.
  const mode_t mascara = ::umask(022);
  auto permisos = [](const fs::path& p) { return fs::status(p).permissions() & fs::perms::all; };
  const auto solo_usuario = fs::perms::owner_read | fs::perms::owner_write;

  json c = ok("crear_copia", {{"archivo", "quelma.db"}});
  EXPECT_EQ(permisos(copias() / c["nombre"].get<std::string>()), solo_usuario);

  fs::create_directories(fuera());
  ok("copiar_a", {{"archivo", "quelma.db"}, {"ruta", (fuera() / "usb.quelma").string()}});
  EXPECT_EQ(permisos(fuera() / "usb.quelma"), solo_usuario);

  ok("preparar_copia", {{"archivo", "quelma.db"}, {"ruta", (fuera() / "usb.quelma").string()}});
  EXPECT_EQ(permisos(copias() / ".por-restaurar.db"), solo_usuario);

  // El respaldo antes de migrar: una base vieja que se abre.
  ejecutar(datos() / "vieja.db", "PRAGMA user_version = 1; CREATE TABLE articulo (id TEXT PRIMARY KEY);");
  ::chmod((datos() / "vieja.db").c_str(), 0644);
  auto r = llamar("abrir_base", {{"archivo", "vieja.db"}});
  // Las migraciones siguientes no encuentran sus tablas: igual se respaldó antes de intentarlo.
  std::vector<fs::path> respaldos;
  for (auto& e : fs::directory_iterator(datos() / "respaldos")) respaldos.push_back(e.path());
  ASSERT_EQ(respaldos.size(), 1u) << r.texto;
  EXPECT_EQ(permisos(respaldos[0]), solo_usuario);
  ::umask(mascara);
}
