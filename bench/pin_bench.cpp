// La pantalla de PIN debe responder en menos de 300 ms: lo decide el costo de una verificación.
#include <benchmark/benchmark.h>

#include <string>

#include "servicios/pin.hpp"

namespace {

void VerificarHashPin(benchmark::State& estado) {
  const std::string hash = *quelma::pin::calcular("1357");
  for (auto _ : estado) {
    auto r = quelma::pin::verificar("2468", hash);
    benchmark::DoNotOptimize(r);
  }
  estado.SetLabel("objetivo: mediana < 300 ms");
}
BENCHMARK(VerificarHashPin)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

void CalcularHashPin(benchmark::State& estado) {
  for (auto _ : estado) {
    auto r = quelma::pin::calcular("1357");
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(CalcularHashPin)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
