/*
 * Pins down the configuration built into the program: window settings, content policies,
 * per-window permissions, link opening and embedded files. The configuration tests take a fresh
 * context from `contexto_generado()` and query it, with the values in `ajustes` as the yardstick
 * for whatever depends on the build profile. The context can also be generated with a local port,
 * which swaps the cloud origins inside both policies. The last two tests need no context: they
 * look files up by path and compare the decompressed bytes with the folder at `QUELMA_DIST_DIR`.
 */
#include "configuracion/configuracion.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "ajustes.hpp"
#include "apoyo/comun.hpp"
#include "configuracion/archivos.hpp"

using namespace quelma;
namespace fs = std::filesystem;
using quelma::prueba::leer;

TEST(Configuracion, Identidad) {
  auto c = contexto_generado();
  // Stops the test here on failure, because the lines below dereference the result.
  ASSERT_TRUE(c);
  EXPECT_EQ(c->producto, "Quelma");
  EXPECT_EQ(c->version, "10.1.3");
  EXPECT_TRUE(c->identificador.ends_with(".quelma"));
  EXPECT_EQ(c->principal.etiqueta, "main");
  EXPECT_EQ(c->principal.titulo, "Quelma");
  EXPECT_EQ(c->principal.ancho, 1024);
  EXPECT_EQ(c->principal.alto, 768);
  EXPECT_EQ(c->principal.ancho_minimo, 800);
  EXPECT_EQ(c->principal.alto_minimo, 600);
  EXPECT_TRUE(c->principal.maximizada);
  EXPECT_TRUE(c->principal.centrada);
  EXPECT_FALSE(c->principal.visible);
  EXPECT_FALSE(c->principal.marco_nativo);
  EXPECT_EQ(c->actualizador.clave_publica.size(), 152u);
  EXPECT_TRUE(c->actualizador.endpoint.starts_with("https://"));
  EXPECT_TRUE(c->actualizador.endpoint.ends_with("/quelma/latest.json"));
  EXPECT_EQ(c->actualizador.modo_instalacion, "passive");
}

TEST(Configuracion, PoliticaDeContenidoEnOrden) {
  auto c = *contexto_generado();
  std::string csp = c.texto_csp();
  std::vector<std::string> directivas;
  for (auto& [d, f] : c.csp) directivas.push_back(d);
  // Compares sequences, not sets: reordering the directives fails even if their sources stay the
  // same.
  EXPECT_EQ(directivas, (std::vector<std::string>{"default-src", "connect-src", "script-src", "frame-src", "img-src",
                                                  "style-src"}));
  // The prefix ends right after the cloud origin, so development origins appended behind it do not
  // break this check.
  EXPECT_TRUE(csp.starts_with("default-src 'self'; connect-src 'self' " + std::string(ajustes::nube))) << csp;
  EXPECT_NE(csp.find("img-src 'self' data:; style-src 'self' 'unsafe-inline'"), std::string::npos) << csp;
  // Los orígenes locales los agrega solo un perfil de desarrollo, y solo a connect-src.
  auto conexiones = std::find_if(c.csp.begin(), c.csp.end(), [](auto& p) { return p.first == "connect-src"; });
  std::vector<std::string> esperadas = {"'self'", ajustes::nube};
  // Order counts here too: 'self', then the cloud, then the development origins as the function
  // returns them.
  for (auto& o : origenes_de_desarrollo()) esperadas.push_back(o);
  EXPECT_EQ(conexiones->second, esperadas);
  // With development origins or a cloud without HTTPS, the policy would legitimately contain some
  // of these texts. Searching for "http:" does not trip over "https:", since an "s" follows "http"
  // there.
  if (origenes_de_desarrollo().empty() && std::string_view(ajustes::nube).starts_with("https://")) {
    // La compilación de entrega no sirve a un servidor de desarrollo ni a esquemas que nadie usa.
    for (const char* ajeno : {"localhost", "127.0.0.1", "ipc:", "asset:", "http:"})
      EXPECT_EQ(csp.find(ajeno), std::string::npos) << ajeno << " en " << csp;
  }
  EXPECT_EQ(csp.find("font-src"), std::string::npos);
  // frame-src solo admite al proveedor (por HTTPS en el perfil de lanzamiento), y solo en registro.html.
  auto frame =
      std::find_if(c.csp_registro.begin(), c.csp_registro.end(), [](auto& p) { return p.first == "frame-src"; });
  ASSERT_EQ(frame->second, std::vector<std::string>{ajustes::verificacion_script});
  if (std::string_view(ajustes::nube).starts_with("https://")) EXPECT_TRUE(frame->second[0].starts_with("https://"));
}

// La ventana principal tiene todos los comandos: su página no admite el guion ni el marco del proveedor.
TEST(Configuracion, ElGuionDeVerificacionSoloEnRegistro) {
  auto c = *contexto_generado();
  const std::string proveedor = ajustes::verificacion_script;
  const std::string principal = c.texto_csp();
  const std::string registro = c.texto_csp_registro();
  // The closing semicolons are part of the searched text, so an extra source after 'self' or
  // 'none' would fail.
  EXPECT_NE(principal.find("script-src 'self'; frame-src 'none';"), std::string::npos) << principal;
  EXPECT_NE(registro.find("script-src 'self' " + proveedor + "; frame-src " + proveedor + ";"), std::string::npos)
      << registro;
  // Lo demás es igual en las dos: también la página principal habla con la nube.
  EXPECT_EQ(principal.substr(0, principal.find("script-src")), registro.substr(0, registro.find("script-src")));
  // Together with the comparison of everything before script-src, this leaves only script-src and
  // frame-src free to differ between the two pages.
  EXPECT_EQ(principal.substr(principal.find("img-src")), registro.substr(registro.find("img-src")));
  EXPECT_NE(principal.find(std::string("connect-src 'self'")), std::string::npos);
  EXPECT_NE(principal.find(ajustes::nube), std::string::npos);
  // Y la ventana de registro no llama ningún comando.
  for (auto nombre : nombres_comandos()) EXPECT_FALSE(c.admite_comando("registro", nombre)) << nombre;
}

// Una prueba de punta a punta con su nube local: la nube y la verificación pasan a ese puerto en las
// dos políticas; sin puerto todo queda como se compiló.
TEST(Configuracion, LaNubeDeUnaPruebaReemplazaALaCompilada) {
  auto compilada = *contexto_generado();
  EXPECT_EQ(compilada.nube_de_prueba, "");
  auto c = *contexto_generado(std::uint16_t{45678});
  const std::string local = "http://127.0.0.1:45678";
  EXPECT_EQ(c.nube_de_prueba, local);
  auto esperada = compilada.texto_csp_registro();
  // Builds the expected policy by plain text replacement on the compiled one. Each search resumes
  // after the inserted origin, so replaced text is not scanned again.
  for (const std::string& compilado : {std::string(ajustes::nube), std::string(ajustes::verificacion_script)})
    for (auto i = esperada.find(compilado); i != std::string::npos; i = esperada.find(compilado, i + local.size()))
      esperada.replace(i, compilado.size(), local);
  EXPECT_EQ(c.texto_csp_registro(), esperada);
  EXPECT_NE(c.texto_csp().find("connect-src 'self' " + local), std::string::npos) << c.texto_csp();
  EXPECT_EQ(c.texto_csp().find(ajustes::nube), std::string::npos) << c.texto_csp();
}

// The result has two layers: an error for bad text, and an optional inside the success. A null
// pointer or empty text is a success without a port, while accepted ports run from 1 to 65535.
TEST(Configuracion, ElPuertoDeLaNubeDeUnaPrueba) {
  EXPECT_EQ(puerto_nube_de_prueba(nullptr).value(), std::nullopt);
  EXPECT_EQ(puerto_nube_de_prueba("").value(), std::nullopt);
  EXPECT_EQ(puerto_nube_de_prueba("1").value(), std::uint16_t{1});
  EXPECT_EQ(puerto_nube_de_prueba("65535").value(), std::uint16_t{65535});
  // 65536 is the first value that no longer fits in 16 bits; cut down it would become 0. "80a" and
  // " 80" require the whole text to be digits, without a tail or leading space.
  for (const char* malo : {"0", "65536", "123456", "80a", "-1", " 80", "http://127.0.0.1:80"}) {
    auto r = puerto_nube_de_prueba(malo);
    ASSERT_FALSE(r) << malo;
    EXPECT_EQ(r.error(), std::string("QUELMA_NUBE_LOCAL no es un puerto: ") + malo);
  }
}

TEST(Configuracion, PermisosDeVentanas) {
  auto c = *contexto_generado();
  // The permission name is a prefix plus the command with underscores turned into hyphens:
  // abrir_base gives allow-abrir-base.
  EXPECT_EQ(permiso_permitir("abrir_base"), "allow-abrir-base");
  EXPECT_EQ(permiso_negar("borrar_base"), "deny-borrar-base");
  EXPECT_EQ(permiso_permitir("listar_impresoras"), "allow-listar-impresoras");
  namespace op = operaciones;
  for (auto o : {op::emitir_a, op::cerrar, op::minimizar, op::alternar_maximizar, op::arrastrar, op::esta_maximizada})
    EXPECT_TRUE(c.admite_operacion("registro", o)) << o;
  // The registration window may use emitir_a but not emitir, so the two must remain separate
  // permissions.
  for (auto o : {op::escuchar, op::emitir, op::mostrar, op::crear_ventana, op::abrir_url, op::dialogo_abrir})
    EXPECT_FALSE(c.admite_operacion("registro", o)) << o;
  for (auto o : {op::mostrar, op::crear_ventana, op::escuchar, op::dialogo_guardar, op::reiniciar})
    EXPECT_TRUE(c.admite_operacion("main", o)) << o;
  // La principal no puede terminar el proceso ni abrir cuadros de mensaje.
  EXPECT_FALSE(c.admite_operacion("main", "proceso:salir"));
  EXPECT_FALSE(c.admite_operacion("main", "dialogo:mensaje"));
  EXPECT_FALSE(c.admite_operacion("main", "actualizador:descargar_e_instalar"));
}

TEST(Configuracion, AbridorDeEnlacesSoloMensajeriaPorHttps) {
  auto c = *contexto_generado();
  const std::string h = c.anfitrion_mensajeria;
  // The host comes from the context, so the cases follow the configured value. Comparing only the
  // start of the URL would accept ".otro.example" and "@otro.example" after the host; in the
  // latter, the text before "@" is user information and the real host is otro.example. The scheme
  // matches in any letter case, but a user, an explicit port or a space is refused.
  struct {
    std::string url;
    bool admitida;
  } casos[] = {
      {"https://" + h + "/5215512345678?text=Hola", true},
      {"https://" + h, true},
      {"HTTPS://" + h + "/x", true},
      {"http://" + h + "/5215512345678", false},
      {"https://otro.example/" + h, false},
      {"https://" + h + ".otro.example/", false},
      {"https://" + h + "@otro.example/", false},
      {"https://usuario@" + h + "/", false},
      {"https://" + h + ":8443/", false},
      {"https://" + h + "/a b", false},
      {"javascript:alert(1)", false},
  };
  for (auto& k : casos) EXPECT_EQ(c.admite_url("main", k.url), k.admitida) << k.url;
  // Uses a URL of the admitted form, so the refusal comes from the window and not from the
  // address.
  EXPECT_FALSE(c.admite_url("registro", "https://" + h + "/1"));
}

TEST(ArchivosEmbebidos, BusquedaConRespaldos) {
  ASSERT_NE(buscar_archivo("/index.html"), nullptr);
  EXPECT_EQ(buscar_archivo("")->ruta, "/index.html");
  EXPECT_EQ(buscar_archivo("/registro")->ruta, "/registro.html");
  // An unknown path yields the main page rather than null, so a non-null result does not prove
  // that the requested file exists.
  EXPECT_EQ(buscar_archivo("/no/existe.js")->ruta, "/index.html");
  EXPECT_EQ(buscar_archivo("/")->ruta, "/index.html");
}

TEST(ArchivosEmbebidos, CadaArchivoSeDescomprimeALosBytesCompilados) {
  fs::path dist = QUELMA_DIST_DIR;
  size_t n = 0;
  for (auto& e : fs::recursive_directory_iterator(dist)) {
    if (!e.is_regular_file()) continue;
    std::string ruta = "/" + fs::relative(e.path(), dist).generic_string();
    auto* a = buscar_archivo(ruta);
    ASSERT_NE(a, nullptr) << ruta;
    // Needed because of the fallback to /index.html: a file left out of the embedded set would
    // still return an entry, but with another path.
    EXPECT_EQ(a->ruta, ruta);
    EXPECT_EQ(descomprimir(*a), leer(e.path())) << ruta;
    ++n;
  }
  // The loop proves that each file on disk is embedded; equal counts cover the other direction,
  // exposing embedded entries with no file in the folder.
  EXPECT_EQ(n, archivos_embebidos().size());
  EXPECT_EQ(tipo_mime("/assets/a.js"), "text/javascript; charset=utf-8");
  EXPECT_EQ(tipo_mime("/x.woff2"), "font/woff2");
}
