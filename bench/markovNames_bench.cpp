// Name generation: training from the shipped names file, and a batch of names.
#include "markovNames.hpp"

#include <benchmark/benchmark.h>

#include <random>
#include <string>

namespace
{
const std::string kNamesFile = std::string(VARNO_SOURCE_DIR) + "/data/names.txt";
constexpr int kGroupSize = 2;
constexpr int kNamesPerBatch = 1000;

void BM_MarkovNames_Train(benchmark::State& state)
{
    std::mt19937 mt(1);
    for (auto _ : state)
    {
        // Constructing the model reads the file and builds its tables, so each iteration times
        // both, plus freeing the model at the end of the scope.
        MarkovNames names(kNamesFile, kGroupSize, &mt);
        int frequency = names.getMarkovData().beginnings.frequency;
        benchmark::DoNotOptimize(frequency);
    }
}
BENCHMARK(BM_MarkovNames_Train)->Unit(benchmark::kMillisecond);

void BM_MarkovNames_CreateName1000(benchmark::State& state)
{
    std::mt19937 mt(1);
    // Trained once before the loop, so only synthesis is timed; the engine is never reseeded, so
    // successive batches continue its sequence.
    MarkovNames names(kNamesFile, kGroupSize, &mt);
    for (auto _ : state)
    {
        // The reported time covers the whole batch: 1 ms means 1 µs per name.
        for (int i = 0; i < kNamesPerBatch; ++i)
        {
            std::string name = names.createName();
            benchmark::DoNotOptimize(name.data());
        }
    }
}
BENCHMARK(BM_MarkovNames_CreateName1000)->Unit(benchmark::kMillisecond);
} // namespace
