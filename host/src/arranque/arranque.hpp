#pragma once

namespace quelma {

// Arma la aplicación, corre el bucle de eventos y devuelve el código de salida.
int run(int argc, char** argv);

}  // namespace quelma
