// Mata el host con SIGKILL en momentos al azar mientras escribe lotes del tamaño de una venta y
// mientras migra, y revisa después que el archivo esté sano: todo lote confirmado está entero,
// ningún lote quedó a medias, y una migración interrumpida deja el archivo como antes o migrado.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "migraciones/migraciones.hpp"

// Runs a child process that takes JSON calls, one per line, kills it at a random moment and then
// opens the database file directly to judge what survived. Host owns the process and its pipes,
// while Sqlite gives the checks a connection of their own. Both scenarios follow the same order:
// send calls, kill and reap the child, and only then inspect the file. They draw from one random
// generator created in main. The first broken expectation ends the program with code 1, so
// reaching the printed totals means that every check held.
extern char** environ;
namespace fs = std::filesystem;
using nlohmann::json;
using Reloj = std::chrono::steady_clock;

namespace {

constexpr const char* IDENTIFICADOR = "mx.quelma.quelma";
constexpr int RENGLONES = 30;

// std::exit does not run the destructors of local objects or the clean-up in main, so after a
// failure the temporary folder stays on disk.
[[noreturn]] void morir(const std::string& por_que) {
  std::cerr << "choques: " << por_que << "\n";
  std::exit(1);
}

// Un quelma-comandos con su entrada y salida por tuberías.
struct Host {
  pid_t pid = -1;
  int entrada = -1;  // escribimos aquí
  int salida = -1;   // leemos de aquí
  std::string pendiente;

  // Pipe a becomes the child's standard input and pipe b its standard output. The child gets this
  // process's environment with XDG_DATA_HOME replaced, which gives each run its own data folder.
  explicit Host(const fs::path& datos) {
    int a[2], b[2];
    if (pipe(a) || pipe(b)) morir("pipe");
    posix_spawn_file_actions_t acciones;
    posix_spawn_file_actions_init(&acciones);
    posix_spawn_file_actions_adddup2(&acciones, a[0], 0);
    posix_spawn_file_actions_adddup2(&acciones, b[1], 1);
    // The child must not keep the parent's ends: holding a write end of its own input, it would
    // never see end of file there.
    posix_spawn_file_actions_addclose(&acciones, a[1]);
    posix_spawn_file_actions_addclose(&acciones, b[0]);
    std::vector<std::string> entorno;
    // The inherited value is dropped before the new one is added, so the variable does not appear
    // twice in the child's environment.
    for (char** e = environ; *e; ++e)
      if (std::string_view(*e).rfind("XDG_DATA_HOME=", 0) != 0) entorno.emplace_back(*e);
    entorno.push_back("XDG_DATA_HOME=" + datos.string());
    std::vector<char*> env;
    // These pointers refer to the strings inside entorno, so they are taken once it is complete; a
    // later push_back could move the strings and leave them dangling.
    for (auto& e : entorno) env.push_back(e.data());
    env.push_back(nullptr);
    char* argv[] = {const_cast<char*>(QUELMA_COMANDOS_BIN), nullptr};
    if (posix_spawn(&pid, QUELMA_COMANDOS_BIN, &acciones, nullptr, argv, env.data())) morir("posix_spawn");
    posix_spawn_file_actions_destroy(&acciones);
    close(a[0]);
    close(b[1]);
    entrada = a[1];
    salida = b[0];
    // Non-blocking mode lets the read loop in leer drain whatever has arrived and stop; with a
    // blocking pipe, the read after the last byte would wait for more output.
    fcntl(salida, F_SETFL, O_NONBLOCK);
  }
  ~Host() {
    matar();
    if (entrada >= 0) close(entrada);
    if (salida >= 0) close(salida);
  }
  // One call is one line. A write may accept only part of it, so the loop resumes at hecho until
  // the newline has gone out.
  void enviar(const json& llamada) {
    std::string linea = llamada.dump() + "\n";
    size_t hecho = 0;
    while (hecho < linea.size()) {
      ssize_t n = write(entrada, linea.data() + hecho, linea.size() - hecho);
      if (n <= 0) return;  // el proceso ya murió
      hecho += static_cast<size_t>(n);
    }
  }
  // Las respuestas completas que hayan llegado, esperando a lo más `ms`.
  std::vector<json> leer(int ms) {
    std::vector<json> r;
    pollfd p{salida, POLLIN, 0};
    if (poll(&p, 1, ms) > 0) {
      char buf[65536];
      ssize_t n;
      while ((n = read(salida, buf, sizeof buf)) > 0) pendiente.append(buf, static_cast<size_t>(n));
    }
    // A read can end in the middle of a response. With {"id":1}, a newline and {"id" in the
    // buffer, the first object is returned and the tail stays in pendiente for the next call.
    size_t fin;
    while ((fin = pendiente.find('\n')) != std::string::npos) {
      r.push_back(json::parse(pendiente.substr(0, fin)));
      pendiente.erase(0, fin + 1);
    }
    return r;
  }
  // Responses with another id are discarded, so this is for moments when a single call is
  // outstanding. The lote loop, which has several in flight, uses leer directly.
  json esperar(int id, int ms = 30000) {
    auto limite = Reloj::now() + std::chrono::milliseconds(ms);
    while (Reloj::now() < limite)
      for (auto& r : leer(100))
        if (r["id"] == id) return r;
    morir("sin respuesta a la llamada " + std::to_string(id));
  }
  // Waiting after SIGKILL guarantees that the process is gone, and its file locks with it, before
  // the database is inspected. Resetting pid makes a second call harmless, which the destructor
  // relies on after an explicit kill.
  void matar() {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
      pid = -1;
    }
  }
};

// Owns one connection, closed on destruction. It opens for writing by default, so SQLite can
// recover the WAL that a killed process left behind. Failures go to morir instead of being
// returned.
struct Sqlite {
  sqlite3* db = nullptr;
  explicit Sqlite(const fs::path& p, int banderas = SQLITE_OPEN_READWRITE) {
    if (sqlite3_open_v2(p.c_str(), &db, banderas, nullptr) != SQLITE_OK) morir("no abre " + p.string());
  }
  ~Sqlite() { sqlite3_close_v2(db); }
  std::vector<std::vector<std::string>> filas(const std::string& sql) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) morir(sqlite3_errmsg(db));
    std::vector<std::vector<std::string>> r;
    while (sqlite3_step(s) == SQLITE_ROW) {
      std::vector<std::string> f;
      for (int i = 0; i < sqlite3_column_count(s); ++i) {
        // SQLite returns a null pointer for a NULL value; it is stored as an empty string, so
        // callers can't tell the two apart.
        auto t = sqlite3_column_text(s, i);
        f.emplace_back(t ? reinterpret_cast<const char*>(t) : "");
      }
      r.push_back(std::move(f));
    }
    sqlite3_finalize(s);
    return r;
  }
  void exec(const std::string& sql) {
    char* e = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &e) != SQLITE_OK) morir(e ? e : "exec");
  }
};

// Gives the first row of the check, which is exactly "ok" for a sound file and otherwise the first
// problem found.
std::string integridad(const fs::path& p) {
  Sqlite s(p);
  auto f = s.filas("PRAGMA integrity_check");
  return f.empty() ? "" : f[0][0];
}

// All the rows carry the same lote number and renglon runs from 0 to RENGLONES - 1, so counting
// rows per lote shows whether it is whole. Random lengths from 10 to 200 vary the size of each
// transaction.
json lote(int numero, std::mt19937& azar) {
  json sentencias = json::array();
  std::uniform_int_distribution<int> largo(10, 200);
  for (int r = 0; r < RENGLONES; ++r)
    sentencias.push_back({{"sql", "INSERT INTO prueba_lote (lote, renglon, dato) VALUES (?, ?, ?)"},
                          {"parametros", {numero, r, std::string(static_cast<size_t>(largo(azar)), 'x')}}});
  return sentencias;
}

// The migration scenario reuses these fields with other meanings: encontrados holds the files that
// ended up migrated and confirmados those still at version 5.
struct Cifras {
  int muertes = 0;
  int confirmados = 0;
  int encontrados = 0;
};

// Lotes continuos con varias llamadas en vuelo; SIGKILL a un momento al azar.
Cifras choques_lotes(const fs::path& datos, int vueltas, std::mt19937& azar) {
  Cifras c;
  fs::path archivo = datos / IDENTIFICADOR / "quelma.db";
  // Kept across rounds, so each check also covers what was confirmed before earlier deaths.
  std::set<int> confirmados;
  // Never reset between rounds: a lote may have been committed without its response being read,
  // and reusing its number would break the primary key.
  int siguiente = 1;
  for (int v = 0; v < vueltas; ++v) {
    Host h(datos);
    h.enviar({{"id", 0}, {"comando", "abrir_base"}, {"args", {{"archivo", "quelma.db"}}}});
    if (auto r = h.esperar(0); !r.contains("ok")) morir("abrir_base: " + r.dump());
    h.enviar({{"id", 1},
              {"comando", "ejecutar_lote"},
              {"args",
               {{"sentencias",
                 {{{"sql",
                    "CREATE TABLE IF NOT EXISTS prueba_lote (lote INTEGER NOT NULL, renglon INTEGER NOT NULL, "
                    "dato TEXT NOT NULL, PRIMARY KEY (lote, renglon)) STRICT"},
                   {"parametros", json::array()}}}}}}});
    if (auto r = h.esperar(1); !r.contains("ok")) morir("crear tabla: " + r.dump());
    std::map<int, int> en_vuelo;  // id de llamada -> lote
    std::uniform_int_distribution<int> espera(5, 250);
    auto muerte = Reloj::now() + std::chrono::milliseconds(espera(azar));
    while (Reloj::now() < muerte) {
      // Keeping four calls unanswered means the kill can land while work is queued or being
      // written. Ids start at 101, clear of the 0 and 1 used above.
      while (en_vuelo.size() < 4) {
        int id = 100 + siguiente;
        h.enviar({{"id", id}, {"comando", "ejecutar_lote"}, {"args", {{"sentencias", lote(siguiente, azar)}}}});
        en_vuelo[id] = siguiente++;
      }
      for (auto& r : h.leer(1)) {
        int id = r["id"].get<int>();
        if (!en_vuelo.contains(id)) continue;
        if (!r.contains("ok")) morir("lote rechazado: " + r.dump());
        confirmados.insert(en_vuelo[id]);
        en_vuelo.erase(id);
      }
    }
    h.matar();
    ++c.muertes;

    if (auto i = integridad(archivo); i != "ok")
      morir("integrity_check tras la muerte " + std::to_string(v) + ": " + i);
    Sqlite s(archivo);
    std::map<int, int> cuenta;
    for (auto& f : s.filas("SELECT lote, count(*) FROM prueba_lote GROUP BY lote"))
      cuenta[std::stoi(f[0])] = std::stoi(f[1]);
    for (auto& [l, n] : cuenta)
      if (n != RENGLONES) morir("lote " + std::to_string(l) + " a medias: " + std::to_string(n) + " renglones");
    // Only this direction is required. A lote found in the file but not confirmed is valid, since
    // the process can die after the commit and before its response is read.
    for (int l : confirmados)
      if (!cuenta.contains(l)) morir("el lote confirmado " + std::to_string(l) + " no está");
    // The table accumulates over the rounds, so the last assignment is the total and nothing has
    // to be added up.
    c.encontrados = static_cast<int>(cuenta.size());
  }
  c.confirmados = static_cast<int>(confirmados.size());
  return c;
}

// Un archivo en la versión 5 con relleno, para que respaldar y migrar tarde lo bastante.
void preparar_version_5(const fs::path& archivo) {
  fs::create_directories(archivo.parent_path());
  Sqlite s(archivo, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  // The journal mode has to be set before BEGIN, because SQLite does not switch to WAL inside a
  // transaction.
  s.exec("PRAGMA journal_mode = WAL; BEGIN");
  for (const auto& m : quelma::migraciones()) {
    // Stopping at the first version above 5 relies on the list being in ascending order.
    if (m.version > 5) break;
    s.exec(std::string(m.sql));
  }
  s.exec("PRAGMA user_version = 5");
  s.exec("CREATE TABLE relleno (n INTEGER PRIMARY KEY, dato TEXT NOT NULL) STRICT");
  // Each row holds 100 random bytes as 200 hex characters, about 12 million characters over 60000
  // rows.
  s.exec(
      "WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < 60000) "
      "INSERT INTO relleno SELECT n, hex(randomblob(100)) FROM c");
  // The checkpoint must follow COMMIT. It moves the WAL contents into the main file and empties
  // the WAL, so each round starts from the same state.
  s.exec("COMMIT; PRAGMA wal_checkpoint(TRUNCATE)");
}

Cifras choques_migracion(const fs::path& raiz, int vueltas, std::mt19937& azar) {
  Cifras c;
  int versiones_viejas = 0, migradas = 0;
  // Cuánto tarda una apertura completa, para repartir las muertes a lo largo de ella.
  int duracion_ms = 0;
  {
    fs::path datos = raiz / "medida";
    preparar_version_5(datos / IDENTIFICADOR / "quelma.db");
    Host h(datos);
    auto t0 = Reloj::now();
    h.enviar({{"id", 1}, {"comando", "abrir_base"}, {"args", {{"archivo", "quelma.db"}}}});
    if (auto r = h.esperar(1); !r.contains("ok")) morir("abrir_base: " + r.dump());
    duracion_ms = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Reloj::now() - t0).count());
    h.matar();
    fs::remove_all(datos);
  }
  for (int v = 0; v < vueltas; ++v) {
    fs::path datos = raiz / ("m" + std::to_string(v));
    fs::path archivo = datos / IDENTIFICADOR / "quelma.db";
    preparar_version_5(archivo);
    Host h(datos);
    // The range reaches about a fifth past the measured time: with 500 ms the wait goes from 0 to
    // 601, so some kills can also land after the migration has finished.
    std::uniform_int_distribution<int> espera(0, duracion_ms * 6 / 5 + 1);
    h.enviar({{"id", 1}, {"comando", "abrir_base"}, {"args", {{"archivo", "quelma.db"}}}});
    usleep(static_cast<useconds_t>(espera(azar)) * 1000);
    h.matar();
    ++c.muertes;
    if (auto i = integridad(archivo); i != "ok") morir("integrity_check tras matar la migración: " + i);
    Sqlite s(archivo);
    int version = std::stoi(s.filas("PRAGMA user_version")[0][0]);
    // La última versión es la de la última migración incrustada.
    const int ultima = quelma::migraciones().back().version;
    // A version between the two would mean that some migrations were committed without the rest.
    if (version != 5 && version != ultima) morir("migración a medias: versión " + std::to_string(version));
    (version == 5 ? versiones_viejas : migradas)++;
    if (s.filas("SELECT count(*) FROM relleno")[0][0] != "60000") morir("se perdieron filas del relleno");
    if (!s.filas("PRAGMA foreign_key_check").empty()) morir("foreign_key_check con filas");
    // Todo respaldo con su nombre final debe estar sano.
    fs::path respaldos = archivo.parent_path() / "respaldos";
    // The folder may be absent if the process died before creating it. Files without the final
    // name pattern are skipped, as an interrupted copy may be incomplete.
    if (fs::exists(respaldos))
      for (auto& e : fs::directory_iterator(respaldos))
        if (e.path().extension() == ".db" && e.path().filename().string().rfind("quelma-v", 0) == 0 &&
            integridad(e.path()) != "ok")
          morir("respaldo dañado: " + e.path().string());
    // Y el archivo se abre después con normalidad.
    Host otra(datos);
    // A fresh process must reach the latest version from either outcome, so a file left at version
    // 5 has to complete its migration here.
    otra.enviar({{"id", 2}, {"comando", "abrir_base"}, {"args", {{"archivo", "quelma.db"}}}});
    auto r = otra.esperar(2);
    if (!r.contains("ok") || r["ok"]["version"] != ultima) morir("no abre tras la muerte: " + r.dump());
    fs::remove_all(datos);
  }
  c.encontrados = migradas;
  c.confirmados = versiones_viejas;
  return c;
}

}  // namespace

int main(int argc, char** argv) {
  int vueltas_lotes = argc > 1 ? std::atoi(argv[1]) : 40;
  int vueltas_migracion = argc > 2 ? std::atoi(argv[2]) : 12;
  // Passing the printed seed repeats the same random draws, though not the exact instant at which
  // each kill lands.
  unsigned semilla = argc > 3 ? static_cast<unsigned>(std::atoi(argv[3])) : std::random_device{}();
  std::mt19937 azar(semilla);
  // mkdtemp writes the final name over the X characters, so this has to be a modifiable array and
  // not a pointer to a literal.
  char plantilla[] = "/tmp/quelma-choques.XXXXXX";
  if (!mkdtemp(plantilla)) morir("mkdtemp");
  fs::path raiz = plantilla;
  auto inicio = Reloj::now();
  Cifras l = choques_lotes(raiz / "lotes", vueltas_lotes, azar);
  Cifras m = choques_migracion(raiz, vueltas_migracion, azar);
  fs::remove_all(raiz);
  auto segundos = std::chrono::duration<double>(Reloj::now() - inicio).count();
  std::printf("Choques (semilla %u, %.1f s):\n", semilla, segundos);
  // The zero is literal text: a partial lote would have ended the program in morir before this
  // point.
  std::printf("  lotes:      %d muertes, %d lotes confirmados, %d lotes encontrados enteros, 0 a medias\n", l.muertes,
              l.confirmados, l.encontrados);
  std::printf("  migración:  %d muertes, %d quedaron en la versión 5, %d quedaron migradas, 0 a medias\n", m.muertes,
              m.confirmados, m.encontrados);
  return 0;
}
