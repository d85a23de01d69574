// Cliente HTTP del actualizador sobre libcurl: solo HTTPS, también al seguir redirecciones, con el
// certificado y el nombre del servidor verificados, tiempos máximos y tope de bytes.
#include <curl/curl.h>

#include <atomic>
#include <memory>
#include <mutex>

#include "base/manejadores.hpp"
#include "plataforma/actualizador.hpp"

namespace quelma {

namespace {

// Downloads one resource over HTTPS and hands its body to the caller piece by piece. traer keeps a
// Transferencia on its stack and passes its address to libcurl, which runs al_recibir and
// al_avanzar inside curl_easy_perform, so the pointers it holds stay valid for the whole call.
// empezar announces the start once, before the first piece or after an empty body. A callback that
// stops the transfer first leaves its reason in error, and traer reports that text ahead of
// libcurl's own.
struct Transferencia {
  const std::function<void(std::optional<std::uint64_t>)>* al_empezar;
  const std::function<Resultado<void>(std::string_view)>* trozo;
  CURL* curl;
  std::uint64_t limite;
  std::uint64_t recibido = 0;
  bool empezada = false;
  std::string error;
  const std::atomic<bool>* cancelado = nullptr;
};

// Se llama también mientras no llegan datos: así cancelar no espera a que venza el tiempo.
int al_avanzar(void* usuario, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto& t = *static_cast<Transferencia*>(usuario);
  if (t.cancelado && t.cancelado->load()) {
    t.error = TEXTO_DESCARGA_CANCELADA;
    // A nonzero return makes libcurl abort, so curl_easy_perform fails and traer returns the text
    // stored here.
    return 1;
  }
  return 0;
}

void empezar(Transferencia& t) {
  if (t.empezada) return;
  t.empezada = true;
  // Stays -1 when the server gives no length; total is then empty, which tells the caller the size
  // is unknown rather than zero.
  curl_off_t largo = -1;
  std::optional<std::uint64_t> total;
  if (curl_easy_getinfo(t.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &largo) == CURLE_OK && largo >= 0)
    total = static_cast<std::uint64_t>(largo);
  (*t.al_empezar)(total);
}

size_t al_recibir(char* datos, size_t tamano, size_t cuantos, void* usuario) {
  auto& t = *static_cast<Transferencia*>(usuario);
  const size_t n = tamano * cuantos;
  empezar(t);
  // Checked before the piece is handed over: with limite 100 and recibido 90, a piece of 20 would
  // reach 110, so none of it gets to trozo.
  if (t.recibido + n > t.limite) {
    t.error = "la respuesta es más grande de lo permitido";
    return CURL_WRITEFUNC_ERROR;
  }
  t.recibido += n;
  if (auto r = (*t.trozo)(std::string_view(datos, n)); !r) {
    t.error = r.error();
    return CURL_WRITEFUNC_ERROR;
  }
  return n;
}

class ClienteCurl final : public ClienteHttp {
 public:
  ClienteCurl() {
    static std::once_flag una;
    // The global setup must run once per process before any handle exists, even if several clients
    // are built on different threads.
    std::call_once(una, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  }

  Resultado<void> traer(const PeticionHttp& p, const std::function<void(std::optional<std::uint64_t>)>& al_empezar,
                        const std::function<Resultado<void>(std::string_view)>& trozo) override {
    Propio<CURL, curl_easy_cleanup> curl(curl_easy_init());
    if (!curl) return fallo("no se pudo preparar la conexión");
    Transferencia t{&al_empezar, &trozo, curl.get(), p.limite};
    t.cancelado = p.cancelado;
    char error[CURL_ERROR_SIZE] = {0};
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, p.url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, 15000L);
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(p.tiempo.count()));
    // Rejects early when the server declares a larger size; al_recibir still counts bytes for when
    // it declares none.
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(p.limite));
    // An HTTP status of 400 or above becomes a failure, so an error page is not delivered as
    // content.
    curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_USERAGENT, "Quelma");
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &al_recibir);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
    // Progress is off by default in libcurl; without this al_avanzar would not run and cancelling
    // would have no effect.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &al_avanzar);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);
    CURLcode r = curl_easy_perform(c);
    if (r != CURLE_OK) {
      if (!t.error.empty()) return fallo(t.error);
      return fallo("no se pudo descargar " + p.url + ": " + (error[0] ? std::string(error) : curl_easy_strerror(r)));
    }
    empezar(t);  // una respuesta vacía también avisa que empezó
    return {};
  }
};

}  // namespace

std::unique_ptr<ClienteHttp> cliente_http_curl() { return std::make_unique<ClienteCurl>(); }

}  // namespace quelma
