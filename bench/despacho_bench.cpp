// Despacho de un comando inmediato (de la decodificación a la respuesta) y
// servicio del archivo embebido más grande (descompresión al vuelo).
#include <benchmark/benchmark.h>

#include <algorithm>

#include "base_datos/base_datos.hpp"
#include "comandos/despachador.hpp"
#include "configuracion/archivos.hpp"
#include "configuracion/configuracion.hpp"

namespace {

void BM_DespachoInmediato(benchmark::State& estado) {
  auto config = *quelma::contexto_generado();
  quelma::BaseDatos base;
  quelma::Despachador d(config, base);
  // Un inmediato cuyo error de argumentos recorre admisión, emparejamiento y decodificación.
  const std::string args = R"({"nombre":"sesion"})";
  size_t total = 0;
  for (auto _ : estado) {
    d.llamar("main", "guardar_secreto", args, [&](quelma::Respuesta r) { total += r.texto.size(); });
  }
  benchmark::DoNotOptimize(total);
}
BENCHMARK(BM_DespachoInmediato)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_ServirScriptMasGrande(benchmark::State& estado) {
  auto archivos = quelma::archivos_embebidos();
  auto mayor = std::max_element(archivos.begin(), archivos.end(),
                                [](auto& a, auto& b) { return a.tamano < b.tamano; });
  for (auto _ : estado) {
    auto* a = quelma::buscar_archivo(mayor->ruta);
    auto bytes = quelma::descomprimir(*a);
    benchmark::DoNotOptimize(bytes.data());
  }
  estado.SetBytesProcessed(static_cast<int64_t>(estado.iterations() * mayor->tamano));
  estado.SetLabel(std::string(mayor->ruta) + " " + std::to_string(mayor->tamano) + " bytes");
}
BENCHMARK(BM_ServirScriptMasGrande)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
