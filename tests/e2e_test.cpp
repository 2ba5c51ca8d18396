// End-to-end tests: the real program in a real X server, driven with xdotool
// and read back with ImageMagick's import, as a person would use it.
#include "varno_process.hpp"

using namespace varno_e2e;

TEST_F(VarnoSession, OpensBlackNamedWindowAndDrivesTheGreyView)
{
    work.withProjectNames();
    work.withProjectFont();
    start();

    EXPECT_EQ(runCommand("xdotool getwindowname " + varno->window), "Varno");
    const std::string geometry = runCommand("xdotool getwindowgeometry " + varno->window);
    EXPECT_NE(geometry.find("Geometry: 1025x1025"), std::string::npos) << geometry;
    EXPECT_EQ(varno->outLines().size(), 1u) << "the first name, before any key";

    std::this_thread::sleep_for(kSettleTime);
    EXPECT_TRUE(allBlack(varno->screenshot())) << "black until the first command key";
    varno->key("q");
    std::this_thread::sleep_for(kSettleTime);
    EXPECT_TRUE(allBlack(varno->screenshot())) << "an unbound key changes nothing";

    varno->key("p");
    const sf::Image afterPass = varno->waitForPicture(allGreyNotBlack);
    EXPECT_TRUE(allGreyNotBlack(afterPass));

    for (const char* key : {"i", "a", "1", "shift+p", "f"})
    {
        varno->key(key);
        EXPECT_TRUE(allGreyNotBlack(varno->waitForPicture(allGreyNotBlack))) << key;
    }
    EXPECT_TRUE(looksFinished(varno->waitForPicture(looksFinished)));
    expectNoLabel(varno->screenshot());
    EXPECT_EQ(varno->outLines().size(), 1u) << "no key here names a new island";
    EXPECT_EQ(varno->errText(), "");
}

TEST_F(VarnoSession, NewAndCompleteKeysNameAndFinishIslands)
{
    work.withProjectNames();
    work.withProjectFont();
    start();

    // A new island shows before any pass: four flat blocks at a quarter of the
    // range (three low lattice corners and the raised centre), with the last
    // row and column at the low sides.
    varno->key("n");
    ASSERT_TRUE(varno->waitForOutLines(2));
    const auto isFreshIsland = [](const sf::Image& image) {
        const int block = sfmlCompat::pixelAt(image, 0, 0).r;
        for (unsigned int y = 0; y < kSide; ++y)
            for (unsigned int x = 0; x < kSide; ++x)
            {
                const bool lastRowOrColumn = x == kSide - 1 || y == kSide - 1;
                const sf::Color expected = lastRowOrColumn ? sf::Color::Black : sf::Color(63, 63, 63);
                if (sfmlCompat::pixelAt(image, x, y) != expected)
                    return false;
            }
        return block == 63;
    };
    EXPECT_TRUE(isFreshIsland(varno->waitForPicture(isFreshIsland)));
    EXPECT_EQ(varno->outLines().size(), 2u) << "N names exactly one island";

    varno->key("c");
    const sf::Image finished = varno->waitForPicture(looksFinished);
    EXPECT_TRUE(looksFinished(finished));
    std::this_thread::sleep_for(kSettleTime);
    EXPECT_EQ(varno->outLines().size(), 2u) << "C on an unfinished map keeps its name";

    varno->key("c");
    ASSERT_TRUE(varno->waitForOutLines(3)) << "C on a finished map names a new island";
    const auto isAnotherFinishedMap = [&](const sf::Image& image) {
        return looksFinished(image) && sfmlCompat::pixelAt(image, 300, 300) != sfmlCompat::pixelAt(finished, 300, 300);
    };
    EXPECT_TRUE(isAnotherFinishedMap(varno->waitForPicture(isAnotherFinishedMap)));
    EXPECT_EQ(varno->outLines().size(), 3u);
}

TEST_F(VarnoSession, ColouredViewsCarryTheLabel)
{
    // Every name begins with J, the capital that reaches furthest left of
    // the label's origin, so the check of the label's left edge is sharp.
    work.write("data/names.txt", "Jura\nJersey\nJava\nJan Mayen\nJolo\nJeju\n");
    work.withProjectFont();
    start();

    varno->key("f");
    varno->waitForPicture(looksFinished);

    varno->key("2");
    const auto isTerrainView = [](const sf::Image& image) {
        return allPixels(image, kBelowLabel, isTerrainColor) && blackInLabelBox(image).blackPixels > 200;
    };
    const sf::Image terrain = varno->waitForPicture(isTerrainView);
    EXPECT_TRUE(allPixels(terrain, kBelowLabel, isTerrainColor));
    expectLabel(terrain);

    varno->key("3");
    const auto isLandView = [](const sf::Image& image) {
        return sfmlCompat::pixelAt(image, 0, kSide - 1) == kSea && allPixels(image, kBelowLabel, isLandViewColor)
            && blackInLabelBox(image).blackPixels > 200;
    };
    const sf::Image land = varno->waitForPicture(isLandView);
    EXPECT_TRUE(allPixels(land, kBelowLabel, isLandViewColor));
    for (const auto& corner : {sf::Vector2u(kSide - 1, 0), sf::Vector2u(0, kSide - 1), sf::Vector2u(kSide - 1, kSide - 1)})
        EXPECT_EQ(sfmlCompat::pixelAt(land, corner.x, corner.y), kSea);
    expectLabel(land);

    // The land view follows every refresh: a new map shows at once.
    varno->key("n");
    ASSERT_TRUE(varno->waitForOutLines(2));
    varno->key("p");
    const auto isUnfinishedLandView = [&](const sf::Image& image) {
        unsigned int changed = 0;
        for (unsigned int y = kBelowLabel; y < kSide; y += 8)
            for (unsigned int x = 0; x < kSide; x += 8)
                changed += sfmlCompat::pixelAt(image, x, y) != sfmlCompat::pixelAt(land, x, y) ? 1 : 0;
        return isLandView(image) && changed > 100;
    };
    EXPECT_TRUE(isUnfinishedLandView(varno->waitForPicture(isUnfinishedLandView)));

    varno->key("1");
    const sf::Image grey = varno->waitForPicture([](const sf::Image& image) { return allPixels(image, 0, isGrey); });
    EXPECT_TRUE(allPixels(grey, 0, isGrey));
    expectNoLabel(grey);
}

TEST_F(VarnoSession, ShowsBothColouredViewsWithoutTheFont)
{
    work.withProjectNames();
    start();
    ASSERT_TRUE(varno->waitForOutLines(3));

    varno->key("c");
    varno->waitForPicture(looksFinished);
    varno->key("2");
    const sf::Image terrain = varno->waitForPicture([](const sf::Image& image) { return allPixels(image, 0, isTerrainColor); });
    EXPECT_TRUE(allPixels(terrain, 0, isTerrainColor)) << "no label over the terrain colours";
    varno->key("3");
    const sf::Image land = varno->waitForPicture([](const sf::Image& image) {
        return sfmlCompat::pixelAt(image, 0, 0) == kSea && allPixels(image, 0, isLandViewColor);
    });
    EXPECT_EQ(sfmlCompat::pixelAt(land, 0, 0), kSea);
    expectNoLabel(land);
    EXPECT_EQ(varno->outLines().size(), 3u);
}

namespace
{
// Presses C and 3 and waits for a land view: the program works on.
void expectWorkingLandView(Varno& varno)
{
    varno.key("c");
    varno.waitForPicture(looksFinished);
    varno.key("3");
    const auto isLandView = [](const sf::Image& image) {
        return sfmlCompat::pixelAt(image, kSide - 1, kSide - 1) == kSea && allPixels(image, kBelowLabel, isLandViewColor);
    };
    EXPECT_TRUE(isLandView(varno.waitForPicture(isLandView)));
}

struct NamesFileCase
{
    const char* name;
    std::function<void(const WorkDir&)> prepare;
    bool runs;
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
    {"WindowsLineEnds", [](const WorkDir& w) { w.write("data/names.txt", "Rhodes\r\nCorfu\r\nSkye\r\nIslay\r\nJura\r\n"); }, true},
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
    for (const std::string& line : varno.outLines())
        EXPECT_EQ(line.find('\r'), std::string::npos);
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
    {"Missing", [](const WorkDir&) {}},
    {"Empty", [](const WorkDir& w) { w.write("fonts/DejaVuSerif.ttf", ""); }},
    {"NotAFont", [](const WorkDir& w) { w.write("fonts/DejaVuSerif.ttf", "Skye\nIslay\nthis is no font\n"); }},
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
    expectNoLabel(varno.screenshot());
    varno.key("Escape");
    EXPECT_EQ(varno.waitForExit(), 0);
}

INSTANTIATE_TEST_SUITE_P(Varno, FontFile, ::testing::ValuesIn(kFontFileCases),
                         [](const ::testing::TestParamInfo<FontFileCase>& info) { return info.param.name; });
