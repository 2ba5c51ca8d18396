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
// Deferred runs: cells of up to kRunsPerGroup column runs, each at most
// kRunLength long, wait together for their writing. The buffer (16 KiB) stays
// in the first-level cache beside the map lines the group touches.
constexpr int kRunsPerGroup = 4;
constexpr int kRunLength = 512;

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

using NeighbourOffsets = std::array<std::ptrdiff_t, kNeighbourCount>;

std::ptrdiff_t cellIndex(int x, int y, int size)
{
    return x + static_cast<std::ptrdiff_t>(y) * size;
}

// How many of first, first + step, first + 2 step, ... lie below limit.
int countSteps(int first, int limit, int step)
{
    return first < limit ? (limit - first - 1) / step + 1 : 0;
}

// Displaced cells of one diamond or square step whose four neighbours all lie
// inside the map, so they need no bounds checks. Their deviates are drawn
// when a run is added, in the step's call order; the cells are written later,
// row by row across the group's columns, so each cache line of the map is
// fetched once per group instead of once per column. The heights are those of
// the plain cell-by-cell order (HeightmapGeneratorTest.MatchesAPlainReadingOfTheAlgorithmOnManySizes).
class DeferredRuns
{
public:
    DeferredRuns(double* heights, std::ptrdiff_t step, const NeighbourOffsets& offsets, double modifier,
                 NormalDeviates& deviates, std::mt19937& engine) :
        heights(heights),
        step(step),
        offsets(offsets),
        modifier(modifier),
        deviates(deviates),
        engine(engine)
    {
    }

    // Draws the deviates of count cells, step apart from firstCell, now.
    void add(std::ptrdiff_t firstCell, int count)
    {
        while (count > 0)
        {
            if (runCount == kRunsPerGroup)
                write();
            Run& run = runs[runCount];
            run.firstCell = firstCell;
            run.count = std::min(count, kRunLength);
            double* runDeviates = drawn + static_cast<std::ptrdiff_t>(runCount) * kRunLength;
            for (int i = 0; i < run.count; ++i)
                runDeviates[i] = deviates.draw(engine);
            ++runCount;
            firstCell += run.count * step;
            count -= run.count;
        }
    }

    // Writes every pending cell; must come before the step ends.
    void write()
    {
        int longest = 0;
        for (int r = 0; r < runCount; ++r)
            longest = std::max(longest, runs[r].count);
        for (int i = 0; i < longest; ++i)
        {
            for (int r = 0; r < runCount; ++r)
            {
                if (i >= runs[r].count)
                    continue;
                const std::ptrdiff_t cell = runs[r].firstCell + i * step;
                const double average = averageOfFour(heights[cell + offsets[0]], heights[cell + offsets[1]],
                                                     heights[cell + offsets[2]], heights[cell + offsets[3]]);
                heights[cell] = drawn[r * kRunLength + i] * modifier + average;
            }
        }
        runCount = 0;
    }

private:
    struct Run
    {
        std::ptrdiff_t firstCell;
        int count;
    };

    double* heights;
    std::ptrdiff_t step;
    NeighbourOffsets offsets;
    double modifier;
    NormalDeviates& deviates;
    std::mt19937& engine;
    Run runs[kRunsPerGroup];
    int runCount = 0;
    double drawn[kRunsPerGroup * kRunLength];
};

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
    const int dif = passSize / 2;
    const int size = settings->mapSize;
    const std::ptrdiff_t difRows = static_cast<std::ptrdiff_t>(dif) * size;
    const std::ptrdiff_t passRows = static_cast<std::ptrdiff_t>(passSize) * size;
    const NeighbourOffsets diagonals = {difRows - dif, difRows + dif, -difRows - dif, -difRows + dif};
    const NeighbourOffsets orthogonals = {dif, difRows, -dif, -difRows};

    // Every diamond of the pass comes before its first square, column by
    // column, top to bottom: this fixes which deviate goes to which cell.
    // Cells near the right and bottom sides take the checked path at once;
    // the others (x - dif and y - dif are never negative here) are deferred.
    DeferredRuns diamonds(settings->map, passRows, diagonals, settings->displacementModifier, *stdDist, *mt);
    for (int x = dif; x < size; x += passSize)
    {
        int y = dif;
        if (x + dif < size)
        {
            const int count = countSteps(y, size - dif, passSize);
            diamonds.add(cellIndex(x, y, size), count);
            y += count * passSize;
        }
        for (; y < size; y += passSize)
            diamond(x, y, settings);
    }
    diamonds.write();

    // Square columns alternate: even multiples of dif hold the edge midpoints
    // between rows of the lattice, odd multiples those on its rows, whose top
    // cell lies on the map's upper side.
    DeferredRuns squares(settings->map, passRows, orthogonals, settings->displacementModifier, *stdDist, *mt);
    bool betweenRows = true;
    for (int x = 0; x < size; x += dif)
    {
        int y = betweenRows ? dif : 0;
        if (!betweenRows && y < size)
        {
            square(x, y, settings);
            y += passSize;
        }
        if (x - dif >= 0 && x + dif < size)
        {
            const int count = countSteps(y, size - dif, passSize);
            squares.add(cellIndex(x, y, size), count);
            y += count * passSize;
        }
        for (; y < size; y += passSize)
            square(x, y, settings);
        betweenRows = !betweenRows;
    }
    squares.write();
}

void HeightmapGenerator::diamond(int x, int y, PassSettings* settings)
{
    const int dif = settings->passSize / 2;
    const int neighbourX[kNeighbourCount] = {x - dif, x + dif, x - dif, x + dif};
    const int neighbourY[kNeighbourCount] = {y + dif, y + dif, y - dif, y - dif};
    displaceByNeighbours(x, y, neighbourX, neighbourY, settings);
}

void HeightmapGenerator::square(int x, int y, PassSettings* settings)
{
    const int dif = settings->passSize / 2;
    const int neighbourX[kNeighbourCount] = {x + dif, x, x - dif, x};
    const int neighbourY[kNeighbourCount] = {y, y + dif, y, y - dif};
    displaceByNeighbours(x, y, neighbourX, neighbourY, settings);
}

// The average of the neighbours inside the map, summed in the order given,
// plus the next deviate scaled by the pass's displacement.
void HeightmapGenerator::displaceByNeighbours(int x, int y, const int* neighbourX, const int* neighbourY,
                                              PassSettings* settings)
{
    const int size = settings->mapSize;
    const double* heights = settings->map;

    int points = 0;
    double total = 0.0;
    for (int i = 0; i < kNeighbourCount; ++i)
    {
        if (isValid(neighbourX[i], neighbourY[i], size))
        {
            ++points;
            total += heights[cellIndex(neighbourX[i], neighbourY[i], size)];
        }
    }
    total = total / points;
    total = drand() * settings->displacementModifier + total;
    settings->map[cellIndex(x, y, size)] = total;
}

bool HeightmapGenerator::isValid(int x, int y, int size)
{
    return x >= 0 && x < size && y >= 0 && y < size;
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
