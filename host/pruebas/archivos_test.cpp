// Ayudas de archivos y dueños de descriptores sobre carpetas temporales de verdad: escrituras
// cortas e interrumpidas, reemplazo que nunca deja medio archivo y lectura con tope que no se
// cuelga ante lo que no es un archivo regular.
#include "plataforma/archivos.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "apoyo/comun.hpp"
#include "base/manejadores.hpp"

using namespace quelma;
namespace fs = std::filesystem;

namespace {

bool abierto(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

TEST(Descriptor, CierraUnaVezYElMovidoNoCierra) {
  int crudo = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(crudo, 0);
  {
    Descriptor a(crudo);
    Descriptor b(std::move(a));
    EXPECT_FALSE(a);  // NOLINT(bugprone-use-after-move): se revisa justo el estado tras mover.
    EXPECT_EQ(b.get(), crudo);
    Descriptor c;
    c = std::move(b);
    EXPECT_TRUE(abierto(crudo));
  }
  EXPECT_FALSE(abierto(crudo));
}

TEST(Descriptor, SoltarEntregaSinCerrarYCerrarInformaElError) {
  int crudo = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(crudo, 0);
  {
    Descriptor d(crudo);
    EXPECT_EQ(d.soltar(), crudo);
  }
  EXPECT_TRUE(abierto(crudo));
  Descriptor d(crudo);
  EXPECT_EQ(d.cerrar(), 0);
  EXPECT_FALSE(abierto(crudo));
  EXPECT_EQ(d.cerrar(), 0);  // ya no hay nada que cerrar: no toca otro descriptor con el mismo número
}

int liberados = 0;
void liberar_entero(int* p) {
  ++liberados;
  delete p;
}

void entregar(int** salida) { *salida = new int(7); }

TEST(Propio, LiberaConSuFuncionYRecibeDeUnParametroDeSalida) {
  liberados = 0;
  {
    Propio<int, liberar_entero> p;
    entregar(recibir(p));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(*p, 7);
    entregar(recibir(p));  // el anterior se libera al recibir el nuevo
    EXPECT_EQ(liberados, 1);
  }
  EXPECT_EQ(liberados, 2);
}

// Escritor falso: interrumpe una vez de cada dos y escribe a lo más tres bytes.
int llamadas = 0;
ssize_t escritor_entrecortado(int fd, const void* datos, std::size_t n) {
  if (++llamadas % 2 == 1) {
    errno = EINTR;
    return -1;
  }
  return ::write(fd, datos, std::min<std::size_t>(n, 3));
}

// Escribe la mitad y luego el disco se llena.
std::size_t escritos = 0;
ssize_t escritor_que_se_llena(int fd, const void* datos, std::size_t n) {
  if (escritos >= 1000) {
    errno = ENOSPC;
    return -1;
  }
  auto parte = std::min<std::size_t>(n, 1000 - escritos);
  escritos += parte;
  return ::write(fd, datos, parte);
}

ssize_t escritor_sin_avance(int, const void*, std::size_t) { return 0; }

TEST(Archivos, EscribirTodoSigueTrasEscriturasCortasEInterrupciones) {
  prueba::Carpeta c;
  llamadas = 0;
  const std::string texto = "cien pesos con cincuenta centavos";
  auto r = archivos::reemplazar(c.ruta() / "a.txt", texto, {.escribir = escritor_entrecortado});
  ASSERT_TRUE(r) << r.error().message();
  EXPECT_EQ(prueba::leer(c.ruta() / "a.txt"), texto);
  EXPECT_GT(llamadas, 20);
}

TEST(Archivos, EscrituraQueNoAvanzaEsErrorEnVezDeCicloSinFin) {
  int tubo[2];
  ASSERT_EQ(::pipe(tubo), 0);
  Descriptor lectura(tubo[0]), escritura(tubo[1]);
  auto r = archivos::escribir_todo(escritura.get(), std::string_view("x"), escritor_sin_avance);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), std::errc::io_error);
}

TEST(Archivos, FalloAMitadDejaElViejoEnteroYNingunTemporal) {
  prueba::Carpeta c;
  const fs::path destino = c.ruta() / "corte.json";
  prueba::escribir(destino, "viejo");
  escritos = 0;
  auto r = archivos::reemplazar(destino, std::string(5000, 'n'), {.escribir = escritor_que_se_llena});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), std::errc::no_space_on_device);
  EXPECT_EQ(prueba::leer(destino), "viejo");
  EXPECT_EQ(prueba::nombres(c.ruta()), std::set<std::string>{"corte.json"});
}

TEST(Archivos, ReemplazoUsaElSufijoYLosPermisosPedidos) {
  prueba::Carpeta c;
  const fs::path destino = c.ruta() / "llave";
  // Un temporal viejo de una caída (aquí un enlace a otro archivo) se quita, no se sigue.
  prueba::escribir(c.ruta() / "ajeno", "no tocar");
  fs::create_symlink(c.ruta() / "ajeno", c.ruta() / ".llave.guardando");
  auto r = archivos::reemplazar(destino, std::string_view("secreto"), {.permisos = 0600, .sufijo = ".guardando"});
  ASSERT_TRUE(r) << r.error().message();
  EXPECT_EQ(prueba::leer(destino), "secreto");
  EXPECT_EQ(prueba::leer(c.ruta() / "ajeno"), "no tocar");
  struct stat s {};
  ASSERT_EQ(::stat(destino.c_str(), &s), 0);
  EXPECT_EQ(s.st_mode & 0777, 0600u);
  EXPECT_EQ(prueba::nombres(c.ruta()), (std::set<std::string>{"ajeno", "llave"}));
}

// Un proceso reemplaza sin parar entre dos contenidos grandes; quien lee (y el archivo tras
// matar al que escribe a media escritura) ve siempre uno de los dos entero.
TEST(Archivos, ReemplazoNuncaDejaMedioArchivoNiAlMatarAlQueEscribe) {
  prueba::Carpeta c;
  const fs::path destino = c.ruta() / "datos.bin";
  const std::string a(1 << 20, 'a'), b(1 << 20, 'b');
  ASSERT_TRUE(archivos::reemplazar(destino, a));
  pid_t hijo = ::fork();
  ASSERT_GE(hijo, 0);
  if (hijo == 0) {
    for (int i = 0;; ++i)
      if (!archivos::reemplazar(destino, i % 2 ? a : b, {.carpeta_obligatoria = false})) ::_exit(1);
  }
  auto entero = [&](const std::string& visto) { return visto == a || visto == b; };
  for (int i = 0; i < 200; ++i) {
    auto visto = archivos::leer_acotado(destino, 2 << 20);
    ASSERT_TRUE(visto) << visto.error().message();
    ASSERT_TRUE(entero(*visto)) << "lectura " << i << " con " << visto->size() << " bytes";
  }
  ::kill(hijo, SIGKILL);
  int estado = 0;
  ::waitpid(hijo, &estado, 0);
  ASSERT_TRUE(WIFSIGNALED(estado)) << "el hijo terminó por su cuenta: falló un reemplazo";
  auto final = archivos::leer_acotado(destino, 2 << 20);
  ASSERT_TRUE(final);
  EXPECT_TRUE(entero(*final));
}

// Corre la lectura en un proceso aparte: si se colgara, la prueba falla en vez de quedarse.
int leer_en_hijo(const fs::path& ruta, std::size_t maximo) {
  pid_t hijo = ::fork();
  if (hijo == 0) {
    auto r = archivos::leer_acotado(ruta, maximo);
    ::_exit(r ? 0 : r.error() == archivos::Fallo::no_regular ? 2 : r.error() == archivos::Fallo::muy_grande ? 3 : 4);
  }
  for (int i = 0; i < 500; ++i) {
    int estado = 0;
    if (::waitpid(hijo, &estado, WNOHANG) == hijo) return WIFEXITED(estado) ? WEXITSTATUS(estado) : -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::kill(hijo, SIGKILL);
  ::waitpid(hijo, nullptr, 0);
  return -2;  // colgada
}

TEST(Archivos, LecturaAcotadaRechazaLoQueNoEsRegularSinColgarse) {
  prueba::Carpeta c;
  ASSERT_EQ(::mkfifo((c.ruta() / "tubo").c_str(), 0600), 0);
  fs::create_directory(c.ruta() / "carpeta");
  fs::create_symlink(c.ruta() / "tubo", c.ruta() / "enlace-al-tubo");
  struct Caso {
    fs::path ruta;
    int esperado;
  };
  for (const auto& caso : {Caso{c.ruta() / "tubo", 2}, Caso{c.ruta() / "enlace-al-tubo", 2},
                           Caso{c.ruta() / "carpeta", 2}, Caso{"/dev/zero", 2}})
    EXPECT_EQ(leer_en_hijo(caso.ruta, 1 << 20), caso.esperado) << caso.ruta;
}

TEST(Archivos, LecturaAcotadaRespetaElTope) {
  prueba::Carpeta c;
  prueba::escribir(c.ruta() / "diez", "0123456789");
  fs::create_symlink(c.ruta() / "diez", c.ruta() / "enlace");
  EXPECT_EQ(archivos::leer_acotado(c.ruta() / "diez", 10).value_or("?"), "0123456789");
  EXPECT_EQ(archivos::leer_acotado(c.ruta() / "enlace", 10).value_or("?"), "0123456789");
  EXPECT_EQ(archivos::leer_acotado(c.ruta() / "diez", 9).error(), archivos::Fallo::muy_grande);
  prueba::escribir(c.ruta() / "vacio", "");
  EXPECT_EQ(archivos::leer_acotado(c.ruta() / "vacio", 0).value_or("?"), "");
  EXPECT_EQ(archivos::leer_acotado(c.ruta() / "no-existe", 10).error(), std::errc::no_such_file_or_directory);
  // Los de /proc dicen medir 0: se leen hasta el fin y el tope vale igual.
  auto estado = archivos::leer_acotado("/proc/self/status", 1 << 20);
  ASSERT_TRUE(estado);
  EXPECT_NE(estado->find("Pid:"), std::string::npos);
  EXPECT_EQ(archivos::leer_acotado("/proc/self/status", 16).error(), archivos::Fallo::muy_grande);
}

// Lo que el actualizador y las copias crean: permisos exactos aunque la umask diga otra cosa, y
// nada que siga un enlace puesto en lugar del archivo.
TEST(Archivos, CrearYBorrarRespetanPermisosYNoSiguenEnlaces) {
  prueba::Carpeta c;
  const mode_t umask_anterior = ::umask(0077);
  auto permisos = [](const fs::path& p) {
    struct stat s {};
    return ::lstat(p.c_str(), &s) == 0 ? s.st_mode & 0777 : 01000u;
  };
  ASSERT_TRUE(archivos::crear_vacio(c.ruta() / "copia.db", 0640));
  EXPECT_EQ(permisos(c.ruta() / "copia.db"), 0640u);
  EXPECT_EQ(archivos::crear_vacio(c.ruta() / "copia.db", 0600).error(), std::errc::file_exists);

  prueba::escribir(c.ruta() / "ajeno", "no tocar");
  fs::create_symlink(c.ruta() / "ajeno", c.ruta() / "paquete.parcial");
  EXPECT_EQ(archivos::crear_para_escribir(c.ruta() / "paquete.parcial", 0600).error(),
            std::errc::too_many_symbolic_link_levels);
  EXPECT_EQ(prueba::leer(c.ruta() / "ajeno"), "no tocar");
  auto nuevo = archivos::crear_para_escribir(c.ruta() / "nuevo", 0600);
  ASSERT_TRUE(nuevo) << nuevo.error().message();
  ASSERT_TRUE(archivos::escribir_todo(nuevo->get(), std::string_view("bytes")));
  EXPECT_EQ(nuevo->cerrar(), 0);
  EXPECT_EQ(prueba::leer(c.ruta() / "nuevo"), "bytes");

  fs::create_directory(c.ruta() / "carpeta");
  EXPECT_EQ(archivos::borrar(c.ruta() / "carpeta").error(), std::errc::is_a_directory);
  EXPECT_TRUE(fs::is_directory(c.ruta() / "carpeta"));
  EXPECT_EQ(archivos::borrar(c.ruta() / "no-existe").error(), std::errc::no_such_file_or_directory);

  ASSERT_TRUE(archivos::crear_carpeta_privada(c.ruta() / "privada"));
  EXPECT_EQ(permisos(c.ruta() / "privada"), 0700u);
  EXPECT_TRUE(archivos::crear_carpeta_privada(c.ruta() / "privada")) << "que ya exista no es error";
  ::umask(umask_anterior);
}

}  // namespace
