// Cola de impresión sobre CUPS: cada operación abre su propia conexión al servidor que indica
// libcups (CUPS_SERVER, client.conf o el socket local), así ningún hilo comparte conexión.
#include <cups/cups.h>
#include <cups/ipp.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/manejadores.hpp"
#include "plataforma/impresion.hpp"

namespace quelma::plataforma {

namespace {

// "mensaje (0xCÓDIGO)", o el código solo cuando no hay mensaje.
std::string texto_error(std::string_view mensaje, unsigned codigo) {
  char hex[16];
  // Eight padded digits: 1030 gives "0x00000406". With trailing blanks removed from the message,
  // "Not found\n" becomes "Not found (0x00000406)".
  std::snprintf(hex, sizeof hex, "0x%08X", codigo);
  std::string m(mensaje);
  while (!m.empty() && (m.back() == ' ' || m.back() == '\n' || m.back() == '\r' || m.back() == '\t')) m.pop_back();
  if (m.empty()) return hex;
  return m + " (" + hex + ")";
}

// Call it right after the operation that failed: libcups keeps just the last status and message,
// and another request would overwrite them.
std::string error_cups() {
  const char* m = cupsLastErrorString();
  return texto_error(m ? m : "", static_cast<unsigned>(cupsLastError()));
}

std::string error_errno(int codigo) { return texto_error(std::strerror(codigo), static_cast<unsigned>(codigo)); }

// IPP success codes end at this constant, so statuses such as ignored attributes still count as
// success.
bool es_error(ipp_status_t estado) { return estado > IPP_STATUS_OK_EVENTS_COMPLETE; }

// Texto del sistema a UTF-8 válido; cualquier secuencia rota deja el texto vacío.
std::string utf8_o_vacio(const char* texto) {
  if (!texto) return {};
  std::string_view s(texto);
  std::size_t i = 0;
  while (i < s.size()) {
    auto c = static_cast<unsigned char>(s[i]);
    // The lead byte gives the length, and 0 marks a byte that cannot start a sequence. For C3 A9,
    // C3 means 2 bytes and leaves 3; adding the low six bits of A9 gives (3 << 6) | 0x29 = 0xE9.
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (n == 0 || i + n > s.size()) return {};
    char32_t cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
    for (std::size_t k = 1; k < n; ++k) {
      auto d = static_cast<unsigned char>(s[i + k]);
      if ((d >> 6) != 0x2) return {};
      cp = (cp << 6) | (d & 0x3F);
    }
    // Formas largas, sustitutos y fuera de rango.
    if ((n == 2 && cp < 0x80) || (n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000) || cp > 0x10FFFF ||
        (cp >= 0xD800 && cp <= 0xDFFF))
      return {};
    i += n;
  }
  return std::string(s);
}

// La dirección del dispositivo sin "usuario:contraseña@": no debe verse en pantalla.
std::string sin_credenciales(std::string uri) {
  auto esquema = uri.find("://");
  if (esquema == std::string::npos) return uri;
  auto inicio = esquema + 3;
  auto fin = uri.find_first_of("/?#", inicio);
  if (fin == std::string::npos) fin = uri.size();
  auto arroba = uri.rfind('@', fin == 0 ? 0 : fin - 1);
  if (arroba != std::string::npos && arroba >= inicio) uri.erase(inicio, arroba + 1 - inicio);
  return uri;
}

// "offline-report", "offline-error"...: la impresora avisó que no está conectada.
bool razones_sin_conexion(const char* razones) {
  if (!razones) return false;
  std::string_view r(razones);
  std::size_t i = 0;
  // Takes the list one comma at a time: "none,offline-report" gives "none", then i moves to 5 and
  // the second reason matches. The last reason sets i past the end, which stops the loop.
  while (i <= r.size()) {
    auto coma = r.find(',', i);
    if (coma == std::string_view::npos) coma = r.size();
    auto razon = r.substr(i, coma - i);
    if (razon.starts_with("offline")) return true;
    i = coma + 1;
  }
  return false;
}

using Http = Propio<http_t, httpClose>;
using Ipp = Propio<ipp_t, ippDelete>;

Resultado<Http> conectar() {
  // Cleared so that an errno left by earlier work is not reported as the cause; if it is still 0
  // after a failure, connection refused is used.
  errno = 0;
  http_t* h = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 30000, nullptr);
  if (!h) {
    if (es_error(cupsLastError())) return fallo(error_cups());
    return fallo(error_errno(errno ? errno : ECONNREFUSED));
  }
  return Http(h);
}

// One open queue with its own connection. A document goes through crear_trabajo,
// iniciar_documento, escribir as often as needed and terminar_documento, and the id from the first
// step is what estado and cancelar take. These calls share http_, so they must not overlap.
class ImpresoraCups final : public ImpresoraAbierta {
 public:
  ImpresoraCups(Http http, std::string nombre) : http_(std::move(http)), nombre_(std::move(nombre)) {}

  std::vector<TrabajoEnCola> trabajos_pendientes(std::size_t maximo) override {
    cups_job_t* trabajos = nullptr;
    // n is not positive when the query fails or there are no jobs, and both cases give an empty
    // list.
    int n = cupsGetJobs2(http_.get(), &trabajos, nombre_.c_str(), 0, CUPS_WHICHJOBS_ACTIVE);
    std::vector<TrabajoEnCola> lista;
    for (int i = 0; i < n && lista.size() < maximo; ++i)
      lista.push_back({trabajos[i].id, trabajos[i].title ? trabajos[i].title : ""});
    // Frees by the count CUPS returned, not by the number kept, because maximo can stop the loop
    // early.
    if (n > 0) cupsFreeJobs(n, trabajos);
    return lista;
  }

  bool cancelar(int trabajo) override {
    return cupsCancelJob2(http_.get(), nombre_.c_str(), trabajo, 0) == IPP_STATUS_OK;
  }

  Resultado<int> crear_trabajo(std::string_view documento) override {
    std::string titulo(documento);
    int id = cupsCreateJob(http_.get(), nombre_.c_str(), titulo.c_str(), 0, nullptr);
    if (id <= 0) return fallo(error_cups());
    return id;
  }

  Resultado<void> iniciar_documento(int trabajo, std::string_view documento) override {
    std::string titulo(documento);
    // CONTINUE means the server is ready for data. The raw format asks CUPS to pass the bytes on
    // without converting them, and the final 1 marks this as the job's last document.
    if (cupsStartDocument(http_.get(), nombre_.c_str(), trabajo, titulo.c_str(), CUPS_FORMAT_RAW, 1) !=
        HTTP_STATUS_CONTINUE)
      return fallo(error_cups());
    documento_abierto_ = true;
    return {};
  }

  // Sends blocks of 64 KiB and counts a block only once it is accepted. For 150000 bytes the
  // blocks are 65536, 65536 and 18928; if the third fails, escritos is 131072 and error holds the
  // cause.
  Escritura escribir(std::span<const std::uint8_t> datos) override {
    constexpr std::size_t TROZO = std::size_t{64} * 1024;
    Escritura e;
    while (e.escritos < datos.size()) {
      std::size_t n = std::min(TROZO, datos.size() - e.escritos);
      if (cupsWriteRequestData(http_.get(), reinterpret_cast<const char*>(datos.data() + e.escritos), n) !=
          HTTP_STATUS_CONTINUE) {
        e.error = error_cups();
        return e;
      }
      e.escritos += n;
    }
    return e;
  }

  Resultado<void> terminar_documento() override {
    // Cleared before the call so that a failure here does not make the destructor finish the same
    // document again.
    documento_abierto_ = false;
    if (es_error(cupsFinishDocument(http_.get(), nombre_.c_str()))) return fallo(error_cups());
    return {};
  }

  EstadoTrabajo estado(int trabajo) override {
    // Primero el trabajo: si ya terminó cuenta como impreso aunque la impresora esté en error.
    ipp_t* pedido = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    char uri[HTTP_MAX_URI];
    // The host in this URI only names the job; the request itself travels over http_, to whichever
    // server conectar reached.
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/jobs/%d", trabajo);
    ippAddString(pedido, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri);
    ippAddString(pedido, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    static const char* const de_trabajo[] = {"job-state"};
    ippAddStrings(pedido, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 1, nullptr, de_trabajo);
    // cupsDoRequest frees the request whatever the outcome, so pedido is not wrapped in Ipp; only
    // the response is owned here.
    Ipp respuesta(cupsDoRequest(http_.get(), pedido, "/jobs/"));
    // Tested before the general error check, which would otherwise turn a job the server no longer
    // knows into sin_lectura.
    if (cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND) return EstadoTrabajo::desaparecido;
    if (!respuesta || es_error(cupsLastError())) return EstadoTrabajo::sin_lectura;
    ipp_attribute_t* a = ippFindAttribute(respuesta.get(), "job-state", IPP_TAG_ENUM);
    if (!a) return EstadoTrabajo::sin_lectura;
    // A held or stopped job counts as failed although CUPS could still resume it. Pending and
    // processing jobs fall to default and go on to the printer check.
    switch (static_cast<ipp_jstate_t>(ippGetInteger(a, 0))) {
      case IPP_JSTATE_COMPLETED:
        return EstadoTrabajo::impreso;
      case IPP_JSTATE_HELD:
      case IPP_JSTATE_STOPPED:
      case IPP_JSTATE_CANCELED:
      case IPP_JSTATE_ABORTED:
        return EstadoTrabajo::fallido;
      default:
        break;
    }
    // Sigue activo: una impresora detenida o sin conexión no lo va a terminar.
    pedido = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/printers/%s",
                     nombre_.c_str());
    ippAddString(pedido, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    static const char* const de_impresora[] = {"printer-state", "printer-state-reasons"};
    ippAddStrings(pedido, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2, nullptr, de_impresora);
    respuesta.reset(cupsDoRequest(http_.get(), pedido, "/"));
    // The job is already known to be active, so failing to read the printer does not change that
    // answer.
    if (!respuesta || es_error(cupsLastError())) return EstadoTrabajo::activo;
    if (auto* e = ippFindAttribute(respuesta.get(), "printer-state", IPP_TAG_ENUM);
        e && ippGetInteger(e, 0) == IPP_PSTATE_STOPPED)
      return EstadoTrabajo::fallido;
    if (auto* r = ippFindAttribute(respuesta.get(), "printer-state-reasons", IPP_TAG_KEYWORD)) {
      for (int i = 0; i < ippGetCount(r); ++i)
        if (razones_sin_conexion(ippGetString(r, i, nullptr))) return EstadoTrabajo::fallido;
    }
    return EstadoTrabajo::activo;
  }

  // Members are destroyed after this body runs, so http_ is still open for the closing call; its
  // result is dropped because nobody can receive it.
  ~ImpresoraCups() override {
    // Un documento a medias se cierra para no dejar la conexión atada al pedido.
    if (documento_abierto_) cupsFinishDocument(http_.get(), nombre_.c_str());
  }

 private:
  Http http_;
  std::string nombre_;  // nombre de la cola, sin instancia
  // True from a successful iniciar_documento until terminar_documento is called.
  bool documento_abierto_ = false;
};

// Keeps no state: listar closes its connection on return, while abrir hands its own to the printer
// it creates.
class ColaCups final : public ColaImpresion {
 public:
  Resultado<std::vector<InfoImpresora>> listar() override {
    auto http = conectar();
    if (!http) return fallo(http.error());
    cups_dest_t* destinos = nullptr;
    int n = cupsGetDests2(http->get(), &destinos);
    // Zero destinations can mean an empty system or a failed query, so the last status decides;
    // NOT_FOUND is accepted as an empty list.
    if (n == 0 && es_error(cupsLastError()) && cupsLastError() != IPP_STATUS_ERROR_NOT_FOUND)
      return fallo(error_cups());
    std::vector<InfoImpresora> lista;
    lista.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
      const cups_dest_t& d = destinos[i];
      InfoImpresora info;
      std::string nombre = d.name ? d.name : "";
      // A saved instance is shown as "queue/instance", a form that cupsGetNamedDest also
      // understands when abrir receives it.
      if (d.instance) nombre += std::string("/") + d.instance;
      info.nombre = utf8_o_vacio(nombre.c_str());
      info.driver = utf8_o_vacio(cupsGetOption("printer-make-and-model", d.num_options, d.options));
      info.puerto = sin_credenciales(utf8_o_vacio(cupsGetOption("device-uri", d.num_options, d.options)));
      info.predeterminada = d.is_default != 0;
      const char* estado = cupsGetOption("printer-state", d.num_options, d.options);
      // Option values arrive as text, so the state is compared as a string; "5" is the IPP value
      // for a stopped printer.
      info.sin_conexion = (estado && std::string_view(estado) == "5") ||
                          razones_sin_conexion(cupsGetOption("printer-state-reasons", d.num_options, d.options));
      lista.push_back(std::move(info));
    }
    // Comes after the loop because the option texts read there belong to destinos.
    cupsFreeDests(n, destinos);
    return lista;
  }

  Resultado<std::unique_ptr<ImpresoraAbierta>> abrir(const std::string& nombre) override {
    auto http = conectar();
    if (!http) return fallo(http.error());
    cups_dest_t* d = cupsGetNamedDest(http->get(), nombre.c_str(), nullptr);
    if (!d) {
      if (es_error(cupsLastError())) return fallo(error_cups());
      // No destination and no CUPS error means the name does not exist, so a not-found code is
      // supplied to avoid an empty cause.
      return fallo(texto_error("", static_cast<unsigned>(IPP_STATUS_ERROR_NOT_FOUND)));
    }
    // Keeps the queue name without its instance, copied before d is freed.
    std::string cola = d->name ? d->name : "";
    cupsFreeDests(1, d);
    return std::unique_ptr<ImpresoraAbierta>(new ImpresoraCups(std::move(*http), std::move(cola)));
  }
};

}  // namespace

ColaImpresion& cola_del_sistema() {
  // Built on the first call and shared by later ones; the caller gets a reference and must not
  // delete it.
  static ColaCups cola;
  return cola;
}

}  // namespace quelma::plataforma
