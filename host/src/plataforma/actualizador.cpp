/*
 * Fetches a JSON manifest over HTTPS, downloads the package it announces, checks its
 * minisign-style signature with libsodium and hands the verified bytes to the installer. The calls
 * go in order: buscar keeps a newer version in encontrada_, descargar needs that and leaves a
 * verified file in descargado_, and instalar needs that file. mutex_ guards this state, while
 * ocupado_ keeps downloads and installs from overlapping without holding the lock during slow
 * work. lanzar runs work on background threads, which the destructor cancels through cancelado_
 * and then joins. Errors travel back as text in Resultado.
 */
#include "plataforma/actualizador.hpp"

#include <sodium.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>
#include <vector>

#include "ajustes.hpp"
#include "comandos/json_acotado.hpp"
#include "plataforma/archivos.hpp"

namespace quelma {

namespace {

using Json = nlohmann::json;
namespace fs = std::filesystem;

// Common prefix of the signature failures, whether they come from the manifest field, the
// signature file or the trusted comment.
constexpr const char* FIRMA = "signature verification failed: ";

// The decoded bytes can never outnumber the Base64 characters, so a buffer as long as the input is
// enough and is cut to the real length afterwards.
Resultado<std::string> base64(std::string_view texto) {
  std::string salida(texto.size(), '\0');
  size_t largo = 0;
  // Line breaks inside the text are skipped. With no end pointer passed, libsodium fails if
  // anything else is left unparsed, so trailing junk is an error and not a silent cut.
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(salida.data()), salida.size(), texto.data(), texto.size(),
                        "\r\n", &largo, nullptr, sodium_base64_VARIANT_ORIGINAL) != 0)
    return fallo("Base64 inválido");
  salida.resize(largo);
  return salida;
}

// Splits on LF and drops a CR before it. Empty lines in the middle are kept, because callers pick
// lines by position, but those at the end go: "a\r\nb\n" gives "a", "b" and an empty piece, and
// returns two lines.
std::vector<std::string> lineas(std::string_view texto) {
  std::vector<std::string> r;
  size_t inicio = 0;
  while (inicio <= texto.size()) {
    size_t fin = texto.find('\n', inicio);
    if (fin == std::string_view::npos) fin = texto.size();
    std::string l(texto.substr(inicio, fin - inicio));
    if (!l.empty() && l.back() == '\r') l.pop_back();
    r.push_back(std::move(l));
    inicio = fin + 1;
  }
  while (!r.empty() && r.back().empty()) r.pop_back();
  return r;
}

bool es_https(std::string_view url) {
  if (url.size() < 9) return false;
  std::string inicio(url.substr(0, 8));
  std::transform(inicio.begin(), inicio.end(), inicio.begin(), [](unsigned char c) { return std::tolower(c); });
  return inicio == "https://";
}

// The id is matched against the one in a signature before any cryptography, which lets a wrong key
// be told apart from a damaged file.
struct ClavePublica {
  unsigned char id[8];
  unsigned char clave[crypto_sign_PUBLICKEYBYTES];
};

// Clave incorporada: Base64 del archivo de clave (comentario y línea de la clave).
Resultado<ClavePublica> leer_clave(std::string_view clave_base64) {
  // There are two layers of Base64: the outer one wraps the key text, and the key line inside it
  // is Base64 again. A lone key line needs the outer layer too.
  auto archivo = base64(clave_base64);
  if (!archivo) return fallo("clave pública mal formada");
  auto ls = lineas(*archivo);
  // Se admite también la línea de la clave sola.
  const std::string& linea = ls.size() >= 2 ? ls[1] : (ls.empty() ? std::string() : ls[0]);
  auto bytes = base64(linea);
  // The decoded line is 2 bytes of algorithm, 8 of id and 32 of key, 42 in total. The exact size
  // check is what makes the fixed offsets of the copies below valid.
  if (!bytes || bytes->size() != 2 + 8 + crypto_sign_PUBLICKEYBYTES || bytes->substr(0, 2) != "Ed")
    return fallo("clave pública mal formada");
  ClavePublica c;
  std::memcpy(c.id, bytes->data() + 2, 8);
  std::memcpy(c.clave, bytes->data() + 10, crypto_sign_PUBLICKEYBYTES);
  return c;
}

// The three numbers and the dot-separated prerelease identifiers. An empty previa means a final
// release, which ranks above its prereleases.
struct Semver {
  unsigned long long n[3];
  std::vector<std::string> previa;
};

bool solo_digitos(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
}

// Accepts an optional leading v, exactly three numbers, an optional prerelease and an optional
// build suffix. For "v1.4.0-beta.2+77" the result is 1, 4, 0 with previa {"beta", "2"}.
Resultado<Semver> leer_version(std::string_view v) {
  const std::string original(v);
  auto mal = [&] { return fallo("versión inválida: \"" + original + "\""); };
  if (!v.empty() && (v[0] == 'v' || v[0] == 'V')) v.remove_prefix(1);
  // The suffix is cut before looking for the hyphen; otherwise the hyphen in "1.0.0+a-b" would be
  // taken as the start of a prerelease.
  if (auto mas = v.find('+'); mas != std::string_view::npos) v = v.substr(0, mas);  // la compilación no cuenta
  Semver s{};
  std::string_view nucleo = v, previa;
  if (auto guion = v.find('-'); guion != std::string_view::npos) {
    nucleo = v.substr(0, guion);
    previa = v.substr(guion + 1);
    if (previa.empty()) return mal();
  }
  for (int i = 0; i < 3; ++i) {
    size_t punto = i < 2 ? nucleo.find('.') : nucleo.size();
    if (punto == std::string_view::npos) return mal();
    std::string_view parte = nucleo.substr(0, punto);
    // At most 18 digits always fit in unsigned long long, so stoull cannot throw out of range.
    // Leading zeros are refused, but a single "0" is valid.
    if (!solo_digitos(parte) || parte.size() > 18 || (parte.size() > 1 && parte[0] == '0')) return mal();
    s.n[i] = std::stoull(std::string(parte));
    nucleo = i < 2 ? nucleo.substr(punto + 1) : std::string_view{};
  }
  while (!previa.empty()) {
    size_t punto = previa.find('.');
    std::string_view parte = previa.substr(0, punto);
    bool valida = !parte.empty() &&
                  std::all_of(parte.begin(), parte.end(), [](unsigned char c) { return std::isalnum(c) || c == '-'; });
    if (!valida) return mal();
    s.previa.emplace_back(parte);
    if (punto == std::string_view::npos) break;
    previa = previa.substr(punto + 1);
    // A dot with nothing after it, as in "1.0.0-beta.", would otherwise end the loop as if the
    // text were complete.
    if (previa.empty()) return mal();
  }
  return s;
}

int comparar_identificador(const std::string& a, const std::string& b) {
  bool na = solo_digitos(a), nb = solo_digitos(b);
  if (na && nb) {
    // For numbers the length decides first and the text only breaks ties, which puts "9" before
    // "10" without converting, so long identifiers cannot overflow.
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return a.compare(b) < 0 ? -1 : a == b ? 0 : 1;
  }
  if (na != nb) return na ? -1 : 1;  // los numéricos van antes
  return a.compare(b) < 0 ? -1 : a == b ? 0 : 1;
}

// El paquete entero, si es un archivo regular que no pasa del tope.
Resultado<std::string> leer_paquete(const fs::path& ruta) {
  auto datos = archivos::leer_acotado(ruta, LIMITE_PAQUETE);
  if (datos) return std::move(*datos);
  if (datos.error().category() == archivos::categoria()) return fallo("el paquete descargado no es válido");
  return fallo("no se pudo abrir " + ruta.string());
}

// The three keys are present in every result, with null for missing notes or date. The replace
// handler keeps dump from throwing on invalid UTF-8.
std::string a_json(const Manifiesto& m) {
  Json j{{"version", m.version}, {"notas", nullptr}, {"fecha", nullptr}};
  if (m.notas) j["notas"] = *m.notas;
  if (m.fecha) j["fecha"] = *m.fecha;
  return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace

// Builds a Manifiesto only when every field it needs has the right type. Only the entry of the
// requested platform is examined, so a bad entry for another one does no harm.
Resultado<Manifiesto> leer_manifiesto(std::string_view texto, std::string_view plataforma) {
  // Lo descargado también puede venir anidado sin fin.
  if (!revisar_profundidad_json(texto)) return fallo("el manifiesto de actualizaciones no es JSON válido");
  // With exceptions turned off, a syntax error comes back as a discarded value, which the next
  // line turns into text.
  Json j = Json::parse(texto, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return fallo("el manifiesto de actualizaciones no es JSON válido");
  Manifiesto m;
  auto v = j.find("version");
  if (v == j.end() || !v->is_string()) return fallo("el manifiesto no trae la versión");
  m.version = v->get<std::string>();
  if (auto r = leer_version(m.version); !r) return fallo(r.error());
  // A missing key and an explicit null both mean there are no notes; any other type rejects the
  // whole manifest. The date follows the same rule.
  if (auto n = j.find("notes"); n != j.end() && !n->is_null()) {
    if (!n->is_string()) return fallo("las notas del manifiesto no son texto");
    m.notas = n->get<std::string>();
  }
  if (auto f = j.find("pub_date"); f != j.end() && !f->is_null()) {
    if (!f->is_string()) return fallo("la fecha del manifiesto no es texto");
    m.fecha = f->get<std::string>();
  }
  auto ps = j.find("platforms");
  if (ps == j.end() || !ps->is_object()) return fallo("el manifiesto no trae plataformas");
  auto p = ps->find(std::string(plataforma));
  if (p == ps->end() || !p->is_object()) return fallo("el manifiesto no trae paquete para " + std::string(plataforma));
  auto url = p->find("url");
  auto firma = p->find("signature");
  if (url == p->end() || !url->is_string() || firma == p->end() || !firma->is_string())
    return fallo("el paquete de " + std::string(plataforma) + " no trae dirección o firma");
  m.url = url->get<std::string>();
  if (!es_https(m.url)) return fallo("el paquete solo se baja por HTTPS");
  // The field holds the whole signature file in Base64. What is stored is the decoded text, the
  // form verificar_firma expects.
  auto firma_texto = base64(firma->get<std::string>());
  if (!firma_texto) return fallo(std::string(FIRMA) + "la firma del manifiesto no es Base64");
  m.firma = std::move(*firma_texto);
  return m;
}

// Returns -1, 0 or 1, or an error if either text is not a version. Thus 1.2.0-beta comes before
// 1.2.0, and 1.2.0-beta before 1.2.0-beta.1, because when the shared identifiers are equal the
// shorter list goes first.
Resultado<int> comparar_versiones(std::string_view a, std::string_view b) {
  auto x = leer_version(a);
  if (!x) return fallo(x.error());
  auto y = leer_version(b);
  if (!y) return fallo(y.error());
  for (int i = 0; i < 3; ++i)
    if (x->n[i] != y->n[i]) return x->n[i] < y->n[i] ? -1 : 1;
  // Una versión previa va antes que la versión sin previa.
  if (x->previa.empty() || y->previa.empty())
    return x->previa.empty() == y->previa.empty() ? 0 : x->previa.empty() ? 1 : -1;
  for (size_t i = 0; i < std::min(x->previa.size(), y->previa.size()); ++i)
    if (int c = comparar_identificador(x->previa[i], y->previa[i]); c != 0) return c;
  if (x->previa.size() == y->previa.size()) return 0;
  return x->previa.size() < y->previa.size() ? -1 : 1;
}

// A valid signature proves who signed the bytes, not which version or platform they are for; the
// comment ties them together. It must contain both words, as in "version:1.4.0 plataforma:X", in
// any order and among others. The match is exact, so "v1.4.0" does not equal "1.4.0".
Resultado<void> revisar_comentario(std::string_view comentario, std::string_view version, std::string_view plataforma) {
  bool con_version = false, con_plataforma = false;
  std::size_t i = 0;
  while (i < comentario.size()) {
    const std::size_t fin = comentario.find_first_of(" \t", i);
    const std::string_view palabra =
        comentario.substr(i, fin == std::string_view::npos ? std::string_view::npos : fin - i);
    if (palabra.starts_with("version:") && palabra.substr(8) == version) con_version = true;
    if (palabra.starts_with("plataforma:") && palabra.substr(11) == plataforma) con_plataforma = true;
    if (fin == std::string_view::npos) break;
    i = fin + 1;
  }
  if (con_version && con_plataforma) return {};
  return fallo(std::string(FIRMA) + "el comentario de confianza no nombra la versión " + std::string(version) +
               " para " + std::string(plataforma));
}

// Checks two signatures with the same key, one over the data and one over the first signature plus
// the trusted comment. Returns that comment, so callers get it only after it has been
// authenticated.
Resultado<std::string> verificar_firma(std::string_view datos, std::string_view firma, std::string_view clave_base64) {
  if (sodium_init() < 0) return fallo("no se pudo iniciar libsodium");
  auto clave = leer_clave(clave_base64);
  if (!clave) return fallo(std::string(FIRMA) + clave.error());
  auto ls = lineas(firma);
  const std::string prefijo = "trusted comment: ";
  if (ls.size() < 4 || !ls[2].starts_with(prefijo))
    return fallo(std::string(FIRMA) + "el archivo de firma está mal formado");
  auto sig = base64(ls[1]);
  if (!sig || sig->size() != 2 + 8 + crypto_sign_BYTES)
    return fallo(std::string(FIRMA) + "el archivo de firma está mal formado");
  const std::string algoritmo = sig->substr(0, 2);
  if (algoritmo != "Ed" && algoritmo != "ED") return fallo(std::string(FIRMA) + "algoritmo de firma desconocido");
  if (std::memcmp(sig->data() + 2, clave->id, 8) != 0) return fallo(std::string(FIRMA) + "la firma es de otra clave");
  const auto* s = reinterpret_cast<const unsigned char*>(sig->data() + 10);

  bool valida;
  // "ED" signs a 64-byte BLAKE2b hash of the data and "Ed" signs the data itself. Verifying with
  // the wrong form would reject a good file.
  if (algoritmo == "ED") {
    unsigned char resumen[crypto_generichash_BYTES_MAX];
    crypto_generichash(resumen, sizeof resumen, reinterpret_cast<const unsigned char*>(datos.data()), datos.size(),
                       nullptr, 0);
    valida = crypto_sign_verify_detached(s, resumen, sizeof resumen, clave->clave) == 0;
  } else {
    valida = crypto_sign_verify_detached(s, reinterpret_cast<const unsigned char*>(datos.data()), datos.size(),
                                         clave->clave) == 0;
  }
  if (!valida) return fallo(std::string(FIRMA) + "la firma no corresponde al archivo");

  // El comentario de confianza va firmado junto con la firma del archivo.
  auto global = base64(ls[3]);
  if (!global || global->size() != crypto_sign_BYTES)
    return fallo(std::string(FIRMA) + "el archivo de firma está mal formado");
  // The signed message is the 64 raw signature bytes, without algorithm or id, followed by the
  // comment without its prefix.
  std::string mensaje(reinterpret_cast<const char*>(s), crypto_sign_BYTES);
  mensaje += ls[2].substr(prefijo.size());
  if (crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(global->data()),
                                  reinterpret_cast<const unsigned char*>(mensaje.data()), mensaje.size(),
                                  clave->clave) != 0)
    return fallo(std::string(FIRMA) + "el comentario de confianza no corresponde a la firma");
  return ls[2].substr(prefijo.size());
}

Actualizador::Actualizador(AjustesActualizador ajustes)
    : Actualizador(std::move(ajustes), cliente_http_curl(), entorno_actualizador()) {}

// Takes ownership of the client. The environment supplies the platform, the running version, the
// working folder and the executable to replace.
Actualizador::Actualizador(AjustesActualizador ajustes, std::unique_ptr<ClienteHttp> cliente,
                           EntornoActualizador entorno)
    : ajustes_(std::move(ajustes)), cliente_(std::move(cliente)), entorno_(std::move(entorno)) {}

Actualizador::~Actualizador() {
  // Nadie más llama ya: se corta lo que esté en curso y se espera a cada hilo.
  cancelado_ = true;
  // The list is moved out under the lock and joined outside it, so waiting for a thread never
  // holds mutex_hilos_. Joining here keeps the members alive until the work that uses them ends.
  std::vector<Hilo> hilos;
  {
    std::lock_guard candado(mutex_hilos_);
    hilos.swap(hilos_);
  }
  for (auto& h : hilos)
    if (h.hilo.joinable()) h.hilo.join();
}

// The work must not throw, since an exception that leaves a std::thread ends the process.
Resultado<void> Actualizador::lanzar(std::function<void()> trabajo) {
  std::lock_guard candado(mutex_hilos_);
  // Los que ya terminaron se recogen aquí, para no juntar hilos en toda la vida del programa.
  std::erase_if(hilos_, [](Hilo& h) {
    // The flag is set after the work returns, so this join waits only for the thread to exit and
    // not for the work.
    if (!h.terminado->load()) return false;
    h.hilo.join();
    return true;
  });
  auto terminado = std::make_shared<std::atomic<bool>>(false);
  try {
    hilos_.push_back({std::thread([trabajo = std::move(trabajo), terminado] {
                        trabajo();
                        *terminado = true;
                      }),
                      terminado});
  } catch (const std::system_error&) {
    return fallo("no se pudo iniciar el actualizador");
  }
  return {};
}

// Lo que se instala es lo que anuncia el manifiesto, para esta plataforma y más nuevo que lo que corre.
static Resultado<void> revisar_paquete(std::string_view comentario, std::string_view version,
                                       const EntornoActualizador& e) {
  if (auto r = revisar_comentario(comentario, version, e.plataforma); !r) return r;
  auto c = comparar_versiones(version, e.version);
  if (!c) return fallo(c.error());
  if (*c <= 0) return fallo("la versión " + std::string(version) + " no es más nueva que la instalada");
  return {};
}

// Returns the JSON of the newer version, or the text "null" if there is none. An error returns
// before touching encontrada_, so an earlier find remains available.
Resultado<std::string> Actualizador::buscar() {
  if (!es_https(ajustes_.endpoint)) return fallo("el manifiesto de actualizaciones solo se pide por HTTPS");
  std::string cuerpo;
  auto r = cliente_->traer(
      PeticionHttp{ajustes_.endpoint, LIMITE_MANIFIESTO, TIEMPO_MANIFIESTO, &cancelado_},
      [](std::optional<std::uint64_t>) {},
      [&](std::string_view t) -> Resultado<void> {
        // The size is checked before appending, so the body never grows past the limit, whatever
        // length the server announces.
        if (cuerpo.size() + t.size() > LIMITE_MANIFIESTO)
          return fallo("el manifiesto de actualizaciones es demasiado grande");
        cuerpo.append(t);
        return {};
      });
  if (!r) return fallo(r.error());
  auto m = leer_manifiesto(cuerpo, entorno_.plataforma);
  if (!m) return fallo(m.error());
  auto c = comparar_versiones(m->version, entorno_.version);
  if (!c) return fallo(c.error());
  std::lock_guard candado(mutex_);
  if (*c <= 0) {
    encontrada_.reset();
    return std::string("null");
  }
  std::string json = a_json(*m);
  encontrada_ = std::move(*m);
  return json;
}

// Works on a copy of the manifest, so a search running meanwhile cannot change the address or
// signature halfway.
Resultado<std::string> Actualizador::descargar(const Progreso& progreso) {
  Manifiesto m;
  {
    std::lock_guard candado(mutex_);
    if (ocupado_) return fallo("ya hay una actualización en curso");
    if (!encontrada_) return fallo("no hay una versión nueva que descargar");
    ocupado_ = true;
    m = *encontrada_;
    // Forgets the previous package from the start: if this download fails, there is nothing left
    // to install.
    descargado_.reset();
  }
  // Releases the busy mark on every return path, including errors.
  struct Libera {
    Actualizador* a;
    ~Libera() {
      std::lock_guard candado(a->mutex_);
      a->ocupado_ = false;
    }
  } libera{this};

  std::error_code ec;
  // Errors here are not checked; if the folder is unusable, creating the partial file below fails
  // and reports it.
  fs::create_directories(entorno_.carpeta, ec);
  fs::permissions(entorno_.carpeta, fs::perms::owner_all, ec);
  const fs::path parcial = entorno_.carpeta / "paquete.parcial";
  const fs::path listo = entorno_.carpeta / "paquete.verificado";
  fs::remove(listo, ec);
  auto abierto = archivos::crear_para_escribir(parcial, 0600);
  if (!abierto) return fallo("no se pudo crear " + parcial.string() + ": " + abierto.error().message());
  Descriptor fd = std::move(*abierto);
  std::uint64_t recibido = 0;
  std::optional<std::uint64_t> anunciado;
  auto r = cliente_->traer(
      PeticionHttp{m.url, LIMITE_PAQUETE, TIEMPO_PAQUETE, &cancelado_},
      [&](std::optional<std::uint64_t> total) {
        anunciado = total;
        // The first call reports 0 bytes with the total, if known. Later calls pass the size of
        // each piece, not the running sum, so the receiver must add them up.
        if (progreso) progreso(0, total);
      },
      [&](std::string_view t) -> Resultado<void> {
        if (cancelado_) return fallo(TEXTO_DESCARGA_CANCELADA);
        if (recibido + t.size() > LIMITE_PAQUETE) return fallo("el paquete de actualización es demasiado grande");
        if (auto e = archivos::escribir_todo(fd.get(), t); !e)
          return fallo("no se pudo guardar la descarga: " + e.error().message());
        recibido += t.size();
        if (progreso) progreso(t.size(), anunciado);
        return {};
      });
  // Lo bajado llega al disco antes de verificarse; un cierre que falla también es una escritura perdida.
  bool escrito = archivos::sincronizar(fd.get()).has_value();
  // cerrar goes first in the expression so the file is closed even when the sync failed.
  escrito = fd.cerrar() == 0 && escrito;
  if (!r || !escrito) {
    fs::remove(parcial, ec);
    return fallo(r ? "no se pudo guardar la descarga" : r.error());
  }

  // Nada se guarda como listo sin que su firma verifique.
  auto datos = leer_paquete(parcial);
  if (!datos) {
    fs::remove(parcial, ec);
    return fallo(datos.error());
  }
  auto v = verificar_firma(*datos, m.firma, ajustes_.clave_publica);
  Resultado<void> paquete = v ? revisar_paquete(*v, m.version, entorno_) : Resultado<void>(fallo(v.error()));
  if (!paquete) {
    fs::remove(parcial, ec);
    return fallo(paquete.error());
  }
  // The final name appears only after every check has passed, and both names are in the same
  // folder.
  fs::rename(parcial, listo, ec);
  if (ec) return fallo("no se pudo guardar la descarga: " + ec.message());
  // Declared after libera, so it is destroyed first and the mutex is free when Libera takes it.
  // Swapping that order would deadlock.
  std::lock_guard candado(mutex_);
  descargado_ = listo;
  // The signature and version are kept with the file because a later search may replace
  // encontrada_.
  firma_descargado_ = m.firma;
  version_descargado_ = m.version;
  return std::string("null");
}

Resultado<std::string> Actualizador::instalar() {
  fs::path paquete;
  std::string firma, version;
  {
    std::lock_guard candado(mutex_);
    if (ocupado_) return fallo("ya hay una actualización en curso");
    if (!descargado_) return fallo("no hay una actualización descargada y verificada");
    ocupado_ = true;
    paquete = *descargado_;
    firma = firma_descargado_;
    version = version_descargado_;
  }
  struct Libera {
    Actualizador* a;
    ~Libera() {
      std::lock_guard candado(a->mutex_);
      a->ocupado_ = false;
    }
  } libera{this};

  // Se verifica otra vez lo que se va a instalar: el archivo pudo cambiar después de la descarga.
  auto datos = leer_paquete(paquete);
  if (!datos) return fallo(datos.error());
  auto v = verificar_firma(*datos, firma, ajustes_.clave_publica);
  if (!v) return fallo(v.error());
  if (auto r = revisar_paquete(*v, version, entorno_); !r) return fallo(r.error());
  // The installer receives the bytes just verified, not the path, so a change to the file after
  // the check has no effect. If it fails, descargado_ stays and the install can be tried again.
  if (auto r = instalar_ejecutable(*datos, entorno_.ejecutable); !r) return fallo(r.error());

  std::error_code ec;
  fs::remove(paquete, ec);
  std::lock_guard candado(mutex_);
  descargado_.reset();
  // Both are cleared, so another install needs a new search and download.
  encontrada_.reset();
  return std::string("null");
}

}  // namespace quelma
