// Child processes, a private X server and an X connection for tests that run
// a real program: nothing here knows which program. Every failure of a system
// call, of the X server or of the X connection throws std::runtime_error,
// which fails the running test with its message.
#ifndef VARNO_TESTS_SUPPORT_PROCESSUTIL_HPP
#define VARNO_TESTS_SUPPORT_PROCESSUTIL_HPP

#include <SFML/Graphics/Color.hpp>

#include <sys/types.h>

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
// What the window showed at one moment, row-major.
struct Picture
{
    unsigned int width = 0;
    unsigned int height = 0;
    std::vector<sf::Color> pixels;

    sf::Color at(unsigned int x, unsigned int y) const
    {
        return pixels[static_cast<std::size_t>(y) * width + x];
    }
    bool operator==(const Picture& other) const
    {
        return width == other.width && height == other.height && pixels == other.pixels;
    }
    bool operator!=(const Picture& other) const
    {
        return !(*this == other);
    }
};

// A child process in a process group of its own, killed with the group when
// the handle goes and by the kernel when the test process dies.
class ChildProcess
{
public:
    struct Options
    {
        std::vector<std::string> arguments;        // program first
        std::vector<std::string> extraEnvironment; // NAME=value, added to the test's own
        std::filesystem::path workingDirectory;    // empty: the test's own
        std::filesystem::path standardOutput;      // empty: /dev/null
        std::filesystem::path standardError;       // empty: /dev/null
        int inheritedDescriptor = -1;              // passed on as descriptor 3 when set
    };

    explicit ChildProcess(const Options& options);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const
    {
        return processId;
    }
    // Whether the child has ended; collects its status when it has.
    bool hasExited();
    // The exit code, or -1 when the child ended by a signal.
    int exitCode() const;
    // "running", "exited with status N" or "ended by signal N".
    std::string describeState();
    // Kills the whole group and collects the child.
    void killGroup();
    // Sends the signal to the group while the child has not been collected.
    void signalGroup(int signal);

private:
    // Waits for exec on the start-up pipe; a step of the child that failed
    // ends the child and throws.
    void readExecReport(int reportFd, const std::string& program);
    // Kills the child and throws with the step and errno.
    [[noreturn]] void failStart(const std::string& what);

    pid_t processId = 0;
    int status = 0;
    bool collected = false;
};

// A private virtual X server (Xvfb -noreset) on a display it picks itself,
// with one screen of the given Xvfb geometry ("WIDTHxHEIGHTxDEPTH").
class XServer
{
public:
    explicit XServer(const std::string& screen);
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    // ":N", for DISPLAY.
    const std::string& displayName() const
    {
        return name;
    }

private:
    std::filesystem::path logPath;
    std::unique_ptr<ChildProcess> process;
    std::string name;
};

// The test's own connection to an X server: finds windows, sends keys to
// them and reads their pictures.
class XConnection
{
public:
    explicit XConnection(const std::string& displayName);
    ~XConnection();
    XConnection(const XConnection&) = delete;
    XConnection& operator=(const XConnection&) = delete;

    // The windows whose title is exactly the given one.
    std::vector<unsigned long> windowsTitled(const std::string& title) const;
    // Keys in xdotool's notation ("p", "shift+p", "KP_1"): pressed and released,
    // only pressed, or only released.
    void key(unsigned long window, const std::string& keys) const;
    void keyDown(unsigned long window, const std::string& keys) const;
    void keyUp(unsigned long window, const std::string& keys) const;
    // Size of the window, or {0, 0} when it cannot be read.
    std::pair<unsigned int, unsigned int> windowSize(unsigned long window) const;
    // The window's picture; none when it cannot be read (not yet mapped, or
    // gone).
    std::optional<Picture> capture(unsigned long window) const;

private:
    struct Handles;
    std::unique_ptr<Handles> handles;
};

// Waits until the condition holds, checking every tenth of a second.
bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout);

} // namespace varno_test

#endif // VARNO_TESTS_SUPPORT_PROCESSUTIL_HPP
