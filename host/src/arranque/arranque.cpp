#include "arranque/arranque.hpp"

#include <gtk/gtk.h>

#include <iostream>

namespace quelma {

// Provisional: la ventana y la vista web llegan con el arranque completo.
int run(int argc, char** argv) {
  if (!gtk_init_check(&argc, &argv)) {
    std::cerr << "no se pudo iniciar Quelma: no hay pantalla\n";
    return 1;
  }
  return 0;
}

}  // namespace quelma
