// Las capas del host: fuera de plataforma/gtk y plataforma/linux ningún archivo incluye las
// bibliotecas de ventanas, impresión o secretos, así que los comandos no dependen del sistema.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

TEST(Capas, SoloLasImplementacionesIncluyenLasBibliotecasDelSistema) {
  const fs::path src = fs::path(QUELMA_FUENTES_DIR) / "src";
  const std::vector<std::string> prohibidas = {"<gtk/",  "<gdk/",       "<webkit2/", "<libsoup/", "<jsc/",
                                               "<cups/", "<libsecret/", "<glib",     "<gio/",     "<curl/"};
  const std::vector<fs::path> permitidas = {src / "plataforma" / "gtk", src / "plataforma" / "linux", src / "arranque"};
  int revisados = 0;
  for (const auto& e : fs::recursive_directory_iterator(src)) {
    if (!e.is_regular_file()) continue;
    const auto ext = e.path().extension();
    if (ext != ".cpp" && ext != ".hpp") continue;
    bool dentro = false;
    // The added slash makes the match stop at a folder boundary: src/arranque/x.cpp is let
    // through, while a sibling such as src/arranque2/x.cpp is still checked.
    for (const auto& p : permitidas)
      if (e.path().string().starts_with(p.string() + "/")) dentro = true;
    if (dentro) continue;
    ++revisados;
    std::ifstream f(e.path());
    std::string linea;
    for (int n = 1; std::getline(f, linea); ++n) {
      if (!linea.starts_with("#include <")) continue;
      for (const auto& b : prohibidas)
        EXPECT_FALSE(linea.starts_with("#include " + b))
            << e.path().lexically_relative(src) << ":" << n << ": " << linea;
    }
  }
  // Without this floor, a tree holding almost no sources would pass without having checked
  // anything.
  EXPECT_GT(revisados, 20) << "no se encontraron las fuentes en " << src;
}

}  // namespace
