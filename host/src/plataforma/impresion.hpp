#pragma once
// Cola de impresión del sistema: destinos, trabajos RAW, su estado y su cancelación.
// Los cuerpos de comando solo ven esta interfaz; la implementación de cada sistema vive aparte.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "nucleo/resultado.hpp"

namespace quelma::plataforma {

// Un destino tal como lo da el sistema. Los textos ya vienen en UTF-8 válido (o vacíos).
struct InfoImpresora {
  std::string nombre;
  std::string driver;  // marca y modelo
  std::string puerto;  // dirección del dispositivo, sin usuario ni contraseña
  bool predeterminada = false;
  bool sin_conexion = false;
};

struct TrabajoEnCola {
  int id = 0;
  std::string documento;
};

enum class EstadoTrabajo {
  activo,        // en espera o imprimiéndose
  impreso,       // terminado
  fallido,       // retenido, detenido, cancelado, abortado, o la impresora detenida o sin conexión
  desaparecido,  // ya no está en la cola: cuenta como impreso
  sin_lectura,   // no se pudo preguntar; se vuelve a intentar
};

struct Escritura {
  std::size_t escritos = 0;
  std::string error;  // vacío cuando se escribió todo
};

// Una impresora abierta. Se cierra al destruirse (y un fallo al cerrar se ignora).
class ImpresoraAbierta {
 public:
  virtual ~ImpresoraAbierta() = default;
  // Trabajos pendientes de la impresora, hasta `maximo`; un fallo da la lista vacía.
  virtual std::vector<TrabajoEnCola> trabajos_pendientes(std::size_t maximo) = 0;
  virtual bool cancelar(int trabajo) = 0;
  // Los errores son el texto del sistema: "mensaje (0xCÓDIGO)".
  virtual Resultado<int> crear_trabajo(std::string_view documento) = 0;
  virtual Resultado<void> iniciar_documento(int trabajo, std::string_view documento) = 0;
  virtual Escritura escribir(std::span<const std::uint8_t> datos) = 0;
  virtual Resultado<void> terminar_documento() = 0;
  virtual EstadoTrabajo estado(int trabajo) = 0;
};

class ColaImpresion {
 public:
  virtual ~ColaImpresion() = default;
  // En el orden del sistema. Error: el texto del sistema.
  virtual Resultado<std::vector<InfoImpresora>> listar() = 0;
  virtual Resultado<std::unique_ptr<ImpresoraAbierta>> abrir(const std::string& nombre) = 0;
};

// La cola del sistema (CUPS en Linux).
ColaImpresion& cola_del_sistema();

}  // namespace quelma::plataforma
