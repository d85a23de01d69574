#pragma once
// Ayudas comunes de las pruebas del host: carpetas temporales, variables de entorno y archivos
// leídos o escritos por fuera del código que se prueba. Carpeta y Entorno viven enteras aquí
// para que las mediciones de bench/ puedan usarlas sin enlazar nada más.
#include <sqlite3.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

namespace quelma::prueba {

// Una carpeta temporal nueva que se borra, con todo lo que tenga, al terminar.
class Carpeta {
 public:
  explicit Carpeta(std::string_view prefijo = "quelma-prueba") {
    std::string plantilla = (std::filesystem::temp_directory_path() / (std::string(prefijo) + "-XXXXXX")).string();
    if (!mkdtemp(plantilla.data())) throw std::runtime_error("mkdtemp");
    ruta_ = plantilla;
  }
  ~Carpeta() {
    std::error_code ec;
    std::filesystem::remove_all(ruta_, ec);
  }
  Carpeta(const Carpeta&) = delete;
  Carpeta& operator=(const Carpeta&) = delete;

  const std::filesystem::path& ruta() const { return ruta_; }

 private:
  std::filesystem::path ruta_;
};

// Cambia una variable de entorno mientras vive; un valor nulo la quita.
class Entorno {
 public:
  Entorno(const char* nombre, const char* valor) : nombre_(nombre) {
    if (const char* v = std::getenv(nombre)) antes_ = v;
    if (valor)
      setenv(nombre, valor, 1);
    else
      unsetenv(nombre);
  }
  Entorno(const char* nombre, const std::string& valor) : Entorno(nombre, valor.c_str()) {}
  ~Entorno() {
    if (antes_)
      setenv(nombre_.c_str(), antes_->c_str(), 1);
    else
      unsetenv(nombre_.c_str());
  }
  Entorno(const Entorno&) = delete;
  Entorno& operator=(const Entorno&) = delete;

 private:
  std::string nombre_;
  std::optional<std::string> antes_;
};

// El contenido entero de un archivo (vacío si no se puede leer).
std::string leer(const std::filesystem::path& p);

// Crea o reemplaza un archivo con ese contenido, byte por byte.
void escribir(const std::filesystem::path& p, const std::string& contenido = "x");

// Los nombres de las entradas de una carpeta (ninguno si no existe).
std::set<std::string> nombres(const std::filesystem::path& carpeta);

// Pone la fecha de modificación de un archivo a ahora más el desplazamiento.
void fechar(const std::filesystem::path& p, std::filesystem::file_time_type::duration desplazamiento);

// La primera columna de la primera fila de una consulta como texto: "NULL" si es nula,
// "(ninguna)" si no hay filas y "(error)" si la consulta no se puede preparar.
std::string valor(sqlite3* base, const std::string& sql);

// Lo mismo con una conexión aparte, de solo lectura, sobre el archivo.
std::string valor(const std::filesystem::path& archivo, const std::string& sql);

// Corre un guion con una conexión aparte sobre el archivo; si falla lanza el texto del motor.
void ejecutar(const std::filesystem::path& archivo, const std::string& sql);

}  // namespace quelma::prueba
