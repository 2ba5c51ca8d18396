/*
 * Checks the diamond-square height generator bit by bit: its starting grids, pass schedule, use of
 * random deviates, array reuse and normalisation. Most checks rest on determinism, since equal
 * seeds and an equal order of draws must give equal maps. The fixture therefore keeps a second
 * engine in the generator's starting state to predict deviates, and ReferenceGenerator recomputes
 * whole maps in a simpler way. Deviates run on from one map to the next, so within a test the
 * order of createNewMap() and pass() calls is part of the expected result.
 */
#include "diamondsquare.hpp"
#include "randomDraws.hpp"

#include "support/testUtil.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace
{
constexpr unsigned int kSeed = 12345;
// 1025 is 2^10 + 1, so the spacing 1024 halves down to 1 without a remainder.
constexpr int kMapSize = 1025;
constexpr double kRoughness = 0.45;
// The first-pass tests spell this height out as -7.0 and as the average -5.25, so a new value has
// to be carried over there.
constexpr double kIslandSide = -7.0;
constexpr double kArchipelagoSide = -1.0;

DiamondSquareMapSettings settingsFor(DiamondSquareMapType type, int size = kMapSize, bool overwrite = true)
{
    // The braces fill the fields in declaration order: size, roughness, type, overwrite flag.
    return DiamondSquareMapSettings{size, kRoughness, type, overwrite};
}

double cellAt(const double* map, int size, int x, int y)
{
    // Cells are stored row by row: in a map of side 1025, cell (256, 1) has index 256 + 1025 =
    // 1281.
    return map[x + y * size];
}

std::vector<double> copyOf(const double* map, int size)
{
    // Tests need a snapshot because later passes and new maps may write into the same array. The
    // cast widens the product before it is multiplied out.
    return std::vector<double>(map, map + static_cast<std::size_t>(size) * size);
}

// Every bit equal; a failure names the first differing cell.
testing::AssertionResult sameBits(const double* a, const double* b, int size)
{
    const auto differs = varno_test::firstDifferentBits(
        a, b, sf::Vector2u(static_cast<unsigned int>(size), static_cast<unsigned int>(size)));
    if (!differs)
        return testing::AssertionSuccess();
    // Turns the reported cell back into an array index, with the same row order as cellAt().
    const std::size_t at = static_cast<std::size_t>(size) * differs->y + differs->x;
    return testing::AssertionFailure() << "first differing cell (" << differs->x << ", " << differs->y << "): " << a[at]
                                       << " and " << b[at];
}

// Pins every bit of a map.
std::uint64_t fnv1a(const double* map, int size)
{
    // The length is in bytes: 1025 * 1025 * 8 = 8,405,000 for the full-size map.
    return varno_test::fnv1a(map, static_cast<std::size_t>(size) * size * sizeof(double));
}

// A deliberately plain second reading of the algorithm: it lists the cells
// of each step in call order and averages whatever neighbours lie inside the
// map. Its deviates come from its own engine and deviates.
class ReferenceGenerator
{
public:
    explicit ReferenceGenerator(unsigned int seed) :
        engine(seed),
        deviates(0.0, 1.0)
    {
    }

    // Lays down the starting grid without touching the engine or the deviates, so a following map
    // continues the random sequence just as the tested generator does.
    void create(const DiamondSquareMapSettings& settings)
    {
        size = settings.size;
        h = settings.h;
        heights.assign(static_cast<std::size_t>(size) * size, 0.0);
        passSize = size - 1;
        modifier = 1.0;
        double side = 0.0;
        // A divisor of 1 stands for land, which keeps its sides at zero and starts with the full
        // spacing.
        int divisor = 1;
        if (settings.mapType == MAPTYPE_ISLAND)
        {
            side = kIslandSide;
            divisor = 2;
        }
        else if (settings.mapType == MAPTYPE_ARCHIPELAGO)
        {
            side = kArchipelagoSide;
            divisor = 8;
        }
        if (divisor != 1)
        {
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x)
                    if (x == 0 || y == 0 || x == size - 1 || y == size - 1)
                        heights[x + y * size] = side;
            // Integer division: an island of side 1025 starts at 1024 / 2 = 512, while one of side
            // 4 starts at 3 / 2 = 1 and is done at once.
            passSize /= divisor;
        }
    }

    // Runs one pass and returns true, or returns false without drawing a deviate once the spacing
    // is 1 or less. Callers can therefore loop on the result.
    bool pass()
    {
        if (passSize <= 1)
            return false;
        const int d = passSize / 2;
        struct Cell
        {
            int x, y;
        };
        std::vector<Cell> diamonds;
        // x is the outer loop, so cells go column by column. This order decides which cell gets
        // which deviate.
        for (int x = d; x < size; x += passSize)
            for (int y = d; y < size; y += passSize)
                diamonds.push_back({x, y});
        std::vector<Cell> squares;
        // Even columns start at d and odd ones at 0. With spacing 512, column x = 0 holds y = 256
        // and 768, and column x = 256 holds y = 0, 512 and 1024. An odd spacing can list a cell
        // again: with spacing 3, d is 1 and (4, 1) is both a diamond and a square, so it takes two
        // deviates.
        for (int column = 0; column * d < size; ++column)
            for (int y = (column % 2 == 0) ? d : 0; y < size; y += passSize)
                squares.push_back({column * d, y});

        // The order of the offsets matters, because floating-point sums depend on the order of
        // addition and the maps are compared bit for bit.
        const int diagonal[4][2] = {{-d, d}, {d, d}, {-d, -d}, {d, -d}};
        const int orthogonal[4][2] = {{d, 0}, {0, d}, {-d, 0}, {0, -d}};
        // Diamonds go first, since the squares average over the heights just written here.
        for (const Cell& c : diamonds)
            displace(c.x, c.y, diagonal);
        for (const Cell& c : squares)
            displace(c.x, c.y, orthogonal);

        passSize /= 2;
        // The modifier shrinks after the cells are written, so the first pass uses 1.0 and the
        // second, with h = 0.45, about 0.732.
        modifier = std::pow(2.0, -h) * modifier;
        return true;
    }

    std::vector<double> heights;
    int passSize = 0;
    double modifier = 1.0;

private:
    // Sets a cell to the average of its neighbours inside the map plus one scaled deviate. For the
    // cells pass() lists, at least one neighbour is inside: diamonds and even square columns have
    // y >= d, odd columns have x >= d. So points is not zero at the division.
    void displace(int x, int y, const int (&offsets)[4][2])
    {
        int points = 0;
        double total = 0.0;
        for (const auto& offset : offsets)
        {
            const int nx = x + offset[0];
            const int ny = y + offset[1];
            if (nx >= 0 && nx < size && ny >= 0 && ny < size)
            {
                ++points;
                total += heights[nx + ny * size];
            }
        }
        total = total / points;
        // One draw for each call, so the number of listed cells is the number of deviates used.
        heights[x + y * size] = deviates.draw(engine) * modifier + total;
    }

    std::mt19937 engine;
    NormalDeviates deviates;
    int size = 0;
    double h = 0.0;
};

// GoogleTest builds a new fixture for each test, so deviates are counted from the start of the
// seed's sequence each time. The generator draws from mt, while copyEngine and copyDist stay
// untouched until a test uses them.
class HeightmapGeneratorTest : public ::testing::Test
{
protected:
    // An engine and deviates in the state the generator's start from, to
    // predict its deviates one by one.
    std::vector<double> expectedDeviates(std::size_t count)
    {
        // A second call carries on where the first stopped; it does not begin again at deviate 0.
        std::vector<double> values(count);
        for (double& value : values)
            value = copyDist.draw(copyEngine);
        return values;
    }

    std::mt19937 mt{kSeed};
    std::mt19937 copyEngine{kSeed};
    NormalDeviates copyDist{0.0, 1.0};
    // Takes the address of mt, which is declared earlier and so outlives it.
    HeightmapGenerator generator{&mt};
};

TEST_F(HeightmapGeneratorTest, SetsUpTheThreeInitialGrids)
{
    struct Case
    {
        DiamondSquareMapType type;
        int passSize;
        double side;
    };
    // The starting spacing is 1024 divided by 1, 2 or 8, and the sides are raised or lowered only
    // where the divisor is not 1.
    const Case cases[] = {
        {MAPTYPE_LAND, 1024, 0.0},
        {MAPTYPE_ISLAND, 512, kIslandSide},
        {MAPTYPE_ARCHIPELAGO, 128, kArchipelagoSide},
        {static_cast<DiamondSquareMapType>(3), 1024, 0.0}, // unknown types act as land
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.type));
        generator.createNewMap(settingsFor(c.type));
        EXPECT_EQ(generator.currentPassSettings.passSize, c.passSize);
        EXPECT_EQ(generator.currentPassSettings.displacementModifier, 1.0);
        EXPECT_EQ(generator.currentPassSettings.mapSize, kMapSize);
        EXPECT_EQ(generator.currentPassSettings.map, generator.map);
        EXPECT_FALSE(generator.isMapDone());
        int wrong = 0;
        for (int y = 0; y < kMapSize; ++y)
            for (int x = 0; x < kMapSize; ++x)
            {
                const bool onSide = x == 0 || y == 0 || x == kMapSize - 1 || y == kMapSize - 1;
                // Mismatches are counted and checked once, which spares a failing run over a
                // million messages.
                wrong += cellAt(generator.map, kMapSize, x, y) != (onSide ? c.side : 0.0);
            }
        EXPECT_EQ(wrong, 0);
    }
    // Comparing the engines compares their whole state, so a single draw in one of the setups
    // above would show.
    EXPECT_EQ(mt, copyEngine) << "setting up a map draws no deviate";
}

TEST_F(HeightmapGeneratorTest, FirstIslandPassDisplacesAveragesByTheNextDeviates)
{
    generator.createNewMap(settingsFor(MAPTYPE_ISLAND));
    generator.pass();

    // Call order of the first pass: diamonds (256,256), (256,768), (768,256),
    // (768,768), then the first square column x = 0 from (0,256). So the
    // diamond gets deviate 0 and the square deviate 4.
    const std::vector<double> deviates = expectedDeviates(5);
    const double* map = generator.map;
    const double diamond = cellAt(map, kMapSize, 256, 256);
    // The neighbours of (256, 256) are (0, 512), (512, 512), (0, 0) and (512, 0), added in this
    // order. Three lie on the sides at -7 and the centre is 0, giving -21 / 4 = -5.25.
    EXPECT_EQ(diamond, deviates[0] * 1.0 + (-7.0 + 0.0 + -7.0 + -7.0) / 4);
    EXPECT_EQ(diamond, deviates[0] + -5.25);

    // (x + d, y), (x, y + d), (x, y - d); (x - d, y) lies outside the map.
    const double squareAverage = (diamond + cellAt(map, kMapSize, 0, 512) + cellAt(map, kMapSize, 0, 0)) / 3;
    // The side cells (0, 512) and (0, 0) are not computed in this pass, so reading them afterwards
    // still yields the values the generator averaged.
    EXPECT_EQ(cellAt(map, kMapSize, 0, 256), deviates[4] * 1.0 + squareAverage);
}

TEST_F(HeightmapGeneratorTest, FollowsThePassScheduleOfEachMapType)
{
    struct Case
    {
        DiamondSquareMapType type;
        std::vector<int> passSizes;
    };
    const Case cases[] = {
        {MAPTYPE_LAND, {1024, 512, 256, 128, 64, 32, 16, 8, 4, 2}},
        {MAPTYPE_ISLAND, {512, 256, 128, 64, 32, 16, 8, 4, 2}},
        {MAPTYPE_ARCHIPELAGO, {128, 64, 32, 16, 8, 4, 2}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.type));
        generator.createNewMap(settingsFor(c.type));
        for (std::size_t k = 0; k < c.passSizes.size(); ++k)
        {
            ASSERT_FALSE(generator.isMapDone());
            EXPECT_EQ(generator.currentPassSettings.passSize, c.passSizes[k]);
            // The generator multiplies step by step while this takes one power, so the last bits
            // may differ and a tolerant comparison is used. For k = 2 the value is 2^-0.9, about
            // 0.536.
            EXPECT_DOUBLE_EQ(generator.currentPassSettings.displacementModifier,
                             std::pow(2.0, -static_cast<double>(k) * kRoughness));
            generator.pass();
        }
        EXPECT_TRUE(generator.isMapDone());
        EXPECT_EQ(generator.currentPassSettings.passSize, 1);
        EXPECT_DOUBLE_EQ(generator.currentPassSettings.displacementModifier,
                         std::pow(2.0, -static_cast<double>(c.passSizes.size()) * kRoughness));
    }
}

TEST_F(HeightmapGeneratorTest, DrawsOneDeviatePerComputedCell)
{
    // After the passes down to spacing P the computed lattice is
    // (1024 / P + 1)^2 points, 9 of which the island started with. The next
    // map's first diamond must then take the very next deviate: the
    // deviates are never reset, not even by createNewMap.
    const int passesRun[] = {1, 3, 9};
    // Running total of the deviates the generator has used in this test. It goes to 16 after the
    // first single pass, 32 after the probe below, 312 after three more passes, and so on.
    std::size_t drawn = 0;
    for (int passes : passesRun)
    {
        SCOPED_TRACE(passes);
        generator.createNewMap(settingsFor(MAPTYPE_ISLAND));
        for (int k = 0; k < passes; ++k)
            generator.pass();
        // After three passes the spacing is 64, so the side has 1024 / 64 + 1 = 17 points and 17 *
        // 17 - 9 = 280 cells were computed.
        const std::size_t side = static_cast<std::size_t>(1024 / generator.currentPassSettings.passSize) + 1;
        drawn += side * side - 9;

        generator.createNewMap(settingsFor(MAPTYPE_ISLAND));
        generator.pass();
        // Index drawn is the next unused deviate, so drawn + 1 values have to be produced.
        const std::vector<double> deviates = expectedDeviates(drawn + 1);
        EXPECT_EQ(cellAt(generator.map, kMapSize, 256, 256), deviates[drawn] + -5.25);
        // The engine and the deviates both go back to their starting state, because
        // expectedDeviates() must count from deviate 0 in the next round.
        copyEngine.seed(kSeed);
        copyDist = NormalDeviates(0.0, 1.0);
        // The probe pass itself computed 4 diamonds and 12 squares.
        drawn += 16;
    }
}

TEST_F(HeightmapGeneratorTest, FinishedMapDrawsNoDeviateAndChangesNoCell)
{
    generator.createNewMap(settingsFor(MAPTYPE_ISLAND));
    generator.finishMap();
    ASSERT_TRUE(generator.isMapDone());
    // The engine is copied to show afterwards that neither call drew from it.
    const std::mt19937 engineAfter = mt;
    const std::vector<double> heights = copyOf(generator.map, kMapSize);
    const PassSettings state = generator.currentPassSettings;

    generator.pass();
    generator.finishMap();

    EXPECT_EQ(mt, engineAfter);
    EXPECT_TRUE(sameBits(generator.map, heights.data(), kMapSize));
    // A finished map must leave its state alone too: one more halving would turn the spacing 1
    // into 0.
    EXPECT_EQ(generator.currentPassSettings.passSize, state.passSize);
    EXPECT_EQ(generator.currentPassSettings.displacementModifier, state.displacementModifier);
}

TEST_F(HeightmapGeneratorTest, SmallMapsAreDoneAtOnceAndKeepTheirGrid)
{
    struct Case
    {
        DiamondSquareMapType type;
        int size;
        int passSize;
    };
    // Integer division gives the spacings: an island of side 2 gets 1 / 2 = 0 and an archipelago
    // of side 16 gets 15 / 8 = 1. Both 0 and 1 must count as done.
    const Case cases[] = {
        {MAPTYPE_LAND, 1, 0},   {MAPTYPE_LAND, 2, 1},        {MAPTYPE_ISLAND, 2, 0},       {MAPTYPE_ISLAND, 3, 1},
        {MAPTYPE_ISLAND, 4, 1}, {MAPTYPE_ARCHIPELAGO, 9, 1}, {MAPTYPE_ARCHIPELAGO, 16, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.type << " size " << c.size);
        generator.createNewMap(settingsFor(c.type, c.size));
        EXPECT_EQ(generator.currentPassSettings.passSize, c.passSize);
        EXPECT_TRUE(generator.isMapDone());
        const std::vector<double> grid = copyOf(generator.map, c.size);
        generator.finishMap();
        generator.pass();
        EXPECT_TRUE(sameBits(generator.map, grid.data(), c.size));
    }
    // Covers the whole loop: none of these maps may have used a deviate.
    EXPECT_EQ(mt, copyEngine);

    generator.createNewMap(settingsFor(MAPTYPE_ARCHIPELAGO, 9));
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x)
        {
            const bool onSide = x == 0 || y == 0 || x == 8 || y == 8;
            EXPECT_EQ(cellAt(generator.map, 9, x, y), onSide ? kArchipelagoSide : 0.0);
        }
}

TEST_F(HeightmapGeneratorTest, KeepsInitialLatticeAfterFinish)
{
    generator.createNewMap(settingsFor(MAPTYPE_ISLAND));
    generator.finishMap();
    const double* map = generator.map;
    // A pass computes only cells between the points of its current lattice. The nine points of the
    // starting lattice, 512 apart, therefore keep their first values: the centre 0 and the sides
    // -7.
    EXPECT_EQ(cellAt(map, kMapSize, 512, 512), 0.0);
    const int sidePoints[][2] = {{0, 0},      {512, 0},  {1024, 0},   {0, 512},
                                 {1024, 512}, {0, 1024}, {512, 1024}, {1024, 1024}};
    for (const auto& point : sidePoints)
        EXPECT_EQ(cellAt(map, kMapSize, point[0], point[1]), kIslandSide) << point[0] << "," << point[1];
    // Other side cells do not stay fixed: (0, 256) is a square of the first pass and (1, 0) one of
    // the last.
    EXPECT_NE(cellAt(map, kMapSize, 0, 256), kIslandSide);
    EXPECT_NE(cellAt(map, kMapSize, 1, 0), kIslandSide);

    int notFinite = 0;
    // One infinite or NaN height would spread through the averages of later passes, so the
    // finished map is searched as a whole.
    for (int i = 0; i < kMapSize * kMapSize; ++i)
        notFinite += !std::isfinite(map[i]);
    EXPECT_EQ(notFinite, 0);
}

TEST_F(HeightmapGeneratorTest, MatchesAPlainReadingOfTheAlgorithmOnManySizes)
{
    // Sizes of the form 2^n + 1 and others, where edge cells lose different
    // neighbours and some cells are computed twice; compared after every pass.
    const int sizes[] = {1, 2, 3, 5, 6, 9, 10, 12, 17, 20, 31, 33, 50, 65, 100, 129, 130, 257, 1100, 2049};
    const DiamondSquareMapType types[] = {MAPTYPE_LAND, MAPTYPE_ISLAND, MAPTYPE_ARCHIPELAGO};
    // Created once for all cases, so its engine stays in step with the generator's. A draw too
    // many or too few in one case also upsets the maps that follow, and the order of the loops is
    // part of the random sequence.
    ReferenceGenerator reference(kSeed);
    for (int size : sizes)
        for (DiamondSquareMapType type : types)
        {
            SCOPED_TRACE(::testing::Message() << "type " << type << " size " << size << " seed " << kSeed);
            const DiamondSquareMapSettings settings = settingsFor(type, size);
            generator.createNewMap(settings);
            reference.create(settings);
            ASSERT_TRUE(sameBits(generator.map, reference.heights.data(), size));
            int passes = 0;
            // The reference leads: when it ran a pass, the generator must still have one to run,
            // and when it stops, the generator must be done.
            while (reference.pass())
            {
                ASSERT_FALSE(generator.isMapDone());
                generator.pass();
                ++passes;
                ASSERT_TRUE(sameBits(generator.map, reference.heights.data(), size)) << "after pass " << passes;
                ASSERT_EQ(generator.currentPassSettings.passSize, reference.passSize);
                // Exact equality is expected, unlike in the schedule test, because the reference
                // also multiplies the modifier pass by pass.
                ASSERT_EQ(generator.currentPassSettings.displacementModifier, reference.modifier);
            }
            EXPECT_TRUE(generator.isMapDone());
        }
}

TEST_F(HeightmapGeneratorTest, NewMapInMidSequenceStartsOver)
{
    generator.createNewMap(settingsFor(MAPTYPE_ISLAND));
    double* const first = generator.map;
    // Three passes leave the spacing at 64, a smaller modifier and displaced cells, all of which
    // the next createNewMap() must undo.
    for (int k = 0; k < 3; ++k)
        generator.pass();

    generator.createNewMap(settingsFor(MAPTYPE_ISLAND));
    EXPECT_EQ(generator.map, first);
    EXPECT_EQ(generator.currentPassSettings.passSize, 512);
    EXPECT_EQ(generator.currentPassSettings.displacementModifier, 1.0);

    // The two engines are at different points by now, but that does not matter: the grids are
    // compared before a further pass draws from either.
    HeightmapGenerator fresh(&copyEngine);
    fresh.createNewMap(settingsFor(MAPTYPE_ISLAND));
    EXPECT_TRUE(sameBits(generator.map, fresh.map, kMapSize)) << "the whole array is zeroed before the sides";
}

TEST_F(HeightmapGeneratorTest, ReusesOrReplacesTheArrayAsAsked)
{
    generator.createNewMap(settingsFor(MAPTYPE_ISLAND));
    double* const first = generator.map;
    generator.finishMap();
    // A copy is needed because the next map is written into this same array.
    const std::vector<double> firstHeights = copyOf(first, kMapSize);

    generator.createNewMap(settingsFor(MAPTYPE_ISLAND, kMapSize, true));
    EXPECT_EQ(generator.map, first);
    EXPECT_EQ(generator.currentPassSettings.map, first);

    generator.finishMap();
    const std::vector<double> secondHeights = copyOf(first, kMapSize);
    // With the flag off the generator must move to another array. The old one has to stay
    // allocated and unchanged, since it is read again below through first.
    generator.createNewMap(settingsFor(MAPTYPE_ISLAND, kMapSize, false));
    double* const second = generator.map;
    EXPECT_NE(second, first);
    EXPECT_EQ(generator.currentPassSettings.map, second);
    generator.finishMap();
    EXPECT_TRUE(sameBits(first, secondHeights.data(), kMapSize)) << "the replaced array keeps its heights";
    EXPECT_FALSE(sameBits(second, secondHeights.data(), kMapSize));
    // Shows that successive maps differ, as the deviates run on. Without this, a generator
    // repeating one map would hide a wrongly overwritten array.
    EXPECT_FALSE(sameBits(firstHeights.data(), secondHeights.data(), kMapSize));
}

TEST_F(HeightmapGeneratorTest, SizeChangeAllocatesAnArrayOfTheNewSize)
{
    // Growing while asked to overwrite must not write past the smaller array;
    // under AddressSanitizer a reuse would be reported here.
    generator.createNewMap(settingsFor(MAPTYPE_ISLAND, 17, true));
    double* const small = generator.map;
    generator.finishMap();
    const std::vector<double> smallHeights = copyOf(small, 17);

    // The size outranks the overwrite flag: side 17 has 289 cells and side 33 needs 1089, so a new
    // array is required.
    generator.createNewMap(settingsFor(MAPTYPE_ISLAND, 33, true));
    double* const big = generator.map;
    EXPECT_NE(big, small);
    EXPECT_EQ(generator.currentPassSettings.mapSize, 33);
    generator.finishMap();
    EXPECT_TRUE(sameBits(small, smallHeights.data(), 17)) << "the old array stays readable";

    generator.createNewMap(settingsFor(MAPTYPE_ISLAND, 33, true));
    EXPECT_EQ(generator.map, big) << "same size again: reused";
}

TEST(HeightmapGenerator, SameSeedGivesTheSameMap)
{
    std::mt19937 engineA(kSeed);
    std::mt19937 engineB(kSeed);
    // The neighbouring seed shows that the comparison can fail. Each generator has its own engine,
    // for a shared one would hand the second generator later deviates.
    std::mt19937 engineC(kSeed + 1);
    HeightmapGenerator a(&engineA);
    HeightmapGenerator b(&engineB);
    HeightmapGenerator c(&engineC);
    for (HeightmapGenerator* g : {&a, &b, &c})
    {
        g->createNewMap(settingsFor(MAPTYPE_ISLAND));
        g->finishMap();
    }
    EXPECT_TRUE(sameBits(a.map, b.map, kMapSize));
    EXPECT_FALSE(sameBits(a.map, c.map, kMapSize));
}

TEST(HeightmapGenerator, FinishedIslandFromSeed12345IsPinned)
{
    // Recorded from the first, plainly written generator. Any faster version
    // must put the same deviates into the same cells in the same order.
    // The deviates go through log, whose glibc variants with and without FMA
    // differ in the last bit about once in 10,000 calls. This seed's map is the
    // same under both (its 46 differing deviates round away in their cells), on
    // x86-64 with and without glibc.cpu.hwcaps=-FMA, arm64 and armhf alike.
    // With MinGW-w64 (Windows) the deviates take portableLog, which is
    // correctly rounded where glibc's log is off by one in the last bit,
    // about once in 1,200 calls: a few cells move by an ulp or so, so that
    // map has a checksum of its own, the same on every CPU. The cells below,
    // the grey levels and the land map are the same on both.
#if defined(__MINGW32__)
    constexpr std::uint64_t kMapChecksum = 0x32b3d2a073de39f1ULL;
#else
    constexpr std::uint64_t kMapChecksum = 0x90992d255736107cULL;
#endif
    std::mt19937 engine(12345);
    HeightmapGenerator generator(&engine);
    generator.createNewMap(settingsFor(MAPTYPE_ISLAND));
    generator.finishMap();
    // The checksum covers each byte of the map but says nothing about where a difference lies; the
    // cells below help to narrow it down.
    EXPECT_EQ(fnv1a(generator.map, kMapSize), kMapChecksum);
    struct Cell
    {
        int x, y;
        double height;
    };
    // Hexadecimal literals state the doubles exactly. The cells come from different passes: (256,
    // 256) is the first diamond, about -4.655, which is -5.25 plus a deviate of about 0.595, while
    // (1, 1) and (1023, 1024) are computed in the last pass.
    const Cell cells[] = {
        {256, 256, -0x1.29ea06bdce053p+2}, {0, 256, -0x1.d0ba50e40d96cp+2},     {1, 1, -0x1.c4d84c263c5f9p+2},
        {700, 300, -0x1.0295bd2617cb8p+2}, {1023, 1024, -0x1.c4d5cb03f9279p+2},
    };
    for (const Cell& cell : cells)
        EXPECT_EQ(cellAt(generator.map, kMapSize, cell.x, cell.y), cell.height) << cell.x << "," << cell.y;
}

TEST_F(HeightmapGeneratorTest, NormalizeMapSpreadsHeightsOverZeroToOne)
{
    generator.createNewMap(settingsFor(MAPTYPE_ISLAND, 129));
    generator.finishMap();
    const std::vector<double> heights = copyOf(generator.map, 129);
    double lowest = heights[0];
    double highest = heights[0];
    for (double value : heights)
    {
        lowest = std::min(lowest, value);
        highest = std::max(highest, value);
    }

    generator.normalizeMap();
    // The searches start at the opposite ends of the range, so 0.0 and 1.0 are found only if the
    // map really contains them.
    double newLowest = 1.0;
    double newHighest = 0.0;
    int wrong = 0;
    for (std::size_t i = 0; i < heights.size(); ++i)
    {
        // Exact comparison ties the generator to this form of the formula; scaling by a
        // precomputed reciprocal could round differently.
        wrong += generator.map[i] != (heights[i] - lowest) / (highest - lowest);
        newLowest = std::min(newLowest, generator.map[i]);
        newHighest = std::max(newHighest, generator.map[i]);
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(newLowest, 0.0);
    EXPECT_EQ(newHighest, 1.0);

    // Archipelago done at once: sides at the bottom, the rest at the top.
    generator.createNewMap(settingsFor(MAPTYPE_ARCHIPELAGO, 9));
    generator.normalizeMap();
    EXPECT_EQ(cellAt(generator.map, 9, 0, 4), 0.0);
    EXPECT_EQ(cellAt(generator.map, 9, 4, 4), 1.0);
}

// An untouched land grid is zero throughout, so highest minus lowest is 0 and the plain formula
// would give 0 / 0, which is NaN. The result must be zeros instead, even for a single cell.
TEST_F(HeightmapGeneratorTest, NormalizeMapTurnsAFlatMapIntoZeros)
{
    const int sizes[] = {1, 2, kMapSize};
    for (int size : sizes)
    {
        SCOPED_TRACE(size);
        generator.createNewMap(settingsFor(MAPTYPE_LAND, size));
        generator.normalizeMap();
        int notZero = 0;
        // NaN compares unequal to 0.0 and is counted by the first test. Negative zero compares
        // equal to it, so the sign bit is checked as well.
        for (int i = 0; i < size * size; ++i)
            notZero += generator.map[i] != 0.0 || std::signbit(generator.map[i]);
        EXPECT_EQ(notZero, 0);
    }
}
} // namespace
