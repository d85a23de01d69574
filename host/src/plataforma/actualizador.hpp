#pragma once
// Servicio del actualizador: revisa el manifiesto por HTTPS, baja el paquete de esta plataforma a la
// carpeta de datos y comprueba su firma minisign contra la clave incorporada antes de instalar nada.
// Instalar es cambiar el ejecutable por el verificado con un rename atómico (en plataforma/linux/);
// el reinicio lo pide la interfaz. Todo lo que habla con la red pasa por ClienteHttp para que las
// pruebas sirvan bytes desde memoria.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "configuracion/configuracion.hpp"
#include "nucleo/resultado.hpp"

namespace quelma {

// Lo que anuncia el manifiesto para esta plataforma.
struct Manifiesto {
  std::string version;
  std::optional<std::string> notas;
  std::optional<std::string> fecha;
  std::string url;    // paquete, solo HTTPS
  std::string firma;  // texto del archivo de firma minisign
};

// Manifiesto JSON: {"version","notes","pub_date","platforms":{"linux-x86_64":{"url","signature"}}},
// con la firma en Base64 como la guarda la clave pública.
Resultado<Manifiesto> leer_manifiesto(std::string_view json, std::string_view plataforma);

// Versiones semánticas (MAYOR.MENOR.PARCHE[-previa][+compilación], admite una "v" delante):
// negativo, cero o positivo como a < b, a == b, a > b.
Resultado<int> comparar_versiones(std::string_view a, std::string_view b);

// Comprueba una firma minisign ("Ed" sobre los bytes, "ED" sobre su BLAKE2b-512) y la firma del
// comentario de confianza, y devuelve ese comentario. La clave es la incorporada: las líneas del
// archivo de clave en Base64. Todo error de firma lleva la palabra "signature" (la interfaz lo
// distingue por ella).
Resultado<std::string> verificar_firma(std::string_view datos, std::string_view firma, std::string_view clave_base64);

// El comentario de confianza de un paquete nombra lo que es: "version:X" y "plataforma:Y" entre
// sus palabras (separadas por espacios o tabuladores). Sin eso, un archivo que la clave firmó
// alguna vez (una versión vieja, otra plataforma) pasaría por el paquete que anuncia el manifiesto.
Resultado<void> revisar_comentario(std::string_view comentario, std::string_view version, std::string_view plataforma);

inline constexpr const char* TEXTO_DESCARGA_CANCELADA = "la descarga se canceló";

// Avance de una descarga: (0, largo anunciado) al empezar y luego (largo del trozo, largo anunciado).
using Progreso = std::function<void(std::uint64_t bytes, std::optional<std::uint64_t> total)>;

struct PeticionHttp {
  std::string url;
  std::uint64_t limite = 0;  // bytes como máximo
  std::chrono::milliseconds tiempo{30000};
  const std::atomic<bool>* cancelado = nullptr;  // al ponerse, la descarga se corta
};

// Trae una dirección por trozos. `al_empezar` recibe el largo anunciado (o nada); `trozo` puede
// cortar la descarga devolviendo un error.
class ClienteHttp {
 public:
  virtual ~ClienteHttp() = default;
  virtual Resultado<void> traer(const PeticionHttp& peticion,
                                const std::function<void(std::optional<std::uint64_t>)>& al_empezar,
                                const std::function<Resultado<void>(std::string_view)>& trozo) = 0;
};

// Cliente de libcurl: solo HTTPS (también en las redirecciones), certificado verificado.
std::unique_ptr<ClienteHttp> cliente_http_curl();

struct EntornoActualizador {
  std::string version;               // la del programa
  std::string plataforma;            // "linux-x86_64"
  std::filesystem::path carpeta;     // donde se baja el paquete (dentro de la carpeta de datos)
  std::filesystem::path ejecutable;  // el que se reemplaza al instalar; vacío: el propio
};
// Lo que depende del sistema (en plataforma/linux/): el entorno de este programa y el cambio del
// ejecutable `ejecutable` (vacío: el propio) por los bytes ya verificados de `datos`.
EntornoActualizador entorno_actualizador();
Resultado<void> instalar_ejecutable(std::string_view datos, const std::filesystem::path& ejecutable);

// Evento con el avance de la descarga: {"bytes", "total"} a la ventana que la pidió.
inline constexpr std::string_view EVENTO_PROGRESO_ACTUALIZACION = "actualizador:progreso";

inline constexpr std::uint64_t LIMITE_MANIFIESTO = 64ull * 1024;
inline constexpr std::uint64_t LIMITE_PAQUETE = 512ull * 1024 * 1024;
inline constexpr std::chrono::milliseconds TIEMPO_MANIFIESTO{30000};
inline constexpr std::chrono::milliseconds TIEMPO_PAQUETE{600000};

class Actualizador {
 public:
  explicit Actualizador(AjustesActualizador ajustes);
  Actualizador(AjustesActualizador ajustes, std::unique_ptr<ClienteHttp> cliente, EntornoActualizador entorno);
  ~Actualizador();

  const AjustesActualizador& ajustes() const { return ajustes_; }

  // Cada una bloquea hasta terminar y contesta el JSON de su resultado o el texto del error.
  // buscar: null o {"version","notas","fecha"}; descargar e instalar: null.
  Resultado<std::string> buscar();
  Resultado<std::string> descargar(const Progreso& progreso = {});
  Resultado<std::string> instalar();

  // Corre `trabajo` en un hilo que es del actualizador: al destruirse corta la descarga en curso y
  // espera cada hilo, así ninguno usa el actualizador después. Falla si no se pudo crear el hilo.
  Resultado<void> lanzar(std::function<void()> trabajo);

 private:
  AjustesActualizador ajustes_;
  std::unique_ptr<ClienteHttp> cliente_;
  EntornoActualizador entorno_;
  std::mutex mutex_;
  bool ocupado_ = false;  // una descarga o instalación a la vez
  std::optional<Manifiesto> encontrada_;
  std::optional<std::filesystem::path> descargado_;  // paquete ya verificado
  std::string firma_descargado_;
  std::string version_descargado_;
  std::atomic<bool> cancelado_{false};
  struct Hilo {
    std::thread hilo;
    std::shared_ptr<std::atomic<bool>> terminado;
  };
  std::mutex mutex_hilos_;
  std::vector<Hilo> hilos_;
};

}  // namespace quelma
