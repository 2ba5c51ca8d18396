// The displayer's refreshes at the program's size, 1025 x 1025. Each one
// uploads a texture, so run under an X server (xvfb-run without a display).
// Read them against BM_Floor_Stream + BM_Floor_Upload of the same run.
#include "fixtures/mapFixtures.hpp"
#include "mapDisplay.hpp"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <memory>
#include <vector>

namespace
{
using varno_fixtures::hillyHeights;

constexpr unsigned int kSide = varno_fixtures::kMapSide;
constexpr std::size_t kCells = static_cast<std::size_t>(kSide) * kSide;
const sf::Vector2u kSize(kSide, kSide);
// The seed of the hills that every benchmark here shows.
constexpr unsigned int kHeightsSeed = 1025;

// Grey view; the argument is the pass size (512: first pass, 1: finished).
void BM_MapDisplayer_UpdateHeightmapDisplay(benchmark::State& state)
{
    std::vector<double> heights = hillyHeights(kSize, kHeightsSeed);
    MapDisplayer displayer(kSize, MAP_DISPLAY_TYPE_HEIGHTMAP);
    displayer.setHeightmap(heights.data());
    displayer.setHeightmapPassSize(static_cast<int>(state.range(0)));
    for (auto _ : state)
    {
        displayer.updateHeightmapDisplay();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MapDisplayer_UpdateHeightmapDisplay)->Arg(512)->Arg(1)->Unit(benchmark::kMillisecond);

// Terrain colours of a finished map (it rebuilds the grey view on the way).
void BM_MapDisplayer_UpdateSimpleMapDisplay(benchmark::State& state)
{
    std::vector<double> heights = hillyHeights(kSize, kHeightsSeed);
    MapDisplayer displayer(kSize, MAP_DISPLAY_TYPE_SIMPLE_MAP);
    displayer.setHeightmap(heights.data());
    displayer.setHeightmapPassSize(1);
    for (auto _ : state)
    {
        displayer.updateSimpleMapDisplay();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MapDisplayer_UpdateSimpleMapDisplay)->Unit(benchmark::kMillisecond);

// Land view of a finished map, from a grey view built once beforehand.
void BM_MapDisplayer_UpdateLandMapDisplay(benchmark::State& state)
{
    std::vector<double> heights = hillyHeights(kSize, kHeightsSeed);
    MapDisplayer displayer(kSize, MAP_DISPLAY_TYPE_LAND_MAP);
    displayer.setHeightmap(heights.data());
    displayer.setHeightmapPassSize(1);
    displayer.updateHeightmapDisplay();
    std::unique_ptr<bool[]> landMap(new bool[kCells]);
    for (std::size_t i = 0; i < kCells; ++i)
        landMap[i] = displayer.normalizedHeightmap[i] >= MapDisplayer::waterLevel;
    displayer.setLandMap(landMap.get());
    for (auto _ : state)
    {
        displayer.updateLandMapDisplay();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MapDisplayer_UpdateLandMapDisplay)->Unit(benchmark::kMillisecond);
} // namespace
