#include "diamondsquare.hpp"

#include <algorithm>
#include <array>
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

// The same sum as the checked path makes of four in-range neighbours, in the
// same order and from the same 0.0 start, so both paths give the same bits.
inline double averageOfFour(double first, double second, double third, double fourth)
{
    double total = 0.0;
    total += first;
    total += second;
    total += third;
    total += fourth;
    return total / kNeighbourCount;
}

std::ptrdiff_t cellIndex(int x, int y, int size)
{
    return x + static_cast<std::ptrdiff_t>(y) * size;
}

// A step's four neighbours, as offsets from the displaced cell, in the order
// their heights are summed.
struct Neighbours
{
    std::array<int, kNeighbourCount> dx;
    std::array<int, kNeighbourCount> dy;
};

Neighbours diagonalsAt(int dif)
{
    return {{-dif, dif, -dif, dif}, {dif, dif, -dif, -dif}};
}

Neighbours orthogonalsAt(int dif)
{
    return {{dif, 0, -dif, 0}, {0, dif, 0, -dif}};
}

// The average of the neighbours of (x, y) that lie inside the map, summed in
// their order.
double averageOfNeighboursInside(const double* heights, int size, int x, int y, const Neighbours& neighbours)
{
    int points = 0;
    double total = 0.0;
    for (int i = 0; i < kNeighbourCount; ++i)
    {
        const int nx = x + neighbours.dx[i];
        const int ny = y + neighbours.dy[i];
        if (nx >= 0 && nx < size && ny >= 0 && ny < size)
        {
            ++points;
            total += heights[cellIndex(nx, ny, size)];
        }
    }
    return total / points;
}

// Turns the deviate held by each cell x = firstX, firstX + stepX, ... of row y
// into its height: the deviate scaled by modifier plus the average of the
// cell's neighbours. Cells whose neighbours all lie inside the map skip the
// bounds checks.
void displaceRow(double* heights, int size, int y, int firstX, int stepX, const Neighbours& neighbours, double modifier)
{
    const auto [lowestDx, highestDx] = std::minmax_element(neighbours.dx.begin(), neighbours.dx.end());
    const auto [lowestDy, highestDy] = std::minmax_element(neighbours.dy.begin(), neighbours.dy.end());
    const bool rowsInside = y + *lowestDy >= 0 && y + *highestDy < size;
    std::array<std::ptrdiff_t, kNeighbourCount> offsets{};
    for (int i = 0; i < kNeighbourCount; ++i)
        offsets[i] = cellIndex(neighbours.dx[i], neighbours.dy[i], size);

    for (int x = firstX; x < size; x += stepX)
    {
        const std::ptrdiff_t cell = cellIndex(x, y, size);
        const bool inside = rowsInside && x + *lowestDx >= 0 && x + *highestDx < size;
        const double average = inside ? averageOfFour(heights[cell + offsets[0]], heights[cell + offsets[1]],
                                                      heights[cell + offsets[2]], heights[cell + offsets[3]])
                                      : averageOfNeighboursInside(heights, size, x, y, neighbours);
        heights[cell] = heights[cell] * modifier + average;
    }
}

// Calls visit(x, y) for each diamond centre of a pass, column by column, top
// to bottom: the order in which they take their deviates.
template <typename Visit>
void forEachDiamond(int size, int passSize, Visit visit)
{
    const int dif = passSize / 2;
    for (int x = dif; x < size; x += passSize)
        for (int y = dif; y < size; y += passSize)
            visit(x, y);
}

// The same for the squares, which come after every diamond. Their columns
// are dif apart and alternate: even multiples of dif hold the edge midpoints
// between rows of the lattice, odd multiples those on its rows.
template <typename Visit>
void forEachSquare(int size, int passSize, Visit visit)
{
    const int dif = passSize / 2;
    bool betweenRows = true;
    for (int x = 0; x < size; x += dif)
    {
        for (int y = betweenRows ? dif : 0; y < size; y += passSize)
            visit(x, y);
        betweenRows = !betweenRows;
    }
}

std::size_t cellCount(int size)
{
    return static_cast<std::size_t>(size) * static_cast<std::size_t>(size);
}
} // namespace

HeightmapGenerator::HeightmapGenerator(std::mt19937* mt) :
    mt(mt),
    stdDist(std::make_unique<NormalDeviates>(kDeviateMean, kDeviateStdDev))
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

// NOLINTNEXTLINE(readability-make-member-function-const): it rewrites the generator's own map.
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
    const int size = settings->mapSize;
    const double modifier = settings->displacementModifier;
    double* const heights = settings->map;

    if (passSize % 2 != 0)
    {
        // An odd spacing (on maps whose side is not 2^n + 1) lets a step read
        // cells that it displaces itself, so each cell is displaced in turn.
        const auto displaceInTurn = [&](const Neighbours& neighbours)
        {
            return [&, neighbours](int x, int y)
            {
                const double average = averageOfNeighboursInside(heights, size, x, y, neighbours);
                heights[cellIndex(x, y, size)] = drand() * modifier + average;
            };
        };
        forEachDiamond(size, passSize, displaceInTurn(diagonalsAt(passSize / 2)));
        forEachSquare(size, passSize, displaceInTurn(orthogonalsAt(passSize / 2)));
        return;
    }

    // Each deviate waits in its own cell, which no cell of the pass reads
    // before it is displaced; the cells are then displaced in row order.
    // Storing in column order costs little: the stores overlap the draws.
    const auto storeDeviate = [&](int x, int y)
    {
        heights[cellIndex(x, y, size)] = drand();
    };
    forEachDiamond(size, passSize, storeDeviate);
    forEachSquare(size, passSize, storeDeviate);
    displaceDrawnCells(heights, size, passSize, modifier);
}

double HeightmapGenerator::drand()
{
    return stdDist->draw(*mt);
}

void HeightmapGenerator::fillSidesWith(double* map, double cornerValue, int size)
{
    for (int x = 0; x < size; ++x)
    {
        map[cellIndex(x, 0, size)] = cornerValue;
        map[cellIndex(x, size - 1, size)] = cornerValue;
    }
    for (int y = 0; y < size; ++y)
    {
        map[cellIndex(0, y, size)] = cornerValue;
        map[cellIndex(size - 1, y, size)] = cornerValue;
    }
}

void displaceDrawnCells(double* map, int mapSize, int passSize, double displacementModifier)
{
    // Diamond centres read the lattice alone; squares read the lattice and
    // the diamonds beside them. So each row of centres comes first, then the
    // squares on that row, then those on the lattice row above it, whose
    // lower neighbours the centres are: one sweep down the map.
    const int dif = passSize / 2;
    const Neighbours diagonals = diagonalsAt(dif);
    const Neighbours orthogonals = orthogonalsAt(dif);
    for (int centreRow = dif; centreRow - dif < mapSize; centreRow += passSize)
    {
        if (centreRow < mapSize)
        {
            displaceRow(map, mapSize, centreRow, dif, passSize, diagonals, displacementModifier);
            displaceRow(map, mapSize, centreRow, 0, passSize, orthogonals, displacementModifier);
        }
        displaceRow(map, mapSize, centreRow - dif, dif, passSize, orthogonals, displacementModifier);
    }
}
