#include "markovNames.hpp"

#include "randomDraws.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <utility>

namespace
{
// Marks the end of a name in the successor tables; never part of a name.
constexpr char kEndSymbol = '\n';
// Stripped from the end of a line so that Windows line ends train like plain ones.
constexpr char kCarriageReturn = '\r';
constexpr char kSpace = ' ';

constexpr int kMinGroupSize = 1;
constexpr int kMaxWords = 6;
constexpr int kMaxWordLength = 30;

// The accepted band of lengths is (kMinScaledLength / rand, kMaxScaledLength / rand).
constexpr double kMinScaledLength = 5.0;
constexpr double kMaxScaledLength = 30.0;
constexpr double kLengthFactorMean = 1.0;
constexpr double kLengthFactorDeviation = 0.2;

// Longest name that can pass the word rules: six words of 29 characters and
// five spaces. A longer candidate is rejected whatever the length factor.
constexpr std::size_t kLongestAcceptableName = kMaxWords * (kMaxWordLength - 1) + (kMaxWords - 1);
// Bounds one createName call on models that can never (or hardly ever) pass.
constexpr int kMaxCandidatesPerName = 10000;
// Length of the name returned when no candidate of a call passes.
constexpr std::size_t kFallbackNameLength = static_cast<std::size_t>(kMaxWordLength - 1);

[[noreturn]] void reportUnreadableFile(const std::string& fileName)
{
    std::cerr << "Error on reading name training file: " << fileName << std::endl;
    throw std::invalid_argument("File couldn't be read");
}

// A key drawn with the probability of its count: n uniform in [1, total],
// then the first key, in key order, at which the counts so far reach n. The
// counts sum to total, so the walk always ends inside the table.
template <typename Map>
typename Map::key_type drawByWeight(const Map& possibilities, int total, std::mt19937& mt)
{
    int n = drawUniformInt(mt, 1, total);
    for (const auto& entry : possibilities)
    {
        n -= entry.second;
        if (n <= 0)
            return entry.first;
    }
    return possibilities.rbegin()->first;
}

// Closes a file of C's stdio when its owner goes.
struct FileCloser
{
    void operator()(std::FILE* file) const
    {
        std::fclose(file);
    }
};

// Ends every name in the training file.
constexpr char kLineFeed = '\n';
// Bytes read from the training file at a time.
constexpr std::size_t kReadChunk = 65536;

void stripCarriageReturn(std::string* line)
{
    if (!line->empty() && line->back() == kCarriageReturn)
        line->pop_back();
}
} // namespace

MarkovNames::MarkovNames(std::string trainingFileName, int groupSize, std::mt19937* mt) :
    trainingFileName(std::move(trainingFileName)),
    groupSize(groupSize),
    maxWords(kMaxWords),
    maxWordLength(kMaxWordLength),
    mt(mt)
{
    // With a group size of 0 training would never end; refuse before any reading.
    if (groupSize < kMinGroupSize)
        throw std::invalid_argument("Group size must be at least 1");

    train();
}

const MarkovData& MarkovNames::getMarkovData() const
{
    return markovData;
}

std::vector<std::string> MarkovNames::getTrainingNames() const
{
    // Bytes as they are ("rb"): a C library that translates text (Windows')
    // would otherwise drop carriage returns before the split below sees them
    // and end the file at the first Ctrl-Z. C's stdio rather than a stream:
    // ferror tells a read that stops short of the end (a directory, an I/O
    // error) from the end with every standard library, where libc++'s
    // streams take both for the end.
    const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(trainingFileName.c_str(), "rb"));
    if (!file)
        reportUnreadableFile(trainingFileName);
    std::string content;
    std::array<char, kReadChunk> chunk{};
    std::size_t count = 0;
    while ((count = std::fread(chunk.data(), 1, chunk.size(), file.get())) > 0)
        content.append(chunk.data(), count);
    if (std::ferror(file.get()) != 0)
        reportUnreadableFile(trainingFileName);

    // Every piece between line feeds is a name, the one after the last line
    // feed too (so a final line feed adds an empty name, and an empty file
    // holds one empty name).
    std::vector<std::string> names;
    std::size_t begin = 0;
    for (;;)
    {
        const std::size_t end = content.find(kLineFeed, begin);
        std::string line = content.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
        stripCarriageReturn(&line);
        names.push_back(std::move(line));
        if (end == std::string::npos)
            return names;
        begin = end + 1;
    }
}

void MarkovNames::train()
{
    TrainingIndex index;
    for (const std::string& name : getTrainingNames())
        trainName(name, &index);
}

void MarkovNames::trainName(const std::string& name, TrainingIndex* index)
{
    const auto groupLength = static_cast<std::size_t>(groupSize);
    const std::string_view whole(name);

    ++markovData.beginnings.frequency;
    const std::string_view begin = whole.substr(0, groupLength);
    auto found = index->beginnings.find(begin);
    if (found == index->beginnings.end())
    {
        auto entry = markovData.beginnings.possibilities.emplace(std::string(begin), 0).first;
        found = index->beginnings.emplace(entry->first, &entry->second).first;
    }
    ++*found->second;

    // Walks the group start along the name instead of cutting the name's
    // front each step, so one long line trains in linear time.
    for (std::size_t start = 0; start + groupLength <= name.size(); ++start)
    {
        const std::size_t nextIndex = start + groupLength;
        const char next = nextIndex < name.size() ? name[nextIndex] : kEndSymbol;
        addToMarkovMap(&markovData.markovMap, index, whole.substr(start, groupLength), next);
    }
}

void MarkovNames::addToMarkovMap(MarkovMap* map, TrainingIndex* index, std::string_view current, char next)
{
    auto found = index->groups.find(current);
    if (found == index->groups.end())
    {
        auto entry = map->emplace(std::string(current), MarkovElement()).first;
        found = index->groups.emplace(entry->first, &entry->second).first;
    }
    MarkovElement& element = *found->second;
    ++element.frequency;
    addToPossibilities(&element.possibilities, next);
}

void MarkovNames::addToPossibilities(Possibilities* possibilities, char next)
{
    ++(*possibilities)[next];
}

bool MarkovNames::isAcceptableName(const std::string& name, double rand, int maxWords, int maxWordLength)
{
    int nameLength = 0;
    int words = 0;
    int currentWord = 0;
    int longestWord = 0;
    for (const char c : name)
    {
        ++nameLength;
        if (c == kSpace)
        {
            ++words;
            longestWord = std::max(longestWord, currentWord);
            currentWord = 0;
        }
        else
        {
            ++currentWord;
        }
    }
    longestWord = std::max(longestWord, currentWord);

    const double scaledLength = nameLength * rand;
    return words < maxWords && longestWord < maxWordLength && scaledLength > kMinScaledLength &&
           scaledLength < kMaxScaledLength;
}

// Candidates stop growing past kLongestAcceptableName and a call gives up after
// kMaxCandidatesPerName, so every call ends; on normal files the names and the
// engine's state match the unbounded search (MarkovNames.MatchesSearchWithoutLengthBoundOnNormalFiles).
std::string MarkovNames::createName()
{
    // Fresh on every call: the deviate the pair holds back is never used.
    NormalDeviates lengthFactor(kLengthFactorMean, kLengthFactorDeviation);
    double rand = lengthFactor.draw(*mt);
    if (rand < 0.0)
        rand = 0.0;

    std::string name;
    for (int candidate = 0; candidate < kMaxCandidatesPerName; ++candidate)
    {
        name = getName();
        if (isAcceptableName(name, rand, maxWords, maxWordLength))
            return name;
    }
    return name.substr(0, kFallbackNameLength);
}

std::string MarkovNames::getName()
{
    const auto groupLength = static_cast<std::size_t>(groupSize);
    std::string name = chooseBeginning();
    while (name.size() >= groupLength && name.size() <= kLongestAcceptableName)
    {
        const char next = chooseNext(name.substr(name.size() - groupLength));
        if (next == kEndSymbol)
            break;
        name += next;
    }
    return name;
}

std::string MarkovNames::chooseBeginning()
{
    return drawByWeight(markovData.beginnings.possibilities, markovData.beginnings.frequency, *mt);
}

char MarkovNames::chooseNext(const std::string& current)
{
    // Every group reached while a name grows was trained, so at() never throws.
    const MarkovElement& element = markovData.markovMap.at(current);
    return drawByWeight(element.possibilities, element.frequency, *mt);
}
