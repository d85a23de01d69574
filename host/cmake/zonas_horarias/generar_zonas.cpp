// Herramienta de compilación: escribe zoneinfo64.txt (fuente de genrb) con los datos de zonas
// horarias del sistema.   generar_zonas <carpeta zoneinfo> <salida.txt>
// También deja legible para genrb lo que escribe derb:   generar_zonas --citar <entrada.txt> <salida.txt>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "plataforma/zonas_icu.hpp"

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::cerr << "uso: generar_zonas <carpeta zoneinfo> <salida.txt>\n";
    return 2;
  }
  if (argc == 4 && std::string(argv[1]) == "--citar") {
    std::ifstream entrada(argv[2], std::ios::binary);
    std::ostringstream s;
    s << entrada.rdbuf();
    if (!entrada) return 1;
    std::ofstream salida(argv[3], std::ios::binary);
    salida << quelma::zonas::citar_claves(s.str());
    return salida.good() ? 0 : 1;
  }
  auto texto = quelma::zonas::generar_zoneinfo64(argv[1]);
  if (!texto) {
    std::cerr << "generar_zonas: " << texto.error() << "\n";
    return 1;
  }
  std::ofstream salida(argv[2], std::ios::binary);
  salida << *texto;
  return salida.good() ? 0 : 1;
}
