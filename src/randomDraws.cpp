#include "randomDraws.hpp"

namespace
{
// The engine's words have 32 bits.
constexpr int kWordBits = 32;
constexpr std::uint64_t kWordValues = std::uint64_t{1} << kWordBits;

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
