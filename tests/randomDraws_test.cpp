#include "randomDraws.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <random>
#include <vector>

// The values below were taken once from GNU libstdc++ 12 (Debian 12, x86-64):
// std::normal_distribution<double>, std::uniform_int_distribution<int> and
// std::generate_canonical<double, 53> on std::mt19937(12345), and
// generate_canonical on an engine that returned the listed words. They hold
// with every standard library, since the draws are Varno's own.
namespace
{
constexpr unsigned int kSeed = 12345;
constexpr int kMostWordsCounted = 100;

// How many words the engine has put out since it was seeded with kSeed;
// kMostWordsCounted + 1 stands for more.
int wordsDrawn(const std::mt19937& engine)
{
    std::mt19937 probe(kSeed);
    for (int words = 0; words <= kMostWordsCounted; ++words)
    {
        if (probe == engine)
            return words;
        probe();
    }
    return kMostWordsCounted + 1;
}
} // namespace

TEST(RandomDraws, CanonicalDoublesMatchPinnedValues)
{
    struct Case
    {
        std::uint32_t low;
        std::uint32_t high;
        double canonical;
    };
    const Case cases[] = {
        {0x00000000u, 0x00000000u, 0.0},
        {0x00000001u, 0x00000000u, 0x1p-64},
        {0x00000000u, 0x80000000u, 0.5},
        {0x12345678u, 0x9abcdef0u, 0x1.3579bde02468bp-1},
        {0xfffffbffu, 0xffffffffu, 0x1.fffffffffffffp-1}, // rounds down below 1
        {0xfffffc00u, 0xffffffffu, 0x1.fffffffffffffp-1}, // rounds up to 1, kept below it
        {0xffffffffu, 0xffffffffu, 0x1.fffffffffffffp-1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(canonicalFromWords(c.low, c.high), c.canonical) << std::hex << c.low << " " << c.high;

    const double fromEngine[] = {0x1.c7c25bcbdbf6ap-1, 0x1.0bb0440a87effp-3, 0x1.45b5b525e2a9bp-5,
                                 0x1.a722a2fc68bc2p-1};
    std::mt19937 engine(kSeed);
    for (const double expected : fromEngine)
        EXPECT_EQ(drawCanonical(engine), expected);
    EXPECT_EQ(wordsDrawn(engine), 8) << "two words per double";
}

TEST(RandomDraws, NormalDeviatesMatchPinnedValues)
{
    // The first pair of seed 12345 takes 12 words: two points outside the
    // unit circle are dropped before one is kept. The fourth pair drops one.
    // Each pair's second value is the held one and takes no word.
    struct Step
    {
        double deviate;
        int wordsSoFar;
    };
    const Step steps[] = {
        {0x1.30afca118fd6bp-1, 12},  {0x1.56b4516185662p-5, 12},  {0x1.99d426a253635p-1, 16},
        {-0x1.269759dfdf76bp-4, 16}, {-0x1.0b068fe878feap+0, 20}, {-0x1.864db2c3e0bd2p-2, 20},
        {-0x1.883b67b219cf4p-1, 28}, {-0x1.93d348b09dc53p+0, 28},
    };
    std::mt19937 engine(kSeed);
    NormalDeviates deviates(0.0, 1.0);
    for (std::size_t i = 0; i < std::size(steps); ++i)
    {
        EXPECT_EQ(deviates.draw(engine), steps[i].deviate) << "deviate " << i;
        EXPECT_EQ(wordsDrawn(engine), steps[i].wordsSoFar) << "deviate " << i;
    }

    // Fresh deviates for every draw, with mean 1.0 and deviation 0.2: each
    // makes a pair of its own and drops the value it holds.
    const Step fresh[] = {{0x1.1e77fa9b5b2f1p+0, 12}, {0x1.28fb9d76a1f05p+0, 16}, {0x1.9530933c9c66fp-1, 20}};
    engine.seed(kSeed);
    for (std::size_t i = 0; i < std::size(fresh); ++i)
    {
        EXPECT_EQ(NormalDeviates(1.0, 0.2).draw(engine), fresh[i].deviate) << "fresh draw " << i;
        EXPECT_EQ(wordsDrawn(engine), fresh[i].wordsSoFar) << "fresh draw " << i;
    }
}

TEST(RandomDraws, UniformIntsMatchPinnedValues)
{
    // Six draws from the range on a fresh engine each. A single value still
    // takes a word; [-1, INT_MAX] (2^31 + 1 values) drops four words that
    // would favour low results.
    struct Case
    {
        int low;
        int high;
        std::vector<int> values;
        int words;
    };
    const Case cases[] = {
        {1, 1, {1, 1, 1, 1, 1, 1}, 6},
        {1, 6, {6, 6, 2, 1, 2, 1}, 6},
        {1, 1000, {930, 891, 317, 131, 184, 40}, 6},
        {-40, 100, {91, 85, 4, -22, -15, -35}, 6},
        {-1, INT_MAX, {1996335344, 679411341, 280691775, 85382867, 1774758078, 1142628624}, 10},
        {INT_MIN, INT_MAX, {1845187042, 1675701733, -788660963, -1586100095, -1357558364, -1976717911}, 6},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "[" << c.low << ", " << c.high << "]");
        std::mt19937 engine(kSeed);
        std::vector<int> values;
        for (std::size_t i = 0; i < c.values.size(); ++i)
            values.push_back(drawUniformInt(engine, c.low, c.high));
        EXPECT_EQ(values, c.values);
        EXPECT_EQ(wordsDrawn(engine), c.words);
    }
}

// portableLog against the correctly rounded logarithm, from 60-digit decimal
// arithmetic: exact powers of 2, the neighbours of 1 and of 1/2, a point of
// its table (255/256) and ordinary values.
TEST(RandomDraws, PortableLogIsCorrectlyRoundedOnKnownValues)
{
    struct Case
    {
        double x;
        double log;
    };
    const Case cases[] = {
        {0x1.0000000000000p+0, 0.0},
        {0x1.0000000000000p-1, -0x1.62e42fefa39efp-1},
        {0x1.8000000000000p-1, -0x1.269621134db92p-2},
        {0x1.999999999999ap-4, -0x1.26bb1bbb55515p+1},
        {0x1.ff7ced916872bp-1, -0x1.064670d979b73p-10},
        {0x1.4484bfeebc2a0p-100, -0x1.144f69ff9ffc4p+6},
        {0x1.0000000000000p-100, -0x1.1542457337d43p+6},
        {0x1.fffffffffffffp-1, -0x1.0000000000000p-53},
        {0x1.fffffff800000p-1, -0x1.0000000200000p-30},
        {0x1.0000000000001p-1, -0x1.62e42fefa39edp-1},
        {0x1.7000000000000p-3, -0x1.b76ee80c862e5p+0},
        {0x1.fe00000000000p-1, -0x1.0080559588b35p-8},
        {0x1.0100000000000p-9, -0x1.8f00d5d852b0cp+2},
        {0x1.5555555555555p-2, -0x1.193ea7aad030bp+0},
        {0x1.6a09e667f3bcdp-1, -0x1.62e42fefa39eep-2},
        // Values of a unit-circle draw where glibc 2.36's log is off by one
        // in the last bit.
        {0x1.edd9881c6a661p-2, -0x1.755f0364bae8bp-1},
        {0x1.b46f52108b8e8p-1, -0x1.47093470edd59p-3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(portableLog(c.x), c.log) << std::hexfloat << c.x;
}

// Over the radii of many unit-circle draws, the deviates' inputs, portableLog
// is never more than one ulp from the C library's log. glibc's is off by one
// in the last bit in about one call in 1,200 of these (64 of these 78,579
// radii, with and without FMA), and portableLog is correctly rounded: without
// its low-order terms it would differ on about twice as many.
TEST(RandomDraws, PortableLogStaysWithinAnUlpOfTheCLibrary)
{
    std::mt19937 engine(kSeed);
    int differing = 0;
    for (int i = 0; i < 100000; ++i)
    {
        const double x = 2.0 * drawCanonical(engine) - 1.0;
        const double y = 2.0 * drawCanonical(engine) - 1.0;
        const double radiusSquared = x * x + y * y;
        if (radiusSquared > 1.0 || radiusSquared == 0.0)
            continue;
        const double ours = portableLog(radiusSquared);
        const double theirs = std::log(radiusSquared);
        const double ulp = theirs - std::nextafter(theirs, 0.0);
        ASSERT_LE(std::fabs(ours - theirs), std::fabs(ulp)) << std::hexfloat << radiusSquared;
        differing += ours != theirs;
    }
#if defined(__GLIBC__)
    constexpr int kMostDifferingWithGlibc = 100;
    EXPECT_LE(differing, kMostDifferingWithGlibc);
#else
    // Other C libraries round their last bit otherwise.
    static_cast<void>(differing);
#endif
}

#if defined(__GLIBCXX__) && !defined(__MINGW32__)
// With libstdc++ the draws must equal its distributions bit for bit, on long
// streams of many seeds, not only on the pinned values. Not with MinGW-w64,
// whose deviates take portableLog in place of its C library's log.
TEST(RandomDraws, MatchLibstdcxxDistributionsOnLongStreams)
{
    constexpr unsigned int kSeeds = 20;
    constexpr int kDrawsPerSeed = 20000;
    const int highs[] = {-1, 1, 2, 3, 7, 100, 65536, 1000003, INT_MAX};
    for (unsigned int seed = 0; seed < kSeeds; ++seed)
    {
        SCOPED_TRACE(seed);
        std::mt19937 ours(seed);
        std::mt19937 theirs(seed);
        NormalDeviates deviates(0.0, 1.0);
        std::normal_distribution<double> normal(0.0, 1.0);
        int differing = 0;
        for (int i = 0; i < kDrawsPerSeed; ++i)
            differing += drawCanonical(ours) != std::generate_canonical<double, 53>(theirs);
        for (int i = 0; i < kDrawsPerSeed; ++i)
            differing += deviates.draw(ours) != normal(theirs);
        for (int i = 0; i < kDrawsPerSeed; ++i)
        {
            const int high = highs[static_cast<std::size_t>(i) % std::size(highs)];
            differing += drawUniformInt(ours, -1, high) != std::uniform_int_distribution<int>(-1, high)(theirs);
        }
        EXPECT_EQ(differing, 0);
        EXPECT_TRUE(ours == theirs) << "the two engines have drawn different numbers of words";
    }
}
#endif
