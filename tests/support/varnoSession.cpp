#include "varnoSession.hpp"

#include "pictureChecks.hpp"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace varno_test
{
namespace
{
const std::string kSourceDir = VARNO_SOURCE_DIR;
const std::string kBinary = VARNO_BINARY;
// The virtual X server's screen, the one the scripts give xvfb-run.
const std::string kXvfbScreen = VARNO_XVFB_SCREEN;
const std::string kWindowTitle = "Varno";
constexpr std::chrono::seconds kStartTimeout{60};
// How long an idempotent key is given to act before it is sent again: a key
// that arrives in the same frame as another press is dropped by the program.
constexpr std::chrono::seconds kResendTime{5};

// The program's output in lines. A Windows console program ends each line in
// CR LF (its C runtime writes the CR): that one CR is the line end's, and any
// other stays part of the line.
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> result;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
    {
#ifdef VARNO_PROGRAM_CRLF
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
#endif
        result.push_back(line);
    }
    return result;
}

// The command line of the program this build drives.
std::vector<std::string> programCommand()
{
#ifdef VARNO_PROGRAM_LAUNCHER
    // Built for another architecture, or elsewhere: the program runs under its
    // emulator or launcher.
    return {VARNO_PROGRAM_LAUNCHER, kBinary};
#else
    return {kBinary};
#endif
}

// A program named without a folder, found in PATH as a shell finds it (exec
// takes a path).
std::string findInPath(const std::string& program)
{
    const char* path = std::getenv("PATH");
    if (program.find('/') != std::string::npos || path == nullptr)
        return program;
    std::istringstream folders(path);
    std::string folder;
    while (std::getline(folders, folder, ':'))
    {
        const fs::path candidate = fs::path(folder.empty() ? "." : folder) / program;
        if (access(candidate.c_str(), X_OK) == 0 && !fs::is_directory(candidate))
            return candidate.string();
    }
    throw std::runtime_error(program + " is not found in PATH");
}
} // namespace

WorkDir::WorkDir() :
    path(directory.path())
{
    fs::create_directories(path / "data");
    fs::create_directories(path / "fonts");
}

void WorkDir::withProjectNames() const
{
    fs::copy_file(kSourceDir + "/data/names.txt", path / "data/names.txt");
}

void WorkDir::withProjectFont() const
{
    fs::copy_file(kSourceDir + "/fonts/DejaVuSerif.ttf", path / "fonts/DejaVuSerif.ttf");
}

void WorkDir::write(const std::string& relative, const std::string& content) const
{
    directory.write(relative, content);
}

Varno::Varno(const fs::path& workDir) :
    Varno(programCommand(), workDir, workDir / "stdout.txt", workDir / "stderr.txt")
{
}

Varno::Varno(const std::vector<std::string>& command, const fs::path& workDir, const fs::path& outFile,
             const fs::path& errFile) :
    outPath(outFile),
    errPath(errFile),
    server(kXvfbScreen),
    connection(server.displayName())
{
    if (command.empty())
        throw std::invalid_argument("Varno: no command");
    ChildProcess::Options options;
    options.arguments = command;
    options.arguments[0] = findInPath(command[0]);
    options.extraEnvironment = {"DISPLAY=" + server.displayName()};
#ifdef VARNO_PROGRAM_PRELOAD
    options.extraEnvironment.push_back(std::string("LD_PRELOAD=") + VARNO_PROGRAM_PRELOAD);
#endif
    options.workingDirectory = workDir;
    options.standardOutput = outPath;
    options.standardError = errPath;
    process = std::make_unique<ChildProcess>(options);
}

bool Varno::waitForWindow()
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

void Varno::key(const std::string& keys) const
{
    connection.key(window, keys);
}

void Varno::shiftKey(const std::string& keys) const
{
    connection.keyDown(window, "shift");
    std::this_thread::sleep_for(kFrameGap);
    connection.key(window, keys);
    connection.keyUp(window, "shift");
}

std::pair<unsigned int, unsigned int> Varno::windowSize() const
{
    return connection.windowSize(window);
}

std::optional<Picture> Varno::picture() const
{
    return connection.capture(window);
}

std::optional<Picture> Varno::waitForPicture(const std::function<bool(const Picture&)>& condition,
                                             std::chrono::milliseconds timeout) const
{
    std::optional<Picture> found = findPicture(condition, timeout);
    if (!found)
        ADD_FAILURE() << "no such picture "
                      << (process->hasExited() ? std::string("before the program ended")
                                               : "in " + std::to_string(timeout.count()) + " ms")
                      << "; " << report();
    return found;
}

std::optional<Picture> Varno::pressUntil(const std::string& keys,
                                         const std::function<bool(const Picture&)>& condition) const
{
    const auto deadline = std::chrono::steady_clock::now() + kCommandTimeout;
    while (std::chrono::steady_clock::now() < deadline && !process->hasExited())
    {
        key(keys);
        std::optional<Picture> found = findPicture(condition, kResendTime);
        if (found)
            return found;
    }
    ADD_FAILURE() << "no such picture after pressing " << keys << " for "
                  << std::chrono::duration_cast<std::chrono::milliseconds>(kCommandTimeout).count() << " ms; "
                  << report();
    return std::nullopt;
}

std::string Varno::report() const
{
    return "the program is " + process->describeState() + "; its standard error: \"" + errText() +
           "\"; its standard output has " + std::to_string(outLines().size()) +
           " lines; the last picture: " + (lastPicture ? describe(*lastPicture) : "none could be read");
}

std::vector<std::string> Varno::outLines() const
{
    return lines(readFile(outPath));
}

std::string Varno::errText() const
{
    std::string text;
    for (const std::string& line : lines(readFile(errPath)))
        if (line != "Setting vertical sync not supported")
            text += line + "\n";
    return text;
}

bool Varno::waitForOutLines(std::size_t count, std::chrono::milliseconds timeout) const
{
    // A program that has ended writes nothing more: stop waiting then.
    waitFor([&] { return outLines().size() >= count || process->hasExited(); }, timeout);
    if (outLines().size() >= count)
        return true;
    ADD_FAILURE() << "fewer than " << count << " lines of output; " << report();
    return false;
}

int Varno::waitForExit(std::chrono::milliseconds timeout)
{
    if (!waitFor([&] { return process->hasExited(); }, timeout))
        return -1;
    return process->exitCode();
}

long Varno::residentKilobytes() const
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

// Waits until the window shows the same picture twice in a row and it
// satisfies the condition.
std::optional<Picture> Varno::findPicture(const std::function<bool(const Picture&)>& condition,
                                          std::chrono::milliseconds timeout) const
{
    std::optional<Picture> previous = picture();
    std::optional<Picture> found;
    waitFor(
        [&]
        {
            std::optional<Picture> current = picture();
            const bool settled =
                current && previous && current->width == kSide && current->height == kSide && *current == *previous;
            if (settled && condition(*current))
                found = current;
            previous = std::move(current);
            // A program that has ended draws nothing more.
            return found.has_value() || process->hasExited();
        },
        timeout);
    lastPicture = previous;
    return found;
}

void VarnoSession::start()
{
    varno = std::make_unique<Varno>(work.path);
    ASSERT_TRUE(varno->waitForWindow()) << varno->errText();
    ASSERT_TRUE(varno->waitForOutLines(1)) << "the first name comes";
}

} // namespace varno_test
