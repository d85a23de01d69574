// Punto de entrada de la aplicación: solo el arranque.
#include "arranque/arranque.hpp"

int main(int argc, char** argv) { return quelma::run(argc, argv); }
