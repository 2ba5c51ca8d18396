// The displayer's refreshes at the program's size, 1025 x 1025. Each one
// uploads a texture, so run under an X server (xvfb-run without a display).
// Read them against BM_Floor_Stream + BM_Floor_Upload of the same run.
#include "mapDisplay.hpp"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

namespace
{
const unsigned int kSide = 1025;
const std::size_t kCells = static_cast<std::size_t>(kSide) * kSide;
const double kWaterLevel = 0.45;

// Broad hills with fine integer noise: an island-like spread of heights, so
// the colour bands come in runs as they do on a real map.
std::vector<double> benchHeights()
{
    std::mt19937 mt(1025);
    std::uniform_int_distribution<int> coordinate(0, kSide - 1);
    std::uniform_int_distribution<int> radius(50, 300);
    std::uniform_int_distribution<int> height(-40, 100);
    std::uniform_int_distribution<int> noise(-3, 3);
    struct Hill
    {
        double x, y, radius, height;
    };
    std::vector<Hill> hills;
    for (int i = 0; i < 12; ++i)
        hills.push_back({static_cast<double>(coordinate(mt)), static_cast<double>(coordinate(mt)),
                         static_cast<double>(radius(mt)), static_cast<double>(height(mt))});
    std::vector<double> heights(kCells);
    for (unsigned int y = 0; y < kSide; ++y)
    {
        for (unsigned int x = 0; x < kSide; ++x)
        {
            double h = noise(mt);
            for (const Hill& hill : hills)
            {
                const double dx = x - hill.x;
                const double dy = y - hill.y;
                h += hill.height / (1 + (dx * dx + dy * dy) / (hill.radius * hill.radius));
            }
            heights[x + kSide * y] = h;
        }
    }
    return heights;
}

// Grey view; the argument is the pass size (512: first pass, 1: finished).
void BM_MapDisplayer_UpdateHeightmapDisplay(benchmark::State& state)
{
    std::vector<double> heights = benchHeights();
    MapDisplayer displayer(sf::Vector2u(kSide, kSide), MAP_DISPLAY_TYPE_HEIGHTMAP);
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
    std::vector<double> heights = benchHeights();
    MapDisplayer displayer(sf::Vector2u(kSide, kSide), MAP_DISPLAY_TYPE_SIMPLE_MAP);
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
    std::vector<double> heights = benchHeights();
    MapDisplayer displayer(sf::Vector2u(kSide, kSide), MAP_DISPLAY_TYPE_LAND_MAP);
    displayer.setHeightmap(heights.data());
    displayer.setHeightmapPassSize(1);
    displayer.updateHeightmapDisplay();
    std::unique_ptr<bool[]> landMap(new bool[kCells]);
    for (std::size_t i = 0; i < kCells; ++i)
        landMap[i] = displayer.normalizedHeightmap[i] >= kWaterLevel;
    displayer.setLandMap(landMap.get());
    for (auto _ : state)
    {
        displayer.updateLandMapDisplay();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MapDisplayer_UpdateLandMapDisplay)->Unit(benchmark::kMillisecond);
} // namespace
