// imprimir_crudo de un trabajo de 100 KB a la cola de archivo del cupsd de pruebas:
// creación del trabajo, envío, y espera hasta que la cola lo da por impreso.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <vector>

#include "base_datos/base_datos.hpp"
#include "comandos/comandos.hpp"

static void BM_ImprimirCrudo100KB(benchmark::State& state) {
  if (!std::getenv("CUPS_SERVER")) {
    state.SkipWithError("CUPS_SERVER no está definido: falta el cupsd de pruebas");
    return;
  }
  std::vector<int> datos(100 * 1024);
  for (std::size_t i = 0; i < datos.size(); ++i) datos[i] = static_cast<int>((i * 31) & 0xFF);
  nlohmann::json args = {{"impresora", "quelma-archivo"}, {"datos", datos}};
  quelma::BaseDatos base;
  for (auto _ : state) {
    auto r = quelma::comando_imprimir_crudo(args, base);
    if (!r) {
      state.SkipWithError(r.error().c_str());
      return;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(datos.size()));
}
BENCHMARK(BM_ImprimirCrudo100KB)->Unit(benchmark::kMillisecond)->UseRealTime();
