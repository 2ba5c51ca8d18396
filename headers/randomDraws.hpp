#ifndef VARNO_RANDOMDRAWS_HPP
#define VARNO_RANDOMDRAWS_HPP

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

#endif // VARNO_RANDOMDRAWS_HPP
