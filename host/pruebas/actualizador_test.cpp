// Actualizador: versiones, manifiesto, firmas minisign con un par de claves hecho aquí con libsodium,
// y la descarga e instalación con un cliente HTTP que sirve bytes desde memoria.
#include "plataforma/actualizador.hpp"

#include <gtest/gtest.h>
#include <sodium.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "ajustes.hpp"
#include "apoyo/cliente_lento.hpp"
#include "apoyo/comun.hpp"

using namespace quelma;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// Tests the updater from version comparison up to replacing the program on disk. Key pairs made on
// the spot sign small payloads, a manifest carries the signature, and an in-memory client serves
// both to a real Actualizador working in a temporary folder. The path under test is buscar, then
// descargar, then instalar, where each step depends on what the previous one left behind. Other
// tests repeat the path with the minisign tool, destroy the updater in mid-download, replace a
// running executable from a child process and check which protocols the curl client accepts.
std::string b64(std::string_view bytes) {
  std::string s(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(s.data(), s.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  // The length macro counts the closing zero byte, so the string is cut back to its text: 3 bytes
  // need a buffer of 5 and leave 4 characters.
  s.resize(std::strlen(s.c_str()));
  return s;
}

// Splits on newlines and keeps empty lines. Because the loop also runs when i equals the size,
// "a\n" gives "a" and an empty line, and an empty text gives one empty line.
std::vector<std::string> lineas_de(const std::string& texto) {
  std::vector<std::string> r;
  std::size_t i = 0;
  while (i <= texto.size()) {
    auto fin = texto.find('\n', i);
    if (fin == std::string::npos) fin = texto.size();
    r.push_back(texto.substr(i, fin - i));
    i = fin + 1;
  }
  return r;
}

// Un par de claves minisign con su número de clave.
struct Claves {
  unsigned char pk[crypto_sign_PUBLICKEYBYTES];
  unsigned char sk[crypto_sign_SECRETKEYBYTES];
  // Eight raw bytes, not text. They go into both the public key and the signatures, so a signature
  // can be matched to its key before the cryptography is checked.
  std::string id;

  Claves() {
    // A negative result is the failure; libsodium returns 1 when it was already initialised, which
    // happens once a second Claves is built.
    if (sodium_init() < 0) throw std::runtime_error("sodium_init");
    crypto_sign_keypair(pk, sk);
    id.resize(8);
    randombytes_buf(id.data(), 8);
  }

  // La clave como la guarda la configuración: Base64 del archivo de clave entero.
  std::string publica() const {
    // Inner layer: 2 letters, 8 bytes of key number and 32 of key make 42 bytes, which become 56
    // Base64 characters. The outer Base64 then wraps the comment line and this one together.
    std::string linea = b64("Ed" + id + std::string(reinterpret_cast<const char*>(pk), sizeof pk));
    return b64("untrusted comment: minisign public key 0123456789ABCDEF\n" + linea + "\n");
  }

  // Raw Ed25519 signature of 64 bytes. The length output is not requested because the size is
  // fixed.
  std::string firmar_bytes(std::string_view m) const {
    unsigned char s[crypto_sign_BYTES];
    crypto_sign_detached(s, nullptr, reinterpret_cast<const unsigned char*>(m.data()), m.size(), sk);
    return std::string(reinterpret_cast<const char*>(s), sizeof s);
  }

  // Archivo de firma; `id_firma` permite firmar con el número de otra clave.
  std::string firmar(std::string_view datos, std::string algoritmo = "ED",
                     std::string comentario = "timestamp:1 file:quelma version:10.2.0 plataforma:linux-x86_64",
                     std::optional<std::string> id_firma = std::nullopt) const {
    std::string s;
    // "ED" signs the 64-byte BLAKE2b digest of the data; other values sign the data itself. The
    // letters are copied unchanged into the signature line, so they must agree with what was
    // signed here.
    if (algoritmo == "ED") {
      unsigned char h[crypto_generichash_BYTES_MAX];
      crypto_generichash(h, sizeof h, reinterpret_cast<const unsigned char*>(datos.data()), datos.size(), nullptr, 0);
      s = firmar_bytes(std::string_view(reinterpret_cast<const char*>(h), sizeof h));
    } else {
      s = firmar_bytes(datos);
    }
    // The second signature covers the first one plus the trusted comment. That ties them together:
    // editing the comment, or moving it to another signature, breaks this one even if the data
    // still matches.
    std::string global = firmar_bytes(s + comentario);
    // Four lines: untrusted comment, Base64 of letters, key number and signature, trusted comment,
    // and Base64 of the global signature. The second line holds 2 + 8 + 64 = 74 bytes.
    return "untrusted comment: signature from minisign secret key\n" + b64(algoritmo + id_firma.value_or(id) + s) +
           "\ntrusted comment: " + comentario + "\n" + b64(global) + "\n";
  }
};

TEST(Actualizador, LaClaveDePruebaTieneLaFormaDeLaIncorporada) { EXPECT_EQ(Claves().publica().size(), 152u); }

TEST(Actualizador, ComparaVersionesSemanticas) {
  struct Caso {
    const char *a, *b;
    int signo;
  };
  // Besides plain numbers, the cases fix these rules: a leading v and the build suffix do not
  // count, a prerelease comes before its release, a shorter prerelease before a longer one with
  // the same start, numeric parts compare as numbers (2 before 10), and numbers come before words.
  for (auto [a, b, signo] : std::vector<Caso>{{"10.1.3", "10.1.3", 0},
                                              {"10.1.4", "10.1.3", 1},
                                              {"10.2.0", "10.10.0", -1},  // numérico, no de texto
                                              {"9.9.9", "10.0.0", -1},
                                              {"v10.1.3", "10.1.3", 0},
                                              {"10.1.3+build.7", "10.1.3", 0},
                                              {"11.0.0-beta", "11.0.0", -1},
                                              {"11.0.0-alpha", "11.0.0-alpha.1", -1},
                                              {"11.0.0-alpha.2", "11.0.0-alpha.10", -1},
                                              {"11.0.0-alpha.1", "11.0.0-alpha.beta", -1},
                                              {"11.0.0-rc.1", "10.9.9", 1}}) {
    auto r = comparar_versiones(a, b);
    ASSERT_TRUE(r) << a << " " << b << ": " << r.error();
    // Reduces the result to -1, 0 or 1, so the test depends on the sign and not on the size of the
    // number returned.
    EXPECT_EQ((*r > 0) - (*r < 0), signo) << a << " vs " << b;
  }
  // In order: empty, a part missing, a part too many, a leading zero, a letter in a number, an
  // empty prerelease, an empty piece between dots, and a space inside.
  for (const char* mala : {"", "10.1", "10.1.3.4", "10.01.3", "10.a.3", "10.1.3-", "10.1.3-a..b", "1 0.1.3"})
    EXPECT_FALSE(comparar_versiones(mala, "10.1.3")) << mala;
}

// Builds a manifest with a single platform. The signature is wrapped in Base64 here, so callers
// pass it raw and leer_manifiesto must hand back the raw text. The notes carry spaces at both ends
// to show that they arrive untrimmed.
json manifiesto(const std::string& version, const std::string& firma, std::string url = "https://d.example/q.bin") {
  return {{"version", version},
          {"notes", "  Arreglos  "},
          {"pub_date", "2026-12-01T10:00:00Z"},
          {"platforms", {{"linux-x86_64", {{"url", url}, {"signature", b64(firma)}}}}}};
}

TEST(Actualizador, LeeElManifiestoDeSuPlataforma) {
  auto m = leer_manifiesto(manifiesto("10.2.0", "firma").dump(), "linux-x86_64");
  ASSERT_TRUE(m) << m.error();
  EXPECT_EQ(m->version, "10.2.0");
  EXPECT_EQ(m->notas, "  Arreglos  ");
  EXPECT_EQ(m->fecha, "2026-12-01T10:00:00Z");
  EXPECT_EQ(m->url, "https://d.example/q.bin");
  EXPECT_EQ(m->firma, "firma");

  // Notes and date are optional: without them the manifest is still valid and the fields come back
  // empty.
  json sin_notas = manifiesto("10.2.0", "f");
  sin_notas.erase("notes");
  sin_notas.erase("pub_date");
  auto s = leer_manifiesto(sin_notas.dump(), "linux-x86_64");
  ASSERT_TRUE(s);
  EXPECT_FALSE(s->notas);
  EXPECT_FALSE(s->fecha);

  json sin_version = manifiesto("10.2.0", "f");
  sin_version.erase("version");
  // Reasons for refusal, in order: not JSON, JSON that is not an object, no version, a version
  // that is not semantic, no entry for the platform, and a package address without HTTPS.
  for (auto [texto, plataforma] : std::vector<std::pair<std::string, std::string>>{
           {"no es json", "linux-x86_64"},
           {"[1]", "linux-x86_64"},
           {sin_version.dump(), "linux-x86_64"},
           {manifiesto("diez", "f").dump(), "linux-x86_64"},
           {manifiesto("10.2.0", "f").dump(), "windows-x86_64"},
           {manifiesto("10.2.0", "f", "http://d.example/q.bin").dump(), "linux-x86_64"}})
    EXPECT_FALSE(leer_manifiesto(texto, plataforma)) << texto << " " << plataforma;
}

TEST(Actualizador, VerificaFirmasMinisign) {
  // Two independent pairs: the second supplies a foreign key number in one case and a foreign
  // signature in another.
  Claves claves, otras;
  const std::string datos =
      "\x7f"
      "ELF contenido del programa nuevo";
  EXPECT_TRUE(verificar_firma(datos, claves.firmar(datos, "ED"), claves.publica()));
  EXPECT_TRUE(verificar_firma(datos, claves.firmar(datos, "Ed"), claves.publica()));

  std::string buena = claves.firmar(datos);
  std::string comentario_cambiado = buena;
  // Both texts have 11 characters, so the file keeps its length and layout. The signature over the
  // data stays valid and the global one is what must fail.
  comentario_cambiado.replace(comentario_cambiado.find("file:quelma"), 11, "file:otro!!");
  struct Caso {
    const char* que;
    std::string datos, firma, clave;
  };
  // Each case changes one thing in a set that verifies, so a failure points at one check. The two
  // key cases are complementary: first the right key under a wrong number, then the wrong key
  // under the right number.
  for (const auto& c :
       std::vector<Caso>{{"datos truncados", datos.substr(0, datos.size() - 1), buena, claves.publica()},
                         {"datos vacíos", "", buena, claves.publica()},
                         {"otro número de clave", datos, claves.firmar(datos, "ED", "c", otras.id), claves.publica()},
                         {"firmado por otra clave con el mismo número", datos,
                          otras.firmar(datos, "ED", "c", claves.id), claves.publica()},
                         {"comentario de confianza cambiado", datos, comentario_cambiado, claves.publica()},
                         {"algoritmo desconocido", datos,
                          [&] {
                            // Starts from a good signature and swaps the algorithm letters
                            // afterwards. The global signature does not cover those letters, so it
                            // stays valid and the unknown algorithm is the one thing wrong.
                            std::string f = claves.firmar(datos);
                            auto l2 = f.find('\n') + 1;
                            auto fin = f.find('\n', l2);
                            std::string bytes = *[&]() -> std::optional<std::string> {
                              std::string linea = f.substr(l2, fin - l2);
                              // The Base64 text is longer than the bytes it holds, so its length
                              // is enough as a buffer: 100 characters for 74 bytes. The resize
                              // then drops the unused tail.
                              std::string s(linea.size(), '\0');
                              size_t n = 0;
                              sodium_base642bin(reinterpret_cast<unsigned char*>(s.data()), s.size(), linea.data(),
                                                linea.size(), nullptr, &n, nullptr, sodium_base64_VARIANT_ORIGINAL);
                              s.resize(n);
                              return s;
                            }();
                            // Turns "ED" into "Ex"; the key number from the third byte on and the
                            // signature stay untouched.
                            bytes[1] = 'x';
                            return f.substr(0, l2) + b64(bytes) + f.substr(fin);
                          }(),
                          claves.publica()},
                         {"firma truncada", datos, buena.substr(0, buena.size() / 2), claves.publica()},
                         {"firma vacía", datos, "", claves.publica()},
                         {"clave mal formada", datos, buena, "no-es-una-clave"}}) {
    auto r = verificar_firma(c.datos, c.firma, c.clave);
    ASSERT_FALSE(r) << c.que;
    // The word "signature" in the error is part of the contract: the download tests below use it
    // to tell a bad package from a network failure.
    EXPECT_NE(r.error().find("signature"), std::string::npos) << c.que << ": " << r.error();
  }
}

// Cliente que sirve respuestas desde memoria, por trozos, y anota lo que le pidieron.
class ClienteMemoria : public ClienteHttp {
 public:
  // The defaults let a body alone describe a normal answer: {cuerpo} announces its length and has
  // no error.
  struct Respuesta {
    std::string cuerpo;
    bool anuncia_largo = true;
    std::optional<std::string> error;
  };
  // Keyed by full URL. A URL that is not here answers like a server that cannot be reached.
  std::map<std::string, Respuesta> respuestas;
  std::vector<PeticionHttp> pedidas;
  // Small on purpose, so that bodies arrive in several pieces: 20 bytes come as 7, 7 and 6.
  size_t trozo = 7;

  // Follows the order the updater relies on: al_empezar once with the length, if announced, and
  // then the pieces through dar. The request is noted before anything can fail, so failed requests
  // are counted too. A programmed error returns before al_empezar, without delivering bytes. The
  // limit and time in the request are recorded but not applied here.
  Resultado<void> traer(const PeticionHttp& p, const std::function<void(std::optional<std::uint64_t>)>& al_empezar,
                        const std::function<Resultado<void>(std::string_view)>& dar) override {
    pedidas.push_back(p);
    auto it = respuestas.find(p.url);
    if (it == respuestas.end()) return fallo("no se pudo conectar con " + p.url);
    if (it->second.error) return fallo(*it->second.error);
    const std::string& c = it->second.cuerpo;
    al_empezar(it->second.anuncia_largo ? std::optional<std::uint64_t>(c.size()) : std::nullopt);
    // An error from dar stops the delivery and is returned as is, which lets the receiver cut a
    // transfer short.
    for (size_t i = 0; i < c.size(); i += trozo)
      if (auto r = dar(std::string_view(c).substr(i, trozo)); !r) return r;
    return {};
  }
};

constexpr const char* ENDPOINT = "https://descargas.example/quelma/latest.json";
constexpr const char* PAQUETE = "https://descargas.example/quelma/10.2.0/quelma";

// Fixture with an updater that runs 10.1.3 on linux-x86_64 and a fake program to replace. Members
// are destroyed in reverse order, so the updater goes away before the keys and the folder it works
// in.
class ConActualizador : public ::testing::Test {
 protected:
  prueba::Carpeta carpeta{"quelma-actualizador"};
  Claves claves;
  // Does not own the client: the updater does. The pointer is valid while actualizador lives and
  // lets a test change the answers after construction.
  ClienteMemoria* cliente = nullptr;
  std::unique_ptr<Actualizador> actualizador;
  // Begins with the ELF mark, which instalar requires. The literal is split because E is a
  // hexadecimal digit and would otherwise join the \x7f escape.
  const std::string programa = std::string(
                                   "\x7f"
                                   "ELF",
                                   4) +
                               std::string(100, 'q') + "versión 10.2.0";
  fs::path ejecutable() const { return carpeta.ruta() / "bin" / "quelma"; }

  void SetUp() override {
    fs::create_directories(carpeta.ruta() / "bin");
    prueba::escribir(ejecutable(), "programa viejo");
    auto c = std::make_unique<ClienteMemoria>();
    // The pointer has to be taken before the move below, which leaves c empty.
    cliente = c.get();
    EntornoActualizador e{"10.1.3", "linux-x86_64", carpeta.ruta() / "datos" / "actualizaciones", ejecutable()};
    actualizador =
        std::make_unique<Actualizador>(AjustesActualizador{ENDPOINT, claves.publica(), "passive"}, std::move(c), e);
  }

  // Puts a manifest and its package on the fake server, replacing the earlier answers whole. That
  // also resets anuncia_largo and error to their defaults, so a test that changes those must do it
  // after this call.
  void publicar(const std::string& version, const std::string& cuerpo, const std::string& firma) {
    cliente->respuestas[ENDPOINT] = {manifiesto(version, firma, PAQUETE).dump()};
    cliente->respuestas[PAQUETE] = {cuerpo};
  }
};

TEST_F(ConActualizador, BuscarContestaLaVersionNuevaONulo) {
  publicar("10.2.0", programa, claves.firmar(programa));
  auto r = actualizador->buscar();
  ASSERT_TRUE(r) << r.error();
  // buscar answers JSON text, so it is parsed before comparing; the order of the keys then does
  // not matter.
  EXPECT_EQ(json::parse(*r),
            (json{{"version", "10.2.0"}, {"notas", "  Arreglos  "}, {"fecha", "2026-12-01T10:00:00Z"}}));
  // Looking for a version asks for the manifest and nothing else; the package waits for descargar.
  ASSERT_EQ(cliente->pedidas.size(), 1u);
  EXPECT_EQ(cliente->pedidas[0].tiempo, TIEMPO_MANIFIESTO);
  EXPECT_EQ(cliente->pedidas[0].limite, LIMITE_MANIFIESTO);

  // The three cases are the running version, an older one, and a prerelease of the running
  // version, which counts as older. Finding nothing new is a success that contains null, not an
  // error.
  for (const char* igual_o_vieja : {"10.1.3", "10.1.2", "10.1.3-rc.1"}) {
    publicar(igual_o_vieja, programa, claves.firmar(programa));
    auto n = actualizador->buscar();
    ASSERT_TRUE(n) << n.error();
    EXPECT_EQ(*n, "null") << igual_o_vieja;
  }
  // Al estar al día ya no queda nada que descargar.
  EXPECT_FALSE(actualizador->descargar());
}

TEST_F(ConActualizador, BuscarFallaConTextoSinRedManifiestoGrandeONoHttps) {
  // Nothing has been published yet, so the client fails and its text must reach the caller.
  auto sin_red = actualizador->buscar();
  ASSERT_FALSE(sin_red);
  EXPECT_NE(sin_red.error().find("no se pudo conectar"), std::string::npos);

  // One byte more than the limit set for the manifest. The client serves it whole, so the refusal
  // has to come from the updater.
  cliente->respuestas[ENDPOINT] = {std::string(LIMITE_MANIFIESTO + 1, ' ')};
  EXPECT_FALSE(actualizador->buscar());

  // This updater has its own client without answers. If the request were made the error would
  // speak of the connection; that it names HTTPS shows the address was refused for its scheme.
  Actualizador http(AjustesActualizador{"http://descargas.example/quelma/latest.json", claves.publica(), "passive"},
                    std::make_unique<ClienteMemoria>(),
                    EntornoActualizador{"10.1.3", "linux-x86_64", carpeta.ruta(), {}});
  auto r = http.buscar();
  ASSERT_FALSE(r);
  EXPECT_NE(r.error().find("HTTPS"), std::string::npos);
}

TEST_F(ConActualizador, DescargaConAvanceVerificaEInstalaConRename) {
  publicar("10.2.0", programa, claves.firmar(programa));
  ASSERT_TRUE(actualizador->buscar());
  // Pairs of bytes received since the previous notice and total size, if known.
  std::vector<std::pair<std::uint64_t, std::optional<std::uint64_t>>> avance;
  auto d = actualizador->descargar([&](std::uint64_t b, std::optional<std::uint64_t> t) { avance.emplace_back(b, t); });
  ASSERT_TRUE(d) << d.error();
  ASSERT_FALSE(avance.empty());
  // The first notice carries 0 bytes and the total, so a progress bar can be set up before data
  // arrives.
  EXPECT_EQ(avance.front(), (std::pair<std::uint64_t, std::optional<std::uint64_t>>{0, programa.size()}));
  // The notices are increments, not a running count, so their sum must equal the size of the
  // package.
  std::uint64_t suma = 0;
  for (auto [b, t] : avance) {
    suma += b;
    EXPECT_EQ(t, programa.size());
  }
  EXPECT_EQ(suma, programa.size());
  EXPECT_EQ(cliente->pedidas.back().tiempo, TIEMPO_PAQUETE);
  // El programa no se toca hasta instalar.
  EXPECT_EQ(prueba::leer(ejecutable()), "programa viejo");

  auto i = actualizador->instalar();
  ASSERT_TRUE(i) << i.error();
  EXPECT_EQ(prueba::leer(ejecutable()), programa);
  struct stat st {};
  ASSERT_EQ(stat(ejecutable().c_str(), &st), 0);
  // The mask drops the file type bits. The downloaded file must end up executable, with mode 0755.
  EXPECT_EQ(st.st_mode & 0777, 0755u);
  // Sin restos junto al programa ni en la carpeta de descargas.
  EXPECT_EQ(std::distance(fs::directory_iterator(ejecutable().parent_path()), fs::directory_iterator{}), 1);
  EXPECT_TRUE(fs::is_empty(carpeta.ruta() / "datos" / "actualizaciones"));
  // Lo instalado no se vuelve a instalar.
  EXPECT_FALSE(actualizador->instalar());
}

TEST_F(ConActualizador, SinLargoAnunciadoElTotalQuedaDesconocido) {
  publicar("10.2.0", programa, claves.firmar(programa));
  // Must follow publicar, which would set it back to true.
  cliente->respuestas[PAQUETE].anuncia_largo = false;
  ASSERT_TRUE(actualizador->buscar());
  std::vector<std::optional<std::uint64_t>> totales;
  ASSERT_TRUE(actualizador->descargar([&](std::uint64_t, std::optional<std::uint64_t> t) { totales.push_back(t); }));
  ASSERT_FALSE(totales.empty());
  for (auto t : totales) EXPECT_FALSE(t);
}

TEST_F(ConActualizador, UnaDescargaQueNoVerificaNoSeInstala) {
  Claves otras;
  struct Caso {
    const char* que;
    std::string servido, firma;
  };
  // The first two cases fail on the key and the last two on the content. The same updater goes
  // through them in turn, so buscar must also work after a failed download.
  for (const auto& c :
       std::vector<Caso>{{"firma mala", programa, otras.firmar(programa)},
                         {"otro número de clave", programa, claves.firmar(programa, "ED", "c", otras.id)},
                         {"archivo truncado", programa.substr(0, programa.size() - 3), claves.firmar(programa)},
                         {"archivo cambiado", programa + "!", claves.firmar(programa)}}) {
    publicar("10.2.0", c.servido, c.firma);
    ASSERT_TRUE(actualizador->buscar()) << c.que;
    auto d = actualizador->descargar();
    ASSERT_FALSE(d) << c.que;
    // A package that arrives complete but does not verify is reported as a signature error, even
    // when it is just a few bytes short.
    EXPECT_NE(d.error().find("signature"), std::string::npos) << c.que << ": " << d.error();
    // Nada queda descargado ni instalable, y el programa sigue igual.
    EXPECT_TRUE(fs::is_empty(carpeta.ruta() / "datos" / "actualizaciones")) << c.que;
    EXPECT_FALSE(actualizador->instalar()) << c.que;
    EXPECT_EQ(prueba::leer(ejecutable()), "programa viejo") << c.que;
  }
}

TEST_F(ConActualizador, UnaDescargaCortadaNoDejaNada) {
  publicar("10.2.0", programa, claves.firmar(programa));
  // The manifest still works; the failure belongs to the package address alone.
  cliente->respuestas[PAQUETE].error = "se cortó la conexión";
  ASSERT_TRUE(actualizador->buscar());
  auto d = actualizador->descargar();
  ASSERT_FALSE(d);
  // The client's text passes through unchanged, and without the word "signature" the caller can
  // tell a cut connection from a rejected package.
  EXPECT_EQ(d.error(), "se cortó la conexión");
  EXPECT_EQ(d.error().find("signature"), std::string::npos);
  EXPECT_TRUE(fs::is_empty(carpeta.ruta() / "datos" / "actualizaciones"));
  EXPECT_FALSE(actualizador->instalar());
}

TEST_F(ConActualizador, InstalarVuelveAVerificarLoDescargado) {
  publicar("10.2.0", programa, claves.firmar(programa));
  ASSERT_TRUE(actualizador->buscar());
  ASSERT_TRUE(actualizador->descargar());
  // Alguien cambia el paquete entre la descarga y la instalación.
  fs::path descargado = *fs::directory_iterator(carpeta.ruta() / "datos" / "actualizaciones");
  // The replacement also starts with the ELF mark. Otherwise the check for an executable could
  // refuse it and the test would not prove that the signature is checked again.
  prueba::escribir(descargado, std::string("\x7f"
                                           "ELF",
                                           4) +
                                   "código ajeno");
  auto i = actualizador->instalar();
  ASSERT_FALSE(i);
  EXPECT_NE(i.error().find("signature"), std::string::npos);
  EXPECT_EQ(prueba::leer(ejecutable()), "programa viejo");
}

TEST_F(ConActualizador, UnPaqueteFirmadoQueNoEsEjecutableNoSeInstala) {
  // Correctly signed but without the ELF mark. buscar and descargar accept it because neither
  // looks at the kind of file; the refusal comes from instalar.
  const std::string texto = "no soy un programa";
  publicar("10.2.0", texto, claves.firmar(texto));
  ASSERT_TRUE(actualizador->buscar());
  ASSERT_TRUE(actualizador->descargar());
  EXPECT_FALSE(actualizador->instalar());
  EXPECT_EQ(prueba::leer(ejecutable()), "programa viejo");
}

TEST_F(ConActualizador, SoloSeInstalaElPaqueteQueNombraLaVersionYLaPlataformaDelManifiesto) {
  // Archivos que la clave sí firmó alguna vez, servidos bajo el manifiesto de la 10.2.0.
  const std::string viejo = std::string(
                                "\x7f"
                                "ELF",
                                4) +
                            "versión 9.0.0";
  for (const auto& [que, servido, comentario] : std::vector<std::tuple<const char*, std::string, std::string>>{
           {"una versión vieja", viejo, "timestamp:1 file:quelma version:9.0.0 plataforma:linux-x86_64"},
           {"otra plataforma", programa, "timestamp:1 file:quelma version:10.2.0 plataforma:linux-aarch64"},
           {"sin versión ni plataforma", programa, "timestamp:1 file:quelma"},
           {"versión que solo empieza igual", programa, "version:10.2.0.1 plataforma:linux-x86_64"}}) {
    publicar("10.2.0", servido, claves.firmar(servido, "ED", comentario));
    ASSERT_TRUE(actualizador->buscar()) << que;
    auto d = actualizador->descargar();
    ASSERT_FALSE(d) << que;
    // The whole text is compared, so rewording the message means changing this test too.
    EXPECT_EQ(d.error(),
              "signature verification failed: el comentario de confianza no nombra la versión 10.2.0 "
              "para linux-x86_64")
        << que;
    EXPECT_TRUE(fs::is_empty(carpeta.ruta() / "datos" / "actualizaciones")) << que;
    EXPECT_FALSE(actualizador->instalar()) << que;
    EXPECT_EQ(prueba::leer(ejecutable()), "programa viejo") << que;
  }
  // Con tabuladores, como separa minisign su comentario por omisión, también se lee.
  publicar("10.2.0", programa, claves.firmar(programa, "ED", "timestamp:1\tversion:10.2.0\tplataforma:linux-x86_64"));
  ASSERT_TRUE(actualizador->buscar());
  ASSERT_TRUE(actualizador->descargar());
  ASSERT_TRUE(actualizador->instalar());
  EXPECT_EQ(prueba::leer(ejecutable()), programa);
}

TEST_F(ConActualizador, UnaVersionQueNoEsMasNuevaNoSeInstalaAunqueVengaFirmada) {
  // Un programa que ya corre la 10.2.0 no vuelve a instalarla ni baja a una anterior.
  auto c = std::make_unique<ClienteMemoria>();
  auto* servidor = c.get();
  // Same server and keys as the fixture, but this program already runs 10.2.0.
  Actualizador al_dia(AjustesActualizador{ENDPOINT, claves.publica(), "passive"}, std::move(c),
                      EntornoActualizador{"10.2.0", "linux-x86_64", carpeta.ruta() / "otra", ejecutable()});
  servidor->respuestas[ENDPOINT] = {manifiesto("10.2.0", claves.firmar(programa), PAQUETE).dump()};
  servidor->respuestas[PAQUETE] = {programa};
  // The "?" stands for an error, so a failed search cannot pass for the expected null.
  EXPECT_EQ(al_dia.buscar().value_or("?"), "null");
  EXPECT_FALSE(al_dia.descargar());
  EXPECT_EQ(prueba::leer(ejecutable()), "programa viejo");
}

TEST_F(ConActualizador, DestruirElActualizadorDuranteUnaDescargaLaCortaYEsperaSuHilo) {
  auto c =
      std::make_unique<prueba::ClienteLento>(ENDPOINT, manifiesto("10.2.0", claves.firmar(programa), PAQUETE).dump());
  auto* lento = c.get();
  auto propio = std::make_unique<Actualizador>(
      AjustesActualizador{ENDPOINT, claves.publica(), "passive"}, std::move(c),
      EntornoActualizador{"10.1.3", "linux-x86_64", carpeta.ruta() / "lento", ejecutable()});
  ASSERT_TRUE(propio->buscar());
  // Result of the download thread. It lives in a shared_ptr held by both the test and the closure,
  // so the thread can write to it even if the test has already returned.
  struct Final {
    // Set after error. Being atomic, a reader that sees true also sees the finished text.
    std::atomic<bool> listo{false};
    std::string error;
  };
  auto final = std::make_shared<Final>();
  // The closure uses a plain pointer because propio keeps ownership. That holds as long as the
  // destructor waits for the thread, which is what this test checks.
  Actualizador* a = propio.get();
  ASSERT_TRUE(propio->lanzar([a, final] {
    auto r = a->descargar();
    final->error = r ? "terminó" : r.error();
    final->listo = true;
  }));
  // Without this wait the updater could be destroyed before the transfer starts, and cancelling
  // halfway would not be tested.
  lento->esperar_trozos(3);
  // Como al cerrar la última ventana: el actualizador se va con la descarga a medias.
  propio.reset();
  // Read right after the reset, with no waiting: it can be true here because the destructor did
  // not return until the thread had finished.
  ASSERT_TRUE(final->listo) << "el hilo de la descarga siguió vivo tras destruir el actualizador";
  EXPECT_EQ(final->error, TEXTO_DESCARGA_CANCELADA);
  EXPECT_EQ(prueba::leer(ejecutable()), "programa viejo");
}

// Claves y firmas hechas con la herramienta minisign de Debian, no con nuestro propio firmador.
class ConMinisign : public ::testing::Test {
 protected:
  prueba::Carpeta carpeta{"quelma-minisign"};
  fs::path publica() const { return carpeta.ruta() / "clave.pub"; }
  fs::path secreta() const { return carpeta.ruta() / "clave.sec"; }

  void SetUp() override {
    // A missing tool is a failure and not a skipped test. An ASSERT that fails in SetUp also keeps
    // the test body from running.
    ASSERT_EQ(std::system("command -v minisign >/dev/null"), 0) << "falta minisign: corre scripts/install-deps";
    // -G creates the pair and -W leaves the secret key without a password, so the tool does not
    // stop to ask for one.
    const std::string orden =
        "minisign -G -W -p '" + publica().string() + "' -s '" + secreta().string() + "' >/dev/null";
    ASSERT_EQ(std::system(orden.c_str()), 0);
  }
  // La clave como la incorpora la configuración: el archivo .pub entero en Base64.
  std::string clave() const { return b64(prueba::leer(publica())); }
  // Firma `datos` con la herramienta; `legado` pide la firma sobre los bytes en vez de su resumen.
  std::string firmar(const std::string& datos, const std::string& comentario, bool legado) const {
    const fs::path archivo = carpeta.ruta() / "paquete";
    prueba::escribir(archivo, datos);
    // Removes the signature of an earlier call, so that a failed run cannot hand back an old file
    // as if it were new.
    fs::remove(archivo.string() + ".minisig");
    // The paths and the comment go to the shell between single quotes, so the comment must not
    // contain one. -t sets the trusted comment.
    const std::string orden = "minisign -S " + std::string(legado ? "-l " : "") + "-s '" + secreta().string() +
                              "' -m '" + archivo.string() + "' -t '" + comentario + "' >/dev/null 2>&1";
    // EXPECT and not ASSERT, because ASSERT needs a function that returns void.
    EXPECT_EQ(std::system(orden.c_str()), 0);
    return prueba::leer(archivo.string() + ".minisig");
  }
};

TEST_F(ConMinisign, VerificaFirmasLegadasYConResumenDeLaHerramienta) {
  const std::string datos = std::string(
                                "\x7f"
                                "ELF",
                                4) +
                            "programa firmado por la herramienta";
  const std::string comentario = "version:10.2.0 plataforma:linux-x86_64";
  for (bool legado : {false, true}) {
    SCOPED_TRACE(legado ? "legada" : "con resumen");
    const std::string firma = firmar(datos, comentario, legado);
    // Two Base64 characters cover the first 12 bits, enough to tell the pairs apart: the second
    // letter begins with 6 in hexadecimal for d and with 4 for D.
    EXPECT_EQ(lineas_de(firma)[1].substr(0, 2), legado ? "RW" : "RU");  // "Ed" / "ED" en Base64
    auto r = verificar_firma(datos, firma, clave());
    ASSERT_TRUE(r) << r.error();
    // On success verificar_firma returns the trusted comment, already authenticated.
    // revisar_comentario takes that text, so the two checks go in this order.
    EXPECT_EQ(*r, comentario);
    EXPECT_TRUE(revisar_comentario(*r, "10.2.0", "linux-x86_64"));
    auto cambiado = verificar_firma(datos + "!", firma, clave());
    ASSERT_FALSE(cambiado);
    EXPECT_NE(cambiado.error().find("signature"), std::string::npos);
  }
  // Y el recorrido entero: manifiesto, descarga verificada e instalación.
  auto c = std::make_unique<ClienteMemoria>();
  auto* servidor = c.get();
  prueba::escribir(carpeta.ruta() / "quelma", "programa viejo");
  Actualizador a(AjustesActualizador{ENDPOINT, clave(), "passive"}, std::move(c),
                 EntornoActualizador{"10.1.3", "linux-x86_64", carpeta.ruta() / "datos", carpeta.ruta() / "quelma"});
  // Signs again, this time over the digest, because the signatures in the loop were local to it.
  servidor->respuestas[ENDPOINT] = {manifiesto("10.2.0", firmar(datos, comentario, false), PAQUETE).dump()};
  servidor->respuestas[PAQUETE] = {datos};
  ASSERT_TRUE(a.buscar());
  auto d = a.descargar();
  ASSERT_TRUE(d) << d.error();
  auto i = a.instalar();
  ASSERT_TRUE(i) << i.error();
  EXPECT_EQ(prueba::leer(carpeta.ruta() / "quelma"), datos);
}

}  // namespace

namespace {

// La mitad de la prueba que sigue, en un proceso que corre desde una copia de este programa: la
// instala dos veces sin reiniciar, como quien baja dos versiones seguidas.
constexpr const char* INSTALAR_DOS_VECES = "QUELMA_PRUEBA_INSTALAR_DOS_VECES";
// Two different contents, so the final read tells which of the two installs had the last word.
const std::string PRIMERA = std::string("\x7f") + "ELF primera";
const std::string SEGUNDA = std::string("\x7f") + "ELF segunda";

TEST(InstalarEjecutable, HijoQueSeInstalaDosVeces) {
  // In a normal run of the suite this test has nothing to do: without the variable it would
  // replace the test program itself.
  if (!std::getenv(INSTALAR_DOS_VECES)) GTEST_SKIP() << "solo corre dentro de SinRutaCambiaElProgramaQueCorre...";
  // The empty path means the running program. The second install runs only if the first one
  // succeeded.
  const bool bien = instalar_ejecutable(PRIMERA, {}) && instalar_ejecutable(SEGUNDA, {});
  // _exit does not flush the stdio buffers, so pending output is written out first.
  std::fflush(nullptr);
  ::_exit(bien ? 0 : 1);
}

// Sin ruta se cambia el programa que corre, también la segunda vez: para entonces /proc/self/exe
// ya nombra "... (deleted)", y seguirlo dejaba el programa viejo y contestaba que se instaló.
TEST(InstalarEjecutable, SinRutaCambiaElProgramaQueCorreAunqueYaSeHayaCambiadoUnaVez) {
  prueba::Carpeta carpeta{"quelma-instalar"};
  const fs::path copia = carpeta.ruta() / "pruebas_host";
  // Resolves the link to the real program and copies it. The child runs from the copy, so the
  // installs overwrite that file and not the test program.
  fs::copy_file(fs::read_symlink("/proc/self/exe"), copia);
  pid_t hijo = ::fork();
  ASSERT_GE(hijo, 0);
  if (hijo == 0) {
    ::setenv(INSTALAR_DOS_VECES, "1", 1);
    ::execl(copia.c_str(), copia.c_str(), "--gtest_filter=InstalarEjecutable.HijoQueSeInstalaDosVeces", nullptr);
    ::_exit(127);
  }
  int estado = 0;
  // Waits for the child before looking at the folder; until then the copy may still be changing.
  ASSERT_EQ(::waitpid(hijo, &estado, 0), hijo);
  ASSERT_TRUE(WIFEXITED(estado));
  // 0 means both installs succeeded, 1 that one failed and 127 that the copy could not be run. A
  // skipped test would exit with 0 as well, so the content check below is needed too.
  EXPECT_EQ(WEXITSTATUS(estado), 0);
  EXPECT_EQ(prueba::leer(copia), SEGUNDA);
  // The copy must be the one file left, without temporary or old programs beside it.
  EXPECT_EQ(prueba::nombres(carpeta.ruta()), std::set<std::string>{"pruebas_host"});
}

TEST(Actualizador, LaClaveIncorporadaSeLee) {
  // Con una firma de otra clave el error es de firma, no de una clave incorporada ilegible.
  Claves otras;
  auto r = verificar_firma("x", otras.firmar("x"), ajustes::clave_actualizaciones);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().find("clave pública mal formada"), std::string::npos) << r.error();
}

}  // namespace

namespace {

TEST(ClienteCurl, SoloHablaHttps) {
  auto cliente = cliente_http_curl();
  // Discards what arrives and reports success, so an error in these requests comes from the client
  // and not from the receiver.
  auto nada = [](std::string_view) -> Resultado<void> { return {}; };
  // Sin red: HTTP se rechaza antes de conectar; HTTPS llega a intentar la conexión.
  auto http = cliente->traer(
      PeticionHttp{"http://127.0.0.1:9/latest.json", 1024, std::chrono::milliseconds(2000)},
      [](std::optional<std::uint64_t>) {}, nada);
  ASSERT_FALSE(http);
  // curl's own wording for a protocol it will not use. It is what separates this refusal from a
  // connection that failed.
  EXPECT_NE(http.error().find("not supported"), std::string::npos) << http.error();
  auto https = cliente->traer(
      PeticionHttp{"https://127.0.0.1:9/latest.json", 1024, std::chrono::milliseconds(2000)},
      [](std::optional<std::uint64_t>) {}, nada);
  ASSERT_FALSE(https);
  // HTTPS has to fail as well, since no server is expected on that local port, but for a different
  // reason: the protocol itself was accepted.
  EXPECT_EQ(https.error().find("not supported"), std::string::npos) << https.error();
}

}  // namespace
