// The heightmap generator at the program's own settings: 1025 x 1025 island.
// BM_HeightmapGenerator_FinishMap is read against BM_Floor_Deviates,
// BM_HeightmapGenerator_Traversal against BM_Floor_Stream.
#include "diamondsquare.hpp"
#include "fixtures/mapFixtures.hpp"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace
{
using varno_fixtures::programMapSettings;

constexpr unsigned int kBenchSeed = 42;
constexpr int kLargestPassSize = 512;
constexpr int kSmallestPassSize = 2;

void BM_HeightmapGenerator_CreateNewMap(benchmark::State& state)
{
    std::mt19937 mt(kBenchSeed);
    HeightmapGenerator generator(&mt);
    generator.createNewMap(programMapSettings());
    for (auto _ : state)
    {
        generator.createNewMap(programMapSettings());
        benchmark::DoNotOptimize(generator.map);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_HeightmapGenerator_CreateNewMap)->Unit(benchmark::kMillisecond);

// One pass at the given spacing. The passes before it run once, outside the
// timing; each iteration then rewinds the pass state, so the pass recomputes
// the same cells from the same lattice and draws the same number of deviates.
void BM_HeightmapGenerator_Pass(benchmark::State& state)
{
    const int passSize = static_cast<int>(state.range(0));
    std::mt19937 mt(kBenchSeed);
    HeightmapGenerator generator(&mt);
    generator.createNewMap(programMapSettings());
    while (generator.currentPassSettings.passSize > passSize)
        generator.pass();
    const PassSettings before = generator.currentPassSettings;
    for (auto _ : state)
    {
        generator.currentPassSettings = before;
        generator.pass();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_HeightmapGenerator_Pass)
    ->RangeMultiplier(2)
    ->Range(kSmallestPassSize, kLargestPassSize)
    ->Unit(benchmark::kMillisecond);

// The whole sequence on a fresh island, as key F after key N.
void BM_HeightmapGenerator_FinishMap(benchmark::State& state)
{
    std::mt19937 mt(kBenchSeed);
    HeightmapGenerator generator(&mt);
    for (auto _ : state)
    {
        state.PauseTiming();
        generator.createNewMap(programMapSettings());
        state.ResumeTiming();
        generator.finishMap();
        benchmark::DoNotOptimize(generator.map);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_HeightmapGenerator_FinishMap)->Unit(benchmark::kMillisecond);

// The map's traversal alone: every pass's displacement of an island whose
// displaced cells hold their deviates already, as each pass stores them once
// drawn; read against BM_Floor_Stream. What the cells hold does not change
// the cost, so each iteration displaces what the one before left.
void BM_HeightmapGenerator_Traversal(benchmark::State& state)
{
    const DiamondSquareMapSettings settings = programMapSettings();
    std::mt19937 mt(kBenchSeed);
    HeightmapGenerator generator(&mt);
    generator.createNewMap(settings);
    std::vector<PassSettings> passes;
    for (; !generator.isMapDone(); generator.pass())
        passes.push_back(generator.currentPassSettings);
    for (auto _ : state)
    {
        for (const PassSettings& pass : passes)
            displaceDrawnCells(pass.map, pass.mapSize, pass.passSize, pass.displacementModifier);
        benchmark::DoNotOptimize(generator.map);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_HeightmapGenerator_Traversal)->Unit(benchmark::kMillisecond);
} // namespace
