#include "diamondsquare.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace
{
constexpr double kIslandSideHeight = -7.0;
constexpr double kArchipelagoSideHeight = -1.0;
constexpr int kIslandLatticeDivisor = 2;
constexpr int kArchipelagoLatticeDivisor = 8;
constexpr double kDisplacementBase = 2.0;
constexpr double kDeviateMean = 0.0;
constexpr double kDeviateStdDev = 1.0;
constexpr int kNeighbourCount = 4;

std::size_t cellCount(int size)
{
    return static_cast<std::size_t>(size) * static_cast<std::size_t>(size);
}
} // namespace

HeightmapGenerator::HeightmapGenerator(std::mt19937* mt) :
currentPassSettings{nullptr, 1.0, 0, 0},
map(nullptr),
currentMapSettings{0, 0.0, MAPTYPE_LAND, true},
mapInitialized(false),
firstMap(true),
mt(mt),
stdDist(std::make_unique<std::normal_distribution<double>>(kDeviateMean, kDeviateStdDev))
{
}

HeightmapGenerator::~HeightmapGenerator() = default;

void HeightmapGenerator::createNewMap(DiamondSquareMapSettings settings)
{
    // A held array can only be reused when it has the new map's size;
    // writing a bigger map into it would run past its end.
    const bool heldArrayFits = !firstMap && currentMapSettings.size == settings.size;
    currentMapSettings = settings;

    if (!heldArrayFits || !settings.overwriteOldMap)
    {
        // Earlier arrays stay alive: a displayer may still be showing one.
        ownedMaps.push_back(std::make_unique<double[]>(cellCount(settings.size)));
        map = ownedMaps.back().get();
    }
    mapInitialized = true;
    firstMap = false;

    const std::size_t cells = cellCount(settings.size);
    for (std::size_t i = 0; i < cells; ++i)
        map[i] = 0.0;

    currentPassSettings.map = map;
    currentPassSettings.passSize = settings.size - 1;
    currentPassSettings.displacementModifier = 1.0;
    currentPassSettings.mapSize = settings.size;

    if (settings.mapType == MAPTYPE_ISLAND)
    {
        fillSidesWith(map, kIslandSideHeight, settings.size);
        currentPassSettings.passSize /= kIslandLatticeDivisor;
    }
    if (settings.mapType == MAPTYPE_ARCHIPELAGO)
    {
        fillSidesWith(map, kArchipelagoSideHeight, settings.size);
        currentPassSettings.passSize /= kArchipelagoLatticeDivisor;
    }
}

void HeightmapGenerator::pass()
{
    if (isMapDone())
        return;

    passDiamondSquare(&currentPassSettings);
    currentPassSettings.passSize /= 2;
    currentPassSettings.displacementModifier =
        std::pow(kDisplacementBase, -currentMapSettings.h) * currentPassSettings.displacementModifier;
}

void HeightmapGenerator::finishMap()
{
    while (!isMapDone())
        pass();
}

bool HeightmapGenerator::isMapDone() const
{
    return currentPassSettings.passSize <= 1;
}

void HeightmapGenerator::normalizeMap()
{
    const std::size_t cells = cellCount(currentMapSettings.size);
    double max = map[0];
    double min = map[0];
    for (std::size_t i = 0; i < cells; ++i)
    {
        max = std::max(max, map[i]);
        min = std::min(min, map[i]);
    }

    // A flat map has no range to spread over; it becomes all 0 rather than NaN.
    const double range = max - min;
    for (std::size_t i = 0; i < cells; ++i)
        map[i] = range > 0.0 ? (map[i] - min) / range : 0.0;
}

void HeightmapGenerator::passDiamondSquare(PassSettings* settings)
{
    const int passSize = settings->passSize;
    const int dif = passSize / 2;
    const int size = settings->mapSize;

    // Every diamond of the pass comes before its first square, column by
    // column, top to bottom: this fixes which deviate goes to which cell.
    for (int x = dif; x < size; x += passSize)
        for (int y = dif; y < size; y += passSize)
            diamond(x, y, settings);

    // Square columns alternate: even multiples of dif hold the edge midpoints
    // between rows of the lattice, odd multiples those on its rows.
    bool betweenRows = true;
    for (int x = 0; x < size; x += dif)
    {
        for (int y = betweenRows ? dif : 0; y < size; y += passSize)
            square(x, y, settings);
        betweenRows = !betweenRows;
    }
}

void HeightmapGenerator::diamond(int x, int y, PassSettings* settings)
{
    const int dif = settings->passSize / 2;
    const int size = settings->mapSize;
    const double* heights = settings->map;
    const int neighbourX[kNeighbourCount] = {x - dif, x + dif, x - dif, x + dif};
    const int neighbourY[kNeighbourCount] = {y + dif, y + dif, y - dif, y - dif};

    int points = 0;
    double total = 0.0;
    for (int i = 0; i < kNeighbourCount; ++i)
    {
        if (isValid(neighbourX[i], neighbourY[i], size))
        {
            ++points;
            total += heights[neighbourX[i] + neighbourY[i] * size];
        }
    }
    total = total / points;
    total = drand() * settings->displacementModifier + total;
    settings->map[x + y * size] = total;
}

void HeightmapGenerator::square(int x, int y, PassSettings* settings)
{
    const int dif = settings->passSize / 2;
    const int size = settings->mapSize;
    const double* heights = settings->map;
    const int neighbourX[kNeighbourCount] = {x + dif, x, x - dif, x};
    const int neighbourY[kNeighbourCount] = {y, y + dif, y, y - dif};

    int points = 0;
    double total = 0.0;
    for (int i = 0; i < kNeighbourCount; ++i)
    {
        if (isValid(neighbourX[i], neighbourY[i], size))
        {
            ++points;
            total += heights[neighbourX[i] + neighbourY[i] * size];
        }
    }
    total = total / points;
    total = drand() * settings->displacementModifier + total;
    settings->map[x + y * size] = total;
}

bool HeightmapGenerator::isValid(int x, int y, int size)
{
    return x >= 0 && x < size && y >= 0 && y < size;
}

double HeightmapGenerator::drand()
{
    return (*stdDist)(*mt);
}

void HeightmapGenerator::fillSidesWith(double* map, double cornerValue, int size)
{
    for (int x = 0; x < size; ++x)
    {
        map[x] = cornerValue;
        map[x + (size - 1) * size] = cornerValue;
    }
    for (int y = 0; y < size; ++y)
    {
        map[y * size] = cornerValue;
        map[(size - 1) + y * size] = cornerValue;
    }
}
