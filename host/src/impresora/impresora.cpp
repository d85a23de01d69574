#include "impresora/impresora.hpp"

#include "comandos/argumentos.hpp"

#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

namespace quelma::impresora {

namespace {

// Serializa los trabajos de todo el proceso; no protege datos.
std::mutex candado_impresion;

// Espacio en blanco de Unicode (el que quita un recorte de texto).
bool es_blanco(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

bool solo_blancos(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    auto c = static_cast<unsigned char>(s[i]);
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : 4;
    if (i + n > s.size()) return false;
    char32_t cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
    for (std::size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    if (!es_blanco(cp)) return false;
    i += n;
  }
  return true;
}

void limpiar_trabajos_viejos(plataforma::ImpresoraAbierta& impresora) {
  // Lo que no se pueda leer o cancelar aquí no detiene el trabajo nuevo.
  for (const auto& t : impresora.trabajos_pendientes(TRABAJOS_REVISADOS))
    if (t.documento == NOMBRE_DOCUMENTO) impresora.cancelar(t.id);
}

}  // namespace

std::chrono::milliseconds plazo_trabajo(std::size_t bytes, const Espera& espera) {
  return espera.base + std::chrono::milliseconds(bytes / 40);
}

Resultado<std::vector<Impresora>> leer_impresoras(plataforma::ColaImpresion& cola) {
  auto lista = cola.listar();
  if (!lista) return fallo("No se pudo leer la lista de impresoras: " + lista.error());
  return std::move(*lista);
}

nlohmann::json serializar_impresora(const Impresora& i) {
  return {{"nombre", i.nombre},
          {"driver", i.driver},
          {"puerto", i.puerto},
          {"predeterminada", i.predeterminada},
          {"sinConexion", i.sin_conexion}};
}

Resultado<void> revisar_trabajo(std::string_view impresora, std::size_t bytes) {
  if (solo_blancos(impresora)) return fallo("Falta el nombre de la impresora");
  if (bytes == 0 || bytes > MAXIMO_BYTES)
    return fallo("Tamaño de ticket no válido: " + std::to_string(bytes) + " bytes");
  return {};
}

Resultado<void> enviar_a_impresora(plataforma::ColaImpresion& cola, const std::string& nombre,
                                   std::span<const std::uint8_t> datos, const Espera& espera) {
  // Un candado std::mutex se libera también si algo lanza: nunca queda tomado.
  std::lock_guard candado(candado_impresion);

  // La impresora abierta se cierra al salir de aquí por cualquier camino.
  auto abierta = cola.abrir(nombre);
  if (!abierta) return fallo("No se encontró la impresora \"" + nombre + "\": " + abierta.error());
  auto& impresora = **abierta;

  // Tickets que quedaron de fallas anteriores no deben salir por sorpresa cuando vuelva la impresora.
  limpiar_trabajos_viejos(impresora);

  auto trabajo = impresora.crear_trabajo(NOMBRE_DOCUMENTO);
  if (!trabajo) return fallo("La impresora no aceptó el trabajo: " + trabajo.error());
  int id = *trabajo;

  if (auto inicio = impresora.iniciar_documento(id, NOMBRE_DOCUMENTO); !inicio) {
    impresora.cancelar(id);
    return fallo("No se pudo iniciar la página: " + inicio.error());
  }

  auto escritura = impresora.escribir(datos);
  if (!escritura.error.empty() || escritura.escritos < datos.size()) {
    (void)impresora.terminar_documento();
    impresora.cancelar(id);
    return fallo("Se enviaron " + std::to_string(escritura.escritos) + " de " + std::to_string(datos.size()) +
                 " bytes: " + escritura.error);
  }

  if (auto fin = impresora.terminar_documento(); !fin) {
    impresora.cancelar(id);
    return fallo("La impresora no aceptó el trabajo: " + fin.error());
  }

  // El estado del propio trabajo decide; lo que no termina a tiempo se quita de la cola.
  auto limite = std::chrono::steady_clock::now() + plazo_trabajo(datos.size(), espera);
  for (;;) {
    switch (impresora.estado(id)) {
      case plataforma::EstadoTrabajo::impreso:
      case plataforma::EstadoTrabajo::desaparecido:
        return {};
      case plataforma::EstadoTrabajo::fallido:
        impresora.cancelar(id);
        return fallo(std::string(TEXTO_NO_SE_IMPRIMIO));
      case plataforma::EstadoTrabajo::activo:
      case plataforma::EstadoTrabajo::sin_lectura:
        break;
    }
    if (std::chrono::steady_clock::now() >= limite) {
      impresora.cancelar(id);
      return fallo(std::string(TEXTO_NO_SE_IMPRIMIO));
    }
    std::this_thread::sleep_for(espera.intervalo);
  }
}

Resultado<void> imprimir_crudo_bloqueante(plataforma::ColaImpresion& cola, const nlohmann::json& args,
                                          const Espera& espera) {
  // El despachador ya revisó que `impresora` es texto y `datos` una lista de bytes.
  const auto& nombre = args.at("impresora").get_ref<const std::string&>();
  const auto& valor = args.at("datos");
  if (auto r = revisar_trabajo(nombre, valor.is_binary() ? valor.get_binary().size() : valor.size()); !r) return r;
  std::vector<std::uint8_t> copia;
  const auto vista = argumentos::ver_bytes(valor, copia);
  return enviar_a_impresora(cola, nombre, std::vector<std::uint8_t>(vista.begin(), vista.end()), espera);
}

}  // namespace quelma::impresora
