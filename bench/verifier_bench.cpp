// One password verification at the stored cost, against the plainest
// baseline: the same PBKDF2 with a single iteration (the fixed overhead).
// The verification must take between 0.1 s and 1 s on the target machines:
// slow enough to make guessing expensive, quick enough for the unlock panel.
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <cstdio>

#include "foundation/u_common.h"

namespace {

const std::wstring password = L"Rodi\u010De 2024";
const std::wstring stored = kestrova::makeverifier(password);

void BM_verifypassword(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(kestrova::verifypassword(password, stored));
}
BENCHMARK(BM_verifypassword)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_pbkdf2_one_iteration(benchmark::State& state) {
  std::vector<std::uint8_t> salt(16, 1), out(32);
  for (auto _ : state) benchmark::DoNotOptimize(kestrova::pbkdf2sha256("x", salt, 1, out.data(), out.size()));
}
BENCHMARK(BM_pbkdf2_one_iteration)->Unit(benchmark::kMicrosecond);

struct timing {
  double wall;
  double cpu;  // what the machine's load does not change
};

timing seconds(auto work, int runs) {
  auto start = std::chrono::steady_clock::now();
  std::clock_t cpustart = std::clock();
  for (int i = 0; i < runs; ++i) work();
  return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / runs,
          static_cast<double>(std::clock() - cpustart) / CLOCKS_PER_SEC / runs};
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  std::vector<std::uint8_t> salt(16, 1), out(32);
  timing verify = seconds([] { benchmark::DoNotOptimize(kestrova::verifypassword(password, stored)); }, 5);
  timing baseline = seconds([&] { kestrova::pbkdf2sha256("x", salt, 1, out.data(), out.size()); }, 20000);
  bool inrange = verify.cpu >= 0.1 && verify.cpu <= 1.0;
  std::printf("verifypassword: %.3f s CPU (%.3f s wall) per verification at %u iterations (goal 0.1 to 1 s: %s); "
              "ratio to one-iteration PBKDF2 baseline (%.2f us CPU): %.0f\n",
              verify.cpu, verify.wall, kestrova::verifieriterations, inrange ? "met" : "NOT MET", baseline.cpu * 1e6,
              verify.cpu / baseline.cpu);
  return inrange ? 0 : 1;
}
