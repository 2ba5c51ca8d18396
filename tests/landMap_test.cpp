#include "landMap.hpp"
#include "randomDraws.hpp"

#include "support/testUtil.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <limits>
#include <queue>
#include <random>
#include <string>
#include <utility>
#include <vector>

// Live heap blocks of one marked size, so the tests can see how many land maps
// the generator keeps. Only blocks of trackedBytes are recorded.
namespace
{
constexpr std::size_t kTrackedSlots = 64;
std::size_t trackedBytes = 0;
void* trackedBlocks[kTrackedSlots] = {};
int liveTracked = 0;
int peakTracked = 0;

void recordAllocation(void* block, std::size_t bytes)
{
    if (bytes != trackedBytes || trackedBytes == 0)
        return;
    for (void*& slot : trackedBlocks)
    {
        if (slot == nullptr)
        {
            slot = block;
            peakTracked = std::max(peakTracked, ++liveTracked);
            return;
        }
    }
}

void recordRelease(void* block)
{
    if (block == nullptr)
        return;
    for (void*& slot : trackedBlocks)
    {
        if (slot == block)
        {
            slot = nullptr;
            --liveTracked;
            return;
        }
    }
}
} // namespace

// The generator's arrays come from new[] and go back through delete[]. This
// binary is linked with --wrap for the array forms (tests/CMakeLists.txt), so
// the calls from its own objects, the generator's among them, arrive here and
// go on to the real operators: the global operators stay the library's (or
// AddressSanitizer's, with all its checks), only the calls are observed.
//
// The linker's names of new[] and of the sized delete[] spell the type of
// std::size_t: unsigned long (m) on 64-bit Linux, unsigned long long (y) on
// 64-bit Windows, unsigned int (j) on 32-bit targets such as armhf.
#if defined(_WIN64)
#define VARNO_ARRAY_NEW(prefix) prefix##_Znay
#define VARNO_SIZED_ARRAY_DELETE(prefix) prefix##_ZdaPvy
#elif SIZE_MAX > UINT32_MAX
#define VARNO_ARRAY_NEW(prefix) prefix##_Znam
#define VARNO_SIZED_ARRAY_DELETE(prefix) prefix##_ZdaPvm
#else
#define VARNO_ARRAY_NEW(prefix) prefix##_Znaj
#define VARNO_SIZED_ARRAY_DELETE(prefix) prefix##_ZdaPvj
#endif

extern "C" void* VARNO_ARRAY_NEW(__real_)(std::size_t bytes);
extern "C" void __real__ZdaPv(void* block) noexcept;
extern "C" void VARNO_SIZED_ARRAY_DELETE(__real_)(void* block, std::size_t bytes) noexcept;

extern "C" void* VARNO_ARRAY_NEW(__wrap_)(std::size_t bytes)
{
    void* block = VARNO_ARRAY_NEW(__real_)(bytes);
    recordAllocation(block, bytes);
    return block;
}

extern "C" void __wrap__ZdaPv(void* block) noexcept
{
    recordRelease(block);
    __real__ZdaPv(block);
}

extern "C" void VARNO_SIZED_ARRAY_DELETE(__wrap_)(void* block, std::size_t bytes) noexcept
{
    recordRelease(block);
    VARNO_SIZED_ARRAY_DELETE(__real_)(block, bytes);
}

namespace
{
constexpr double kWaterLevel = 0.45;
constexpr double kLow = 0.2;
constexpr double kHigh = 0.8;
constexpr int kSeedsPerShape = 60;

struct Heightmap
{
    unsigned int width;
    unsigned int height;
    std::vector<double> cells;

    Heightmap(unsigned int w, unsigned int h, double fill) :
        width(w),
        height(h),
        cells(static_cast<std::size_t>(w) * h, fill)
    {
    }
    double& at(unsigned int x, unsigned int y)
    {
        return cells[x + static_cast<std::size_t>(y) * width];
    }
};

// The reference answer: a breadth-first flood from every below-sea border cell.
std::vector<bool> floodFromBorder(const Heightmap& map, double waterLevel)
{
    const auto below = [&](std::size_t i)
    {
        return map.cells[i] <= waterLevel;
    };
    std::vector<bool> land(map.cells.size(), true);
    std::queue<std::pair<unsigned int, unsigned int>> open;
    for (unsigned int y = 0; y < map.height; ++y)
        for (unsigned int x = 0; x < map.width; ++x)
        {
            const bool border = x == 0 || y == 0 || x + 1 == map.width || y + 1 == map.height;
            const std::size_t i = x + static_cast<std::size_t>(y) * map.width;
            if (border && below(i))
            {
                land[i] = false;
                open.emplace(x, y);
            }
        }
    while (!open.empty())
    {
        const auto [x, y] = open.front();
        open.pop();
        const long long neighbours[4][2] = {{x - 1LL, y}, {x + 1LL, y}, {x, y - 1LL}, {x, y + 1LL}};
        for (const auto& n : neighbours)
        {
            if (n[0] < 0 || n[1] < 0 || n[0] >= map.width || n[1] >= map.height)
                continue;
            const std::size_t i = static_cast<std::size_t>(n[0] + n[1] * map.width);
            if (land[i] && below(i))
            {
                land[i] = false;
                open.emplace(static_cast<unsigned int>(n[0]), static_cast<unsigned int>(n[1]));
            }
        }
    }
    return land;
}

// Runs the generator on a heap copy of exactly width x height cells, so that a
// stray read or write past either array shows up under AddressSanitizer.
std::vector<bool> classify(LandMapGenerator& generator, const Heightmap& map, bool overwriteOldMap)
{
    std::unique_ptr<double[]> heights(new double[map.cells.size()]);
    std::copy(map.cells.begin(), map.cells.end(), heights.get());
    const bool* result = generator.generateLandMap(heights.get(), map.width, map.height, overwriteOldMap);
    EXPECT_EQ(result, generator.landMap);
    return std::vector<bool>(result, result + map.cells.size());
}

unsigned int uniformSize(std::mt19937& mt, int low, int high)
{
    return static_cast<unsigned int>(drawUniformInt(mt, low, high));
}

// A map of random size, its height drawn before its width. In separate
// statements, since each compiler orders a call's arguments its own way.
Heightmap randomSized(std::mt19937& mt, int least, int most, double fill)
{
    const unsigned int height = uniformSize(mt, least, most);
    const unsigned int width = uniformSize(mt, least, most);
    return Heightmap(width, height, fill);
}

bool chance(std::mt19937& mt, int percent)
{
    return drawUniformInt(mt, 1, 100) <= percent;
}

// A below-sea height: mostly clearly low, sometimes exactly at the level.
double lowHeight(std::mt19937& mt)
{
    return chance(mt, 20) ? kWaterLevel : kLow;
}

// An above-sea height: clearly high, just above the level, or not a number.
double highHeight(std::mt19937& mt)
{
    const int pick = drawUniformInt(mt, 0, 9);
    if (pick == 0)
        return std::numeric_limits<double>::quiet_NaN();
    if (pick == 1)
        return std::nextafter(kWaterLevel, 1.0);
    return kHigh;
}

// Turns or mirrors a map, so each shape is met from every side and in both
// sweep directions.
Heightmap oriented(const Heightmap& map, bool transpose, bool flipX, bool flipY)
{
    Heightmap out(transpose ? map.height : map.width, transpose ? map.width : map.height, 0.0);
    for (unsigned int y = 0; y < map.height; ++y)
        for (unsigned int x = 0; x < map.width; ++x)
        {
            unsigned int ox = transpose ? y : x;
            unsigned int oy = transpose ? x : y;
            if (flipX)
                ox = out.width - 1 - ox;
            if (flipY)
                oy = out.height - 1 - oy;
            out.at(ox, oy) = map.cells[x + static_cast<std::size_t>(y) * map.width];
        }
    return out;
}

Heightmap randomlyOriented(const Heightmap& map, std::mt19937& mt)
{
    const bool transpose = chance(mt, 50);
    const bool flipX = chance(mt, 50);
    const bool flipY = chance(mt, 50);
    return oriented(map, transpose, flipX, flipY);
}

// Random cells near the percolation threshold: many ragged coasts and lakes.
Heightmap scatteredCells(std::mt19937& mt)
{
    Heightmap map = randomSized(mt, 2, 48, kHigh);
    const int lowPercent = drawUniformInt(mt, 45, 75);
    for (double& cell : map.cells)
        cell = chance(mt, lowPercent) ? lowHeight(mt) : highHeight(mt);
    return map;
}

// A larger field for the pinned checksums.
Heightmap largeScattered(std::mt19937& mt, unsigned int width, unsigned int height, int lowPercent)
{
    Heightmap map(width, height, kHigh);
    for (double& cell : map.cells)
        cell = chance(mt, lowPercent) ? lowHeight(mt) : highHeight(mt);
    return map;
}

// One cell wide or one cell high: every cell is a border cell.
Heightmap singleLine(std::mt19937& mt)
{
    const unsigned int length = uniformSize(mt, 1, 40);
    Heightmap map = chance(mt, 50) ? Heightmap(1, length, kHigh) : Heightmap(length, 1, kHigh);
    for (double& cell : map.cells)
        cell = chance(mt, 50) ? lowHeight(mt) : highHeight(mt);
    return map;
}

// Low rooms behind high walls, with a few doors (some into the outside).
Heightmap roomsAndWalls(std::mt19937& mt)
{
    const unsigned int roomStep = uniformSize(mt, 3, 6);
    const unsigned int rooms = uniformSize(mt, 2, 6);
    const unsigned int side = roomStep * rooms + 1;
    Heightmap map(side, side, kLow);
    for (unsigned int y = 0; y < side; ++y)
        for (unsigned int x = 0; x < side; ++x)
        {
            const bool wall = x % roomStep == 0 || y % roomStep == 0;
            const bool corner = x % roomStep == 0 && y % roomStep == 0;
            const bool door = wall && !corner && chance(mt, 4);
            map.at(x, y) = (wall && !door) ? highHeight(mt) : lowHeight(mt);
        }
    return randomlyOriented(map, mt);
}

// A one-cell channel that runs along every other few rows, turning at
// alternate ends, opened to the border at one end and sometimes blocked.
Heightmap serpentine(std::mt19937& mt)
{
    const unsigned int width = uniformSize(mt, 4, 40);
    const unsigned int rowStep = uniformSize(mt, 2, 4);
    const unsigned int channelRows = uniformSize(mt, 2, 12);
    const unsigned int height = rowStep * (channelRows - 1) + 3;
    Heightmap map(width, height, kHigh);
    for (unsigned int row = 0; row < channelRows; ++row)
    {
        const unsigned int y = 1 + row * rowStep;
        for (unsigned int x = 1; x + 1 < width; ++x)
            map.at(x, y) = lowHeight(mt);
        const unsigned int turnX = row % 2 == 0 ? width - 2 : 1;
        for (unsigned int dy = 1; dy < rowStep && row + 1 < channelRows; ++dy)
            map.at(turnX, y + dy) = lowHeight(mt);
    }
    // The mouth is at the far end of the last row, so the sea has to climb back
    // against the sweeps through every turn.
    const unsigned int lastY = 1 + (channelRows - 1) * rowStep;
    const bool lastRowEndsRight = (channelRows - 1) % 2 == 1;
    map.at(lastRowEndsRight ? 0 : width - 1, lastY) = lowHeight(mt);
    if (chance(mt, 30))
        map.cells[static_cast<std::size_t>(drawUniformInt(mt, 0, static_cast<int>(map.cells.size()) - 1))] = kHigh;
    return randomlyOriented(map, mt);
}

// Open water with rectangular islands, and narrow low strips (inlets, lakes
// and straits) cut back into them: long straight coasts, wide runs of sea and
// pockets that only one side of the sea can reach.
Heightmap openWater(std::mt19937& mt)
{
    Heightmap map = randomSized(mt, 10, 64, kLow);
    const int rectangles = drawUniformInt(mt, 2, 16);
    for (int r = 0; r < rectangles; ++r)
    {
        const bool land = r % 2 == 0;
        const bool across = chance(mt, 50);
        const unsigned int longSide = uniformSize(mt, 1, 30);
        const unsigned int shortSide = land ? uniformSize(mt, 1, 30) : uniformSize(mt, 1, 2);
        const unsigned int x0 = uniformSize(mt, 0, static_cast<int>(map.width) - 1);
        const unsigned int y0 = uniformSize(mt, 0, static_cast<int>(map.height) - 1);
        const unsigned int x1 = std::min(map.width, x0 + (across ? longSide : shortSide));
        const unsigned int y1 = std::min(map.height, y0 + (across ? shortSide : longSide));
        for (unsigned int y = y0; y < y1; ++y)
            for (unsigned int x = x0; x < x1; ++x)
                map.at(x, y) = land ? highHeight(mt) : lowHeight(mt);
    }
    return map;
}

// Low cells on a checkerboard touch each other only at corners; a few random
// bridges join some of them.
Heightmap diagonalContacts(std::mt19937& mt)
{
    Heightmap map = randomSized(mt, 3, 30, kHigh);
    for (unsigned int y = 0; y < map.height; ++y)
        for (unsigned int x = 0; x < map.width; ++x)
            if ((x + y) % 2 == 0 || chance(mt, 5))
                map.at(x, y) = lowHeight(mt);
    return map;
}

// High all round the edge: nothing inside can be sea.
Heightmap highBorder(std::mt19937& mt)
{
    Heightmap map = scatteredCells(mt);
    for (unsigned int y = 0; y < map.height; ++y)
        for (unsigned int x = 0; x < map.width; ++x)
            if (x == 0 || y == 0 || x + 1 == map.width || y + 1 == map.height)
                map.at(x, y) = highHeight(mt);
    return map;
}

Heightmap allLow(std::mt19937& mt)
{
    Heightmap map = randomSized(mt, 1, 30, kLow);
    for (double& cell : map.cells)
        cell = lowHeight(mt);
    return map;
}

struct ShapeCase
{
    const char* name;
    std::function<Heightmap(std::mt19937&)> make;
};

const ShapeCase kShapes[] = {
    {"scattered cells", scatteredCells}, {"single line", singleLine}, {"rooms and walls", roomsAndWalls},
    {"serpentine", serpentine},          {"open water", openWater},   {"diagonal contacts", diagonalContacts},
    {"high border", highBorder},         {"all low", allLow},
};

// FNV-1a over the land map, one byte per cell.
std::uint64_t checksum(const std::vector<bool>& land)
{
    const std::vector<std::uint8_t> bytes(land.begin(), land.end());
    return varno_test::fnv1a(bytes.data(), bytes.size());
}

// Equal land maps, or the first cell in row order where they differ.
testing::AssertionResult sameLand(const std::vector<bool>& actual, const std::vector<bool>& expected,
                                  unsigned int width)
{
    if (actual.size() != expected.size())
        return testing::AssertionFailure() << actual.size() << " cells, expected " << expected.size();
    const auto differs = std::mismatch(actual.begin(), actual.end(), expected.begin());
    if (differs.first == actual.end())
        return testing::AssertionSuccess();
    const auto index = static_cast<std::size_t>(differs.first - actual.begin());
    return testing::AssertionFailure() << "first differing cell (" << index % width << ", " << index / width
                                       << "): " << (*differs.first ? "land" : "sea") << ", expected "
                                       << (*differs.second ? "land" : "sea");
}

// The array returned for the map holds its breadth-first flood.
testing::AssertionResult holdsFlood(const bool* land, const Heightmap& map, double waterLevel)
{
    return sameLand(std::vector<bool>(land, land + map.cells.size()), floodFromBorder(map, waterLevel), map.width);
}
} // namespace

TEST(LandMapGenerator, MatchesBreadthFirstFloodOnRandomShapes)
{
    for (const ShapeCase& shape : kShapes)
    {
        for (int seed = 0; seed < kSeedsPerShape; ++seed)
        {
            std::mt19937 mt(static_cast<std::mt19937::result_type>(seed));
            const Heightmap map = shape.make(mt);
            LandMapGenerator generator;
            generator.setWaterLevel(kWaterLevel);
            ASSERT_TRUE(sameLand(classify(generator, map, true), floodFromBorder(map, kWaterLevel), map.width))
                << shape.name << ", seed " << seed << ", " << map.width << " x " << map.height;
        }
    }
}

TEST(LandMapGenerator, ReachesOneCellInletAtEveryOffsetAndSide)
{
    // Open sea left of a wall two cells thick, with a one-cell inlet into it:
    // the inlet is sea, whichever column the wall stands at and whichever way
    // the map is turned.
    constexpr unsigned int kWidth = 48;
    constexpr unsigned int kHeight = 9;
    constexpr unsigned int kInletY = kHeight / 2;
    for (unsigned int wallX = 1; wallX + 2 < kWidth; ++wallX)
    {
        Heightmap map(kWidth, kHeight, kLow);
        for (unsigned int y = 1; y + 1 < kHeight; ++y)
            map.at(wallX, y) = map.at(wallX + 1, y) = kHigh;
        map.at(wallX, kInletY) = kLow;
        for (int orientation = 0; orientation < 8; ++orientation)
        {
            const Heightmap turned = oriented(map, orientation & 1, orientation & 2, orientation & 4);
            LandMapGenerator generator;
            generator.setWaterLevel(kWaterLevel);
            ASSERT_TRUE(sameLand(classify(generator, turned, true), floodFromBorder(turned, kWaterLevel), turned.width))
                << "wall at " << wallX << ", orientation " << orientation;
        }
    }
}

TEST(LandMapGenerator, HighBorderGivesAllLandAndLowMapGivesAllSea)
{
    std::mt19937 mt(5);
    LandMapGenerator generator;
    generator.setWaterLevel(kWaterLevel);
    const Heightmap enclosed = highBorder(mt);
    EXPECT_TRUE(
        sameLand(classify(generator, enclosed, true), std::vector<bool>(enclosed.cells.size(), true), enclosed.width));
    const Heightmap flooded = allLow(mt);
    EXPECT_TRUE(
        sameLand(classify(generator, flooded, true), std::vector<bool>(flooded.cells.size(), false), flooded.width));
}

TEST(LandMapGenerator, KeepsLandMapsOfFixedSeeds)
{
    // Pinned from the plain sweep implementation, before any speed work. The
    // fields come from integer draws alone, so they are the same everywhere.
    struct Golden
    {
        unsigned int width;
        unsigned int height;
        int lowPercent;
        std::uint64_t expected;
    };
    const Golden goldens[] = {
        {301, 203, 55, 18170995635158130132ULL},
        {257, 257, 59, 10357399289332888185ULL},
        {203, 301, 65, 847632816447052931ULL},
    };
    for (const Golden& golden : goldens)
    {
        std::mt19937 mt(golden.width);
        const Heightmap map = largeScattered(mt, golden.width, golden.height, golden.lowPercent);
        LandMapGenerator generator;
        generator.setWaterLevel(kWaterLevel);
        EXPECT_EQ(checksum(classify(generator, map, true)), golden.expected) << golden.lowPercent;
    }
}

TEST(LandMapGenerator, FreshArrayOnOverwriteReuseOtherwise)
{
    std::mt19937 mt(21);
    Heightmap first = scatteredCells(mt);
    Heightmap second = first;
    for (double& cell : second.cells)
        cell = chance(mt, 60) ? kLow : kHigh;

    LandMapGenerator generator;
    generator.setWaterLevel(kWaterLevel);
    std::vector<double> heights1 = first.cells;
    std::vector<double> heights2 = second.cells;

    // First call after setWaterLevel allocates, even when asked to reuse.
    bool* a = generator.generateLandMap(heights1.data(), first.width, first.height, false);
    ASSERT_NE(a, nullptr);

    // Overwrite: a new array each time; the one before it keeps its contents.
    bool* b = generator.generateLandMap(heights2.data(), second.width, second.height, true);
    EXPECT_NE(b, a);
    EXPECT_TRUE(holdsFlood(a, first, kWaterLevel));
    EXPECT_TRUE(holdsFlood(b, second, kWaterLevel));
    bool* c = generator.generateLandMap(heights1.data(), first.width, first.height, true);
    EXPECT_NE(c, b);
    EXPECT_TRUE(holdsFlood(b, second, kWaterLevel));

    // Reuse: the same array, rewritten.
    bool* d = generator.generateLandMap(heights2.data(), second.width, second.height, false);
    EXPECT_EQ(d, c);
    EXPECT_TRUE(holdsFlood(d, second, kWaterLevel));

    // setWaterLevel forces a fresh array and the new level applies.
    generator.setWaterLevel(kHigh);
    bool* e = generator.generateLandMap(heights2.data(), second.width, second.height, false);
    EXPECT_NE(e, d);
    EXPECT_TRUE(holdsFlood(e, second, kHigh));
    EXPECT_EQ(generator.landMap, e);
}

TEST(LandMapGenerator, ReuseWithOtherShapeGetsArrayOfThatShape)
{
    std::mt19937 mt(33);
    LandMapGenerator generator;
    generator.setWaterLevel(kWaterLevel);
    const Heightmap small(3, 2, kLow);
    classify(generator, small, true);
    // Larger, then same cell count in another shape, then smaller again.
    const std::pair<unsigned int, unsigned int> shapes[] = {{40, 30}, {30, 40}, {5, 7}};
    for (const auto& [w, h] : shapes)
    {
        Heightmap map(w, h, kLow);
        for (double& cell : map.cells)
            cell = chance(mt, 60) ? kLow : kHigh;
        EXPECT_TRUE(sameLand(classify(generator, map, false), floodFromBorder(map, kWaterLevel), map.width))
            << w << " x " << h;
    }
}

TEST(LandMapGenerator, KeepsAtMostTwoLandMapsAlive)
{
    // A cell count no other block in this test has, so its blocks can be counted.
    constexpr unsigned int kWidth = 61;
    constexpr unsigned int kHeight = 67;
    constexpr int kCalls = 12;
    std::vector<double> heights(kWidth * kHeight, kLow);
    {
        LandMapGenerator generator;
        generator.setWaterLevel(kWaterLevel);
        trackedBytes = kWidth * kHeight;
        peakTracked = liveTracked;
        for (int call = 1; call <= kCalls; ++call)
        {
            generator.generateLandMap(heights.data(), kWidth, kHeight, call % 3 != 0);
            // The map just returned is alive (so the counting sees the land
            // maps at all), and at most one older map with it.
            EXPECT_GE(liveTracked, 1) << "after call " << call;
            EXPECT_LE(liveTracked, 2) << "after call " << call;
        }
        // Two land maps plus the one temporary byte per cell during a call.
        EXPECT_LE(peakTracked, 3);
    }
    EXPECT_EQ(liveTracked, 0);
    trackedBytes = 0;
}
