// Runs the real program in a real X server for the end-to-end tests: its own
// working directory, xdotool for keys, ImageMagick's import for the picture.
#ifndef VARNO_TESTS_VARNO_PROCESS_HPP
#define VARNO_TESTS_VARNO_PROCESS_HPP

#include "sfmlCompat.hpp"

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

// The two Xlib calls the tests need, declared here: Xlib's header defines
// macros (None, Bool, Status) that break GoogleTest's headers.
extern "C"
{
struct _XDisplay;
_XDisplay* XOpenDisplay(const char* displayName);
int XCloseDisplay(_XDisplay* display);
}

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace varno_e2e
{
const std::string kSourceDir = VARNO_SOURCE_DIR;
const std::string kBinary = VARNO_BINARY;
constexpr unsigned int kSide = 1025;
constexpr auto kStartTimeout = 30s;
constexpr auto kCommandTimeout = 30s;
// Every X tool runs under this limit, so that none can hang a test (import
// can wait forever on a window that goes away while it reads it).
const std::string kToolLimit = "timeout 20 ";
// Long enough for a key that is going to act to have acted.
constexpr auto kSettleTime = 1500ms;
// Below this row the label (character size 80 at y = 0) never reaches.
constexpr unsigned int kBelowLabel = 130;
constexpr unsigned int kLabelBoxWidth = 700;
constexpr unsigned int kLabelLeft = 20;
// In DejaVu Serif at size 80, J and j reach 7 pixels left of their origin.
constexpr unsigned int kGlyphOverhang = 8;
// A column of the label holds several black pixels; the lowest cell of a map
// (black in grey) is a single one, and may lie in a lake of the land view.
constexpr unsigned int kBlackPerLabelColumn = 3;
const sf::Color kSea(0, 0, 200);
const sf::Color kNoViewColor(255, 0, 255);
const std::array<sf::Color, 6> kTerrainColors = {sf::Color(0, 0, 200),     sf::Color(255, 255, 0),
                                                 sf::Color(0, 255, 0),     sf::Color(0, 150, 0),
                                                 sf::Color(150, 150, 150), sf::Color(255, 255, 255)};

inline std::string runCommand(const std::string& command)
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

inline std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> result;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        result.push_back(line);
    return result;
}

inline bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout)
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

inline bool isBlack(const sf::Color& c)
{
    return c.r == 0 && c.g == 0 && c.b == 0;
}

inline bool isGrey(const sf::Color& c)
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

// A connection to the X server held for as long as a program runs. A virtual
// server resets when its last client leaves, and refuses connections while it
// does; the previous test's clients have only just left, so the hold connects
// with retries, and then keeps the server up for the program and the X tools.
class DisplayHold
{
public:
    DisplayHold()
    {
        waitFor([&] { return (display = XOpenDisplay(nullptr)) != nullptr; }, kStartTimeout);
    }
    ~DisplayHold()
    {
        if (display != nullptr)
            XCloseDisplay(display);
    }
    DisplayHold(const DisplayHold&) = delete;
    DisplayHold& operator=(const DisplayHold&) = delete;

private:
    _XDisplay* display = nullptr;
};

// The program running in its own working directory, with its standard output
// and error captured in files.
class Varno
{
public:
    explicit Varno(const fs::path& workDir) : outPath(workDir / "stdout.txt"), errPath(workDir / "stderr.txt")
    {
        // The display is held first and released last (see DisplayHold).
        pid = fork();
        if (pid == 0)
        {
            if (chdir(workDir.c_str()) != 0)
                _exit(127);
            const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(out, STDOUT_FILENO);
            dup2(err, STDERR_FILENO);
#ifdef VARNO_PROGRAM_PRELOAD
            setenv("LD_PRELOAD", VARNO_PROGRAM_PRELOAD, 1);
#endif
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
        const std::string search = kToolLimit + "xdotool search --name '^Varno$' 2>/dev/null | head -n 1";
        return waitFor(
            [&] {
                window = runCommand(search);
                return !window.empty() || hasExited();
            },
            kStartTimeout) && !window.empty();
    }

    void key(const std::string& name) const
    {
        // Escape may close the window before the key release reaches it.
        runCommand(kToolLimit + "xdotool key --window " + window + " " + name + " 2>/dev/null");
    }

    sf::Image screenshot() const
    {
        const std::string file = outPath.parent_path() / "shot.png";
        // A failed capture must not leave the previous picture to be read.
        std::error_code ignored;
        fs::remove(file, ignored);
        runCommand(kToolLimit + "import -window " + window + " png:" + file + " 2>/dev/null");
        sf::Image image;
        if (!fs::exists(file) || !image.loadFromFile(file) || image.getSize() != sf::Vector2u(kSide, kSide))
        {
            // A failed capture reads as a window-sized picture no view can
            // show, so every check of it fails without reading out of bounds.
            image = sfmlCompat::makeImage({kSide, kSide}, kNoViewColor);
        }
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
    // Standard error without the line SFML writes when a driver (Xvfb's among
    // them) cannot switch vertical sync, which SFML sets at window creation.
    std::string errText() const
    {
        std::string text;
        for (const std::string& line : lines(readFile(errPath)))
            if (line != "Setting vertical sync not supported")
                text += line + "\n";
        return text;
    }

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

    // Resident memory of the process in kilobytes (VmRSS), or 0 when unknown.
    long residentKilobytes() const
    {
        std::ifstream status("/proc/" + std::to_string(pid) + "/status");
        std::string field;
        while (status >> field)
        {
            if (field == "VmRSS:")
            {
                long kilobytes = 0;
                status >> kilobytes;
                return kilobytes;
            }
        }
        return 0;
    }

    pid_t pid = -1;
    std::string window;

private:
    DisplayHold displayHold;
    fs::path outPath;
    fs::path errPath;
    int status = 0;
    bool exited = false;
};

inline bool allPixels(const sf::Image& image, unsigned int fromRow, const std::function<bool(const sf::Color&)>& test)
{
    for (unsigned int y = fromRow; y < image.getSize().y; ++y)
        for (unsigned int x = 0; x < image.getSize().x; ++x)
            if (!test(sfmlCompat::pixelAt(image, x, y)))
                return false;
    return true;
}

inline bool allBlack(const sf::Image& image)
{
    return allPixels(image, 0, isBlack);
}

inline bool allGreyNotBlack(const sf::Image& image)
{
    return allPixels(image, 0, isGrey) && !allBlack(image);
}

inline std::size_t distinctGreys(const sf::Image& image)
{
    std::set<int> levels;
    for (unsigned int y = 0; y < image.getSize().y; ++y)
        for (unsigned int x = 0; x < image.getSize().x; ++x)
            levels.insert(sfmlCompat::pixelAt(image, x, y).r);
    return levels.size();
}

// A finished map is no longer flat in blocks: neighbouring cells differ.
inline bool looksFinished(const sf::Image& image)
{
    return allPixels(image, 0, isGrey) && distinctGreys(image) > 100;
}

struct LabelBox
{
    unsigned int blackPixels = 0;
    // The leftmost column that holds kBlackPerLabelColumn black pixels.
    unsigned int leftmostX = kLabelBoxWidth;
};

inline LabelBox blackInLabelBox(const sf::Image& image)
{
    LabelBox box;
    for (unsigned int x = 0; x < kLabelBoxWidth; ++x)
    {
        unsigned int blackInColumn = 0;
        for (unsigned int y = 0; y < kBelowLabel; ++y)
            blackInColumn += isBlack(sfmlCompat::pixelAt(image, x, y)) ? 1 : 0;
        box.blackPixels += blackInColumn;
        if (blackInColumn >= kBlackPerLabelColumn)
            box.leftmostX = std::min(box.leftmostX, x);
    }
    return box;
}

// Enough black pixels for a label and none left of where the text starts.
inline void expectLabel(const sf::Image& image)
{
    const LabelBox box = blackInLabelBox(image);
    EXPECT_GT(box.blackPixels, 200u);
    EXPECT_GE(box.leftmostX + kGlyphOverhang, kLabelLeft);
    EXPECT_LE(box.leftmostX, kLabelLeft + 60);
}

inline void expectNoLabel(const sf::Image& image)
{
    // The lowest cell of a map is black in grey; a label has hundreds of pixels.
    EXPECT_LT(blackInLabelBox(image).blackPixels, 5u);
}

inline bool isTerrainColor(const sf::Color& c)
{
    for (const sf::Color& terrain : kTerrainColors)
        if (c == terrain)
            return true;
    return false;
}

inline bool isLandViewColor(const sf::Color& c)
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
            EXPECT_EQ(varno->waitForExit(), 0) << "stderr: " << varno->errText();
        }
    }

    WorkDir work;
    std::unique_ptr<Varno> varno;
};

} // namespace varno_e2e

#endif // VARNO_TESTS_VARNO_PROCESS_HPP
