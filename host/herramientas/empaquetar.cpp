// Herramienta de compilación: convierte una carpeta en una tabla C++.
//   empaquetar archivos    DIR SALIDA.cpp  -> archivos de la interfaz comprimidos con Brotli
//   empaquetar migraciones DIR SALIDA.cpp  -> NNN.sql tal cual, ordenados por versión
#include <brotli/encode.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

// Turns the files under a folder into C++ source text that defines a constant table. The folder is
// walked once and its paths sorted; the chosen mode then writes one byte array per file, followed
// by a table that refers to those arrays by index. Interface files pass through Brotli first,
// while migrations are embedded as read and must be numbered 1, 2, 3 without gaps. The text is
// built in memory and reaches the output path at the end, so a run that stops on an error leaves
// the earlier output as it was.
static std::string leer(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

static void escribir_bytes(std::ostream& o, const std::string& nombre, const std::string& datos) {
  o << "alignas(16) const unsigned char " << nombre << "[] = {";
  for (size_t i = 0; i < datos.size(); ++i) {
    if (i % 24 == 0) o << "\n";
    // The inner cast keeps a signed char from being sign-extended: byte 0xFF prints as 255, not
    // 4294967295. The outer one makes the stream print a number instead of a character.
    o << static_cast<unsigned>(static_cast<unsigned char>(datos[i])) << ",";
  }
  // C++ has no zero-length arrays, so empty data still gets one element.
  if (datos.empty()) o << "0";
  o << "};\n";
}

static std::string comprimir(const std::string& datos) {
  // tam goes in as the capacity of the buffer and comes out as the number of bytes written, which
  // the resize below relies on. The library returns 0 when the bound does not fit in size_t.
  size_t tam = BrotliEncoderMaxCompressedSize(datos.size());
  if (tam == 0) tam = datos.size() + 1024;
  std::string salida(tam, '\0');
  if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, datos.size(),
                             reinterpret_cast<const uint8_t*>(datos.data()), &tam,
                             reinterpret_cast<uint8_t*>(salida.data()))) {
    std::cerr << "empaquetar: falló la compresión\n";
    std::exit(1);
  }
  salida.resize(tam);
  return salida;
}

static std::string literal(const std::string& s) {
  std::string r = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') r += '\\';
    r += c;
  }
  return r + "\"";
}

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "uso: empaquetar archivos|migraciones DIR SALIDA\n";
    return 2;
  }
  std::string modo = argv[1];
  fs::path dir = argv[2];
  std::vector<fs::path> rutas;
  for (auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file()) rutas.push_back(e.path());
  // Directory iteration has no set order. Sorting makes equal input give equal text, which the
  // comparison at the end needs.
  std::sort(rutas.begin(), rutas.end());

  std::ostringstream o;
  o << "// Generado por empaquetar: no editar.\n#include <cstddef>\n#include <span>\n#include <string_view>\n";
  if (modo == "archivos") {
    o << "#include \"configuracion/archivos.hpp\"\nnamespace {\n";
    size_t i = 0;
    for (auto& r : rutas) escribir_bytes(o, "a" + std::to_string(i++), comprimir(leer(r)));
    o << "const quelma::ArchivoEmbebido tabla[] = {\n";
    i = 0;
    for (auto& r : rutas) {
      std::string ruta = "/" + fs::relative(r, dir).generic_string();
      // sizeof gives the compressed length, file_size the original one. The index i must follow
      // the same order as the loop that wrote the arrays.
      o << "  {" << literal(ruta) << ", {a" << i << ", sizeof(a" << i << ")}, " << fs::file_size(r) << "},\n";
      ++i;
    }
    o << "};\n}  // namespace\nnamespace quelma {\nstd::span<const ArchivoEmbebido> archivos_embebidos() { return "
         "tabla; }\n}\n";
  } else if (modo == "migraciones") {
    o << "#include \"migraciones/migraciones.hpp\"\nnamespace {\n";
    std::vector<std::pair<int, fs::path>> sql;
    // The version is the number at the start of the name: 007.sql gives 7.
    for (auto& r : rutas)
      if (r.extension() == ".sql") sql.emplace_back(std::stoi(r.stem().string()), r);
    std::sort(sql.begin(), sql.end());
    for (size_t k = 0; k < sql.size(); ++k) {
      // With versions 1, 2, 4 the third turn expects 3, finds 4 and stops. A repeated number stops
      // here too.
      if (sql[k].first != static_cast<int>(k + 1)) {
        std::cerr << "empaquetar: falta la migración " << (k + 1) << "\n";
        return 1;
      }
      escribir_bytes(o, "m" + std::to_string(k), leer(sql[k].second));
    }
    o << "const quelma::Migracion tabla[] = {\n";
    for (size_t k = 0; k < sql.size(); ++k)
      o << "  {" << sql[k].first << ", std::string_view(reinterpret_cast<const char*>(m" << k << "), "
        << fs::file_size(sql[k].second) << ")},\n";
    // Placeholder row so the array is not empty; the span written below has length 0 and hides it.
    if (sql.empty()) o << "  {0, {}},\n";
    o << "};\n}  // namespace\nnamespace quelma {\nstd::span<const Migracion> migraciones() { return std::span(tabla, "
      << sql.size() << "); }\n}\n";
  } else {
    std::cerr << "empaquetar: modo desconocido " << modo << "\n";
    return 2;
  }
  // Solo reescribe si cambió, para no recompilar de más.
  fs::path salida = argv[3];
  fs::create_directories(salida.parent_path());
  std::string nuevo = o.str();
  if (fs::exists(salida) && leer(salida) == nuevo) return 0;
  std::ofstream(salida, std::ios::binary) << nuevo;
  return 0;
}
