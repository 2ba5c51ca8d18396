// The whole refresh of the land view, as the frontend runs it on a key press:
// the grey refresh, the sea flood over the normalised heights, and the land
// image. Read against BM_Floor_Stream plus BM_Floor_Upload.
#include "diamondsquare.hpp"
#include "fixtures/mapFixtures.hpp"
#include "landMap.hpp"
#include "mapDisplay.hpp"

#include <benchmark/benchmark.h>

#include <random>

namespace
{
constexpr unsigned int kSeed = 42;

void BM_Frontend_LandViewRefresh(benchmark::State& state)
{
    std::mt19937 mt(kSeed);
    HeightmapGenerator generator(&mt);
    generator.createNewMap(varno_fixtures::programMapSettings());
    generator.finishMap();

    const sf::Vector2u size(varno_fixtures::kMapSide, varno_fixtures::kMapSide);
    MapDisplayer displayer(size, MAP_DISPLAY_TYPE_LAND_MAP);
    displayer.setHeightmap(generator.map);
    LandMapGenerator landMapGenerator;
    landMapGenerator.setWaterLevel(MapDisplayer::waterLevel);

    for (auto _ : state)
    {
        displayer.setHeightmapPassSize(generator.currentPassSettings.passSize);
        displayer.updateHeightmapDisplay();
        displayer.setLandMap(landMapGenerator.generateLandMap(displayer.normalizedHeightmap, size.x, size.y, true));
        displayer.updateDisplay();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Frontend_LandViewRefresh)->Unit(benchmark::kMillisecond);
} // namespace
