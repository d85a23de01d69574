// Instancia única sobre un archivo candado (flock) y un socket Unix en la carpeta de ejecución
// del usuario. No depende de D-Bus: sin sesión de D-Bus la unicidad de GApplication falla en
// silencio. El kernel suelta el candado cuando el proceso muere, aun con kill -9, y la siguiente
// instancia principal borra el socket viejo antes de escuchar.
#include "plataforma/instancia.hpp"

#include <fcntl.h>
#include <glib-unix.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <utility>

#include "base/manejadores.hpp"

namespace quelma {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using reloj = std::chrono::steady_clock;

namespace {

std::string error_sistema(std::string_view que) { return std::string(que) + ": " + std::strerror(errno); }

// La carpeta existe, es del usuario, no es enlace y nadie más entra.
bool carpeta_privada(const fs::path& p) {
  struct stat st {};
  if (lstat(p.c_str(), &st) != 0) return false;
  return S_ISDIR(st.st_mode) && st.st_uid == getuid() && (st.st_mode & 077) == 0;
}

Resultado<fs::path> asegurar_carpeta(const fs::path& p) {
  if (mkdir(p.c_str(), 0700) != 0 && errno != EEXIST) return fallo(error_sistema("no se pudo crear " + p.string()));
  if (!carpeta_privada(p)) return fallo("la carpeta " + p.string() + " no es privada del usuario");
  return p;
}

bool llenar_direccion(const fs::path& ruta, sockaddr_un& dir) {
  std::memset(&dir, 0, sizeof dir);
  dir.sun_family = AF_UNIX;
  const std::string s = ruta.string();
  if (s.size() >= sizeof dir.sun_path) return false;
  std::memcpy(dir.sun_path, s.c_str(), s.size() + 1);
  return true;
}

bool esperar(int fd, short eventos, reloj::time_point limite) {
  for (;;) {
    auto resta = std::chrono::duration_cast<milliseconds>(limite - reloj::now()).count();
    if (resta < 0) resta = 0;
    pollfd p{fd, eventos, 0};
    int r = poll(&p, 1, static_cast<int>(resta));
    if (r > 0) return true;
    if (r == 0) return false;
    if (errno != EINTR) return false;
  }
}

bool escribir_todo(int fd, std::string_view datos, reloj::time_point limite) {
  while (!datos.empty()) {
    if (!esperar(fd, POLLOUT, limite)) return false;
    ssize_t n = send(fd, datos.data(), datos.size(), MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return false;
    }
    datos.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// Un mensaje de más de 1 MiB no es de un arranque legítimo.
constexpr size_t MAXIMO_MENSAJE = 1 << 20;

// Entrega los datos a la instancia que escucha y espera su acuse. false si no había nadie.
bool entregar(const fs::path& ruta, const std::string& mensaje, bool& entregado) {
  sockaddr_un dir;
  if (!llenar_direccion(ruta, dir)) return false;
  Descriptor fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd) return false;
  if (connect(fd.get(), reinterpret_cast<sockaddr*>(&dir), sizeof dir) != 0) return false;
  auto limite = reloj::now() + milliseconds(3000);
  entregado = false;
  if (escribir_todo(fd.get(), mensaje, limite)) {
    shutdown(fd.get(), SHUT_WR);
    char acuse = 0;
    if (esperar(fd.get(), POLLIN, limite) && recv(fd.get(), &acuse, 1, 0) == 1) entregado = acuse == '1';
  }
  return true;
}

}  // namespace

std::string codificar_otra_instancia(const OtraInstancia& otra) {
  std::string r = otra.directorio;
  r.push_back('\0');
  for (const auto& a : otra.argumentos) {
    r += a;
    r.push_back('\0');
  }
  return r;
}

std::optional<OtraInstancia> decodificar_otra_instancia(std::string_view datos) {
  if (datos.empty() || datos.back() != '\0') return std::nullopt;
  OtraInstancia r;
  size_t fin = datos.find('\0');
  r.directorio = std::string(datos.substr(0, fin));
  datos.remove_prefix(fin + 1);
  while (!datos.empty()) {
    fin = datos.find('\0');
    r.argumentos.emplace_back(datos.substr(0, fin));
    datos.remove_prefix(fin + 1);
  }
  return r;
}

InstanciaUnica::InstanciaUnica(InstanciaUnica&& otra) noexcept
    : candado_(std::move(otra.candado_)),
      escucha_(std::move(otra.escucha_)),
      entregado_(otra.entregado_),
      socket_(std::exchange(otra.socket_, {})) {}

InstanciaUnica::~InstanciaUnica() {
  // El socket se borra mientras todavía se tiene el candado: nadie más puede estar usándolo.
  // El candado se suelta al final, al destruirse después de la escucha.
  if (escucha_) unlink(socket_.c_str());
}

Resultado<fs::path> InstanciaUnica::carpeta(std::string_view identificador) {
  if (identificador.empty() || identificador.find('/') != std::string_view::npos || identificador[0] == '.')
    return fallo("identificador no válido para la instancia única");
  const char* ejecucion = std::getenv("XDG_RUNTIME_DIR");
  if (ejecucion && *ejecucion && fs::path(ejecucion).is_absolute() && carpeta_privada(ejecucion)) {
    auto r = asegurar_carpeta(fs::path(ejecucion) / std::string(identificador));
    if (r) return r;
  }
  return asegurar_carpeta(fs::path("/tmp") / (std::string(identificador) + "-" + std::to_string(getuid())));
}

Resultado<InstanciaUnica> InstanciaUnica::tomar(std::string_view identificador, const OtraInstancia& esta,
                                                std::optional<fs::path> carpeta_fija) {
  fs::path dir;
  if (carpeta_fija) {
    auto r = asegurar_carpeta(*carpeta_fija);
    if (!r) return fallo(r.error());
    dir = *r;
  } else {
    auto r = carpeta(identificador);
    if (!r) return fallo(r.error());
    dir = *r;
  }
  const fs::path ruta_candado = dir / (std::string(identificador) + ".lock");
  const fs::path ruta_socket = dir / (std::string(identificador) + ".sock");
  sockaddr_un dir_socket;
  if (!llenar_direccion(ruta_socket, dir_socket))
    return fallo("ruta del socket demasiado larga: " + ruta_socket.string());

  InstanciaUnica inst;
  inst.candado_.reiniciar(open(ruta_candado.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!inst.candado_) return fallo(error_sistema("no se pudo abrir " + ruta_candado.string()));

  const std::string mensaje = codificar_otra_instancia(esta);
  // La instancia principal pudo tomar el candado y aún no escuchar, o morir entre tanto:
  // se reintenta el candado y la conexión hasta un límite.
  auto limite = reloj::now() + milliseconds(3000);
  for (;;) {
    if (flock(inst.candado_.get(), LOCK_EX | LOCK_NB) == 0) {
      unlink(ruta_socket.c_str());  // socket viejo de una instancia que murió
      Descriptor fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
      if (!fd) return fallo(error_sistema("no se pudo crear el socket"));
      if (bind(fd.get(), reinterpret_cast<sockaddr*>(&dir_socket), sizeof dir_socket) != 0 || listen(fd.get(), 16) != 0)
        return fallo(error_sistema("no se pudo escuchar en " + ruta_socket.string()));
      chmod(ruta_socket.c_str(), 0600);
      inst.escucha_ = std::move(fd);
      inst.socket_ = ruta_socket;
      return inst;
    }
    if (errno != EWOULDBLOCK && errno != EINTR) return fallo(error_sistema("no se pudo tomar el candado"));
    if (entregar(ruta_socket, mensaje, inst.entregado_)) return inst;
    if (reloj::now() >= limite) return inst;  // hay otra instancia pero no contestó: se termina igual
    std::this_thread::sleep_for(milliseconds(20));
  }
}

std::optional<OtraInstancia> InstanciaUnica::atender(milliseconds espera) {
  if (!escucha_) return std::nullopt;
  Descriptor fd(accept4(escucha_.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
  if (!fd) return std::nullopt;
  struct ucred cred {};
  socklen_t largo = sizeof cred;
  if (getsockopt(fd.get(), SOL_SOCKET, SO_PEERCRED, &cred, &largo) != 0 || cred.uid != getuid()) return std::nullopt;
  auto limite = reloj::now() + espera;
  std::string datos;
  char buf[4096];
  for (;;) {
    if (!esperar(fd.get(), POLLIN, limite)) return std::nullopt;
    ssize_t n = recv(fd.get(), buf, sizeof buf, 0);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    datos.append(buf, static_cast<size_t>(n));
    if (datos.size() > MAXIMO_MENSAJE) return std::nullopt;
  }
  auto r = decodificar_otra_instancia(datos);
  if (r) escribir_todo(fd.get(), "1", limite);
  return r;
}

namespace {

// La vigía sobre el bucle de GLib, que es el de la ventana: una fuente que despierta cuando el
// socket tiene a alguien esperando.
class VigiaGlib final : public VigiaInstancias {
 public:
  VigiaGlib(InstanciaUnica& instancia, std::function<void(const OtraInstancia&)> al_llegar)
      : instancia_(instancia), al_llegar_(std::move(al_llegar)) {
    fuente_ = g_unix_fd_add(instancia_.descriptor(), G_IO_IN, &VigiaGlib::al_leer, this);
  }
  VigiaGlib(const VigiaGlib&) = delete;
  VigiaGlib& operator=(const VigiaGlib&) = delete;
  ~VigiaGlib() override {
    if (fuente_ != 0) g_source_remove(fuente_);
  }

 private:
  static gboolean al_leer(gint, GIOCondition, gpointer datos) {
    auto* vigia = static_cast<VigiaGlib*>(datos);
    if (auto otra = vigia->instancia_.atender()) vigia->al_llegar_(*otra);
    return G_SOURCE_CONTINUE;
  }

  InstanciaUnica& instancia_;
  std::function<void(const OtraInstancia&)> al_llegar_;
  guint fuente_ = 0;
};

}  // namespace

std::unique_ptr<VigiaInstancias> InstanciaUnica::vigilar(std::function<void(const OtraInstancia&)> al_llegar) {
  if (!principal()) return nullptr;
  return std::make_unique<VigiaGlib>(*this, std::move(al_llegar));
}

}  // namespace quelma
