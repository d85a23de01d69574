#pragma once
// Una conexión SQLite con su caché de sentencias preparadas. Sin candado propio: quien la use
// debe tenerla en exclusiva (la conexión compartida vive dentro del candado de BaseDatos).
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "nucleo/resultado.hpp"

struct sqlite3;
struct sqlite3_stmt;

namespace quelma {

class Conexion;
struct EstadoConexion;

// Respuesta a SQL de la página que el host no permite.
inline constexpr const char* TEXTO_NO_AUTORIZADA =
    "Sentencia no permitida: ATTACH, DETACH, VACUUM, BEGIN, COMMIT, SAVEPOINT y los pragmas que escriben "
    "solo los usa el host";

// Sentencias guardadas por conexión; al pasar de este número se descarta la usada hace más tiempo.
inline constexpr std::size_t CAPACIDAD_CACHE_SENTENCIAS = 16;

// Una sentencia prestada por la caché. Mientras está prestada nadie más la usa; al destruirse se
// reinicia, suelta sus valores y vuelve a la caché como la más reciente.
class SentenciaPreparada {
 public:
  SentenciaPreparada(SentenciaPreparada&& otra) noexcept;
  SentenciaPreparada& operator=(SentenciaPreparada&&) = delete;
  SentenciaPreparada(const SentenciaPreparada&) = delete;
  ~SentenciaPreparada();

  sqlite3_stmt* get() const { return sentencia_; }

 private:
  friend class Conexion;
  SentenciaPreparada(EstadoConexion* estado, std::string sql, sqlite3_stmt* sentencia)
      : estado_(estado), sql_(std::move(sql)), sentencia_(sentencia) {}

  EstadoConexion* estado_;
  std::string sql_;
  sqlite3_stmt* sentencia_;
};

class Conexion {
 public:
  // Abre `ruta` con las banderas de sqlite3_open_v2. El error es el texto del motor.
  static Resultado<Conexion> abrir(const std::filesystem::path& ruta, int banderas);

  Conexion(Conexion&&) noexcept;
  Conexion& operator=(Conexion&&) noexcept;
  Conexion(const Conexion&) = delete;
  Conexion& operator=(const Conexion&) = delete;
  ~Conexion();  // finaliza las sentencias de la caché y cierra

  sqlite3* get() const;

  // Prepara `sql` de la página (exactamente una sentencia) o la toma de la caché. Se prepara con
  // el autorizador que rehúsa ATTACH, DETACH, VACUUM, transacciones y pragmas que escriben.
  // Un texto con más de una sentencia, o sin ninguna, es un error; lo que siga a la sentencia puede ser solo espacios,
  // comentarios y puntos y comas.
  Resultado<SentenciaPreparada> preparar(std::string_view sql);

  // Corre un guion completo con sqlite3_exec; el error es el texto del motor.
  Resultado<void> ejecutar(const char* sql);

  // Cuántas sentencias guarda la caché (las prestadas no cuentan).
  std::size_t sentencias_en_cache() const;

 private:
  explicit Conexion(sqlite3* base);
  std::unique_ptr<EstadoConexion> estado_;  // en el montón: las prestadas apuntan a él
};

// Texto del último error del motor en esta conexión.
std::string error_motor(sqlite3* base);

}  // namespace quelma
