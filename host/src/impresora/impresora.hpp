#pragma once
// Impresoras y trabajos RAW: el host no sabe de tickets, solo lleva bytes a una cola.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "nucleo/resultado.hpp"
#include "plataforma/impresion.hpp"

namespace quelma::impresora {

using Impresora = plataforma::InfoImpresora;

// Nombre de todo trabajo; también la marca con que se hallan los trabajos viejos.
inline constexpr std::string_view NOMBRE_DOCUMENTO = "Ticket Quelma";
inline constexpr std::size_t MAXIMO_BYTES = 4'194'304;
inline constexpr std::size_t TRABAJOS_REVISADOS = 256;
inline constexpr std::string_view TEXTO_NO_SE_IMPRIMIO =
    "No se imprimió. La impresora está apagada, desconectada o sin configurar.";

struct Espera {
  std::chrono::milliseconds base{10'000};
  std::chrono::milliseconds intervalo{200};
};

// 10 s más 1 ms por cada 40 bytes enteros.
std::chrono::milliseconds plazo_trabajo(std::size_t bytes, const Espera& espera = {});

Resultado<std::vector<Impresora>> leer_impresoras(plataforma::ColaImpresion& cola);
nlohmann::json serializar_impresora(const Impresora& impresora);

// Los textos de los argumentos, en su orden, antes de tocar la cola.
Resultado<void> revisar_trabajo(std::string_view impresora, std::size_t bytes);

// Un trabajo completo bajo el candado de impresión: abrir, limpiar trabajos viejos, enviar y
// esperar a que la cola diga que se imprimió. Nunca toma el candado de la base de datos.
Resultado<void> enviar_a_impresora(plataforma::ColaImpresion& cola, const std::string& impresora,
                                   std::span<const std::uint8_t> datos, const Espera& espera = {});

// El cuerpo de imprimir_crudo sobre una cola dada (corre en un hilo bloqueante).
Resultado<void> imprimir_crudo_bloqueante(plataforma::ColaImpresion& cola, const nlohmann::json& args,
                                          const Espera& espera = {});

}  // namespace quelma::impresora
