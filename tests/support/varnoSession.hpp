// Varno as the end-to-end tests drive it: the program started in a private X
// server and a working directory of its own, keys sent to its one window, its
// picture and its output read back.
#ifndef VARNO_TESTS_SUPPORT_VARNOSESSION_HPP
#define VARNO_TESTS_SUPPORT_VARNOSESSION_HPP

#include "processUtil.hpp"
#include "testUtil.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace varno_test
{
// A key that has no visible effect and the key after it go this far apart, so
// that they do not arrive in one frame (the program handles one key press per
// frame).
constexpr std::chrono::seconds kFrameGap{1};
// How long a key is given to show its effect.
constexpr std::chrono::seconds kCommandTimeout{30};

// A working directory for the program: the project's data and font files,
// or a copy with some of them missing or replaced.
class WorkDir
{
public:
    WorkDir();
    void withProjectNames() const;
    void withProjectFont() const;
    void write(const std::string& relative, const std::string& content) const;

private:
    // Declared, and so made, before path, which the constructor takes from it.
    TemporaryDirectory directory;

public:
    const std::filesystem::path path;
};

// The program running in its own X server and working directory, with its
// standard output and error captured in files.
class Varno
{
public:
    // The program this build drives (its own, or the one it was configured
    // with), its output in files of the working directory.
    explicit Varno(const std::filesystem::path& workDir);
    // Any command line that starts the program (its first word found in PATH),
    // its output in the two files.
    Varno(const std::vector<std::string>& command, const std::filesystem::path& workDir,
          const std::filesystem::path& outFile, const std::filesystem::path& errFile);

    // Waits for the program's one window; false when the program ends first
    // or no window comes in time. Two windows with the title fail the test.
    bool waitForWindow();

    void key(const std::string& keys) const;
    // Shift held over a whole frame before the key goes: the program handles
    // one key press per frame, and Shift's own press would use up the frame.
    void shiftKey(const std::string& keys) const;

    std::pair<unsigned int, unsigned int> windowSize() const;
    // The window's picture; none when it cannot be read.
    std::optional<Picture> picture() const;

    // Waits for a picture that satisfies the condition: the same picture
    // twice in a row, so that a frame half drawn is never taken. None on
    // timeout, which fails the test with what the program and window showed.
    std::optional<Picture> waitForPicture(const std::function<bool(const Picture&)>& condition,
                                          std::chrono::milliseconds timeout = kCommandTimeout) const;

    // Sends a key whose effect is the same however often it acts, again and
    // again until the picture satisfies the condition: a press that arrived
    // in the same frame as an earlier one was dropped by the program.
    std::optional<Picture> pressUntil(const std::string& keys,
                                      const std::function<bool(const Picture&)>& condition) const;

    // The program's state, its standard error and the last picture taken.
    std::string report() const;

    std::vector<std::string> outLines() const;
    // Standard error without the line SFML writes when a driver (Xvfb's among
    // them) cannot switch vertical sync, which SFML sets at window creation.
    std::string errText() const;

    // Waits for at least this many lines of output; false, failing the test,
    // when they do not come.
    bool waitForOutLines(std::size_t count, std::chrono::milliseconds timeout = kCommandTimeout) const;

    // The exit status, or -1 when the program has not ended in time or was killed.
    int waitForExit(std::chrono::milliseconds timeout = kCommandTimeout);

    // Resident memory of the process in kilobytes (VmRSS), or 0 when unknown.
    long residentKilobytes() const;

private:
    std::optional<Picture> findPicture(const std::function<bool(const Picture&)>& condition,
                                       std::chrono::milliseconds timeout) const;

    mutable std::optional<Picture> lastPicture;
    std::filesystem::path outPath;
    std::filesystem::path errPath;
    XServer server;
    XConnection connection;
    std::unique_ptr<ChildProcess> process;
    unsigned long window = 0;
};

// One program in one X server. Its working directory starts empty: each test
// puts in the project's files, or files of its own, before start.
class VarnoSession : public ::testing::Test
{
protected:
    // Starts the program and waits for its window and first name.
    void start();

    WorkDir work;
    std::unique_ptr<Varno> varno;
};

} // namespace varno_test

#endif // VARNO_TESTS_SUPPORT_VARNOSESSION_HPP
