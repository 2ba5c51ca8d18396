// Any bytes as a names training file: the trained tables must equal a plain
// count of the same bytes, and training and a few names must neither crash,
// hang nor trip a sanitizer. The first byte picks the group size. Every wrong
// answer aborts with a line on standard error that says what differed.
#include "markovNames.hpp"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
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
constexpr char kCarriageReturn = '\r';
constexpr std::size_t kLongestName = 179;

// One training file per fuzzing process, rewritten for every input and
// removed when the process ends.
class TrainingFile
{
public:
    TrainingFile() :
        path((std::filesystem::temp_directory_path() / ("markovNames_fuzz_" + std::to_string(getpid()) + ".txt"))
                 .string())
    {
    }
    ~TrainingFile()
    {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    }
    const std::string path;
};

[[noreturn]] void fail(const std::string& what)
{
    std::cerr << "markovNames_fuzz: " << what << std::endl;
    std::abort();
}

// Bytes as a C-like literal, so that a report shows line ends and high bytes.
std::string quoted(const std::string& bytes)
{
    std::string out = "\"";
    for (const char c : bytes)
    {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\')
        {
            out += '\\';
            out += c;
        }
        else if (byte >= 0x20 && byte < 0x7f)
        {
            out += c;
        }
        else
        {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", static_cast<unsigned>(byte));
            out += escaped;
        }
    }
    return out + "\"";
}

std::string quoted(char c)
{
    return quoted(std::string(1, c));
}

// The model counted the plain way, independently of MarkovNames: split at
// every line feed (the piece after the last one is a name too), strip one
// carriage return at the end of a piece, count each name's first groupSize
// characters and, for every full group in it, the character after it or the
// end symbol.
MarkovData countByHand(const std::string& content, int groupSize)
{
    const auto g = static_cast<std::size_t>(groupSize);
    MarkovData counted;
    std::size_t start = 0;
    while (true)
    {
        const std::size_t lineEnd = content.find(kEndSymbol, start);
        std::string name = content.substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start);
        if (!name.empty() && name.back() == kCarriageReturn)
            name.pop_back();
        ++counted.beginnings.frequency;
        ++counted.beginnings.possibilities[name.substr(0, g)];
        for (std::size_t i = 0; i + g <= name.size(); ++i)
        {
            MarkovElement& element = counted.markovMap[name.substr(i, g)];
            ++element.frequency;
            ++element.possibilities[i + g < name.size() ? name[i + g] : kEndSymbol];
        }
        if (lineEnd == std::string::npos)
            break;
        start = lineEnd + 1;
    }
    return counted;
}

// The first difference between two count tables, or an empty string.
template <typename Counts>
std::string firstDifference(const Counts& trained, const Counts& counted)
{
    const auto before = trained.key_comp();
    auto t = trained.begin();
    auto c = counted.begin();
    for (; t != trained.end() && c != counted.end(); ++t, ++c)
    {
        if (before(t->first, c->first))
            return quoted(t->first) + " trained but never counted";
        if (before(c->first, t->first))
            return quoted(c->first) + " counted but not trained";
        if (t->second != c->second)
            return quoted(t->first) + " trained " + std::to_string(t->second) + " times, counted " +
                   std::to_string(c->second);
    }
    if (t != trained.end())
        return quoted(t->first) + " trained but never counted";
    if (c != counted.end())
        return quoted(c->first) + " counted but not trained";
    return std::string();
}

// What differs between the trained model and the plain count, or an empty string.
std::string differenceFromCount(const MarkovData& trained, const MarkovData& counted)
{
    if (trained.beginnings.frequency != counted.beginnings.frequency)
        return "names trained " + std::to_string(trained.beginnings.frequency) + ", counted " +
               std::to_string(counted.beginnings.frequency);
    std::string difference = firstDifference(trained.beginnings.possibilities, counted.beginnings.possibilities);
    if (!difference.empty())
        return "beginning " + difference;

    auto t = trained.markovMap.begin();
    auto c = counted.markovMap.begin();
    for (; t != trained.markovMap.end() && c != counted.markovMap.end(); ++t, ++c)
    {
        if (t->first != c->first)
            break;
        if (t->second.frequency != c->second.frequency)
            return "group " + quoted(t->first) + " total trained " + std::to_string(t->second.frequency) +
                   ", counted " + std::to_string(c->second.frequency);
        difference = firstDifference(t->second.possibilities, c->second.possibilities);
        if (!difference.empty())
            return "group " + quoted(t->first) + " successor " + difference;
    }
    if (t != trained.markovMap.end() && (c == counted.markovMap.end() || t->first < c->first))
        return "group " + quoted(t->first) + " trained but never counted";
    if (c != counted.markovMap.end())
        return "group " + quoted(c->first) + " counted but not trained";
    return std::string();
}

// What synthesis relies on beyond the counts: counts that sum to their totals,
// groups of the full length, and every group a name can reach present in the
// model.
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
    const std::string content(reinterpret_cast<const char*>(data + 1), size - 1);
    {
        std::ofstream file(trainingFile.path, std::ios::binary | std::ios::trunc);
        file.write(content.data(), static_cast<std::streamsize>(content.size()));
        file.close();
        if (!file)
            fail("cannot write the training file " + trainingFile.path);
    }

    std::mt19937 mt(kSeed);
    try
    {
        // The file exists and was just written: training must read it.
        MarkovNames names(trainingFile.path, groupSize, &mt);
        const std::string difference = differenceFromCount(names.getMarkovData(), countByHand(content, groupSize));
        if (!difference.empty())
            fail("group size " + std::to_string(groupSize) + ": " + difference);
        if (!holdsInvariants(names.getMarkovData(), groupSize))
            fail("group size " + std::to_string(groupSize) + ": the model breaks an invariant of synthesis");
        for (int i = 0; i < kNamesPerInput; ++i)
        {
            const std::string name = names.createName();
            if (name.size() > kLongestName || name.find(kEndSymbol) != std::string::npos)
                fail("name " + quoted(name) + " is longer than " + std::to_string(kLongestName) +
                     " characters or holds a line feed");
        }
    }
    catch (const std::invalid_argument& error)
    {
        fail(std::string("training reported its readable training file as unreadable: ") + error.what());
    }
    return 0;
}
