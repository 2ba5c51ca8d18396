#include "landMap.hpp"

#include <algorithm>
#include <cstring>

namespace
{
// One byte per cell while the sea spreads. Once spreadFrom has run from a sea
// cell, each of its four neighbours is outside the map, above water or sea,
// so any later call from that cell would find nothing: the sweeps skip it.
constexpr std::uint8_t kAboveWater = 0;
constexpr std::uint8_t kBelowSeaLand = 1;
constexpr std::uint8_t kSeaToSpread = 2;
constexpr std::uint8_t kSeaSpread = 3;
// The block tests below read two bits of these states: bit 1 says sea, and
// bit 0 without bit 1 says below-sea land; setting bit 0 marks sea spread.
constexpr std::uint8_t kSeaBit = 2;
constexpr std::uint8_t kLowBit = 1;
static_assert((kAboveWater & (kSeaBit | kLowBit)) == 0, "above water has neither bit");
static_assert(kBelowSeaLand == kLowBit, "below-sea land is bit 0 alone");
static_assert((kSeaToSpread & kSeaBit) != 0 && (kSeaSpread & kSeaBit) != 0, "both sea states have bit 1");
static_assert((kSeaToSpread | kLowBit) == kSeaSpread, "setting bit 0 marks sea spread");
static_assert(kAboveWater < kSeaToSpread && kBelowSeaLand < kSeaToSpread && kSeaToSpread < kSeaSpread,
              "land states sort below sea states");

// The below-sea test and the seeding in one pass. NaN compares false, so a
// height that is not a number is never below sea.
void seedCellStates(const double* heightmap, unsigned int width, unsigned int height, double waterLevel,
                    std::uint8_t* cellStates)
{
    for (unsigned int y = 0; y < height; ++y)
    {
        const double* heights = heightmap + static_cast<std::size_t>(y) * width;
        std::uint8_t* states = cellStates + static_cast<std::size_t>(y) * width;
        const bool borderRow = y == 0 || y == height - 1;
        const std::uint8_t belowValue = borderRow ? kSeaToSpread : kBelowSeaLand;
        for (unsigned int x = 0; x < width; ++x)
            states[x] = heights[x] <= waterLevel ? belowValue : kAboveWater;
        if (width > 0)
        {
            states[0] = heights[0] <= waterLevel ? kSeaToSpread : kAboveWater;
            states[width - 1] = heights[width - 1] <= waterLevel ? kSeaToSpread : kAboveWater;
        }
    }
}

// Eight cells handled at once where the sea lies in wide runs.
constexpr unsigned int kBlockCells = 8;
static_assert(kBlockCells == sizeof(std::uint64_t), "a block is one 64-bit word of states");
constexpr std::uint64_t kEveryCellBit0 = 0x0101010101010101ULL * kLowBit;
constexpr std::uint64_t kEveryCellBit1 = 0x0101010101010101ULL * kSeaBit;

std::uint64_t loadBlock(const std::uint8_t* cells)
{
    std::uint64_t block;
    std::memcpy(&block, cells, kBlockCells);
    return block;
}

// States are 0 to 3, so a cell is kBelowSeaLand when bit 0 is set and bit 1 clear.
bool holdsBelowSeaLand(std::uint64_t block)
{
    return (block & ~(block >> 1) & kEveryCellBit0) != 0;
}

// True when the eight cells from index are all sea and no neighbour of any of
// them is below-sea land: spreadFrom from each would then find nothing, so the
// whole block can be marked spread. The block must lie inside the map with a
// cell on each side and a row above and below.
bool isBlockSpreadingNothing(const std::uint8_t* cellStates, std::size_t index, unsigned int width)
{
    const std::uint64_t block = loadBlock(cellStates + index);
    return (block & kEveryCellBit1) == kEveryCellBit1 && cellStates[index - 1] != kBelowSeaLand &&
           cellStates[index + kBlockCells] != kBelowSeaLand &&
           !holdsBelowSeaLand(loadBlock(cellStates + index - width)) &&
           !holdsBelowSeaLand(loadBlock(cellStates + index + width));
}

void markBlockSpread(std::uint8_t* cellStates, std::size_t index)
{
    const std::uint64_t block = loadBlock(cellStates + index) | kEveryCellBit0;
    std::memcpy(cellStates + index, &block, kBlockCells);
}

// Turns below-sea land into sea to spread from, cell by cell from start in
// steps of stride, for at most room steps; returns how many cells it turned.
unsigned int march(std::uint8_t* start, std::ptrdiff_t stride, unsigned int room)
{
    std::uint8_t* cell = start;
    unsigned int steps = 0;
    for (; steps < room && cell[stride] == kBelowSeaLand; ++steps)
    {
        cell += stride;
        *cell = kSeaToSpread;
    }
    return steps;
}

// The first cell in [begin, end) whose spreadFrom is still to run, or end.
std::size_t findSeaToSpread(const std::uint8_t* cellStates, std::size_t begin, std::size_t end)
{
    if (begin >= end)
        return end;
    // Sea cells often come in runs: look at the next cell before searching.
    if (cellStates[begin] == kSeaToSpread)
        return begin;
    const void* found = std::memchr(cellStates + begin, kSeaToSpread, end - begin);
    return found ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(found) - cellStates) : end;
}

void writeLandMap(const std::uint8_t* cellStates, std::size_t cellCount, bool* landMap)
{
    for (std::size_t i = 0; i < cellCount; ++i)
        landMap[i] = cellStates[i] < kSeaToSpread;
}
} // namespace

LandMapGenerator::LandMapGenerator() = default;

void LandMapGenerator::setWaterLevel(double waterLevel)
{
    this->waterLevel = waterLevel;
    firstMap = true;
}

bool* LandMapGenerator::generateLandMap(double* heightmap, unsigned int width, unsigned int height,
                                        bool overwriteOldMap)
{
    const std::size_t cellCount = static_cast<std::size_t>(width) * height;

    // The one temporary byte per cell, released when the call returns.
    std::unique_ptr<std::uint8_t[]> cellStates(new std::uint8_t[cellCount]);
    seedCellStates(heightmap, width, height, waterLevel, cellStates.get());

    // A reused array must have this call's shape; otherwise it gets a new one.
    const bool sameShape = currentMap && width == currentWidth && height == currentHeight;
    if (firstMap || overwriteOldMap || !sameShape)
    {
        // The array the last call returned stays readable until this call has
        // returned and its holder has taken the new pointer.
        previousMap = std::move(currentMap);
        currentMap.reset(new bool[cellCount]);
        currentWidth = width;
        currentHeight = height;
    }
    else
    {
        previousMap.reset();
    }
    landMap = currentMap.get();
    firstMap = false;

    // Whole-map sweeps in index order, until one turns no cell into sea. Only
    // sea not yet spread from can change anything, so a sweep calls spreadFrom
    // for those cells alone: it starts at the lowest and ends after the highest.
    std::size_t begin = 0;
    std::size_t end = cellCount;
    bool foundSea;
    do
    {
        foundSea = false;
        PendingSea pending{end, cellCount, 0};
        unsigned int y = width > 0 ? static_cast<unsigned int>(begin / width) : 0;
        std::size_t rowStart = static_cast<std::size_t>(y) * width;
        for (std::size_t i = findSeaToSpread(cellStates.get(), begin, pending.sweepEnd); i < pending.sweepEnd;
             i = findSeaToSpread(cellStates.get(), i + 1, pending.sweepEnd))
        {
            if (i - rowStart >= width)
            {
                y = static_cast<unsigned int>(i / width);
                rowStart = static_cast<std::size_t>(y) * width;
            }
            const unsigned int x = static_cast<unsigned int>(i - rowStart);
            const bool blockInside = x > 0 && x + kBlockCells < width && y > 0 && y + 1 < height;
            if (blockInside && isBlockSpreadingNothing(cellStates.get(), i, width))
            {
                markBlockSpread(cellStates.get(), i);
                i += kBlockCells - 1;
                continue;
            }
            cellStates[i] = kSeaSpread;
            if (spreadFrom(x, y, width, height, cellStates.get(), &pending))
                foundSea = true;
        }
        begin = pending.nextBegin;
        end = pending.nextEnd;
    } while (foundSea);

    writeLandMap(cellStates.get(), cellCount, landMap);
    return landMap;
}

bool LandMapGenerator::spreadFrom(unsigned int x, unsigned int y, unsigned int width, unsigned int height,
                                  std::uint8_t* cellStates, PendingSea* pending)
{
    // Marches left, up, right, down, each stopping at the map's edge, above
    // water or at sea. Cells behind the sweep wait for the next one.
    const std::size_t index = x + static_cast<std::size_t>(y) * width;
    const auto row = static_cast<std::ptrdiff_t>(width);
    std::uint8_t* const here = cellStates + index;
    const unsigned int left = march(here, -1, x);
    const unsigned int up = march(here, -row, y);
    const unsigned int right = march(here, 1, width - 1 - x);
    const unsigned int down = march(here, row, height - 1 - y);

    const auto waitForNextSweep = [pending](std::size_t first, std::size_t end)
    {
        pending->nextBegin = std::min(pending->nextBegin, first);
        pending->nextEnd = std::max(pending->nextEnd, end);
    };
    const auto extendSweep = [pending](std::size_t end)
    {
        pending->sweepEnd = std::max(pending->sweepEnd, end);
    };
    if (left > 0)
        waitForNextSweep(index - left, index);
    if (up > 0)
        waitForNextSweep(index - static_cast<std::size_t>(up) * width, index - width + 1);
    if (right > 0)
        extendSweep(index + right + 1);
    if (down > 0)
        extendSweep(index + static_cast<std::size_t>(down) * width + 1);
    return left + up + right + down > 0;
}
