// The program as the end-to-end tests drive it: started in a private X server
// and its own working directory, keys sent to its one window, its picture read
// back, and the checks of what a picture shows.
#ifndef VARNO_TESTS_VARNO_PROCESS_HPP
#define VARNO_TESTS_VARNO_PROCESS_HPP

#include "support/varnoProcess.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace varno_e2e
{
const std::string kSourceDir = VARNO_SOURCE_DIR;
const std::string kBinary = VARNO_BINARY;
const std::string kWindowTitle = "Varno";
constexpr unsigned int kSide = 1025;
// The map's cells below the last row and left of the last column, which the
// block smoothing covers; the last row and column keep their own heights.
constexpr unsigned int kBlockArea = kSide - 1;
constexpr auto kStartTimeout = 60s;
constexpr auto kCommandTimeout = 30s;
// How long an idempotent key is given to act before it is sent again: a key
// that arrives in the same frame as another press is dropped by the program.
constexpr auto kResendTime = 5s;
// Shift and the key it modifies go in separate frames (see shiftKey).
constexpr auto kFrameGap = 1s;
// Below this row the label (character size 80 at y = 0) never reaches.
constexpr unsigned int kBelowLabel = 130;
constexpr unsigned int kLabelBoxWidth = 700;
constexpr unsigned int kLabelLeft = 20;
// In DejaVu Serif at size 80, J and j reach 7 pixels left of their origin.
constexpr unsigned int kGlyphOverhang = 8;
// A column of the label holds several black pixels; the lowest cell of a map
// (black in grey) is a single one, and may lie in a lake of the land view.
constexpr unsigned int kBlackPerLabelColumn = 3;
// A label puts over 200 black pixels into its box; a finished map's lowest
// cells, at most 8 over 1,000 islands (see the README of the tests).
constexpr unsigned int kNoLabelBlackLimit = 100;
constexpr unsigned int kLabelBlackMinimum = 200;
// Two different islands differ in most points of this grid below the label,
// one island in none (see the README of the tests).
constexpr unsigned int kGridStep = 16;
constexpr unsigned int kMinimumGridDifferences = 1000;
// A finished island has this much land below the label, a fresh map none.
constexpr unsigned int kMinimumLand = 10000;
const sf::Color kSea(0, 0, 200);
const sf::Color kFreshGrey(63, 63, 63);
const std::array<sf::Color, 6> kTerrainColors = {sf::Color(0, 0, 200),     sf::Color(255, 255, 0),
                                                 sf::Color(0, 255, 0),     sf::Color(0, 150, 0),
                                                 sf::Color(150, 150, 150), sf::Color(255, 255, 255)};

inline std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> result;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        result.push_back(line);
    return result;
}

// A working directory for the program: the project's data and font files,
// or a copy with some of them missing or replaced.
class WorkDir
{
public:
    WorkDir() :
        path(directory.path())
    {
        fs::create_directories(path / "data");
        fs::create_directories(path / "fonts");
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
        directory.write(relative, content);
    }

private:
    TemporaryDirectory directory;

public:
    const fs::path path;
};

// What a picture shows, for the message of a failed wait.
std::string describe(const Picture& picture);

// The program running in its own X server and working directory, with its
// standard output and error captured in files.
class Varno
{
public:
    explicit Varno(const fs::path& workDir) :
        outPath(workDir / "stdout.txt"),
        errPath(workDir / "stderr.txt"),
        connection(server.displayName())
    {
        ChildProcess::Options options;
#ifdef VARNO_PROGRAM_LAUNCHER
        // Built for another architecture: the program runs under its emulator.
        options.arguments = {VARNO_PROGRAM_LAUNCHER, kBinary};
#else
        options.arguments = {kBinary};
#endif
        options.extraEnvironment = {"DISPLAY=" + server.displayName()};
#ifdef VARNO_PROGRAM_PRELOAD
        options.extraEnvironment.push_back(std::string("LD_PRELOAD=") + VARNO_PROGRAM_PRELOAD);
#endif
        options.workingDirectory = workDir;
        options.standardOutput = outPath;
        options.standardError = errPath;
        process = std::make_unique<ChildProcess>(options);
    }

    // Waits for the program's one window; false when the program ends first
    // or no window comes in time. Two windows with the title fail the test.
    bool waitForWindow()
    {
        const bool found = waitFor(
            [&]
            {
                const std::vector<unsigned long> windows = connection.windowsTitled(kWindowTitle);
                if (windows.size() > 1)
                    throw std::runtime_error(std::to_string(windows.size()) + " windows titled " + kWindowTitle);
                if (windows.size() == 1 && connection.windowSize(windows[0]).first != 0)
                    window = windows[0];
                return window != 0 || process->hasExited();
            },
            kStartTimeout);
        return found && window != 0;
    }

    void key(const std::string& keys) const
    {
        connection.key(window, keys);
    }

    // Shift held over a whole frame before the key goes: the program handles
    // one key press per frame, and Shift's own press would use up the frame.
    void shiftKey(const std::string& keys) const
    {
        connection.keyDown(window, "shift");
        std::this_thread::sleep_for(kFrameGap);
        connection.key(window, keys);
        connection.keyUp(window, "shift");
    }

    std::pair<unsigned int, unsigned int> windowSize() const
    {
        return connection.windowSize(window);
    }

    // The window's picture; an empty picture when it cannot be read.
    Picture picture() const
    {
        Picture shot;
        if (!connection.capture(window, shot))
            return Picture();
        return shot;
    }

    // Waits for a picture that satisfies the condition (see findPicture);
    // on timeout, fails the test with what the program and window showed.
    Picture waitForPicture(const std::function<bool(const Picture&)>& condition,
                           std::chrono::milliseconds timeout = kCommandTimeout) const
    {
        const Picture found = findPicture(condition, timeout);
        if (found.width == 0)
            ADD_FAILURE() << "no such picture "
                          << (process->hasExited() ? std::string("before the program ended")
                                                   : "in " + std::to_string(timeout.count()) + " ms")
                          << "; " << report();
        return found;
    }

    // Sends a key whose effect is the same however often it acts, again and
    // again until the picture satisfies the condition: a press that arrived
    // in the same frame as an earlier one was dropped by the program.
    Picture pressUntil(const std::string& keys, const std::function<bool(const Picture&)>& condition) const
    {
        const auto deadline = std::chrono::steady_clock::now() + kCommandTimeout;
        while (std::chrono::steady_clock::now() < deadline && !process->hasExited())
        {
            key(keys);
            const Picture found = findPicture(condition, kResendTime);
            if (found.width != 0)
                return found;
        }
        ADD_FAILURE() << "no such picture after pressing " << keys << " for "
                      << std::chrono::duration_cast<std::chrono::milliseconds>(kCommandTimeout).count() << " ms; "
                      << report();
        return Picture();
    }

    // The program's state, its standard error and the last picture taken.
    std::string report() const
    {
        return "the program is " + process->describeState() + "; its standard error: \"" + errText() +
               "\"; its standard output has " + std::to_string(outLines().size()) +
               " lines; the last picture: " + describe(lastPicture);
    }

    std::vector<std::string> outLines() const
    {
        return lines(readFile(outPath));
    }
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
        // A program that has ended writes nothing more: stop waiting then.
        waitFor([&] { return outLines().size() >= count || process->hasExited(); }, kCommandTimeout);
        if (outLines().size() >= count)
            return true;
        ADD_FAILURE() << "fewer than " << count << " lines of output; " << report();
        return false;
    }

    // The exit status, or -1 when the program has not ended in time or was killed.
    int waitForExit()
    {
        if (!waitFor([&] { return process->hasExited(); }, kCommandTimeout))
            return -1;
        return process->exitCode();
    }

    // Resident memory of the process in kilobytes (VmRSS), or 0 when unknown.
    long residentKilobytes() const
    {
        std::ifstream status("/proc/" + std::to_string(process->pid()) + "/status");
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

private:
    // Waits until the window shows the same picture twice in a row (so that
    // a frame half drawn is never taken) and it satisfies the condition.
    // Returns the picture, or an empty one on timeout.
    Picture findPicture(const std::function<bool(const Picture&)>& condition, std::chrono::milliseconds timeout) const
    {
        Picture previous = picture();
        Picture found;
        waitFor(
            [&]
            {
                const Picture current = picture();
                const bool settled = current.width == kSide && current.height == kSide && current == previous;
                if (settled && condition(current))
                    found = current;
                previous = current;
                // A program that has ended draws nothing more.
                return found.width != 0 || process->hasExited();
            },
            timeout);
        lastPicture = previous;
        return found;
    }

    mutable Picture lastPicture;
    fs::path outPath;
    fs::path errPath;
    XServer server;
    XConnection connection;
    std::unique_ptr<ChildProcess> process;
    unsigned long window = 0;
};

inline bool isBlack(const sf::Color& c)
{
    return c.r == 0 && c.g == 0 && c.b == 0;
}

inline bool isGrey(const sf::Color& c)
{
    return c.r == c.g && c.g == c.b;
}

inline bool isTerrainColor(const sf::Color& c)
{
    return std::find(kTerrainColors.begin(), kTerrainColors.end(), c) != kTerrainColors.end();
}

// Land shows its grey level, sea its colour.
inline bool isLandViewColor(const sf::Color& c)
{
    return c == kSea || isGrey(c);
}

inline bool allPixels(const Picture& picture, unsigned int fromRow, const std::function<bool(const sf::Color&)>& test)
{
    for (unsigned int y = fromRow; y < picture.height; ++y)
        for (unsigned int x = 0; x < picture.width; ++x)
            if (!test(picture.at(x, y)))
                return false;
    return true;
}

inline bool allBlack(const Picture& picture)
{
    return picture.width == kSide && allPixels(picture, 0, isBlack);
}

inline bool allGrey(const Picture& picture)
{
    return picture.width == kSide && allPixels(picture, 0, isGrey);
}

// Distinct grey levels over the smoothed cells.
inline std::size_t distinctGreys(const Picture& picture)
{
    std::set<int> levels;
    for (unsigned int y = 0; y < kBlockArea; ++y)
        for (unsigned int x = 0; x < kBlockArea; ++x)
            levels.insert(picture.at(x, y).r);
    return levels.size();
}

inline bool isFlatSquare(const Picture& picture, unsigned int left, unsigned int top, unsigned int side)
{
    const sf::Color first = picture.at(left, top);
    for (unsigned int y = top; y < top + side; ++y)
        for (unsigned int x = left; x < left + side; ++x)
            if (picture.at(x, y) != first)
                return false;
    return true;
}

// The side of the largest aligned square blocks (a power of two) that are all
// flat over the smoothed cells: the pass size of a map shown with averaged
// blocks. 1 when no larger blocks are flat.
inline unsigned int flatBlockSide(const Picture& picture)
{
    for (unsigned int side = kBlockArea; side > 1; side /= 2)
    {
        bool allFlat = true;
        for (unsigned int top = 0; top < kBlockArea && allFlat; top += side)
            for (unsigned int left = 0; left < kBlockArea && allFlat; left += side)
                allFlat = isFlatSquare(picture, left, top, side);
        if (allFlat)
            return side;
    }
    return 1;
}

// A grey view of a map after the given passes of an island, averaged blocks.
inline std::function<bool(const Picture&)> greyBlocksOf(unsigned int side)
{
    return [side](const Picture& picture)
    {
        return allGrey(picture) && flatBlockSide(picture) == side;
    };
}

// A map just made: four flat blocks at a quarter of the range (three low
// lattice corners and the raised centre) and the last row and column at the
// low sides, in the grey view.
inline bool isFreshGreyMap(const Picture& picture)
{
    if (picture.width != kSide)
        return false;
    for (unsigned int y = 0; y < kSide; ++y)
        for (unsigned int x = 0; x < kSide; ++x)
        {
            const bool lastRowOrColumn = x == kSide - 1 || y == kSide - 1;
            if (picture.at(x, y) != (lastRowOrColumn ? sf::Color::Black : kFreshGrey))
                return false;
        }
    return true;
}

// A finished map is no longer flat in blocks: neighbouring cells differ.
inline bool looksFinished(const Picture& picture)
{
    return allGrey(picture) && flatBlockSide(picture) == 1 && distinctGreys(picture) > 100;
}

// Points of a grid over the map below the label that differ between two
// pictures: two islands differ in most of them (see the README of the tests).
inline unsigned int gridDifferences(const Picture& a, const Picture& b)
{
    unsigned int differing = 0;
    for (unsigned int y = kBelowLabel; y < kSide; y += kGridStep)
        for (unsigned int x = 0; x < kSide; x += kGridStep)
            differing += a.at(x, y) != b.at(x, y) ? 1 : 0;
    return differing;
}

struct LabelBox
{
    unsigned int blackPixels = 0;
    // The leftmost column that holds kBlackPerLabelColumn black pixels.
    unsigned int leftmostX = kLabelBoxWidth;
};

inline LabelBox blackInLabelBox(const Picture& picture)
{
    LabelBox box;
    for (unsigned int x = 0; x < kLabelBoxWidth; ++x)
    {
        unsigned int blackInColumn = 0;
        for (unsigned int y = 0; y < kBelowLabel; ++y)
            blackInColumn += isBlack(picture.at(x, y)) ? 1 : 0;
        box.blackPixels += blackInColumn;
        if (blackInColumn >= kBlackPerLabelColumn)
            box.leftmostX = std::min(box.leftmostX, x);
    }
    return box;
}

inline bool hasLabel(const Picture& picture)
{
    return picture.width == kSide && blackInLabelBox(picture).blackPixels > kLabelBlackMinimum;
}

// Enough black pixels for a label and none left of where the text starts.
inline void expectLabel(const Picture& picture)
{
    const LabelBox box = blackInLabelBox(picture);
    EXPECT_GT(box.blackPixels, kLabelBlackMinimum);
    EXPECT_GE(box.leftmostX + kGlyphOverhang, kLabelLeft);
    EXPECT_LE(box.leftmostX, kLabelLeft + 60);
}

inline void expectNoLabel(const Picture& picture)
{
    EXPECT_LT(blackInLabelBox(picture).blackPixels, kNoLabelBlackLimit);
}

// Land pixels (not sea) below the label.
inline unsigned int landBelowLabel(const Picture& picture)
{
    unsigned int land = 0;
    for (unsigned int y = kBelowLabel; y < picture.height; ++y)
        for (unsigned int x = 0; x < picture.width; ++x)
            land += picture.at(x, y) != kSea ? 1 : 0;
    return land;
}

// A land view with land in it: a finished island (see the README of the tests).
inline bool isLandViewWithLand(const Picture& picture)
{
    return picture.width == kSide && allPixels(picture, kBelowLabel, isLandViewColor) &&
           picture.at(kSide - 1, kSide - 1) == kSea && landBelowLabel(picture) >= kMinimumLand;
}

// The land view of a finished island under its label.
inline bool isLandViewWithLabel(const Picture& picture)
{
    return isLandViewWithLand(picture) && hasLabel(picture);
}

// The land view of a map just made: all sea, under the label.
inline bool isFreshLandView(const Picture& picture)
{
    return picture.width == kSide && landBelowLabel(picture) == 0 && hasLabel(picture);
}

inline bool isTerrainView(const Picture& picture, unsigned int fromRow)
{
    return picture.width == kSide && allPixels(picture, fromRow, isTerrainColor);
}

inline std::string describe(const Picture& picture)
{
    if (picture.width != kSide || picture.height != kSide)
        return "none of the window's size (" + std::to_string(picture.width) + " x " + std::to_string(picture.height) +
               ")";
    std::ostringstream text;
    const sf::Color corner = picture.at(kSide - 1, kSide - 1);
    const sf::Color centre = picture.at(kSide / 2, kSide / 2);
    text << (allGrey(picture)                                   ? "grey"
             : isTerrainView(picture, kBelowLabel)              ? "terrain colours"
             : allPixels(picture, kBelowLabel, isLandViewColor) ? "land and sea"
                                                                : "mixed colours")
         << ", flat blocks of " << flatBlockSide(picture) << ", " << distinctGreys(picture) << " grey levels, "
         << landBelowLabel(picture) << " pixels not sea below the label, " << blackInLabelBox(picture).blackPixels
         << " black in the label box, centre ";
    sf::PrintTo(centre, &text);
    text << ", last corner ";
    sf::PrintTo(corner, &text);
    return text.str();
}

// One program in one X server. Its working directory starts empty: each test
// puts in the project's files, or files of its own, before start.
class VarnoSession : public ::testing::Test
{
protected:
    void start()
    {
        varno = std::make_unique<Varno>(work.path);
        ASSERT_TRUE(varno->waitForWindow()) << varno->errText();
        ASSERT_TRUE(varno->waitForOutLines(1)) << "the first name comes";
    }

    WorkDir work;
    std::unique_ptr<Varno> varno;
};

} // namespace varno_e2e

#endif // VARNO_TESTS_VARNO_PROCESS_HPP
