// The sea flood at the program's own size, 1025 x 1025, water level 0.45.
// Each benchmark is read against BM_Floor_Stream.
#include "diamondsquare.hpp"
#include "fixtures/mapFixtures.hpp"
#include "landMap.hpp"
#include "mapDisplay.hpp"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace
{
constexpr unsigned int kIslandSeed = 42;
constexpr unsigned int kSide = varno_fixtures::kMapSide;
constexpr double kSeaHeight = 0.0;
constexpr double kLandHeight = 1.0;
constexpr unsigned int kChannelRowStep = 4;

// A finished island, normalised to [0, 1] as the displayer hands it over.
std::vector<double> finishedIsland()
{
    std::mt19937 mt(kIslandSeed);
    HeightmapGenerator generator(&mt);
    generator.createNewMap(varno_fixtures::programMapSettings());
    generator.finishMap();
    generator.normalizeMap();
    return std::vector<double>(generator.map, generator.map + kSide * kSide);
}

// Land everywhere but a one-cell channel along every fourth row, joined
// alternately at the right and left ends. Its mouth is at the bottom border,
// so the sea climbs against the sweep order at each of its 255 turns.
std::vector<double> serpentineChannel()
{
    std::vector<double> heights(kSide * kSide, kLandHeight);
    const auto at = [&](unsigned int x, unsigned int y) -> double&
    {
        return heights[x + y * kSide];
    };
    unsigned int row = 0;
    unsigned int y = 1;
    for (; y + 1 < kSide; y += kChannelRowStep, ++row)
    {
        for (unsigned int x = 1; x + 1 < kSide; ++x)
            at(x, y) = kSeaHeight;
        const unsigned int turnX = row % 2 == 0 ? kSide - 2 : 1;
        for (unsigned int step = 1; step < kChannelRowStep && y + kChannelRowStep + 1 < kSide; ++step)
            at(turnX, y + step) = kSeaHeight;
    }
    const unsigned int lastY = y - kChannelRowStep;
    for (unsigned int mouthY = lastY + 1; mouthY < kSide; ++mouthY)
        at(1, mouthY) = kSeaHeight;
    return heights;
}

void runLandMap(benchmark::State& state, std::vector<double>& heights)
{
    LandMapGenerator generator;
    generator.setWaterLevel(MapDisplayer::waterLevel);
    for (auto _ : state)
    {
        bool* landMap = generator.generateLandMap(heights.data(), kSide, kSide, true);
        benchmark::DoNotOptimize(landMap);
        benchmark::ClobberMemory();
    }
}

void BM_LandMapGenerator_FinishedIsland(benchmark::State& state)
{
    std::vector<double> heights = finishedIsland();
    runLandMap(state, heights);
}
BENCHMARK(BM_LandMapGenerator_FinishedIsland)->Unit(benchmark::kMillisecond);

void BM_LandMapGenerator_AllSea(benchmark::State& state)
{
    std::vector<double> heights(kSide * kSide, kSeaHeight);
    runLandMap(state, heights);
}
BENCHMARK(BM_LandMapGenerator_AllSea)->Unit(benchmark::kMillisecond);

void BM_LandMapGenerator_Serpentine(benchmark::State& state)
{
    std::vector<double> heights = serpentineChannel();
    runLandMap(state, heights);
}
BENCHMARK(BM_LandMapGenerator_Serpentine)->Unit(benchmark::kMillisecond);
} // namespace
