// Any bytes as a names training file: training and a few names must neither
// crash, hang nor trip a sanitizer. The first byte picks the group size.
#include "markovNames.hpp"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>

namespace
{
constexpr int kMaxGroupSize = 4;
constexpr int kNamesPerInput = 3;
constexpr unsigned kSeed = 12345;

constexpr char kEndSymbol = '\n';
constexpr std::size_t kLongestName = 179;

// One training file per fuzzing process, rewritten for every input and
// removed when the process ends.
class TrainingFile
{
public:
    TrainingFile() :
    path((std::filesystem::temp_directory_path() / ("markovNames_fuzz_" + std::to_string(getpid()) + ".txt")).string())
    {
    }
    ~TrainingFile()
    {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    }
    const std::string path;
};

// What synthesis relies on: counts that sum to their totals, groups of the
// full length, and every group a name can reach present in the model.
bool holdsInvariants(const MarkovData& data, int groupSize)
{
    const auto g = static_cast<std::size_t>(groupSize);
    long long beginnings = 0;
    for (const auto& entry : data.beginnings.possibilities)
    {
        if (entry.second < 1 || entry.first.size() > g || entry.first.find(kEndSymbol) != std::string::npos)
            return false;
        if (entry.first.size() == g && data.markovMap.count(entry.first) == 0)
            return false;
        beginnings += entry.second;
    }
    if (data.beginnings.frequency < 1 || beginnings != data.beginnings.frequency)
        return false;

    for (const auto& entry : data.markovMap)
    {
        if (entry.first.size() != g || entry.first.find(kEndSymbol) != std::string::npos)
            return false;
        long long total = 0;
        for (const auto& successor : entry.second.possibilities)
        {
            if (successor.second < 1)
                return false;
            total += successor.second;
            if (successor.first != kEndSymbol && data.markovMap.count(entry.first.substr(1) + successor.first) == 0)
                return false;
        }
        if (total != entry.second.frequency)
            return false;
    }
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    static const TrainingFile trainingFile;
    const int groupSize = 1 + data[0] % kMaxGroupSize;
    {
        std::ofstream file(trainingFile.path, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
    }

    std::mt19937 mt(kSeed);
    try
    {
        MarkovNames names(trainingFile.path, groupSize, &mt);
        if (!holdsInvariants(names.getMarkovData(), groupSize))
            std::abort();
        for (int i = 0; i < kNamesPerInput; ++i)
        {
            const std::string name = names.createName();
            if (name.size() > kLongestName || name.find(kEndSymbol) != std::string::npos)
                std::abort();
        }
    }
    catch (const std::invalid_argument&)
    {
        // The file vanished under us; nothing to test.
    }
    return 0;
}
