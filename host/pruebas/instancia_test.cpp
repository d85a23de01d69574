// Instancia única: dos procesos, la principal muerta con kill -9 y varios arranques a la vez.
#include "plataforma/instancia.hpp"

#include <glib.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>

using namespace quelma;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

class Instancia : public ::testing::Test {
 protected:
  void SetUp() override {
    char plantilla[] = "/tmp/quelma-instancia-XXXXXX";
    ASSERT_NE(mkdtemp(plantilla), nullptr);
    raiz = plantilla;
    carpeta = raiz / "run";
    id = "prueba.quelma." + std::to_string(getpid());
  }
  void TearDown() override { fs::remove_all(raiz); }

  Resultado<InstanciaUnica> tomar(std::vector<std::string> args = {"quelma"}, std::string dir = "/") {
    return InstanciaUnica::tomar(id, OtraInstancia{std::move(args), std::move(dir)}, carpeta);
  }

  // Atiende conexiones hasta recibir `n` entregas o pasar el límite.
  static std::vector<OtraInstancia> atender(InstanciaUnica& inst, size_t n, std::chrono::milliseconds limite) {
    std::vector<OtraInstancia> r;
    auto fin = std::chrono::steady_clock::now() + limite;
    while (r.size() < n && std::chrono::steady_clock::now() < fin) {
      if (auto o = inst.atender())
        r.push_back(*o);
      else
        std::this_thread::sleep_for(5ms);
    }
    return r;
  }

  fs::path raiz, carpeta;
  std::string id;
};

TEST_F(Instancia, ElSegundoArranqueEntregaArgumentosYCarpeta) {
  auto principal = tomar();
  ASSERT_TRUE(principal) << principal.error();
  EXPECT_TRUE(principal->principal());
  EXPECT_EQ(fs::status(carpeta).permissions() & fs::perms::all, fs::perms::owner_all);

  // El otro proceso: un hijo que intenta tomarla y sale con 0 si la entregó.
  pid_t hijo = fork();
  ASSERT_GE(hijo, 0);
  if (hijo == 0) {
    auto s = tomar({"quelma", "--abrir", "archivo con espacios.csv", "ñandú"}, "/tmp/otra carpeta");
    _exit(s && !s->principal() && s->entregado() ? 0 : 1);
  }
  auto recibidas = atender(*principal, 1, 5s);
  int estado = 0;
  waitpid(hijo, &estado, 0);
  ASSERT_EQ(recibidas.size(), 1u);
  EXPECT_EQ(recibidas[0].directorio, "/tmp/otra carpeta");
  EXPECT_EQ(recibidas[0].argumentos,
            (std::vector<std::string>{"quelma", "--abrir", "archivo con espacios.csv", "ñandú"}));
  ASSERT_TRUE(WIFEXITED(estado));
  EXPECT_EQ(WEXITSTATUS(estado), 0);
}

// Un hijo que intenta ser principal y sale con 0 si entregó su línea de órdenes.
pid_t arrancar_otra(const std::function<Resultado<InstanciaUnica>()>& tomar) {
  pid_t hijo = fork();
  if (hijo == 0) {
    auto s = tomar();
    _exit(s && !s->principal() && s->entregado() ? 0 : 1);
  }
  return hijo;
}

// Da vueltas al bucle de eventos hasta que `listo` o pase el límite.
bool girar_bucle(const std::function<bool()>& listo, std::chrono::milliseconds limite) {
  auto fin = std::chrono::steady_clock::now() + limite;
  while (!listo() && std::chrono::steady_clock::now() < fin)
    if (!g_main_context_iteration(nullptr, FALSE)) std::this_thread::sleep_for(2ms);
  return listo();
}

// La vigía atiende desde el bucle de eventos y, destruida, deja de atender.
TEST_F(Instancia, LaVigiaEntregaLosArranquesDesdeElBucleYDestruidaYaNoAtiende) {
  auto principal = tomar();
  ASSERT_TRUE(principal) << principal.error();
  std::vector<OtraInstancia> llegadas;
  auto vigia = principal->vigilar([&](const OtraInstancia& o) { llegadas.push_back(o); });
  ASSERT_NE(vigia, nullptr);

  pid_t hijo = arrancar_otra([&] { return tomar({"quelma", "--abrir", "a.csv"}, "/tmp/uno"); });
  ASSERT_GE(hijo, 0);
  EXPECT_TRUE(girar_bucle([&] { return !llegadas.empty(); }, 5s));
  int estado = 0;
  waitpid(hijo, &estado, 0);
  ASSERT_EQ(llegadas.size(), 1u);
  EXPECT_EQ(llegadas[0].argumentos, (std::vector<std::string>{"quelma", "--abrir", "a.csv"}));
  EXPECT_EQ(llegadas[0].directorio, "/tmp/uno");
  EXPECT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0);

  vigia.reset();
  hijo = arrancar_otra([&] { return tomar({"quelma"}, "/tmp/dos"); });
  ASSERT_GE(hijo, 0);
  girar_bucle([] { return false; }, 300ms);
  EXPECT_EQ(llegadas.size(), 1u) << "la vigía destruida siguió atendiendo";
  // Quien sigue esperando se atiende a mano para que el hijo termine.
  auto tarde = atender(*principal, 1, 5s);
  waitpid(hijo, &estado, 0);
  EXPECT_EQ(tarde.size(), 1u);
}

TEST_F(Instancia, TrasKillMenos9LaSiguienteEsPrincipalConElSocketViejo) {
  int tubo[2];
  ASSERT_EQ(pipe(tubo), 0);
  pid_t hijo = fork();
  ASSERT_GE(hijo, 0);
  if (hijo == 0) {
    auto s = tomar();
    char c = s && s->principal() ? 'P' : 'S';
    (void)!write(tubo[1], &c, 1);
    for (;;) pause();  // no atiende: la entrega de otro arranque no tendrá respuesta
  }
  char c = 0;
  ASSERT_EQ(read(tubo[0], &c, 1), 1);
  ASSERT_EQ(c, 'P');

  // Con la principal viva pero sin contestar, el segundo arranque termina igual, sin entregar.
  auto segundo = tomar();
  ASSERT_TRUE(segundo) << segundo.error();
  EXPECT_FALSE(segundo->principal());
  EXPECT_FALSE(segundo->entregado());

  kill(hijo, SIGKILL);
  waitpid(hijo, nullptr, 0);
  ASSERT_TRUE(fs::exists(carpeta / (id + ".sock")));  // quedó el socket del muerto

  auto nueva = tomar();
  ASSERT_TRUE(nueva) << nueva.error();
  EXPECT_TRUE(nueva->principal());
  close(tubo[0]);
  close(tubo[1]);
}

TEST_F(Instancia, DeVariosArranquesALaVezSoloUnoEsPrincipalYRecibeATodos) {
  constexpr int N = 8;
  int barrera[2];
  ASSERT_EQ(pipe(barrera), 0);
  std::vector<pid_t> hijos;
  for (int i = 0; i < N; ++i) {
    pid_t p = fork();
    ASSERT_GE(p, 0);
    if (p == 0) {
      close(barrera[1]);
      char c;
      (void)!read(barrera[0], &c, 1);  // todos salen a la vez cuando el padre cierra el tubo
      auto s = tomar({"quelma", std::to_string(i)});
      if (!s) _exit(2);
      if (!s->principal()) _exit(s->entregado() ? 0 : 1);
      _exit(10 + static_cast<int>(atender(*s, N - 1, 10s).size()));
    }
    hijos.push_back(p);
  }
  close(barrera[0]);
  close(barrera[1]);
  int principales = 0, entregados = 0;
  for (pid_t p : hijos) {
    int estado = 0;
    waitpid(p, &estado, 0);
    ASSERT_TRUE(WIFEXITED(estado));
    int codigo = WEXITSTATUS(estado);
    if (codigo >= 10) {
      ++principales;
      EXPECT_EQ(codigo - 10, N - 1);
    } else {
      EXPECT_EQ(codigo, 0);
      ++entregados;
    }
  }
  EXPECT_EQ(principales, 1);
  EXPECT_EQ(entregados, N - 1);
}

TEST_F(Instancia, RechazaUnaCarpetaQueOtrosPuedenTocar) {
  fs::create_directories(carpeta);
  chmod(carpeta.c_str(), 0777);
  auto r = tomar();
  ASSERT_FALSE(r);
  EXPECT_NE(r.error().find("no es privada"), std::string::npos) << r.error();
}

TEST_F(Instancia, SinCarpetaDeEjecucionUsableVaAUnaPrivadaEnTmp) {
  const char* antes = std::getenv("XDG_RUNTIME_DIR");
  std::string guardado = antes ? antes : "";
  fs::create_directories(raiz / "abierta");
  chmod((raiz / "abierta").c_str(), 0755);
  for (const std::string& valor : {std::string(), std::string("relativa"), (raiz / "abierta").string()}) {
    setenv("XDG_RUNTIME_DIR", valor.c_str(), 1);
    auto c = InstanciaUnica::carpeta(id);
    ASSERT_TRUE(c) << c.error();
    EXPECT_EQ(*c, fs::path("/tmp") / (id + "-" + std::to_string(getuid()))) << valor;
    fs::remove_all(*c);
  }
  fs::create_directories(raiz / "privada");
  chmod((raiz / "privada").c_str(), 0700);
  setenv("XDG_RUNTIME_DIR", (raiz / "privada").c_str(), 1);
  auto c = InstanciaUnica::carpeta(id);
  ASSERT_TRUE(c);
  EXPECT_EQ(*c, raiz / "privada" / id);
  if (antes)
    setenv("XDG_RUNTIME_DIR", guardado.c_str(), 1);
  else
    unsetenv("XDG_RUNTIME_DIR");
}

TEST(InstanciaMensaje, IdaYVueltaYMensajesMalFormados) {
  OtraInstancia o{{"a", "", "b c"}, "/x"};
  auto d = decodificar_otra_instancia(codificar_otra_instancia(o));
  ASSERT_TRUE(d);
  EXPECT_EQ(d->argumentos, o.argumentos);
  EXPECT_EQ(d->directorio, "/x");
  EXPECT_FALSE(decodificar_otra_instancia(""));
  EXPECT_FALSE(decodificar_otra_instancia(std::string("/x\0a", 4)));  // sin el NUL final: cortado
}

}  // namespace
