#ifndef VARNO_MARKOVNAMES_HPP
#define VARNO_MARKOVNAMES_HPP

#include <map>
#include <random>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// Orders characters as signed 8-bit values, as on x86, whether plain char is
// signed or not, so that the same seed gives the same names on every platform.
struct SignedCharOrder
{
    bool operator()(char a, char b) const
    {
        return static_cast<signed char>(a) < static_cast<signed char>(b);
    }
};

// Character that followed a group -> how often. The end of a name is counted
// under the line feed character.
using Possibilities = std::map<char, int, SignedCharOrder>;

// What followed one group of characters in the training names.
struct MarkovElement
{
    int frequency = 0;
    Possibilities possibilities;
};

// How the training names begin: their first groupSize characters.
struct BeginElement
{
    int frequency = 0;
    std::map<std::string, int> possibilities;
};

// Group of exactly groupSize characters -> what followed it.
using MarkovMap = std::map<std::string, MarkovElement>;

struct MarkovData
{
    BeginElement beginnings;
    MarkovMap markovMap;
};

// Character-level Markov chain of order groupSize, trained from a text file of
// names (one per line) inside the constructor, and sampled for island names.
// Throws std::invalid_argument when groupSize is below 1 or the file cannot be
// read. All randomness comes from the borrowed engine.
class MarkovNames
{
public:
    MarkovNames(std::string trainingFileName, int groupSize, std::mt19937* mt);

    // A name with at most five spaces, words shorter than 30 characters and a
    // length inside a band that a random factor moves from call to call.
    std::string createName();

    const MarkovData& getMarkovData() const;

    // The acceptance rule of createName: fewer than maxWords spaces, every
    // word (run of non-space characters) shorter than maxWordLength, and
    // 5.0 < length * rand < 30.0.
    static bool isAcceptableName(const std::string& name, double rand, int maxWords, int maxWordLength);

private:
    std::vector<std::string> getTrainingNames() const;
    void train();
    // Hash lookups into the model's maps while training, so that large
    // files train quickly. The views point at keys stored in the maps.
    struct TrainingIndex
    {
        std::unordered_map<std::string_view, int*> beginnings;
        std::unordered_map<std::string_view, MarkovElement*> groups;
    };

    void trainName(const std::string& name, TrainingIndex* index);
    static void addToMarkovMap(MarkovMap* map, TrainingIndex* index, std::string_view current, char next);
    static void addToPossibilities(Possibilities* possibilities, char next);

    std::string getName();
    std::string chooseBeginning();
    char chooseNext(const std::string& current);

    std::string trainingFileName;
    int groupSize;
    int maxWords;
    int maxWordLength;
    MarkovData markovData;
    std::mt19937* mt;
};

#endif // VARNO_MARKOVNAMES_HPP
