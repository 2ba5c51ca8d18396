// Floors: the least that the heavy commands could cost at 1025 x 1025.
// Each command's benchmark is read as a ratio to one of these, measured in
// the same run.
#include "fixtures/mapFixtures.hpp"
#include "randomDraws.hpp"
#include "sfmlCompat.hpp"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

namespace
{
constexpr int kSide = static_cast<int>(varno_fixtures::kMapSide);
constexpr int kCells = kSide * kSide;
constexpr int kIslandLatticePoints = 9;
constexpr int kBytesPerPixel = 4;

constexpr int kIslandDeviates = kCells - kIslandLatticePoints;

// Drawing every deviate of a finished island map and nothing else, with the
// generator's own deviates.
void BM_Floor_Deviates(benchmark::State& state)
{
    std::mt19937 mt(42);
    NormalDeviates deviates(0.0, 1.0);
    for (auto _ : state)
    {
        double sum = 0.0;
        for (int i = 0; i < kIslandDeviates; ++i)
            sum += deviates.draw(mt);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_Floor_Deviates)->Unit(benchmark::kMillisecond);

// The same deviates from the standard library's normal distribution, read
// against BM_Floor_Deviates: the generator's own should cost no more.
void BM_Floor_StandardLibraryDeviates(benchmark::State& state)
{
    std::mt19937 mt(42);
    std::normal_distribution<double> deviates(0.0, 1.0);
    for (auto _ : state)
    {
        double sum = 0.0;
        for (int i = 0; i < kIslandDeviates; ++i)
            sum += deviates(mt);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_Floor_StandardLibraryDeviates)->Unit(benchmark::kMillisecond);

// One pass that turns every double of the map into RGBA grey bytes.
void BM_Floor_Stream(benchmark::State& state)
{
    std::vector<double> values(kCells);
    std::mt19937 mt(7);
    for (double& value : values)
        value = drawCanonical(mt);
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kCells) * kBytesPerPixel);
    for (auto _ : state)
    {
        std::uint8_t* out = pixels.data();
        for (int i = 0; i < kCells; ++i)
        {
            const auto grey = static_cast<std::uint8_t>(static_cast<int>(values[i] * 255.0));
            out[0] = grey;
            out[1] = grey;
            out[2] = grey;
            out[3] = 255;
            out += kBytesPerPixel;
        }
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Floor_Stream)->Unit(benchmark::kMillisecond);

// One upload of a whole 1025 x 1025 RGBA buffer into a texture of that size,
// the call each refresh of the displayer ends with.
void BM_Floor_Upload(benchmark::State& state)
{
    // What the pixels hold does not change what the upload costs.
    const std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kCells) * kBytesPerPixel);
    sf::Texture texture;
    if (!sfmlCompat::createTexture(texture, sf::Vector2u(kSide, kSide)))
    {
        state.SkipWithError("no texture of the map's size");
        return;
    }
    for (auto _ : state)
    {
        texture.update(pixels.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Floor_Upload)->Unit(benchmark::kMillisecond);
} // namespace
