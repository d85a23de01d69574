// Guardar un archivo de 20 MiB tal como llega de la página: el mensaje JSON con la lista de bytes,
// su lectura, el despacho y la escritura. Meta: menos de 1 s y un pico de memoria de menos de 3
// veces el JSON recibido (el propio JSON incluido). La medición se marca con error si no la cumple.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <random>
#include <string>

#include "../host/pruebas/apoyo/comun.hpp"
#include "base_datos/base_datos.hpp"
#include "comandos/despachador.hpp"
#include "configuracion/configuracion.hpp"
#include "plataforma/operaciones.hpp"

namespace {

// Memoria residente (VmRSS) o su pico (VmHWM) del proceso, en bytes.
long long memoria(const char* campo) {
  std::ifstream f("/proc/self/status");
  std::string linea;
  while (std::getline(f, linea))
    if (linea.rfind(campo, 0) == 0) return std::atoll(linea.c_str() + std::string(campo).size()) * 1024;
  return 0;
}

void reiniciar_pico() {
  // Escribir 5 en clear_refs pone VmHWM en la memoria residente actual.
  std::ofstream("/proc/self/clear_refs") << "5";
}

std::string mensaje_de_bytes(const std::string& ruta, std::size_t bytes) {
  std::mt19937 azar(7);
  std::string texto = R"({"tipo":"comando","nombre":"guardar_archivo","args":{"ruta":")" + ruta + R"(","contenido":[)";
  texto.reserve(bytes * 4 + 200);
  for (std::size_t i = 0; i < bytes; ++i) {
    if (i) texto.push_back(',');
    texto += std::to_string(azar() % 256);
  }
  texto += "]}}";
  return texto;
}

void BM_Guardar20MiBDesdeLaPagina(benchmark::State& estado) {
  quelma::prueba::Carpeta carpeta("quelma-bench-guardar");
  auto config = *quelma::contexto_generado();
  quelma::BaseDatos base;
  quelma::Despachador d(config, base);
  const std::string ruta = (carpeta.ruta() / "ventas.csv").string();
  constexpr std::size_t BYTES = 20u << 20;
  double peor_proporcion = 0;
  double peor_tiempo = 0;
  for (auto _ : estado) {
    estado.PauseTiming();
    const long long antes = memoria("VmRSS:");
    std::string mensaje = mensaje_de_bytes(ruta, BYTES);
    const double largo = static_cast<double>(mensaje.size());
    reiniciar_pico();
    estado.ResumeTiming();
    const auto inicio = std::chrono::steady_clock::now();

    auto decodificado = quelma::decodificar_mensaje(mensaje);
    if (!decodificado) {
      estado.SkipWithError(decodificado.error().c_str());
      break;
    }
    std::promise<quelma::Respuesta> promesa;
    d.llamar("main", decodificado->nombre, std::move(decodificado->args_json),
             [&](quelma::Respuesta r) { promesa.set_value(std::move(r)); });
    auto r = promesa.get_future().get();
    const double segundos = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();

    estado.PauseTiming();
    peor_tiempo = std::max(peor_tiempo, segundos);
    if (!r.ok) {
      estado.SkipWithError(r.texto.c_str());
      break;
    }
    const double proporcion = static_cast<double>(memoria("VmHWM:") - antes) / largo;
    peor_proporcion = std::max(peor_proporcion, proporcion);
    std::filesystem::remove(ruta);
    estado.ResumeTiming();
  }
  estado.counters["pico_sobre_json"] = peor_proporcion;
  estado.counters["peor_segundos"] = peor_tiempo;
  if (peor_proporcion >= 3) estado.SkipWithError("el pico de memoria pasa de 3 veces el JSON recibido");
  else if (peor_tiempo >= 1) estado.SkipWithError("guardar 20 MiB tardó 1 s o más");
}
BENCHMARK(BM_Guardar20MiBDesdeLaPagina)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
