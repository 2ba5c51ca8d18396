#ifndef VARNO_RANDOMDRAWS_HPP
#define VARNO_RANDOMDRAWS_HPP

#include <cmath>
#include <cstdint>
#include <random>

// Varno's own ways of turning the engine's 32-bit words into numbers. The
// C++ standard fixes what mt19937 puts out but not the distributions built on
// it, and each standard library makes other numbers from the same words
// (libc++ swaps every pair of normal deviates and scales integers its own
// way; Microsoft's differs again). These make exactly the numbers of GNU
// libstdc++ 12, with whichever library Varno is built, so a seed grows the
// same island and the same names everywhere.

// The double in [0, 1) that two engine words make, the first word the low
// half: (low + high * 2^32) / 2^64, rounded once to double. A sum that rounds
// up to 2^64 gives the largest double below 1, never 1.
double canonicalFromWords(std::uint32_t low, std::uint32_t high);

// A uniform double in [0, 1) from the engine's next two words.
double drawCanonical(std::mt19937& engine);

// A uniform integer in [low, high]; low <= high. It takes at least one word,
// also when the range holds a single value.
int drawUniformInt(std::mt19937& engine, int low, int high);

// The natural logarithm of a positive normal double, computed in double
// arithmetic alone, the same bits on every CPU and with every C library, and
// nearly always the correctly rounded value (off by one in the last bit about
// once in 10^5 calls, where glibc's is too about once in 10^4). Zero,
// negatives, subnormals, infinity and NaN go to the C library's std::log.
double portableLog(double x);

// The logarithm that the deviates take. With glibc it is the C library's, as
// libstdc++'s deviates take it. MinGW-w64's computes in the x87 unit, whose
// last bit differs from glibc's about once in a thousand calls and between
// the CPUs of different makers, so there the deviates take portableLog,
// which agrees with glibc's log far more often than that.
inline double deviateLog(double x)
{
#if defined(__MINGW32__)
    return portableLog(x);
#else
    return std::log(x);
#endif
}

// Normal deviates with the given mean and standard deviation. They come in
// pairs: a draw that finds no value held makes a pair, returns one and holds
// the other for the next draw.
class NormalDeviates
{
public:
    NormalDeviates(double mean, double stdDev);

    double draw(std::mt19937& engine);

private:
    double mean;
    double stdDev;
    double held{0.0};
    bool holding{false};
};

// The deviates and their canonical doubles are defined here, inline, as the
// standard library's templates are: the heightmap draws one deviate per cell,
// and a call for each made the deviates about 4 % slower.

// The sum is rounded once, as libstdc++'s generate_canonical<double, 53>
// rounds it; its clamp below 1 keeps [0, 1) half-open.
inline double canonicalFromWords(std::uint32_t low, std::uint32_t high)
{
    constexpr double kWordScale = 4294967296.0;               // 2^32
    constexpr double kTwoWordScale = kWordScale * kWordScale; // 2^64
    constexpr double kLargestBelowOne = 0x1.fffffffffffffp-1; // 1 - 2^-53
    double sum = static_cast<double>(low);
    sum += static_cast<double>(high) * kWordScale;
    const double canonical = sum / kTwoWordScale;
    return canonical < 1.0 ? canonical : kLargestBelowOne;
}

inline double drawCanonical(std::mt19937& engine)
{
    // Two statements: the low word is drawn first.
    const auto low = static_cast<std::uint32_t>(engine());
    const auto high = static_cast<std::uint32_t>(engine());
    return canonicalFromWords(low, high);
}

// Marsaglia's polar method, in libstdc++'s order: x from the first canonical
// draw, y from the second, each scaled to [-1, 1); a point outside the unit
// circle or at its centre is dropped and two more are drawn. An accepted
// point gives y * m now and holds x * m, with m = sqrt(-2 ln r2 / r2). Every
// value is then scaled as value * stdDev + mean.
inline double NormalDeviates::draw(std::mt19937& engine)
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

        const double multiplier = std::sqrt(-2.0 * deviateLog(radiusSquared) / radiusSquared);
        held = x * multiplier;
        holding = true;
        deviate = y * multiplier;
    }
    return deviate * stdDev + mean;
}

#endif // VARNO_RANDOMDRAWS_HPP
