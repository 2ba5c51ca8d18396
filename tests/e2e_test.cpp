// End-to-end tests: the real program in a private X server, driven with keys
// and read back from its window, as a person would use it. Each key is
// checked by what it alone changes; each wait that fails ends the test.
#include "support/pictureChecks.hpp"
#include "support/varnoSession.hpp"

#include <SFML/System/Vector2.hpp>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace varno_test;
namespace fs = std::filesystem;

namespace
{
// The island's first lattice is 512 cells wide; each pass halves the blocks.
constexpr unsigned int kFirstPassBlocks = 256;
// Interpolated blocks show many times the levels of averaged ones, which show
// at most one per block (see the README of the tests).
constexpr std::size_t kInterpolatedLevelFactor = 4;

std::function<bool(const Picture&)> isPicture(const Picture& expected)
{
    return [&expected](const Picture& picture)
    {
        return picture == expected;
    };
}
} // namespace

TEST_F(VarnoSession, OpensBlackNamedWindowAndDrivesTheGreyView)
{
    work.withProjectNames();
    work.withProjectFont();
    start();

    EXPECT_EQ(varno->windowSize(), std::make_pair(kSide, kSide));
    ASSERT_TRUE(varno->waitForPicture(allBlack)) << "black until the first command key";

    varno->key("p");
    const std::optional<Picture> averaged = varno->waitForPicture(greyBlocksOf(kFirstPassBlocks));
    ASSERT_TRUE(averaged) << "P shows the map after one pass, in flat blocks of " << kFirstPassBlocks;

    varno->key("i");
    const std::size_t averagedLevels = distinctGreys(*averaged);
    const std::optional<Picture> interpolated = varno->waitForPicture(
        [&](const Picture& picture)
        { return allGrey(picture) && distinctGreys(picture) > kInterpolatedLevelFactor * averagedLevels; });
    ASSERT_TRUE(interpolated) << "I interpolates the blocks: many more grey levels than " << averagedLevels;

    varno->key("a");
    ASSERT_TRUE(varno->waitForPicture(isPicture(*averaged))) << "A brings the same flat blocks back";

    // Q is bound to nothing: P after it makes the next pass of the averaged
    // map, and the lone frame between them keeps P from being dropped.
    varno->key("q");
    std::this_thread::sleep_for(kFrameGap);
    varno->key("p");
    ASSERT_TRUE(varno->waitForPicture(greyBlocksOf(kFirstPassBlocks / 2))) << "after Q, P halves the averaged blocks";

    varno->shiftKey("p");
    ASSERT_TRUE(varno->waitForPicture(greyBlocksOf(kFirstPassBlocks / 4))) << "Shift+P acts as P";

    varno->key("2");
    const std::optional<Picture> terrainAveraged = varno->waitForPicture(isTerrainViewWithLabel);
    ASSERT_TRUE(terrainAveraged) << "2 shows the terrain colours under the label";
    varno->key("i");
    const std::optional<Picture> terrainInterpolated = varno->waitForPicture(
        [&](const Picture& picture) { return isTerrainViewWithLabel(picture) && picture != *terrainAveraged; });
    ASSERT_TRUE(terrainInterpolated) << "I changes the terrain view";
    varno->key("a");
    ASSERT_TRUE(varno->waitForPicture(isPicture(*terrainAveraged)));

    // Keypad 1 is not the view key 1: the terrain view stays, and I after it
    // gives the interpolated terrain view seen before. The key is sent as
    // both its keysyms: KP_1 (Num Lock on) and KP_End, the keypad 1 key's
    // first level, which is what the window sees from the key itself.
    for (const char* keypadOne : {"KP_1", "KP_End"})
    {
        varno->key(keypadOne);
        std::this_thread::sleep_for(kFrameGap);
    }
    ASSERT_TRUE(varno->pressUntil("i", isPicture(*terrainInterpolated)))
        << "after keypad 1, I shows the same interpolated terrain view";

    varno->key("3");
    const auto isLandAndSeaWithLabel = [&](const Picture& picture)
    {
        return picture.width == kSide && allPixels(picture, kBelowLabel, isLandViewColor) &&
               picture.at(kSide - 1, kSide - 1) == kSea && hasLabel(picture) && picture != *terrainInterpolated;
    };
    ASSERT_TRUE(varno->waitForPicture(isLandAndSeaWithLabel)) << "3 shows land and sea under the label";

    varno->key("1");
    ASSERT_TRUE(varno->waitForPicture(allGrey)) << "1 shows the grey view";
    // Averaged blocks again, so that the unfinished map cannot pass for a
    // finished one.
    varno->key("a");
    ASSERT_TRUE(varno->waitForPicture(greyBlocksOf(kFirstPassBlocks / 4)));

    varno->key("f");
    const std::optional<Picture> finished = varno->waitForPicture(looksFinished);
    ASSERT_TRUE(finished) << "F finishes the map";
    expectNoLabel(*finished);
    EXPECT_EQ(varno->outLines().size(), 1u) << "no key here names a new island";
    EXPECT_EQ(varno->errText(), "");
}

TEST_F(VarnoSession, NewAndCompleteKeysNameAndFinishIslands)
{
    work.withProjectNames();
    work.withProjectFont();
    start();

    varno->key("p");
    ASSERT_TRUE(varno->waitForPicture(greyBlocksOf(kFirstPassBlocks)));

    // N names a new island and shows it before any pass.
    varno->key("n");
    ASSERT_TRUE(varno->waitForPicture(isFreshGreyMap)) << "N shows a fresh map";
    // The name is printed before the map is shown.
    EXPECT_EQ(varno->outLines().size(), 2u) << "N names exactly one island";

    varno->key("c");
    const std::optional<Picture> first = varno->waitForPicture(looksFinished);
    ASSERT_TRUE(first) << "C finishes an unfinished map";
    EXPECT_EQ(varno->outLines().size(), 2u) << "C on an unfinished map keeps its name";

    varno->key("c");
    const std::optional<Picture> second = varno->waitForPicture(
        [&](const Picture& picture)
        { return looksFinished(picture) && gridDifferences(picture, *first) >= kMinimumGridDifferences; });
    ASSERT_TRUE(second) << "C on a finished map shows another finished map";
    EXPECT_EQ(varno->outLines().size(), 3u) << "C on a finished map names exactly one island";

    // After a later key has acted, no late name has come.
    varno->key("2");
    ASSERT_TRUE(varno->waitForPicture(isTerrainViewWithLabel));
    EXPECT_EQ(varno->outLines().size(), 3u);
    EXPECT_EQ(varno->errText(), "");
}

TEST_F(VarnoSession, ColouredViewsCarryTheLabel)
{
    // Every name begins with J, the capital that reaches furthest left of
    // the label's origin, so the check of the label's left edge is sharp.
    // No final line feed: that would add an empty name, which a call whose
    // length factor no name here can meet (below 5/9, 1.3 % of calls) may
    // return after its last candidate, leaving no label.
    work.write("data/names.txt", "Jura\nJersey\nJava\nJan Mayen\nJolo\nJeju");
    work.withProjectFont();
    start();

    varno->key("f");
    ASSERT_TRUE(varno->waitForPicture(looksFinished));

    varno->key("2");
    const std::optional<Picture> terrain = varno->waitForPicture(isTerrainViewWithLabel);
    ASSERT_TRUE(terrain) << "2 shows the terrain colours under the label";
    expectLabel(*terrain);

    varno->key("3");
    const std::optional<Picture> land = varno->waitForPicture(isLandViewWithLabel);
    ASSERT_TRUE(land) << "3 shows the island's land under the label";
    for (const auto& corner :
         {sf::Vector2u(kSide - 1, 0), sf::Vector2u(0, kSide - 1), sf::Vector2u(kSide - 1, kSide - 1)})
        EXPECT_EQ(land->at(corner.x, corner.y), kSea);
    expectLabel(*land);

    // The land view follows every refresh: a new map is all sea, and
    // finishing it brings land.
    varno->key("n");
    ASSERT_TRUE(varno->waitForPicture(isFreshLandView)) << "N shows a fresh map, all sea";
    EXPECT_EQ(varno->outLines().size(), 2u);
    varno->key("f");
    ASSERT_TRUE(varno->waitForPicture(isLandViewWithLabel)) << "F brings the island's land";

    varno->key("1");
    const std::optional<Picture> grey = varno->waitForPicture(looksFinished);
    ASSERT_TRUE(grey) << "1 shows the finished map in grey";
    expectNoLabel(*grey);
}

TEST_F(VarnoSession, ShowsBothColouredViewsWithoutTheFont)
{
    work.withProjectNames();
    start();
    ASSERT_TRUE(varno->waitForOutLines(3));

    varno->key("c");
    ASSERT_TRUE(varno->waitForPicture(looksFinished));
    varno->key("2");
    ASSERT_TRUE(varno->waitForPicture([](const Picture& picture) { return isTerrainView(picture, 0); }))
        << "no label over the terrain colours";
    varno->key("3");
    const std::optional<Picture> land = varno->waitForPicture(
        [](const Picture& picture) { return isLandViewWithLand(picture) && allPixels(picture, 0, isLandViewColor); });
    ASSERT_TRUE(land) << "the island's land, and no label";
    EXPECT_EQ(land->at(0, 0), kSea);
    expectNoLabel(*land);
    EXPECT_EQ(varno->outLines().size(), 3u);
}

namespace
{
// Presses C and 3 and waits for a finished map and then its land view: the
// program works on.
void expectWorkingLandView(Varno& varno)
{
    varno.key("c");
    ASSERT_TRUE(varno.waitForPicture(looksFinished)) << "C finishes the map";
    varno.key("3");
    ASSERT_TRUE(varno.waitForPicture(isLandViewWithLand)) << "3 shows the island's land";
}

struct NamesFileCase
{
    const char* name;
    std::function<void(const WorkDir&)> prepare;
    bool runs;
    // Names made from lines that end in CR LF hold no CR; other files may
    // hold CR within a line, and names made from them too.
    bool linesEndInCarriageReturn = false;
};

void PrintTo(const NamesFileCase& names, std::ostream* out)
{
    *out << names.name;
}

std::string manyNames(std::size_t bytes)
{
    static const char* const kStems[] = {"Kor", "Vel", "Asta", "Mir", "Tan", "Oda", "Sel", "Brin"};
    static const char* const kEnds[] = {"na", "ros", "holm", "ey", "ara", "is", "o", "und"};
    std::string text;
    text.reserve(bytes + 32);
    for (std::size_t i = 0; text.size() < bytes; ++i)
    {
        text += kStems[i % 8];
        text += kEnds[(i / 8) % 8];
        text += kEnds[(i / 64) % 8];
        text += '\n';
    }
    return text;
}

std::string everyByte()
{
    std::string text;
    for (int round = 0; round < 4; ++round)
        for (int byte = 0; byte < 256; ++byte)
            text += static_cast<char>(byte);
    return text;
}

const NamesFileCase kNamesFileCases[] = {
    {"Missing", [](const WorkDir&) {}, false},
    {"Directory", [](const WorkDir& w) { fs::create_directories(w.path / "data/names.txt"); }, false},
    {"Empty", [](const WorkDir& w) { w.write("data/names.txt", ""); }, true},
    {"OnlyLineFeeds", [](const WorkDir& w) { w.write("data/names.txt", std::string(50, '\n')); }, true},
    {"WindowsLineEnds",
     [](const WorkDir& w) { w.write("data/names.txt", "Rhodes\r\nCorfu\r\nSkye\r\nIslay\r\nJura\r\n"); }, true, true},
    {"EveryByte", [](const WorkDir& w) { w.write("data/names.txt", everyByte()); }, true},
    {"OneVeryLongLine", [](const WorkDir& w) { w.write("data/names.txt", std::string(2'000'000, 'a') + "b\n"); }, true},
    {"TwentyMegabytes", [](const WorkDir& w) { w.write("data/names.txt", manyNames(20u << 20)); }, true},
};

class NamesFile : public ::testing::TestWithParam<NamesFileCase>
{
};
} // namespace

TEST_P(NamesFile, EndsCleanlyOrRunsOn)
{
    const NamesFileCase& param = GetParam();
    WorkDir work;
    work.withProjectFont();
    param.prepare(work);
    Varno varno(work.path);

    if (!param.runs)
    {
        EXPECT_EQ(varno.waitForExit(), 1);
        EXPECT_EQ(varno.errText(), "Error on reading name training file: data/names.txt\n");
        EXPECT_TRUE(varno.outLines().empty());
        return;
    }
    ASSERT_TRUE(varno.waitForWindow()) << varno.errText();
    ASSERT_TRUE(varno.waitForOutLines(1)) << "the first name comes";
    expectWorkingLandView(varno);
    if (HasFatalFailure())
        return;
    if (param.linesEndInCarriageReturn)
    {
        for (const std::string& line : varno.outLines())
            EXPECT_EQ(line.find('\r'), std::string::npos) << line;
    }
    EXPECT_EQ(varno.errText(), "");
    varno.key("Escape");
    EXPECT_EQ(varno.waitForExit(), 0);
}

INSTANTIATE_TEST_SUITE_P(Varno, NamesFile, ::testing::ValuesIn(kNamesFileCases),
                         [](const ::testing::TestParamInfo<NamesFileCase>& info) { return info.param.name; });

namespace
{
struct FontFileCase
{
    const char* name;
    std::function<void(const WorkDir&)> prepare;
};

void PrintTo(const FontFileCase& font, std::ostream* out)
{
    *out << font.name;
}

const FontFileCase kFontFileCases[] = {
    {"Missing",
     [](const WorkDir&) {
     }},
    {"Empty",
     [](const WorkDir& w)
     {
         w.write("fonts/DejaVuSerif.ttf", "");
     }},
    {"NotAFont",
     [](const WorkDir& w)
     {
         w.write("fonts/DejaVuSerif.ttf", "Skye\nIslay\nthis is no font\n");
     }},
};

class FontFile : public ::testing::TestWithParam<FontFileCase>
{
};
} // namespace

TEST_P(FontFile, ReportsAndRunsWithoutLabel)
{
    WorkDir work;
    work.withProjectNames();
    GetParam().prepare(work);
    Varno varno(work.path);
    ASSERT_TRUE(varno.waitForWindow()) << varno.errText();
    ASSERT_TRUE(varno.waitForOutLines(3));
    const std::vector<std::string> out = varno.outLines();
    EXPECT_EQ(out[1], "File \"fonts/DejaVuSerif.ttf\" not found!");
    EXPECT_EQ(out[2], "Check if you are running the program from the main project folder.");

    expectWorkingLandView(varno);
    if (HasFatalFailure())
        return;
    const std::optional<Picture> shown = varno.picture();
    ASSERT_TRUE(shown) << "the window can be read";
    expectNoLabel(*shown);
    varno.key("Escape");
    EXPECT_EQ(varno.waitForExit(), 0);
}

INSTANTIATE_TEST_SUITE_P(Varno, FontFile, ::testing::ValuesIn(kFontFileCases),
                         [](const ::testing::TestParamInfo<FontFileCase>& info) { return info.param.name; });
