/*
 * Checks a name generator that learns letter statistics from a text file and then searches for a
 * random name that fits word and length limits. Training is compared with hand-written tables and
 * with a second counter, countByHand, after flatten turns both models into ordered sequences. The
 * name search is compared with a second search that walks the trained model itself. Most search
 * tests also compare random engine states after a call, which shows how many candidates were tried
 * even when the returned names agree. This needs the reference code to make its draws in the same
 * order as createName, starting from an engine copied after the generator was built.
 */
#include "markovNames.hpp"
#include "randomDraws.hpp"

#include "support/testUtil.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace
{
namespace fs = std::filesystem;

// Separates names in the training file and also stands as the successor that ends a name. The two
// uses can't clash, because splitting at it keeps it out of the names themselves.
constexpr char kEnd = '\n';
// Six words are allowed, so five spaces pass and six fail.
constexpr int kMaxWords = 6;
// Exclusive limit: a word of 29 passes, a word of 30 fails.
constexpr int kMaxWordLength = 30;
constexpr int kCandidateCap = 10000;
// Six words of 29 characters and the five spaces between them: 6 * 29 + 5 = 179.
constexpr std::size_t kLongestPassingName = 179;
const std::string kNamesFile = std::string(VARNO_SOURCE_DIR) + "/data/names.txt";
const std::string kErrorPrefix = "Error on reading name training file: ";

using Successors = std::vector<std::pair<char, int>>;
using Beginnings = std::vector<std::pair<std::string, int>>;
using Group = std::tuple<std::string, int, Successors>;

// The model as plain sequences in map order, so key order is compared too.
struct FlatModel
{
    // Number of names read, which is the sum of the counts in beginnings.
    int beginFrequency = 0;
    Beginnings beginnings;
    std::vector<Group> groups;

    bool operator==(const FlatModel& other) const
    {
        return std::tie(beginFrequency, beginnings, groups) ==
               std::tie(other.beginFrequency, other.beginnings, other.groups);
    }
};

// Copies the maps in their own iteration order. Sorting here would hide a wrong key order, which
// matters because a weighted draw walks the entries in that order.
FlatModel flatten(const MarkovData& data)
{
    FlatModel flat;
    flat.beginFrequency = data.beginnings.frequency;
    flat.beginnings.assign(data.beginnings.possibilities.begin(), data.beginnings.possibilities.end());
    for (const auto& entry : data.markovMap)
        flat.groups.emplace_back(entry.first, entry.second.frequency,
                                 Successors(entry.second.possibilities.begin(), entry.second.possibilities.end()));
    return flat;
}

// The generator is a temporary. flatten copies its tables out before the statement ends, so
// nothing in the result refers to the destroyed object.
FlatModel train(const std::string& path, int groupSize)
{
    std::mt19937 mt(1);
    return flatten(MarkovNames(path, groupSize, &mt).getMarkovData());
}

// Counts the file the plain way: split at every line feed, strip one
// carriage return at the end of a piece, tally beginnings and transitions.
FlatModel countByHand(const std::string& content, int groupSize)
{
    const auto g = static_cast<std::size_t>(groupSize);
    std::map<std::string, int> beginnings;
    // Successors keyed by their signed byte value: the model's order on every platform.
    std::map<std::string, std::map<signed char, int>> transitions;
    // Counts empty names too. Content that ends in a line feed has one empty piece after it:
    // "ab\ncd\n" gives 3, and empty content gives 1.
    int names = 0;
    std::size_t start = 0;
    while (true)
    {
        const std::size_t lineEnd = content.find(kEnd, start);
        // Without a further line feed the rest of the content is the last name. When start equals
        // the content's size, substr returns an empty string rather than throwing.
        std::string name = content.substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start);
        if (!name.empty() && name.back() == '\r')
            name.pop_back();
        ++names;
        // A name shorter than g is its own beginning, because substr stops at the end of the
        // string.
        ++beginnings[name.substr(0, g)];
        // Written as i + g <= size because size - g would wrap round for a name shorter than g.
        // For "abab" with g = 2 the steps are "ab" to 'a', "ba" to 'b' and "ab" to the end symbol.
        for (std::size_t i = 0; i + g <= name.size(); ++i)
            ++transitions[name.substr(i, g)][static_cast<signed char>(i + g < name.size() ? name[i + g] : kEnd)];
        if (lineEnd == std::string::npos)
            break;
        start = lineEnd + 1;
    }

    FlatModel flat;
    // Set from the loop's own tally, not summed from the beginnings, so the model's frequency is
    // checked separately from its entries.
    flat.beginFrequency = names;
    flat.beginnings.assign(beginnings.begin(), beginnings.end());
    for (const auto& entry : transitions)
    {
        // The group's frequency is the sum of its successor counts, the upper end of the range a
        // weighted draw uses.
        int total = 0;
        Successors successors;
        for (const auto& successor : entry.second)
        {
            total += successor.second;
            successors.emplace_back(static_cast<char>(successor.first), successor.second);
        }
        flat.groups.emplace_back(entry.first, total, successors);
    }
    return flat;
}

// Both limits are exclusive. A length of 8 passes for factors strictly between 5 / 8 = 0.625 and
// 30 / 8 = 3.75. The length includes spaces.
bool inLengthBand(std::size_t length, double rand)
{
    const double scaled = static_cast<double>(length) * rand;
    return scaled > 5.0 && scaled < 30.0;
}

// The acceptance rule written a second way: count spaces, split at them.
bool acceptsByHand(const std::string& name, double rand)
{
    // Counts spaces, not words, so leading, trailing and doubled spaces use up the allowance as
    // well.
    if (std::count(name.begin(), name.end(), ' ') >= kMaxWords)
        return false;
    std::size_t start = 0;
    while (true)
    {
        const std::size_t end = name.find(' ', start);
        // Two neighbouring spaces give a word of length 0, which can't break the word limit.
        const std::size_t wordLength = (end == std::string::npos ? name.size() : end) - start;
        if (wordLength >= static_cast<std::size_t>(kMaxWordLength))
            return false;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return inLengthBand(name.size(), rand);
}

// Picks a key with probability count / total. With counts 1 and 2 and a total of 3, n = 1 gives
// the first key and n = 2 or 3 the second. The map must not be empty and total must equal the sum
// of its counts. The result also depends on the map's order: the same n picks another key if the
// entries are arranged differently.
template <typename Counts>
typename Counts::key_type drawByWeight(const Counts& counts, int total, std::mt19937& mt)
{
    int n = drawUniformInt(mt, 1, total);
    for (const auto& entry : counts)
    {
        n -= entry.second;
        if (n <= 0)
            return entry.first;
    }
    // Reached only when total is larger than the sum of the counts. ADD_FAILURE records the
    // problem without leaving the function, so a value still has to be returned.
    ADD_FAILURE() << "weighted walk ran past the end";
    return counts.begin()->first;
}

// The search straight from the model, with the candidate cap but without the
// length bound. Reports the longest candidate it built so the caller can tell
// whether the length bound could have mattered.
std::string searchWithoutLengthBound(const MarkovData& model, int groupSize, std::mt19937& mt,
                                     std::size_t* longestCandidate, int* cappedCalls)
{
    const auto g = static_cast<std::size_t>(groupSize);
    // Drawn once per call, before any candidate, and used for all of them. Moving this draw would
    // shift every later one and break the comparison of engine states.
    double rand = NormalDeviates(1.0, 0.2).draw(mt);
    // A negative factor becomes 0, which puts every length at 0 and so outside the band.
    rand = std::max(rand, 0.0);
    std::string name;
    for (int candidate = 0; candidate < kCandidateCap; ++candidate)
    {
        name = drawByWeight(model.beginnings.possibilities, model.beginnings.frequency, mt);
        // A beginning shorter than g was a whole training name, so it is complete and needs no
        // successor draw. Once the name has g characters it only grows, so the loop then ends by
        // drawing the end symbol.
        while (name.size() >= g)
        {
            // The lookup finds its group: a beginning of g characters is the first group of a
            // training name, and adding one of a group's recorded successors gives another group
            // that was seen in training.
            const MarkovElement& element = model.markovMap.at(name.substr(name.size() - g));
            const char next = drawByWeight(element.possibilities, element.frequency, mt);
            if (next == kEnd)
                break;
            name += next;
        }
        *longestCandidate = std::max(*longestCandidate, name.size());
        if (acceptsByHand(name, rand))
            return name;
    }
    // Counts the calls in which all 10000 candidates failed, so the caller can report how often
    // the fallback was used.
    ++*cappedCalls;
    // The fallback is the last candidate, cut to 29 characters, the longest word the rules allow.
    // Shorter candidates come back whole.
    return name.substr(0, 29);
}

// Advances a copy of the engine as one call does on a model whose every
// candidate takes `drawsPerCandidate` single-entry draws.
std::mt19937 afterCall(std::mt19937 mt, int candidates, int drawsPerCandidate)
{
    // Repeats the length factor draw that opens a call. The value is dropped, as only the engine's
    // movement counts.
    NormalDeviates(1.0, 0.2).draw(mt);
    for (int i = 0; i < candidates * drawsPerCandidate; ++i)
        drawUniformInt(mt, 1, 1);
    return mt;
}

// Takes the engine by value, so the caller can look up the factor of the coming call without
// advancing its own engine. It must be given the state from just before that call.
double firstLengthFactor(std::mt19937 mt)
{
    return std::max(NormalDeviates(1.0, 0.2).draw(mt), 0.0);
}
} // namespace

TEST(MarkovNames, TrainsWorkedExampleTables)
{
    varno_test::TemporaryDirectory dir;
    const FlatModel model = train(dir.write("names.txt", "abab\nba\nc\n"), 2);

    // The final line feed adds an empty name to "abab", "ba" and "c".
    EXPECT_EQ(model.beginFrequency, 4);
    EXPECT_EQ(model.beginnings, (Beginnings{{"", 1}, {"ab", 1}, {"ba", 1}, {"c", 1}}));
    // "ab" occurs twice in "abab", once before 'a' and once at the end. "ba" occurs before 'b' in
    // "abab" and at the end of "ba". The names "c" and "" are too short to hold a group. The end
    // symbol, value 10, sorts before the letters.
    const std::vector<Group> groups{Group{"ab", 2, Successors{{kEnd, 1}, {'a', 1}}},
                                    Group{"ba", 2, Successors{{kEnd, 1}, {'b', 1}}}};
    EXPECT_EQ(model.groups, groups);
}

TEST(MarkovNames, SplitsFileIntoNamesAtEveryLineFeed)
{
    // A group size longer than any name turns every name into its own
    // beginning, so the beginnings show exactly which names were read.
    struct Case
    {
        const char* what;
        std::string content;
        int names;
        Beginnings beginnings;
    };
    const std::vector<Case> cases{
        {"final line feed", "ab\ncd\n", 3, {{"", 1}, {"ab", 1}, {"cd", 1}}},
        {"no final line feed", "ab\ncd", 2, {{"ab", 1}, {"cd", 1}}},
        {"empty file", "", 1, {{"", 1}}},
        {"lone line feed", "\n", 2, {{"", 2}}},
        {"windows line ends", "ab\r\ncd\r\n", 3, {{"", 1}, {"ab", 1}, {"cd", 1}}},
        {"windows, no final line end", "ab\r\ncd", 2, {{"ab", 1}, {"cd", 1}}},
        {"empty lines", "ab\n\n\ncd\n", 5, {{"", 3}, {"ab", 1}, {"cd", 1}}},
        {"only one carriage return stripped", "ab\r\r\n", 2, {{"", 1}, {"ab\r", 1}}},
        {"inner carriage return kept", "a\rb\n", 2, {{"", 1}, {"a\rb", 1}}},
        {"spaces kept", " ab \n", 2, {{"", 1}, {" ab ", 1}}},
        {"repeated name", "ab\nab", 2, {{"ab", 2}}},
    };
    varno_test::TemporaryDirectory dir;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // With a group size of 100 the content's names are all too short to hold a group, which is
        // why the groups must be empty below.
        const FlatModel model = train(dir.write("names.txt", c.content), 100);
        EXPECT_EQ(model.beginFrequency, c.names);
        EXPECT_EQ(model.beginnings, c.beginnings);
        EXPECT_TRUE(model.groups.empty());
    }
}

TEST(MarkovNames, TrainsWindowsLineEndsLikePlainLineFeeds)
{
    varno_test::TemporaryDirectory dir;
    // Includes an empty line, which turns into a lone carriage return before its line feed, and a
    // last name without a line end.
    const std::string plain = "Arran\nPort Sil\nIslay\n\nJura";
    std::string windows;
    for (const char c : plain)
        windows += c == '\n' ? std::string("\r\n") : std::string(1, c);

    for (int groupSize = 1; groupSize <= 3; ++groupSize)
        EXPECT_EQ(train(dir.write("plain.txt", plain), groupSize), train(dir.write("windows.txt", windows), groupSize))
            << "group size " << groupSize;
}

TEST(MarkovNames, RecordsShortNamesAsBeginningsOnly)
{
    varno_test::TemporaryDirectory dir;
    // "a" is shorter than the group size, so it may appear among the beginnings but must not
    // create a group.
    const FlatModel model = train(dir.write("names.txt", "ab\na"), 2);

    EXPECT_EQ(model.beginFrequency, 2);
    EXPECT_EQ(model.beginnings, (Beginnings{{"a", 1}, {"ab", 1}}));
    // A name of exactly the group size: one transition, to the end.
    EXPECT_EQ(model.groups, (std::vector<Group>{Group{"ab", 1, Successors{{kEnd, 1}}}}));
}

TEST(MarkovNames, KeepsSpacesInsideGroups)
{
    varno_test::TemporaryDirectory dir;
    const FlatModel model = train(dir.write("names.txt", "Port Sil"), 2);

    // Eight characters give seven overlapping pairs. The space takes part like a letter, and " S"
    // comes first because a space sorts before the letters.
    const std::vector<Group> groups{Group{" S", 1, Successors{{'i', 1}}}, Group{"Po", 1, Successors{{'r', 1}}},
                                    Group{"Si", 1, Successors{{'l', 1}}}, Group{"il", 1, Successors{{kEnd, 1}}},
                                    Group{"or", 1, Successors{{'t', 1}}}, Group{"rt", 1, Successors{{' ', 1}}},
                                    Group{"t ", 1, Successors{{'S', 1}}}};
    EXPECT_EQ(model.groups, groups);
}

TEST(MarkovNames, CountsRepeatedGroupEveryTime)
{
    varno_test::TemporaryDirectory dir;
    const FlatModel model = train(dir.write("names.txt", "aaaa\nabab"), 2);

    // "aaaa" holds "aa" three times, twice followed by 'a' and once by the end. Counting only
    // separate, non-overlapping pairs would miss the middle one.
    const std::vector<Group> groups{Group{"aa", 3, Successors{{kEnd, 1}, {'a', 2}}},
                                    Group{"ab", 2, Successors{{kEnd, 1}, {'a', 1}}},
                                    Group{"ba", 1, Successors{{'b', 1}}}};
    EXPECT_EQ(model.groups, groups);
}

TEST(MarkovNames, OrdersSuccessorsAsSignedBytesAndKeysAsUnsignedBytes)
{
    // Successors: bytes 128-255 come before the end symbol, whether plain
    // char is signed or not. Keys: strings
    // compare as unsigned bytes, so a key starting with 233 comes after 'z'.
    varno_test::TemporaryDirectory dir;
    // A hex escape takes in all hex digits that follow it. "\xE9x" works because 'x' is not one,
    // whereas a letter from a to f after the escape would change the byte.
    const FlatModel model = train(dir.write("names.txt", "ab\xE9\nab\nzz\n\xE9x"), 2);

    EXPECT_EQ(model.beginnings, (Beginnings{{"ab", 2}, {"zz", 1}, {"\xE9x", 1}}));
    ASSERT_FALSE(model.groups.empty());
    const Group& ab = model.groups.front();
    EXPECT_EQ(std::get<0>(ab), "ab");
    // Byte 0xE9 is -23 as a signed value, so it comes before the end symbol at 10.
    EXPECT_EQ(std::get<2>(ab), (Successors{{'\xE9', 1}, {kEnd, 1}}));
    EXPECT_EQ(std::get<0>(model.groups.back()), "\xE9x");
}

TEST(MarkovNames, MatchesPlainCountingOnRandomFiles)
{
    // Bytes weighted toward the ones with a role: line feed, carriage
    // return, space, and bytes above 127.
    const std::string alphabet = std::string("\n\n\r  ab\xE9\xFF") + '\0' + "\tz";
    std::mt19937 mt(2024);
    varno_test::TemporaryDirectory dir;
    for (int trial = 0; trial < 300; ++trial)
    {
        std::string content;
        // Size 0 is included, so the empty file is among the trials.
        const int size = drawUniformInt(mt, 0, 60);
        for (int i = 0; i < size; ++i)
            content += alphabet[static_cast<std::size_t>(drawUniformInt(mt, 0, static_cast<int>(alphabet.size()) - 1))];
        const int g = drawUniformInt(mt, 1, 4);
        // The fixed seed makes a failing trial number repeatable. The group size is drawn after
        // the content, so changing the order of draws changes all the trials.
        ASSERT_EQ(train(dir.write("names.txt", content), g), countByHand(content, g)) << "trial " << trial;
    }
}

TEST(MarkovNames, ReportsUnreadableFileOnceAndThrows)
{
    varno_test::TemporaryDirectory dir;
    struct Case
    {
        const char* what;
        std::string path;
    };
    // Opening a directory succeeds, but every read fails short of the end.
    const Case cases[] = {{"missing file", (dir.path() / "absent.txt").string()}, {"directory", dir.path().string()}};
    for (const Case& c : cases)
    {
        std::mt19937 mt(1);
        const std::string errors = varno_test::captureStderr(
            [&]
            {
                try
                {
                    MarkovNames names(c.path, 2, &mt);
                    // Reached only if the constructor returns. Without this line a missing
                    // exception would show up only through the captured text.
                    ADD_FAILURE() << c.what << ": no exception";
                }
                catch (const std::invalid_argument& error)
                {
                    EXPECT_STREQ(error.what(), "File couldn't be read") << c.what;
                }
            });
        // Comparing the whole captured text, not just searching it, is what proves the line was
        // written exactly once.
        EXPECT_EQ(errors, kErrorPrefix + c.path + "\n") << c.what;
    }
}

TEST(MarkovNames, RefusesGroupSizeBelowOneBeforeReading)
{
    // The file is missing: an error line would show that it was read.
    varno_test::TemporaryDirectory dir;
    const std::string path = (dir.path() / "absent.txt").string();
    std::mt19937 mt(1);
    for (const int groupSize : {0, -1})
    {
        const std::string errors = varno_test::captureStderr(
            [&]
            { EXPECT_THROW(MarkovNames(path, groupSize, &mt), std::invalid_argument) << "group size " << groupSize; });
        EXPECT_EQ(errors, "") << "group size " << groupSize;
    }
}

TEST(MarkovNames, AcceptanceRules)
{
    const std::string word29(29, 'w');
    const std::string word30(30, 'w');
    struct Case
    {
        const char* what;
        std::string name;
        double rand;
        bool accepted;
    };
    // The boundary factors 1.25, 0.625 and 3.75 are exact in binary, so products such as 4 * 1.25
    // hit 5.0 exactly and test the strict comparison. The cases for word limits use factors that
    // keep the length inside the band, so that only the word rule can reject: 30 * 0.5 = 15.
    const std::vector<Case> cases{
        {"five spaces", "a b c d e f", 1.0, true},
        {"six spaces", "a b c d e f g", 1.0, false},
        {"only word of 29", word29, 1.0, true},
        {"only word of 30", word30, 0.5, false},
        {"first word of 29", word29 + " ab", 0.5, true},
        {"first word of 30", word30 + " ab", 0.5, false},
        {"last word of 29", "ab " + word29, 0.5, true},
        {"last word of 30", "ab " + word30, 0.5, false},
        {"middle word of 30", "ab " + word30 + " ab", 0.5, false},
        {"4 x 1.25 is exactly 5.0", "abcd", 1.25, false},
        {"5 x 1.25", "abcde", 1.25, true},
        {"23 x 1.25", std::string(23, 'a'), 1.25, true},
        {"24 x 1.25 is exactly 30.0", std::string(24, 'a'), 1.25, false},
        {"abcdefgh at 0.625, 8 x 0.625 = 5.0", "abcdefgh", 0.625, false},
        {"abcdefgh just above 0.625", "abcdefgh", std::nextafter(0.625, 1.0), true},
        {"abcdefgh just below 3.75", "abcdefgh", std::nextafter(3.75, 0.0), true},
        {"abcdefgh at 3.75, 8 x 3.75 = 30.0", "abcdefgh", 3.75, false},
        {"tab is part of a word of 29", std::string(14, 'a') + "\t" + std::string(14, 'a'), 1.0, true},
        {"tab is part of a word of 30", std::string(14, 'a') + "\t" + std::string(15, 'a'), 0.5, false},
        {"leading space counts", " abcdef", 1.0, true},
        {"leading spaces count", "      abcdef", 1.0, false},
        {"trailing spaces count", "ab cd ef    ", 1.0, false},
        {"doubled spaces count", "ab  cd  ef", 1.0, true},
        {"three doubled spaces count", "ab  cd  ef  gh", 1.0, false},
        {"empty words leave the longest word alone", "  " + word29 + "  ", 0.5, true},
        {"empty candidate", "", 1.0, false},
        {"empty candidate, large factor", "", 100.0, false},
        {"factor 0", "abcdefgh", 0.0, false},
        {"179 characters at a small factor",
         word29 + " " + word29 + " " + word29 + " " + word29 + " " + word29 + " " + word29, 0.03, true},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(MarkovNames::isAcceptableName(c.name, c.rand, kMaxWords, kMaxWordLength), c.accepted) << c.what;
        // The hand-written rule decides acceptance in the reference search, so it has to meet the
        // same table.
        EXPECT_EQ(acceptsByHand(c.name, c.rand), c.accepted) << c.what << " (by hand)";
    }
}

TEST(MarkovNames, NoCandidateLongerThan179CanPass)
{
    // Six words of 29 and five spaces is the longest name the word rules
    // allow; the candidate bound in createName rests on that.
    std::mt19937 mt(99);
    // Small factors are needed to bring such lengths into the band: 180 * 0.03 = 5.4 and 220 * 0.1
    // = 22. There the word rules have to do the rejecting, not the length.
    const double factors[] = {0.001, 0.01, 0.03, 0.1, 0.16};
    for (int trial = 0; trial < 2000; ++trial)
    {
        // Lengths run from 180, the first that can't pass, to 220. With at most five spaces, 180
        // characters leave 175 for six words, so one word has at least 30.
        const std::size_t length = kLongestPassingName + 1 + static_cast<std::size_t>(drawUniformInt(mt, 0, 40));
        std::string name;
        // About one space in 30 characters gives words close to the length limit and space counts
        // close to the limit of five.
        for (std::size_t i = 0; i < length; ++i)
            name += drawUniformInt(mt, 0, 29) == 0 ? ' ' : 'x';
        for (const double rand : factors)
            ASSERT_FALSE(MarkovNames::isAcceptableName(name, rand, kMaxWords, kMaxWordLength)) << name;
    }
}

TEST(MarkovNames, SingleNameModelAcceptedOnlyInsideBand)
{
    // 'abcdefgh' is the only candidate: one beginning draw and seven
    // successor draws, each from a single entry. Accepted, the call takes one
    // candidate; otherwise it tries the whole cap and returns the name.
    varno_test::TemporaryDirectory dir;
    const std::string path = dir.write("names.txt", "abcdefgh");
    constexpr int kDrawsPerCandidate = 8;
    int accepted = 0;
    int rejected = 0;
    for (unsigned seed = 0; seed < 1500; ++seed)
    {
        std::mt19937 mt(seed);
        MarkovNames names(path, 2, &mt);
        // Copied after construction, so the comparison covers the draws of createName alone.
        const std::mt19937 before = mt;
        const double rand = firstLengthFactor(before);
        const bool inBand = rand > 0.625 && rand < 3.75;

        // The name is the same whether it was accepted or came from the fallback, since its 8
        // characters are below the cut at 29. Only the engine state below tells the two apart.
        ASSERT_EQ(names.createName(), "abcdefgh");
        ASSERT_EQ(mt, afterCall(before, inBand ? 1 : kCandidateCap, kDrawsPerCandidate)) << "rand " << rand;
        (inBand ? accepted : rejected) += 1;
    }
    // Both sides of the band were seen.
    EXPECT_GT(accepted, 1000);
    // A factor of 0.625 lies 1.875 deviations below the mean, so about 3 in 100 seeds, some 45 of
    // 1500, should be rejected.
    EXPECT_GT(rejected, 10);
}

TEST(MarkovNames, AppliesWordLimitsOfSixAndThirty)
{
    // A group as long as the name makes a model whose only candidate is that
    // name: one beginning draw, one draw of the end.
    struct Case
    {
        const char* what;
        std::string name;
        bool passesWordRules;
    };
    const std::vector<Case> cases{
        {"five spaces", "a b c d e f", true},
        {"six spaces", "a b c d e f g", false},
        {"word of 29", std::string(29, 'w'), true},
        {"word of 30", std::string(30, 'w'), false},
    };
    varno_test::TemporaryDirectory dir;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string path = dir.write("names.txt", c.name);
        const int groupSize = static_cast<int>(c.name.size());
        // The first seed whose length factor puts the name inside the band.
        unsigned seed = 0;
        // With the length inside the band, the word rules alone decide. For the word of 30 this
        // takes a factor below 1, as 30 * 1 already reaches the upper limit.
        while (!inLengthBand(c.name.size(), firstLengthFactor(std::mt19937(seed))))
            ++seed;
        std::mt19937 mt(seed);
        MarkovNames names(path, groupSize, &mt);
        const std::mt19937 before = mt;

        // Only the word of 30 is actually cut; the other names are shorter than 29 or exactly that
        // long.
        EXPECT_EQ(names.createName(), c.name.substr(0, 29));
        EXPECT_EQ(mt, afterCall(before, c.passesWordRules ? 1 : kCandidateCap, 2));
    }
}

TEST(MarkovNames, ModelsThatNeverPassStillReturn)
{
    varno_test::TemporaryDirectory dir;
    struct Case
    {
        const char* what;
        std::string content;
        std::string expected;
        int drawsPerCandidate;
    };
    // 'ab' would need a length factor above 2.5, 7.5 deviations out.
    const std::vector<Case> cases{{"empty file", "", "", 1}, {"lone name ab", "ab", "ab", 2}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::mt19937 mt(7);
        MarkovNames names(dir.write("names.txt", c.content), 2, &mt);
        // Repeated calls on one generator show that an exhausted search leaves nothing behind that
        // changes the next one.
        for (int call = 0; call < 3; ++call)
        {
            const std::mt19937 before = mt;
            EXPECT_EQ(names.createName(), c.expected);
            EXPECT_EQ(mt, afterCall(before, kCandidateCap, c.drawsPerCandidate));
        }
    }
}

TEST(MarkovNames, StopsGrowingOverlongCandidatesAndCutsTheFallback)
{
    // The beginning alone is longer than any passing name: no successor is
    // drawn for it, and the call returns its first 29 characters.
    std::string name;
    for (int i = 0; i < 200; ++i)
        name += static_cast<char>('a' + i % 26);
    varno_test::TemporaryDirectory dir;
    std::mt19937 mt(3);
    MarkovNames names(dir.write("names.txt", name), static_cast<int>(name.size()), &mt);
    const std::mt19937 before = mt;

    EXPECT_EQ(names.createName(), name.substr(0, 29));
    // One draw per candidate shows that the length is checked before a successor is drawn. A check
    // after the draw would cost two.
    EXPECT_EQ(mt, afterCall(before, kCandidateCap, 1));
}

TEST(MarkovNames, MatchesSearchWithoutLengthBoundOnNormalFiles)
{
    // In the worked example's model long alternating names are rare, so a
    // small length factor can exhaust the cap: those calls are checked too.
    varno_test::TemporaryDirectory dir;
    const std::vector<std::pair<const char*, std::string>> files{
        {"names file", kNamesFile}, {"worked example", dir.write("example.txt", "abab\nba\nc\n")}};
    for (const auto& file : files)
    {
        SCOPED_TRACE(file.first);
        std::mt19937 mt(20240601);
        MarkovNames names(file.second, 2, &mt);
        // Both engines start from the same state after construction and then advance separately,
        // so a single extra draw on either side shows up in the comparison below.
        std::mt19937 reference = mt;
        std::size_t longestCandidate = 0;
        int cappedCalls = 0;
        for (int call = 0; call < 2000; ++call)
        {
            ASSERT_EQ(names.createName(),
                      searchWithoutLengthBound(names.getMarkovData(), 2, reference, &longestCandidate, &cappedCalls))
                << "call " << call;
            ASSERT_EQ(mt, reference) << "call " << call;
        }
        // The length bound never came into play.
        EXPECT_LE(longestCandidate, kLongestPassingName);
        std::cout << "[          ] " << file.first << ": longest candidate " << longestCandidate << ", " << cappedCalls
                  << " of 2000 calls hit the cap\n";
    }
}

TEST(MarkovNames, MatchesSearchWithoutLengthBoundUnlessACandidateOutgrowsIt)
{
    // One name of 150 a's with a group of one: candidates are runs of a's
    // whose length has a mean of 150, so many calls meet a run above 179.
    varno_test::TemporaryDirectory dir;
    std::mt19937 mt(5);
    // An 'a' is followed by another in 149 of 150 cases and by the end in one. A candidate
    // therefore exceeds 179 with a chance of about 30 in 100.
    MarkovNames names(dir.write("names.txt", std::string(150, 'a')), 1, &mt);
    int unaffected = 0;
    int affected = 0;
    for (int call = 0; call < 300; ++call)
    {
        const std::mt19937 before = mt;
        std::mt19937 reference = mt;
        std::size_t longestCandidate = 0;
        int cappedCalls = 0;
        const std::string expected =
            searchWithoutLengthBound(names.getMarkovData(), 1, reference, &longestCandidate, &cappedCalls);
        const std::string name = names.createName();
        // Exactly 179 still counts as unaffected, because only a longer candidate may be stopped
        // early.
        if (longestCandidate <= kLongestPassingName)
        {
            ++unaffected;
            ASSERT_EQ(name, expected) << "call " << call;
            ASSERT_EQ(mt, reference) << "call " << call;
        }
        else
        {
            ++affected;
            // Once a candidate is stopped early, the two searches use different draws and their
            // names can't be compared. What still holds is that the name either passes under this
            // call's own factor or is a fallback of at most 29 characters.
            ASSERT_TRUE(MarkovNames::isAcceptableName(name, firstLengthFactor(before), kMaxWords, kMaxWordLength) ||
                        name.size() <= 29)
                << "call " << call;
        }
    }
    // Both lower limits guard against a run in which one of the two branches was hardly tested.
    EXPECT_GT(unaffected, 30);
    EXPECT_GT(affected, 30);
}

TEST(MarkovNames, SameSeedGivesSameNames)
{
    // Each generator gets its own engine, passed by pointer and advanced by its calls. Sharing one
    // would mix the draws of a and b.
    std::mt19937 first(42);
    std::mt19937 second(42);
    std::mt19937 other(43);
    MarkovNames a(kNamesFile, 2, &first);
    MarkovNames b(kNamesFile, 2, &second);
    MarkovNames c(kNamesFile, 2, &other);

    std::vector<std::string> fromA;
    std::vector<std::string> fromB;
    std::vector<std::string> fromC;
    for (int i = 0; i < 50; ++i)
    {
        fromA.push_back(a.createName());
        fromB.push_back(b.createName());
        fromC.push_back(c.createName());
    }
    EXPECT_EQ(fromA, fromB);
    // Equal names could hide a different number of draws, so the engines are compared as well.
    EXPECT_EQ(first, second);
    EXPECT_NE(fromA, fromC);
}

TEST(MarkovNames, NamesFileIsPlainAsciiWithoutDuplicates)
{
    // Binary mode keeps carriage returns visible on platforms that translate line ends, so the
    // character check below can catch them.
    std::ifstream in(kNamesFile, std::ios::binary);
    ASSERT_TRUE(in.is_open());
    // The extra parentheses around the first argument keep this from being parsed as a function
    // declaration.
    const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(content.empty());
    // The loop below handles only names that end in a line feed, so this check ensures that no
    // last name is skipped.
    EXPECT_EQ(content.back(), '\n');

    std::set<std::string> seen;
    std::size_t start = 0;
    std::size_t end = 0;
    while ((end = content.find('\n', start)) != std::string::npos)
    {
        const std::string name = content.substr(start, end - start);
        EXPECT_FALSE(name.empty());
        // The range from space to '~' shuts out tabs, carriage returns and bytes above 127,
        // whether plain char is signed or not.
        EXPECT_TRUE(std::all_of(name.begin(), name.end(), [](char c) { return c >= ' ' && c <= '~'; })) << name;
        EXPECT_TRUE(seen.insert(name).second) << "duplicate " << name;
        start = end + 1;
    }
    EXPECT_GE(seen.size(), 400u);
    EXPECT_LE(seen.size(), 800u);
}

TEST(MarkovNames, TrainsTwentyMegabytesAndStillNames)
{
    const char* syllables[] = {"ar",  "bel", "cor", "dun", "es",  "fal", "gar",  "hol", "is", "kel",
                               "lor", "mor", "nor", "or",  "pel", "ros", "sker", "tor", "ul", "var"};
    constexpr std::size_t kTarget = 20u * 1024u * 1024u;
    std::mt19937 mt(11);
    std::string content;
    // The loop can pass the target by one line at most. The longest is four syllables of 4, a
    // space and a line feed, 18 characters, so 64 spare bytes avoid a reallocation.
    content.reserve(kTarget + 64);
    int lines = 0;
    while (content.size() < kTarget)
    {
        const int parts = drawUniformInt(mt, 2, 4);
        for (int i = 0; i < parts; ++i)
        {
            // A space can come only before the third syllable, so a line has at most two words.
            if (i == 2 && drawUniformInt(mt, 0, 4) == 0)
                content += ' ';
            content += syllables[drawUniformInt(mt, 0, 19)];
        }
        content += '\n';
        ++lines;
    }
    varno_test::TemporaryDirectory dir;
    const std::string path = dir.write("big.txt", content);

    MarkovNames names(path, 2, &mt);
    // The extra name is the empty one after the final line feed.
    EXPECT_EQ(names.getMarkovData().beginnings.frequency, lines + 1);
    for (int i = 0; i < 20; ++i)
    {
        const std::string name = names.createName();
        // Two characters would pass only with a factor above 2.5, and the empty beginning never
        // passes, so shorter results are not expected from this model.
        EXPECT_GE(name.size(), 3u);
        EXPECT_LE(name.size(), kLongestPassingName);
    }
}
