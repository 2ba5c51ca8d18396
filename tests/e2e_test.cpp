// End-to-end tests: the real program in a real X server, driven with xdotool
// and read back with ImageMagick's import, as a person would use it.
#include <SFML/Graphics/Image.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <signal.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace
{
const std::string kSourceDir = VARNO_SOURCE_DIR;
const std::string kBinary = VARNO_BINARY;
constexpr unsigned int kSide = 1025;
constexpr auto kStartTimeout = 30s;
constexpr auto kCommandTimeout = 30s;
// Long enough for a key that is going to act to have acted.
constexpr auto kSettleTime = 1500ms;
// Below this row the label (character size 80 at y = 0) never reaches.
constexpr unsigned int kBelowLabel = 130;
constexpr unsigned int kLabelBoxWidth = 700;
constexpr unsigned int kLabelLeft = 20;
// Glyphs such as J may overhang their origin to the left by a few pixels.
constexpr unsigned int kGlyphOverhang = 6;
const sf::Color kSea(0, 0, 200);
const std::array<sf::Color, 6> kTerrainColors = {sf::Color(0, 0, 200),     sf::Color(255, 255, 0),
                                                 sf::Color(0, 255, 0),     sf::Color(0, 150, 0),
                                                 sf::Color(150, 150, 150), sf::Color(255, 255, 255)};

std::string runCommand(const std::string& command)
{
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return output;
    std::array<char, 256> buffer{};
    while (fgets(buffer.data(), static_cast<int>(buffer.size()), pipe) != nullptr)
        output += buffer.data();
    pclose(pipe);
    while (!output.empty() && (output.back() == '\n' || output.back() == '\r'))
        output.pop_back();
    return output;
}

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> result;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        result.push_back(line);
    return result;
}

bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline)
    {
        if (condition())
            return true;
        std::this_thread::sleep_for(100ms);
    }
    return condition();
}

bool isBlack(const sf::Color& c)
{
    return c.r == 0 && c.g == 0 && c.b == 0;
}

bool isGrey(const sf::Color& c)
{
    return c.r == c.g && c.g == c.b;
}

// A working directory for the program: the project's data and font files,
// or a copy with some of them missing or replaced.
class WorkDir
{
public:
    WorkDir()
    {
        char pattern[] = "/tmp/varno-e2e-XXXXXX";
        path = mkdtemp(pattern);
        fs::create_directories(path / "data");
        fs::create_directories(path / "fonts");
    }
    ~WorkDir()
    {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    void withProjectNames() const
    {
        fs::copy_file(kSourceDir + "/data/names.txt", path / "data/names.txt");
    }
    void withProjectFont() const
    {
        fs::copy_file(kSourceDir + "/fonts/DejaVuSerif.ttf", path / "fonts/DejaVuSerif.ttf");
    }
    void write(const std::string& relative, const std::string& content) const
    {
        std::ofstream(path / relative, std::ios::binary) << content;
    }

    fs::path path;
};

// The program running in its own working directory, with its standard output
// and error captured in files.
class Varno
{
public:
    explicit Varno(const fs::path& workDir) : outPath(workDir / "stdout.txt"), errPath(workDir / "stderr.txt")
    {
        pid = fork();
        if (pid == 0)
        {
            if (chdir(workDir.c_str()) != 0)
                _exit(127);
            const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(out, STDOUT_FILENO);
            dup2(err, STDERR_FILENO);
            execl(kBinary.c_str(), kBinary.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~Varno()
    {
        if (!exited)
        {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }

    // Waits for the window and returns whether it appeared.
    bool waitForWindow()
    {
        const std::string search = "xdotool search --name '^Varno$' 2>/dev/null | head -n 1";
        return waitFor(
            [&] {
                window = runCommand(search);
                return !window.empty() || hasExited();
            },
            kStartTimeout) && !window.empty();
    }

    void key(const std::string& name) const
    {
        runCommand("xdotool key --window " + window + " " + name);
    }

    sf::Image screenshot() const
    {
        const std::string file = outPath.parent_path() / "shot.png";
        runCommand("import -window " + window + " png:" + file + " 2>/dev/null");
        sf::Image image;
        image.loadFromFile(file);
        return image;
    }

    // Waits until the picture satisfies the condition; returns the last picture.
    sf::Image waitForPicture(const std::function<bool(const sf::Image&)>& condition)
    {
        sf::Image image;
        waitFor(
            [&] {
                image = screenshot();
                return image.getSize().x == kSide && condition(image);
            },
            kCommandTimeout);
        return image;
    }

    std::vector<std::string> outLines() const { return lines(readFile(outPath)); }
    std::string errText() const { return readFile(errPath); }

    bool waitForOutLines(std::size_t count) const
    {
        return waitFor([&] { return outLines().size() >= count; }, kCommandTimeout);
    }

    bool hasExited()
    {
        if (!exited && waitpid(pid, &status, WNOHANG) == pid)
            exited = true;
        return exited;
    }

    // The exit status, or -1 when the program has not ended in time or was killed.
    int waitForExit()
    {
        if (!waitFor([&] { return hasExited(); }, kCommandTimeout))
            return -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    pid_t pid = -1;
    std::string window;

private:
    fs::path outPath;
    fs::path errPath;
    int status = 0;
    bool exited = false;
};

bool allPixels(const sf::Image& image, unsigned int fromRow, const std::function<bool(const sf::Color&)>& test)
{
    for (unsigned int y = fromRow; y < image.getSize().y; ++y)
        for (unsigned int x = 0; x < image.getSize().x; ++x)
            if (!test(image.getPixel(x, y)))
                return false;
    return true;
}

bool allBlack(const sf::Image& image)
{
    return allPixels(image, 0, isBlack);
}

bool allGreyNotBlack(const sf::Image& image)
{
    return allPixels(image, 0, isGrey) && !allBlack(image);
}

std::size_t distinctGreys(const sf::Image& image)
{
    std::set<int> levels;
    for (unsigned int y = 0; y < image.getSize().y; ++y)
        for (unsigned int x = 0; x < image.getSize().x; ++x)
            levels.insert(image.getPixel(x, y).r);
    return levels.size();
}

// A finished map is no longer flat in blocks: neighbouring cells differ.
bool looksFinished(const sf::Image& image)
{
    return allPixels(image, 0, isGrey) && distinctGreys(image) > 100;
}

struct LabelBox
{
    unsigned int blackPixels = 0;
    unsigned int leftmostX = kLabelBoxWidth;
};

LabelBox blackInLabelBox(const sf::Image& image)
{
    LabelBox box;
    for (unsigned int y = 0; y < kBelowLabel; ++y)
        for (unsigned int x = 0; x < kLabelBoxWidth; ++x)
            if (isBlack(image.getPixel(x, y)))
            {
                ++box.blackPixels;
                box.leftmostX = std::min(box.leftmostX, x);
            }
    return box;
}

// Enough black pixels for a label and none left of where the text starts.
void expectLabel(const sf::Image& image)
{
    const LabelBox box = blackInLabelBox(image);
    EXPECT_GT(box.blackPixels, 200u);
    EXPECT_GE(box.leftmostX + kGlyphOverhang, kLabelLeft);
    EXPECT_LE(box.leftmostX, kLabelLeft + 60);
}

void expectNoLabel(const sf::Image& image)
{
    // The lowest cell of a map is black in grey; a label has hundreds of pixels.
    EXPECT_LT(blackInLabelBox(image).blackPixels, 5u);
}

bool isTerrainColor(const sf::Color& c)
{
    for (const sf::Color& terrain : kTerrainColors)
        if (c == terrain)
            return true;
    return false;
}

bool isLandViewColor(const sf::Color& c)
{
    return c == kSea || isGrey(c);
}

class VarnoSession : public ::testing::Test
{
protected:
    void start()
    {
        varno = std::make_unique<Varno>(work.path);
        ASSERT_TRUE(varno->waitForWindow()) << "no window; stderr: " << varno->errText();
        ASSERT_TRUE(varno->waitForOutLines(1));
    }
    void TearDown() override
    {
        if (varno && !varno->hasExited())
        {
            varno->key("Escape");
            EXPECT_EQ(varno->waitForExit(), 0);
        }
    }

    WorkDir work;
    std::unique_ptr<Varno> varno;
};

} // namespace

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
        const int block = image.getPixel(0, 0).r;
        for (unsigned int y = 0; y < kSide; ++y)
            for (unsigned int x = 0; x < kSide; ++x)
            {
                const bool lastRowOrColumn = x == kSide - 1 || y == kSide - 1;
                const sf::Color expected = lastRowOrColumn ? sf::Color::Black : sf::Color(63, 63, 63);
                if (image.getPixel(x, y) != expected)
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
        return looksFinished(image) && image.getPixel(300, 300) != finished.getPixel(300, 300);
    };
    EXPECT_TRUE(isAnotherFinishedMap(varno->waitForPicture(isAnotherFinishedMap)));
    EXPECT_EQ(varno->outLines().size(), 3u);
}

TEST_F(VarnoSession, ColouredViewsCarryTheLabel)
{
    work.withProjectNames();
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
        return image.getPixel(0, kSide - 1) == kSea && allPixels(image, 0, isLandViewColor)
            && blackInLabelBox(image).blackPixels > 200;
    };
    const sf::Image land = varno->waitForPicture(isLandView);
    EXPECT_TRUE(allPixels(land, 0, isLandViewColor));
    for (const auto& corner : {sf::Vector2u(kSide - 1, 0), sf::Vector2u(0, kSide - 1), sf::Vector2u(kSide - 1, kSide - 1)})
        EXPECT_EQ(land.getPixel(corner.x, corner.y), kSea);
    expectLabel(land);

    // The land view follows every refresh: a new map shows at once.
    varno->key("n");
    ASSERT_TRUE(varno->waitForOutLines(2));
    varno->key("p");
    const auto isUnfinishedLandView = [&](const sf::Image& image) {
        unsigned int changed = 0;
        for (unsigned int y = kBelowLabel; y < kSide; y += 8)
            for (unsigned int x = 0; x < kSide; x += 8)
                changed += image.getPixel(x, y) != land.getPixel(x, y) ? 1 : 0;
        return isLandView(image) && changed > 100;
    };
    EXPECT_TRUE(isUnfinishedLandView(varno->waitForPicture(isUnfinishedLandView)));

    varno->key("1");
    const sf::Image grey = varno->waitForPicture([](const sf::Image& image) { return allPixels(image, 0, isGrey); });
    EXPECT_TRUE(allPixels(grey, 0, isGrey));
    expectNoLabel(grey);
}

TEST_F(VarnoSession, RunsWithoutTheFont)
{
    work.withProjectNames();
    start();
    ASSERT_TRUE(varno->waitForOutLines(3));
    const std::vector<std::string> out = varno->outLines();
    EXPECT_EQ(out[1], "File \"fonts/DejaVuSerif.ttf\" not found!");
    EXPECT_EQ(out[2], "Check if you are running the program from the main project folder.");

    varno->key("c");
    varno->waitForPicture(looksFinished);
    varno->key("2");
    const sf::Image terrain = varno->waitForPicture([](const sf::Image& image) { return allPixels(image, 0, isTerrainColor); });
    EXPECT_TRUE(allPixels(terrain, 0, isTerrainColor)) << "no label over the terrain colours";
    varno->key("3");
    const sf::Image land = varno->waitForPicture([](const sf::Image& image) {
        return image.getPixel(0, 0) == kSea && allPixels(image, 0, isLandViewColor);
    });
    EXPECT_EQ(land.getPixel(0, 0), kSea);
    expectNoLabel(land);
    EXPECT_EQ(varno->outLines().size(), 3u);
}

TEST(Varno, EndsWithStatusOneWithoutTheNamesFile)
{
    WorkDir work;
    work.withProjectFont();
    Varno varno(work.path);
    EXPECT_EQ(varno.waitForExit(), 1);
    EXPECT_EQ(varno.errText(), "Error on reading name training file: data/names.txt\n");
    EXPECT_TRUE(varno.outLines().empty());
}
