#pragma once
#include <string>
#include <vector>

namespace quelma {

// Arma la aplicación, corre el bucle de eventos y devuelve el código de salida.
int run(int argc, char** argv);

// Arranque para pruebas de punta a punta: pide la bandera --automation y QUELMA_AUTOMATIZACION=1.
bool arranque_automatizado(const std::vector<std::string>& argumentos, const char* variable);

// Carpeta de los archivos de zonas horarias de ICU junto al ejecutable, si existe.
std::string carpeta_zonas_icu();

}  // namespace quelma
