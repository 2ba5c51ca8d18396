#include "randomDraws.hpp"

#include <cmath>

namespace
{
// The engine's words have 32 bits; two of them make 64.
constexpr int kWordBits = 32;
constexpr std::uint64_t kWordValues = std::uint64_t{1} << kWordBits;
constexpr double kWordScale = 4294967296.0;               // 2^32
constexpr double kTwoWordScale = kWordScale * kWordScale; // 2^64
constexpr double kLargestBelowOne = 0x1.fffffffffffffp-1; // 1 - 2^-53

std::uint32_t nextWord(std::mt19937& engine)
{
    return static_cast<std::uint32_t>(engine());
}

// Lemire's nearly divisionless method for [0, count), count >= 1: a word
// times count is a 64-bit product whose high half is the result. The low half
// tells the rare words that would favour some results: those below
// 2^32 mod count are dropped and the next word is tried, so only when the low
// half falls below count is the remainder computed at all. One word at least,
// even for count 1, as libstdc++ takes it.
std::uint32_t drawBelow(std::mt19937& engine, std::uint32_t count)
{
    std::uint64_t product = std::uint64_t{nextWord(engine)} * count;
    auto lowHalf = static_cast<std::uint32_t>(product);
    if (lowHalf < count)
    {
        const auto biasedWords = static_cast<std::uint32_t>((kWordValues - count) % count);
        while (lowHalf < biasedWords)
        {
            product = std::uint64_t{nextWord(engine)} * count;
            lowHalf = static_cast<std::uint32_t>(product);
        }
    }
    return static_cast<std::uint32_t>(product >> kWordBits);
}
} // namespace

// The sum is rounded once, as libstdc++'s generate_canonical<double, 53>
// rounds it; its clamp below 1 keeps [0, 1) half-open.
double canonicalFromWords(std::uint32_t low, std::uint32_t high)
{
    double sum = static_cast<double>(low);
    sum += static_cast<double>(high) * kWordScale;
    const double canonical = sum / kTwoWordScale;
    return canonical < 1.0 ? canonical : kLargestBelowOne;
}

double drawCanonical(std::mt19937& engine)
{
    // Two statements: the low word is drawn first.
    const std::uint32_t low = nextWord(engine);
    const std::uint32_t high = nextWord(engine);
    return canonicalFromWords(low, high);
}

int drawUniformInt(std::mt19937& engine, int low, int high)
{
    // The count of values, modulo 2^32: 0 when the range is every int, where
    // each word maps to one value as it is.
    const std::uint32_t count = static_cast<std::uint32_t>(high) - static_cast<std::uint32_t>(low) + 1u;
    const std::uint32_t offset = count == 0 ? nextWord(engine) : drawBelow(engine, count);
    return static_cast<int>(static_cast<std::int64_t>(low) + offset);
}

NormalDeviates::NormalDeviates(double mean, double stdDev) :
    mean(mean),
    stdDev(stdDev)
{
}

// Marsaglia's polar method, in libstdc++'s order: x from the first canonical
// draw, y from the second, each scaled to [-1, 1); a point outside the unit
// circle or at its centre is dropped and two more are drawn. An accepted
// point gives y * m now and holds x * m, with m = sqrt(-2 ln r2 / r2). Every
// value is then scaled as value * stdDev + mean.
double NormalDeviates::draw(std::mt19937& engine)
{
    double deviate = 0.0;
    if (holding)
    {
        holding = false;
        deviate = held;
    }
    else
    {
        double x = 0.0;
        double y = 0.0;
        double radiusSquared = 0.0;
        do
        {
            x = 2.0 * drawCanonical(engine) - 1.0;
            y = 2.0 * drawCanonical(engine) - 1.0;
            radiusSquared = x * x + y * y;
        } while (radiusSquared > 1.0 || radiusSquared == 0.0);

        const double multiplier = std::sqrt(-2.0 * std::log(radiusSquared) / radiusSquared);
        held = x * multiplier;
        holding = true;
        deviate = y * multiplier;
    }
    return deviate * stdDev + mean;
}
