/*
 * Checks MapDisplayer against results worked out independently: plain rescaling, hand-computed
 * levels, corner means, planes, colour bands and recorded checksums. A typical test builds a
 * height array, passes its pointer and a pass size to a displayer, calls one of the update
 * methods, then reads back normalizedHeightmap and the pixel arrays. The grey refresh normalises
 * and smooths; the simple map colours those fresh values, while the land view reuses the grey
 * image already built, so a grey refresh has to come before it. The window fixture goes one step
 * further and compares what is drawn on screen with the pixel arrays. One global GL context is
 * shared by the whole run, and the arrays given to a displayer stay alive in the test or fixture
 * that owns them.
 */
#include "mapDisplay.hpp"
#include "randomDraws.hpp"

#include "fixtures/mapFixtures.hpp"
#include "sfmlCompat.hpp"
#include "support/testUtil.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

// Every test here refreshes a view, which uploads a texture: run the program
// under an X server (xvfb-run on a machine without a display).

namespace
{
// The build has to define VARNO_FONT as a string literal; there is no fallback, so the program
// does not compile without it.
const char* const kFontPath = VARNO_FONT;
// The expected colours are written out here rather than taken from the displayer, so a changed
// shade there shows as a failure. All have alpha 255, and sf::Color equality compares alpha as
// well.
const sf::Color kSea(0, 0, 200, 255);
const sf::Color kYellow(255, 255, 0, 255);
const sf::Color kGreen(0, 255, 0, 255);
const sf::Color kDarkGreen(0, 150, 0, 255);
const sf::Color kGrey(150, 150, 150, 255);
const sf::Color kWhite(255, 255, 255, 255);
const sf::Color kBlack(0, 0, 0, 255);

using varno_test::fnv1a;
using varno_test::kBytesPerPixel;
using varno_test::pixelAt;

std::size_t cells(sf::Vector2u size)
{
    // Widening one factor first makes the product a std::size_t, so it does not wrap at the width
    // of unsigned int.
    return static_cast<std::size_t>(size.x) * size.y;
}

// Heights of any sign and range in [low, high), from a seeded engine.
std::vector<double> randomHeights(sf::Vector2u size, unsigned int seed, double low, double high)
{
    // The engine is local and seeded by the caller, so the same seed, size and bounds give the
    // same map, and a failure can be repeated.
    std::mt19937 mt(seed);
    std::vector<double> heights(cells(size));
    for (double& h : heights)
        h = drawCanonical(mt) * (high - low) + low;
    return heights;
}

// The plain rescaling to [0, 1], worked out here without the displayer.
std::vector<double> rescaled(const std::vector<double>& heights)
{
    // Needs a map that is neither empty nor flat: an empty one has no extremes to read, and a flat
    // one divides 0 by 0 and yields NaN. The flat-map test therefore states its expected zeros
    // directly instead of calling this.
    const auto range = std::minmax_element(heights.begin(), heights.end());
    const double low = *range.first;
    const double high = *range.second;
    std::vector<double> result(heights.size());
    for (std::size_t i = 0; i < heights.size(); ++i)
        result[i] = (heights[i] - low) / (high - low);
    // Several tests compare these values with EXPECT_EQ, without tolerance, so the form of the
    // expression matters: multiplying by a precomputed 1 / (high - low) instead could round the
    // last bit differently.
    return result;
}

// Runs one grey refresh of the given heights and returns the normalised copy.
std::vector<double> greyRefresh(MapDisplayer& displayer, std::vector<double>& heights, int passSize, sf::Vector2u size)
{
    // Heights and pass size have to be set before the refresh that uses them. The displayer must
    // have been built with the same size as the one passed here, because size alone decides how
    // many values are copied out below.
    displayer.setHeightmap(heights.data());
    displayer.setHeightmapPassSize(passSize);
    displayer.updateHeightmapDisplay();
    // The result is a separate copy, so it keeps its values when the displayer is refreshed again
    // or destroyed.
    return std::vector<double>(displayer.normalizedHeightmap, displayer.normalizedHeightmap + cells(size));
}

// A 5 x 5 map of levels 0 .. 16; the heights are 2 * level - 10, so every
// normalised value is exactly level / 16. Corners at pass size 2 are the
// cells with even x and even y.
const sf::Vector2u kSmallSize(5, 5);
// clang-format off
const double kSmallLevels[25] = {
     0,  3,  8,  5,  4,
     7,  2,  9, 11,  6,
    12, 10, 16,  1, 14,
    13, 15,  4,  3,  2,
     8,  6, 10, 12,  0,
};
// clang-format on

std::vector<double> smallHeights()
{
    // Level 0 gives -10 and level 16 gives 22, a range of 32. Level 5 gives 0, which rescales to
    // (0 + 10) / 32 = 5 / 16. Dividing by a power of two leaves no rounding error, which is what
    // allows exact comparison.
    std::vector<double> heights;
    for (double level : kSmallLevels)
        heights.push_back(2 * level - 10);
    return heights;
}

// Taking the levels as a reference to an array of 25 keeps the length in the type, so a table of
// another length does not compile. Levels may be fractions: 10.5 / 16 is 0.65625, still exact in a
// double.
void expectLevels(const std::vector<double>& normalized, const double (&levels)[25])
{
    for (unsigned int y = 0; y < kSmallSize.y; ++y)
        for (unsigned int x = 0; x < kSmallSize.x; ++x)
            EXPECT_EQ(normalized[x + kSmallSize.x * y], levels[x + kSmallSize.x * y] / 16)
                << "cell (" << x << ", " << y << ")";
}

// Keeps one GL context alive for the whole run. Otherwise SFML builds and
// tears down its shared context around every short-lived texture, and the X
// server stops accepting connections after a few dozen of those.
class GlContextEnvironment : public testing::Environment
{
public:
    // Runs once before the first test, so the context already exists when the first displayer
    // creates a texture.
    void SetUp() override
    {
        context.reset(new sf::Context);
    }

    // Drops the context after the last test has finished, without waiting for the environment
    // object itself to be destroyed.
    void TearDown() override
    {
        context.reset();
    }

private:
    std::unique_ptr<sf::Context> context;
};

// Initialising this variable registers the environment before main runs, as it must be known
// before the tests start. GoogleTest takes ownership of the object, so nothing here may delete it.
testing::Environment* const glContextEnvironment = testing::AddGlobalTestEnvironment(new GlContextEnvironment);

// Reads back what has been drawn into the window so far.
sf::Image readBack(sf::RenderWindow& window)
{
    sf::Texture texture;
    // The texture takes the window's size because the update copies the whole window into it. If
    // it cannot be created, the caller gets an empty image.
    if (!sfmlCompat::createTexture(texture, window.getSize()))
        return sf::Image();
    texture.update(window);
    return texture.copyToImage();
}
} // namespace

TEST(MapDisplayer, ConstructorSetsUpLabelAndAveraging)
{
    // Width and height differ, so buffers laid out with the two swapped would not match the loops
    // below.
    MapDisplayer displayer(sf::Vector2u(7, 3), MAP_DISPLAY_TYPE_SIMPLE_MAP);

    EXPECT_EQ(displayer.getMapDisplayType(), MAP_DISPLAY_TYPE_SIMPLE_MAP);
    EXPECT_EQ(displayer.getSmoothingType(), SMOOTHING_TYPE_AVERAGE);
    ASSERT_NE(displayer.normalizedHeightmap, nullptr);

    const sf::Text& label = displayer.getIslandNameText();
    EXPECT_EQ(label.getPosition(), sf::Vector2f(20.f, 0.f));
    EXPECT_EQ(label.getCharacterSize(), 80u);
    EXPECT_EQ(label.getFillColor(), kBlack);
    EXPECT_EQ(displayer.getNamesFont(), nullptr);
    EXPECT_TRUE(label.getString().isEmpty());

    const sf::Vector2u size(7, 3);
    // The three images have to start as opaque black, not as unset memory. The test of refreshing
    // only the current view depends on this, since it takes an all-black image as one that was not
    // touched.
    for (const std::uint8_t* pixels :
         {displayer.getHeightmapPixels(), displayer.getSimpleMapPixels(), displayer.getLandMapPixels()})
        for (unsigned int y = 0; y < size.y; ++y)
            for (unsigned int x = 0; x < size.x; ++x)
                EXPECT_EQ(pixelAt(pixels, size, x, y), kBlack);
}

TEST(MapDisplayer, NormalisesToUnitRangeAndTruncatesGreyLevels)
{
    // Not square, so a swap of x and y shows.
    const sf::Vector2u size(37, 19);
    for (unsigned int seed = 1; seed <= 5; ++seed)
    {
        // The bounds lie on both sides of zero, so the minimum really has to be subtracted;
        // dividing by the maximum alone would not pass.
        std::vector<double> heights = randomHeights(size, seed, -731.5, 1234.25);
        MapDisplayer displayer(size, MAP_DISPLAY_TYPE_HEIGHTMAP);
        const std::vector<double> normalized = greyRefresh(displayer, heights, 1, size);
        const std::vector<double> expected = rescaled(heights);

        // The positions of the extremes come from the raw heights, so the checks for exactly 0 and
        // 1 do not depend on the rescaling helper.
        const std::size_t lowest = std::min_element(heights.begin(), heights.end()) - heights.begin();
        const std::size_t highest = std::max_element(heights.begin(), heights.end()) - heights.begin();
        EXPECT_EQ(normalized[lowest], 0.0);
        EXPECT_EQ(normalized[highest], 1.0);
        for (unsigned int y = 0; y < size.y; ++y)
        {
            for (unsigned int x = 0; x < size.x; ++x)
            {
                const std::size_t i = x + size.x * y;
                // ASSERT rather than EXPECT stops at the first wrong cell; otherwise one mistake
                // could print a message for all 703 cells.
                ASSERT_EQ(normalized[i], expected[i]) << "cell (" << x << ", " << y << ")";
                ASSERT_GE(normalized[i], 0.0);
                ASSERT_LE(normalized[i], 1.0);
                // Truncation means that only a value of exactly 1 reaches 255: 0.999 * 255 is
                // 254.7 and gives 254.
                const auto grey = static_cast<std::uint8_t>(std::floor(expected[i] * 255));
                ASSERT_EQ(pixelAt(displayer.getHeightmapPixels(), size, x, y), sf::Color(grey, grey, grey, 255))
                    << "pixel (" << x << ", " << y << ")";
            }
        }
        // A flat index turns back into a position by remainder and quotient of the width: index 40
        // in a map 37 wide is x = 3, y = 1.
        EXPECT_EQ(pixelAt(displayer.getHeightmapPixels(), size, lowest % size.x, lowest / size.x), kBlack);
        EXPECT_EQ(pixelAt(displayer.getHeightmapPixels(), size, highest % size.x, highest / size.x), kWhite);
    }
}

TEST(MapDisplayer, HalfGivesGrey127)
{
    const sf::Vector2u size(3, 1);
    // The range is 8, so the middle height gives (0 + 4) / 8 = 0.5, and 0.5 * 255 = 127.5.
    // Truncating gives 127 where rounding to nearest would give 128, which makes this the value
    // that tells the two apart.
    std::vector<double> heights = {-4.0, 0.0, 4.0};
    MapDisplayer displayer(size, MAP_DISPLAY_TYPE_HEIGHTMAP);
    const std::vector<double> normalized = greyRefresh(displayer, heights, 1, size);

    EXPECT_EQ(normalized, (std::vector<double>{0.0, 0.5, 1.0}));
    EXPECT_EQ(pixelAt(displayer.getHeightmapPixels(), size, 0, 0), kBlack);
    EXPECT_EQ(pixelAt(displayer.getHeightmapPixels(), size, 1, 0), sf::Color(127, 127, 127, 255));
    EXPECT_EQ(pixelAt(displayer.getHeightmapPixels(), size, 2, 0), kWhite);
}

TEST(MapDisplayer, FlatMapShowsAllZero)
{
    const sf::Vector2u size(5, 5);
    // Both 2 and 4 divide 5 - 1, so those sizes also send the zeros through smoothing, while 1
    // shows the result of the rescaling alone.
    for (int passSize : {1, 2, 4})
    {
        for (SmoothingType smoothing : {SMOOTHING_TYPE_AVERAGE, SMOOTHING_TYPE_INTERPOLATE})
        {
            // With all heights equal the range is 0, and plain rescaling would compute 0 / 0. The
            // displayer has to treat this case separately and give zeros.
            std::vector<double> heights(cells(size), 3.75);
            MapDisplayer displayer(size, MAP_DISPLAY_TYPE_HEIGHTMAP);
            displayer.setSmoothingType(smoothing);
            const std::vector<double> normalized = greyRefresh(displayer, heights, passSize, size);
            for (std::size_t i = 0; i < cells(size); ++i)
            {
                // Exactly +0.0: no NaN, no negative zero.
                EXPECT_EQ(normalized[i], 0.0);
                // The comparison above already rejects NaN, which equals nothing, but it takes
                // -0.0 and 0.0 as equal, so the sign needs a check of its own.
                EXPECT_FALSE(std::signbit(normalized[i]));
                EXPECT_EQ(pixelAt(displayer.getHeightmapPixels(), size, i % size.x, i / size.x), kBlack);
            }
        }
    }
}

// Zeros of both signs tie as the lowest height; the first one in the map is
// the minimum, as a scan from the first cell finds it, and the sign of each
// rescaled zero follows from it.
TEST(MapDisplayer, RescalesFromTheFirstZeroOfEitherSign)
{
    const sf::Vector2u size(11, 3);
    for (const double firstZero : {-0.0, 0.0})
    {
        std::vector<double> heights(cells(size), 2.5);
        // The signs alternate through the map: cells 5 and 9 lie in the first row, 20 in the
        // second and 27 in the third. A scan that settled on a later zero could start from the
        // other sign.
        heights[5] = firstZero;
        heights[9] = -firstZero;
        heights[20] = firstZero;
        heights[27] = -firstZero;
        MapDisplayer displayer(size, MAP_DISPLAY_TYPE_HEIGHTMAP);
        const std::vector<double> normalized = greyRefresh(displayer, heights, 1, size);
        for (std::size_t i = 0; i < cells(size); ++i)
        {
            // If the first zero is -0.0, each zero gives +0.0, since both -0.0 - -0.0 and 0.0 -
            // -0.0 are positive. If it is 0.0, the cells holding -0.0 give -0.0 - 0.0 = -0.0 and
            // keep their sign through the division.
            const double expected = (heights[i] - firstZero) / 2.5;
            ASSERT_EQ(std::signbit(normalized[i]), std::signbit(expected))
                << "first zero " << firstZero << ", cell " << i;
            ASSERT_EQ(normalized[i], expected);
        }
    }
}

// The top left block has corner levels 0, 8, 12 and 16. Averaging fills its four cells with 36 / 4
// = 9, using the corners as they were before any smoothing: the 8 still counts although its own
// cell ends as 10.5. Interpolating keeps the corners and puts (0 + 8) / 2 = 4 between the top two.
// The last row and column stay as they were in both modes, such as the 6 at (4, 1).
TEST(MapDisplayer, SmoothsBlocksOfSmallPassSize)
{
    struct Case
    {
        const char* name;
        // When false, the setter is not called, so the first case also proves that averaging is
        // what a new displayer uses.
        bool setSmoothing;
        SmoothingType smoothing;
        // In sixteenths, the unit that expectLevels divides by.
        double expectedLevels[25];
    };
    // clang-format off
    const Case cases[] = {
        {"averaging by default", false, SMOOTHING_TYPE_AVERAGE, {
             9.0,  9.0, 10.5, 10.5,  4,
             9.0,  9.0, 10.5, 10.5,  6,
            11.5, 11.5, 10.0, 10.0, 14,
            11.5, 11.5, 10.0, 10.0,  2,
             8,    6,   10,   12,    0,
        }},
        {"interpolating", true, SMOOTHING_TYPE_INTERPOLATE, {
             0,  4.0,  8,  6.0,  4,
             6,  9.0, 12, 10.5,  6,
            12, 14.0, 16, 15.0, 14,
            10, 11.5, 13, 10.0,  2,
             8,  6,   10, 12,    0,
        }},
    };
    // clang-format on
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<double> heights = smallHeights();
        MapDisplayer displayer(kSmallSize, MAP_DISPLAY_TYPE_HEIGHTMAP);
        if (c.setSmoothing)
            displayer.setSmoothingType(c.smoothing);
        EXPECT_EQ(displayer.getSmoothingType(), c.smoothing);
        const std::vector<double> normalized = greyRefresh(displayer, heights, 2, kSmallSize);
        expectLevels(normalized, c.expectedLevels);
        if (c.smoothing == SMOOTHING_TYPE_AVERAGE)
        {
            // Level 9 of 16 is 0.5625, grey 143.4 -> 143.
            EXPECT_EQ(pixelAt(displayer.getHeightmapPixels(), kSmallSize, 1, 1), sf::Color(143, 143, 143, 255));
        }
    }
}

TEST(MapDisplayer, InterpolationFollowsAPlaneThroughItsCorners)
{
    // Corner samples of a plane, with junk between them: interpolating at
    // pass size 4 must restore the plane everywhere but in the last row and
    // column, which keep their own (junk) values.
    const sf::Vector2u size(9, 17);
    // Pass size 4 divides both 9 - 1 and 17 - 1, giving 2 by 4 blocks.
    const int passSize = 4;
    std::mt19937 mt(11);
    // The junk stays between 20 and 30, inside the plane's own range of 0 to 3 * 8 + 2 * 16 = 56.
    // It therefore cannot become the minimum or maximum, and the rescaling is a plain division by
    // 56.
    std::vector<double> heights(cells(size));
    for (unsigned int y = 0; y < size.y; ++y)
        for (unsigned int x = 0; x < size.x; ++x)
            heights[x + size.x * y] =
                (x % passSize == 0 && y % passSize == 0) ? 3.0 * x + 2.0 * y : 20 + drawUniformInt(mt, 0, 100) * 0.1;
    // Lowest 0 at (0, 0), highest 56 at (8, 16).
    MapDisplayer displayer(size, MAP_DISPLAY_TYPE_HEIGHTMAP);
    displayer.setSmoothingType(SMOOTHING_TYPE_INTERPOLATE);
    const std::vector<double> normalized = greyRefresh(displayer, heights, passSize, size);
    // Bilinear interpolation reproduces a plane. At (2, 3) the corners 0, 12, 8 and 20 give 6
    // along the top and 14 along the bottom, then 0.25 * 6 + 0.75 * 14 = 12, which is 3 * 2 + 2 *
    // 3. The weighted sums may round, hence a tolerance instead of equality.
    for (unsigned int y = 0; y + 1 < size.y; ++y)
        for (unsigned int x = 0; x + 1 < size.x; ++x)
            EXPECT_NEAR(normalized[x + size.x * y], (3.0 * x + 2.0 * y) / 56, 1e-12)
                << "cell (" << x << ", " << y << ")";
    // The last row and column are never written.
    const std::vector<double> plain = rescaled(heights);
    // No tolerance here: these cells are only rescaled, so they have to match the plain result
    // exactly.
    for (unsigned int x = 0; x < size.x; ++x)
        EXPECT_EQ(normalized[x + size.x * (size.y - 1)], plain[x + size.x * (size.y - 1)]);
    for (unsigned int y = 0; y < size.y; ++y)
        EXPECT_EQ(normalized[size.x - 1 + size.x * y], plain[size.x - 1 + size.x * y]);
}

TEST(MapDisplayer, AveragesFourBlocksAtPassSize512)
{
    // A side of 1025 holds two blocks of 512 plus the closing row or column, so corner samples lie
    // at 0, 512 and 1024.
    const sf::Vector2u size(1025, 1025);
    const unsigned int pass = 512;
    std::vector<double> heights = randomHeights(size, 21, -3.0, 7.0);
    const std::vector<double> plain = rescaled(heights);
    MapDisplayer displayer(size, MAP_DISPLAY_TYPE_HEIGHTMAP);
    const std::vector<double> normalized = greyRefresh(displayer, heights, pass, size);

    // Reads the map as it was before smoothing. Corners must come from here, because the smoothed
    // map already holds block means at 0 and 512.
    auto n = [&](unsigned int x, unsigned int y)
    {
        return plain[x + size.x * y];
    };
    for (unsigned int originY : {0u, pass})
    {
        for (unsigned int originX : {0u, pass})
        {
            // Compared without tolerance, so the order of the additions counts: floating-point
            // sums are not associative, and another order could differ in the last bit.
            const double mean = (n(originX, originY) + n(originX + pass, originY) + n(originX, originY + pass) +
                                 n(originX + pass, originY + pass)) /
                                4;
            for (unsigned int y = originY; y < originY + pass; ++y)
                for (unsigned int x = originX; x < originX + pass; ++x)
                    ASSERT_EQ(normalized[x + size.x * y], mean) << "cell (" << x << ", " << y << ")";
        }
    }
    // Index 1024 lies outside the four blocks, which cover 0 to 1023, so this row and column keep
    // their rescaled values.
    for (unsigned int i = 0; i < size.x; ++i)
    {
        ASSERT_EQ(normalized[i + size.x * 1024], n(i, 1024));
        ASSERT_EQ(normalized[1024 + size.x * i], n(1024, i));
    }
}

TEST(MapDisplayer, InterpolatesFourBlocksAtPassSize512)
{
    const sf::Vector2u size(1025, 1025);
    const unsigned int pass = 512;
    std::vector<double> heights = randomHeights(size, 22, -3.0, 7.0);
    const std::vector<double> plain = rescaled(heights);
    MapDisplayer displayer(size, MAP_DISPLAY_TYPE_HEIGHTMAP);
    displayer.setSmoothingType(SMOOTHING_TYPE_INTERPOLATE);
    const std::vector<double> normalized = greyRefresh(displayer, heights, pass, size);

    auto n = [&](unsigned int x, unsigned int y)
    {
        return plain[x + size.x * y];
    };
    // Reads the displayer's result, where the helper above reads the rescaled input; the checks
    // below compare the two.
    auto smoothed = [&](unsigned int x, unsigned int y)
    {
        return normalized[x + size.x * y];
    };
    // Samples at multiples of the pass size keep their values.
    for (unsigned int y : {0u, pass, 2 * pass})
        for (unsigned int x : {0u, pass, 2 * pass})
            EXPECT_EQ(smoothed(x, y), n(x, y));
    for (unsigned int originY : {0u, pass})
    {
        for (unsigned int originX : {0u, pass})
        {
            // Neighbouring blocks share these samples: the right corners of one block are the left
            // corners of the next, so the surface has no step between blocks.
            const double topLeft = n(originX, originY);
            const double topRight = n(originX + pass, originY);
            const double bottomLeft = n(originX, originY + pass);
            const double bottomRight = n(originX + pass, originY + pass);
            // Halfway along the top edge: the mean of the two top corners.
            EXPECT_DOUBLE_EQ(smoothed(originX + pass / 2, originY), (topLeft + topRight) / 2);
            EXPECT_DOUBLE_EQ(smoothed(originX, originY + pass / 2), (topLeft + bottomLeft) / 2);
            // The centre: the mean of all four.
            EXPECT_DOUBLE_EQ(smoothed(originX + pass / 2, originY + pass / 2),
                             (topLeft + topRight + bottomLeft + bottomRight) / 4);
            // A quarter of the way right, three quarters down.
            const double top = 0.75 * topLeft + 0.25 * topRight;
            const double bottom = 0.75 * bottomLeft + 0.25 * bottomRight;
            // At a quarter of the way right, the left corners weigh 0.75 and the right ones 0.25.
            // Three quarters down, the top edge weighs 0.25 and the bottom edge 0.75.
            EXPECT_NEAR(smoothed(originX + pass / 4, originY + 3 * pass / 4), 0.25 * top + 0.75 * bottom, 1e-15);
        }
    }
    for (unsigned int i = 0; i < size.x; ++i)
    {
        ASSERT_EQ(smoothed(i, 1024), n(i, 1024));
        ASSERT_EQ(smoothed(1024, i), n(1024, i));
    }
}

TEST(MapDisplayer, UnknownSmoothingTypeLeavesMapUnsmoothed)
{
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer build also checks enumeration values, and a smoothing
    // type outside the enumeration can only be made by a cast it reports.
    GTEST_SKIP() << "needs a SmoothingType outside the enumeration";
#endif
    // GTEST_SKIP returns from the test, so the cast below is not reached in the sanitizer build.
    std::vector<double> heights = smallHeights();
    MapDisplayer displayer(kSmallSize, MAP_DISPLAY_TYPE_HEIGHTMAP);
    // Pass size 2 does fit this 5 x 5 map, so the unknown type alone is what has to prevent
    // smoothing.
    displayer.setSmoothingType(static_cast<SmoothingType>(2));
    expectLevels(greyRefresh(displayer, heights, 2, kSmallSize), kSmallLevels);
}

// What the pass size has to divide is each side minus one, and it has to be greater than 1. For 7
// x 5, 3 divides 6 but not 4, so nothing is smoothed, while 2 divides both. The wide and tall
// variants make sure that both sides are tested, and sizes 0 and -2 must leave the map plain
// without a division by zero.
TEST(MapDisplayer, SmoothsOnlyWithPassSizesThatDivideBothSides)
{
    struct Case
    {
        sf::Vector2u size;
        int passSize;
        bool smoothed;
    };
    // clang-format off
    const Case cases[] = {
        {{5, 5}, 1, false},  {{5, 5}, 0, false},  {{5, 5}, -2, false}, {{5, 5}, 2, true},
        {{5, 5}, 4, true},   {{5, 5}, 3, false},  {{5, 5}, 8, false},  {{7, 5}, 3, false},
        {{7, 5}, 2, true},   {{5, 7}, 3, false},  {{5, 7}, 2, true},   {{9, 17}, 8, true},
        {{9, 17}, 16, false}, {{17, 9}, 16, false},
    };
    // clang-format on
    for (const Case& c : cases)
    {
        std::vector<double> heights = randomHeights(c.size, 5, 0.0, 1.0);
        MapDisplayer displayer(c.size, MAP_DISPLAY_TYPE_HEIGHTMAP);
        const std::vector<double> normalized = greyRefresh(displayer, heights, c.passSize, c.size);
        const std::vector<double> plain = rescaled(heights);
        if (c.smoothed)
        {
            // The first block is flat at the mean of its corners.
            const unsigned int p = static_cast<unsigned int>(c.passSize);
            // The corners of the first block are at (0, 0), (p, 0), (0, p) and (p, p); a step down
            // adds the width to the index.
            const double mean = (plain[0] + plain[p] + plain[c.size.x * p] + plain[p + c.size.x * p]) / 4;
            EXPECT_EQ(normalized[0], mean) << c.size.x << " x " << c.size.y << ", pass " << c.passSize;
            // Index 1 + width is cell (1, 1), which lies inside the first block for any pass size
            // of 2 or more.
            EXPECT_EQ(normalized[1 + c.size.x], mean) << c.size.x << " x " << c.size.y << ", pass " << c.passSize;
        }
        else
        {
            // Compares bits rather than values, so even a changed sign of zero counts. The message
            // below reads through differs, which works because GoogleTest evaluates the streamed
            // text only on failure, when there is a differing cell.
            const auto differs = varno_test::firstDifferentBits(normalized.data(), plain.data(), c.size);
            EXPECT_FALSE(differs) << c.size.x << " x " << c.size.y << ", pass " << c.passSize
                                  << ": unsmoothed maps differ first at (" << differs->x << ", " << differs->y << ")";
        }
    }
}

TEST(MapDisplayer, ColoursTerrainBandsWithStrictThresholds)
{
    // Maps sea level 0.45 to 0 and the highest point to 1. For example, 0.6 gives 0.27, which is
    // green, 0.7 gives 0.45, dark green, and 0.8 gives 0.64, grey.
    auto aboveWater = [](double value)
    {
        return (value - 0.45) / (1 - 0.45);
    };
    // The lowest double whose height above water reaches the threshold,
    // found among the doubles next to the plain estimate.
    auto firstReaching = [&](double threshold)
    {
        // The estimate inverts aboveWater, so 0.75 starts near 0.8625, but rounding may put it on
        // either side of the threshold. Going 16 doubles down first and then climbing finds the
        // lowest double that reaches it.
        double value = 0.45 + 0.55 * threshold;
        for (int step = 0; step < 16; ++step)
            value = std::nextafter(value, 0.0);
        // Because aboveWater does not decrease as its argument grows, the first double to reach
        // the threshold is also the lowest. The 2.0 merely gives the direction of the step.
        while (aboveWater(value) < threshold)
            value = std::nextafter(value, 2.0);
        return value;
    };
    auto below = [](double value)
    {
        return std::nextafter(value, 0.0);
    };
    // Only 0.45 (aboveWater 0), 0.75 and 1.0 are met exactly by some double;
    // at 0.1, 0.35 and 0.5 the two neighbouring doubles on either side of the
    // threshold are the sharpest check there is.
    ASSERT_EQ(aboveWater(firstReaching(0.0)), 0.0);
    ASSERT_EQ(aboveWater(firstReaching(0.75)), 0.75);
    ASSERT_EQ(aboveWater(1.0), 1.0);
    // Confirms that the double just below really falls short, so each pair in the table straddles
    // its threshold.
    for (double threshold : {0.1, 0.35, 0.5})
        ASSERT_LT(aboveWater(below(firstReaching(threshold))), threshold);

    struct Case
    {
        double value;
        sf::Color colour;
    };
    // Heights 0 and 1 first: they fix the range, so the later ones are their
    // own normalised values.
    const Case cases[] = {
        {0.0, kSea},
        {1.0, kWhite},
        {0.2, kSea},
        {below(0.45), kSea},
        {0.45, kYellow},
        {0.5, kYellow},
        {below(firstReaching(0.1)), kYellow},
        {firstReaching(0.1), kGreen},
        {0.6, kGreen},
        {below(firstReaching(0.35)), kGreen},
        {firstReaching(0.35), kDarkGreen},
        {0.7, kDarkGreen},
        {below(firstReaching(0.5)), kDarkGreen},
        {firstReaching(0.5), kGrey},
        {0.8, kGrey},
        {below(firstReaching(0.75)), kGrey},
        {firstReaching(0.75), kWhite},
        {0.9, kWhite},
        {below(1.0), kWhite},
    };
    // The map is a single row with one cell for each case, so the index of a case is also its x.
    const sf::Vector2u size(std::size(cases), 1);
    std::vector<double> heights;
    for (const Case& c : cases)
        heights.push_back(c.value);

    MapDisplayer displayer(size, MAP_DISPLAY_TYPE_SIMPLE_MAP);
    displayer.setHeightmap(heights.data());
    // Pass size 1 turns smoothing off; otherwise neighbouring cases could be mixed and would miss
    // their thresholds.
    displayer.setHeightmapPassSize(1);
    displayer.updateDisplay();
    for (unsigned int x = 0; x < size.x; ++x)
    {
        // The colour check means something only if the value arrived unchanged: with a range of
        // exactly 0 to 1, (value - 0) / (1 - 0) is the value itself.
        ASSERT_EQ(displayer.normalizedHeightmap[x], cases[x].value);
        EXPECT_EQ(pixelAt(displayer.getSimpleMapPixels(), size, x, 0), cases[x].colour) << "value " << cases[x].value;
    }
}

TEST(MapDisplayer, SimpleMapColoursTheFreshSmoothedValues)
{
    const sf::Vector2u size(33, 17);
    for (int passSize : {1, 4})
    {
        std::vector<double> heights = randomHeights(size, 31 + passSize, -2.0, 2.0);
        MapDisplayer displayer(size, MAP_DISPLAY_TYPE_SIMPLE_MAP);
        displayer.setHeightmap(heights.data());
        displayer.setHeightmapPassSize(passSize);
        // Called on a new displayer without a grey refresh first, so it has to normalise and
        // smooth the heights by itself.
        displayer.updateSimpleMapDisplay();

        // The band table again, read as lower bounds from the top down.
        const std::pair<double, sf::Color> bands[] = {
            {0.75, kWhite}, {0.5, kGrey}, {0.35, kDarkGreen}, {0.1, kGreen}, {0.0, kYellow}};
        // A second displayer supplies the expected values through the grey path, which earlier
        // tests check on their own.
        MapDisplayer reference(size, MAP_DISPLAY_TYPE_HEIGHTMAP);
        const std::vector<double> normalized = greyRefresh(reference, heights, passSize, size);
        for (unsigned int y = 0; y < size.y; ++y)
        {
            for (unsigned int x = 0; x < size.x; ++x)
            {
                const double value = normalized[x + size.x * y];
                ASSERT_EQ(displayer.normalizedHeightmap[x + size.x * y], value);
                sf::Color expected = kSea;
                // The bands run from high to low, so the first match is the right one. A value of
                // 0.7 lies 0.45 above water, fails 0.75 and 0.5, and stops at 0.35 with dark
                // green. A value under 0.45 matches none and stays sea.
                for (const auto& band : bands)
                {
                    if (value >= 0.45 && (value - 0.45) / (1 - 0.45) >= band.first)
                    {
                        expected = band.second;
                        break;
                    }
                }
                ASSERT_EQ(pixelAt(displayer.getSimpleMapPixels(), size, x, y), expected)
                    << "pixel (" << x << ", " << y << ")";
                // The grey view is rebuilt on the way.
                ASSERT_EQ(pixelAt(displayer.getHeightmapPixels(), size, x, y),
                          pixelAt(reference.getHeightmapPixels(), size, x, y));
            }
        }
    }
}

TEST(MapDisplayer, LandViewShowsSeaBlueAndLandInItsGrey)
{
    const sf::Vector2u size(37, 23);
    std::vector<double> heights = randomHeights(size, 41, -10.0, 10.0);
    std::mt19937 mt(43);
    // A plain array, since std::vector<bool> packs its elements and has no bool pointer to pass
    // on.
    std::unique_ptr<bool[]> landMap(new bool[cells(size)]);
    for (std::size_t i = 0; i < cells(size); ++i)
        landMap[i] = drawUniformInt(mt, 0, 99) < 40;

    MapDisplayer displayer(size, MAP_DISPLAY_TYPE_LAND_MAP);
    displayer.setHeightmap(heights.data());
    displayer.setHeightmapPassSize(2);
    // Has to run before the land view, which reads the grey image built here. The sides 37 and 23
    // both fit pass size 2, so land is expected in its smoothed grey.
    displayer.updateHeightmapDisplay();
    // Copied before the land refresh, so it can serve both as the expected land colour and as
    // proof that the refresh leaves the grey image alone.
    std::vector<std::uint8_t> grey(displayer.getHeightmapPixels(),
                                   displayer.getHeightmapPixels() + cells(size) * kBytesPerPixel);
    displayer.setLandMap(landMap.get());

    // The land view combines the grey image already built with the land
    // map; it recomputes nothing from the heightmap.
    for (double& h : heights)
        h = -h;
    displayer.updateDisplay();

    for (unsigned int y = 0; y < size.y; ++y)
    {
        for (unsigned int x = 0; x < size.x; ++x)
        {
            const sf::Color pixel = pixelAt(displayer.getLandMapPixels(), size, x, y);
            if (landMap[x + size.x * y])
            {
                ASSERT_EQ(pixel, pixelAt(grey.data(), size, x, y)) << "land (" << x << ", " << y << ")";
                ASSERT_TRUE(pixel.r == pixel.g && pixel.g == pixel.b);
            }
            else
            {
                ASSERT_EQ(pixel, kSea) << "sea (" << x << ", " << y << ")";
            }
        }
    }
    EXPECT_TRUE(std::equal(grey.begin(), grey.end(), displayer.getHeightmapPixels()));
}

TEST(MapDisplayer, UpdateDisplayRefreshesOnlyTheCurrentView)
{
    const sf::Vector2u size(9, 9);
    std::vector<double> heights = randomHeights(size, 51, 0.0, 1.0);
    // The trailing parentheses set the whole array to false, so the map is all sea and a refreshed
    // land view turns blue, which cannot be mistaken for untouched black.
    std::unique_ptr<bool[]> landMap(new bool[cells(size)]());

    auto untouched = [&](const std::uint8_t* pixels)
    {
        for (unsigned int y = 0; y < size.y; ++y)
            for (unsigned int x = 0; x < size.x; ++x)
                if (pixelAt(pixels, size, x, y) != kBlack)
                    return false;
        return true;
    };
    // View 3 is outside the three known views and must refresh nothing.
    for (int view = 0; view <= 3; ++view)
    {
        MapDisplayer displayer(size, static_cast<MapDisplayType>(view));
        displayer.setHeightmap(heights.data());
        displayer.setHeightmapPassSize(1);
        displayer.setLandMap(landMap.get());
        displayer.updateDisplay();
        // The grey image changes for view 1 as well as view 0, because the simple map rebuilds it
        // on the way. The other two images change only for their own view.
        EXPECT_EQ(untouched(displayer.getHeightmapPixels()), view == 2 || view == 3) << "view " << view;
        EXPECT_EQ(untouched(displayer.getSimpleMapPixels()), view != 1) << "view " << view;
        EXPECT_EQ(untouched(displayer.getLandMapPixels()), view != 2) << "view " << view;
    }
}

TEST(MapDisplayer, SetIslandNamePrintsTheNameOnItsOwnLine)
{
    MapDisplayer displayer(sf::Vector2u(3, 3), MAP_DISPLAY_TYPE_HEIGHTMAP);
    // The double space shows that the name is passed on as it is, in the printed line as well as
    // in the label.
    for (const std::string name : {"Varra Tolm", "Isle of  Two Spaces", "X"})
    {
        EXPECT_EQ(varno_test::captureStdout([&] { displayer.setIslandName(name); }), name + "\n");
        EXPECT_EQ(displayer.getIslandNameText().getString().toAnsiString(), name);
    }
    // This font is not loaded; the test only compares its address.
    sf::Font font;
    displayer.setNamesFont(&font);
    EXPECT_EQ(displayer.getNamesFont(), &font);
}

// Draws each view into a real window and reads the window back.
class MapDisplayerWindow : public testing::Test
{
protected:
    // Map and window share this side, so a window pixel can be compared with the map pixel at the
    // same position.
    static constexpr unsigned int kSide = 257;

    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so nothing is drawn
        // without a font.
        ASSERT_TRUE(sfmlCompat::loadFont(font, kFontPath));
        window.create(sfmlCompat::videoMode({kSide, kSide}), "MapDisplayer test");
        // Everything white but the lowest cell in the far corner, so the
        // black label stands out and nothing else is black.
        heights.assign(kSide * kSide, 1.0);
        // This one cell also sets the range to 0 to 1. With all heights equal the map would count
        // as flat and come out black, hiding the label.
        heights.back() = 0.0;
        landMap.reset(new bool[kSide * kSide]);
        // New bool arrays start unset. Marking all cells as land makes the land view show the grey
        // image, white except for the last cell.
        std::fill(landMap.get(), landMap.get() + kSide * kSide, true);
    }

    sf::Image drawView(MapDisplayer& displayer, sf::Color background)
    {
        // Clearing to a known colour makes places where nothing was drawn recognisable. The read
        // follows the draw directly, with no display() call that would swap the buffers in
        // between.
        window.clear(background);
        displayer.draw(&window);
        return readBack(window);
    }

    // The font, heights and land map belong to the fixture, so they outlive the displayer that the
    // test body creates and gives their addresses to.
    sf::Font font;
    sf::RenderWindow window;
    std::vector<double> heights;
    std::unique_ptr<bool[]> landMap;
};

TEST_F(MapDisplayerWindow, LabelShowsInColouredViewsOnly)
{
    const sf::Vector2u size(kSide, kSide);
    // The three channels differ, so the background cannot pass for a grey map pixel or for a label
    // edge.
    const sf::Color background(10, 20, 30);
    MapDisplayer displayer(size, MAP_DISPLAY_TYPE_HEIGHTMAP);
    displayer.setNamesFont(&font);
    displayer.setHeightmap(heights.data());
    displayer.setHeightmapPassSize(1);
    displayer.setLandMap(landMap.get());
    EXPECT_EQ(varno_test::captureStdout([&] { displayer.setIslandName("Hestholm"); }), "Hestholm\n");

    // Before the first refresh the sprite has nothing to show.
    {
        const sf::Image shown = drawView(displayer, background);
        for (unsigned int y = 0; y < kSide; ++y)
            for (unsigned int x = 0; x < kSide; ++x)
                ASSERT_EQ(pixelAt(shown, x, y), background);
    }

    for (int view = 0; view <= 2; ++view)
    {
        displayer.setMapDisplayType(static_cast<MapDisplayType>(view));
        // The land view does not build the grey image itself, so that has to be refreshed first.
        if (view == MAP_DISPLAY_TYPE_LAND_MAP)
            displayer.updateHeightmapDisplay();
        displayer.updateDisplay();
        const std::uint8_t* pixels = view == 0   ? displayer.getHeightmapPixels()
                                     : view == 1 ? displayer.getSimpleMapPixels()
                                                 : displayer.getLandMapPixels();
        const sf::Image shown = drawView(displayer, background);

        // The box starts inside out, so the first black pixel sets all four sides. If none is
        // found, labelRight stays 0, which is what the grey view expects.
        unsigned int labelLeft = kSide;
        unsigned int labelRight = 0;
        unsigned int labelTop = kSide;
        unsigned int labelBottom = 0;
        for (unsigned int y = 0; y < kSide; ++y)
        {
            for (unsigned int x = 0; x < kSide; ++x)
            {
                const sf::Color colour = pixelAt(shown, x, y);
                // The lowest cell is black in the grey and land views without being part of the
                // label. Counting it would stretch the box to the far corner.
                const bool lowestCell = x == kSide - 1 && y == kSide - 1;
                if (colour == kBlack && !lowestCell)
                {
                    labelLeft = std::min(labelLeft, x);
                    labelRight = std::max(labelRight, x);
                    labelTop = std::min(labelTop, y);
                    labelBottom = std::max(labelBottom, y);
                }
                else if (!lowestCell && colour.r == colour.g && colour.g == colour.b && colour.r < 255)
                {
                    // Anti-aliased label edge: only next to the label.
                    ASSERT_NE(view, 0) << "pixel (" << x << ", " << y << ")";
                }
                else
                {
                    // Covers the remaining pixels, including the lowest cell: what is on screen
                    // must equal the image array.
                    ASSERT_EQ(colour, pixelAt(pixels, size, x, y))
                        << "view " << view << ", pixel (" << x << ", " << y << ")";
                }
            }
        }
        if (view == 0)
        {
            EXPECT_EQ(labelRight, 0u) << "label drawn in the grey view";
            EXPECT_EQ(pixelAt(shown, kSide - 1, kSide - 1), kBlack);
        }
        else
        {
            // The text starts at x = 20; a capital J may reach a little left.
            // The text starts at x = 20 on the top edge; the stem of the H
            // stands a few pixels right of that, its top below the line.
            EXPECT_GE(labelLeft, 18u) << "view " << view;
            EXPECT_LE(labelLeft, 28u) << "view " << view;
            // The upper and lower bounds allow for differences in how glyphs are rendered. The
            // label is at (20, 0) with character size 80, so the name has to be wide, yet end
            // above y = 100.
            EXPECT_GT(labelRight, 150u) << "view " << view;
            EXPECT_GE(labelTop, 5u) << "view " << view;
            EXPECT_LE(labelTop, 30u) << "view " << view;
            EXPECT_LT(labelBottom, 100u) << "view " << view;
        }
    }

    // A view outside the three draws nothing at all.
    displayer.setMapDisplayType(static_cast<MapDisplayType>(3));
    // The sprite still has the texture of the last refresh, so an empty window shows that the view
    // type is checked when drawing.
    const sf::Image shown = drawView(displayer, background);
    for (unsigned int y = 0; y < kSide; ++y)
        for (unsigned int x = 0; x < kSide; ++x)
            ASSERT_EQ(pixelAt(shown, x, y), background);
}

// Checksums of the normalised map and of the three images for fixed seeded
// heights, recorded from the first working version. Any change to how a
// value or pixel comes out shows here. The heights come from integer draws and
// the four basic operations alone, so they are the same on every platform.
TEST(MapDisplayer, MatchesRecordedChecksums)
{
    const sf::Vector2u size(1025, 1025);
    struct Case
    {
        int passSize;
        SmoothingType smoothing;
        std::uint64_t normalized, grey, simple, land;
    };
    // Apart from 1, which leaves the map unsmoothed, the pass sizes all divide 1024, so smoothing
    // covers the map in both modes.
    const Case cases[] = {
        {1, SMOOTHING_TYPE_AVERAGE, 0xc8a1e51fa10e63b6ull, 0x9bcbacafda2d5521ull, 0xdf94a34ed3b810d2ull,
         0x32e5ec60491ebe5cull},
        {512, SMOOTHING_TYPE_AVERAGE, 0x8dc5fc5b22c0120dull, 0xf8abd7458e167de0ull, 0xf46cc772f2e05760ull,
         0x9dd4d93098605760ull},
        {4, SMOOTHING_TYPE_AVERAGE, 0x964a1644baad223dull, 0x29c7ea8b2dbaa380ull, 0x79784b96c7326560ull,
         0xa2fef5d1114f4060ull},
        {64, SMOOTHING_TYPE_INTERPOLATE, 0x8e988bc33148cf27ull, 0xa618625034d28e58ull, 0x9b973908ae4c9ccfull,
         0x574c0162654c2696ull},
        {2, SMOOTHING_TYPE_INTERPOLATE, 0xd5d389d102e269ceull, 0x356628b2267a8e98ull, 0x32f9c7584d6c3e16ull,
         0xa1736b9cc52dc65full},
    };
    std::vector<double> heights = varno_fixtures::hillyHeights(size, 2024);
    const std::size_t pixelBytes = cells(size) * kBytesPerPixel;
    std::unique_ptr<bool[]> landMap(new bool[cells(size)]);
    // One displayer serves all the cases, so each refresh must fully replace the results of the
    // one before; anything left over would change a checksum.
    MapDisplayer displayer(size, MAP_DISPLAY_TYPE_SIMPLE_MAP);
    displayer.setHeightmap(heights.data());
    // The pointer is passed once, before the array is filled, and the contents change for each
    // case. The test thus relies on the displayer reading the land map during the refresh, not in
    // this call.
    displayer.setLandMap(landMap.get());
    for (const Case& c : cases)
    {
        displayer.setSmoothingType(c.smoothing);
        displayer.setHeightmapPassSize(c.passSize);
        displayer.setMapDisplayType(MAP_DISPLAY_TYPE_SIMPLE_MAP);
        displayer.updateDisplay();
        const std::uint64_t simple = fnv1a(displayer.getSimpleMapPixels(), pixelBytes);

        // The land view as the program refreshes it.
        displayer.setMapDisplayType(MAP_DISPLAY_TYPE_LAND_MAP);
        displayer.updateHeightmapDisplay();
        // Needs the normalised map from the refresh just above. Land begins at 0.45, the level at
        // which the simple map changes from sea to yellow.
        for (std::size_t i = 0; i < cells(size); ++i)
            landMap[i] = displayer.normalizedHeightmap[i] >= 0.45;
        displayer.updateDisplay();

        // Hashes the raw bytes of the doubles, so a difference in the last bit or in the sign of a
        // zero changes the checksum.
        const std::uint64_t normalized = fnv1a(displayer.normalizedHeightmap, cells(size) * sizeof(double));
        const std::uint64_t grey = fnv1a(displayer.getHeightmapPixels(), pixelBytes);
        const std::uint64_t land = fnv1a(displayer.getLandMapPixels(), pixelBytes);
        const std::string name = "pass " + std::to_string(c.passSize) + ", " +
                                 (c.smoothing == SMOOTHING_TYPE_AVERAGE ? "averaged" : "interpolated") +
                                 ", heights seed 2024";
        EXPECT_EQ(normalized, c.normalized) << name;
        EXPECT_EQ(grey, c.grey) << name;
        EXPECT_EQ(simple, c.simple) << name;
        EXPECT_EQ(land, c.land) << name;
    }
}

// The same with the lowest cells exactly zero, of both signs: which zero the
// range starts from decides the sign of zeros in the normalised map.
TEST(MapDisplayer, MatchesRecordedChecksumsWithZeroFloor)
{
    const sf::Vector2u size(1025, 1025);
    const double floorDepth = 2.0;
    std::vector<double> heights = varno_fixtures::hillyHeights(size, 77);
    const double lowest = *std::min_element(heights.begin(), heights.end());
    bool negative = true;
    for (double& h : heights)
    {
        // Moves the lowest height to about -2, and whatever ends at or below 0 becomes a zero. If
        // the lowest were 5, heights from 5 to 7 would become zeros and 8 would become 1.
        h -= lowest + floorDepth;
        if (h <= 0.0)
        {
            // The signs alternate in map order, starting with -0.0. With that as the minimum, the
            // zeros rescale to +0.0; starting from a later 0.0 would leave the -0.0 cells negative
            // and change the checksum.
            h = negative ? -0.0 : 0.0;
            negative = !negative;
        }
    }
    // Counts zeros of both signs, since -0.0 equals 0.0. It guards the test itself: without enough
    // zeros the checksums would not exercise the choice of the first one.
    ASSERT_GT(std::count(heights.begin(), heights.end(), 0.0), 100);
    struct Case
    {
        int passSize;
        std::uint64_t normalized, grey, simple;
    };
    const Case cases[] = {
        {1, 0x674bbb8a9c83fa4bull, 0x5ab405f7f3a8d368ull, 0x6ff29bf664fe0bf0ull},
        {4, 0x30290de85b85be31ull, 0x5d80b8d073a79863ull, 0xa24d6ed3530e874full},
    };
    const std::size_t pixelBytes = cells(size) * kBytesPerPixel;
    MapDisplayer displayer(size, MAP_DISPLAY_TYPE_SIMPLE_MAP);
    displayer.setHeightmap(heights.data());
    for (const Case& c : cases)
    {
        displayer.setHeightmapPassSize(c.passSize);
        // A single refresh of the simple map updates all three results hashed below: the
        // normalised values, the grey image and the coloured image.
        displayer.updateDisplay();
        const std::string name = "pass " + std::to_string(c.passSize) + ", averaged, heights seed 77";
        EXPECT_EQ(fnv1a(displayer.normalizedHeightmap, cells(size) * sizeof(double)), c.normalized) << name;
        EXPECT_EQ(fnv1a(displayer.getHeightmapPixels(), pixelBytes), c.grey) << name;
        EXPECT_EQ(fnv1a(displayer.getSimpleMapPixels(), pixelBytes), c.simple) << name;
    }
}
