#include "processUtil.hpp"

#include "testUtil.hpp"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
extern "C"
{
#include <xdo.h>
}

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <poll.h>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace varno_test
{
namespace
{
constexpr auto kServerStartTimeout = 30s;
constexpr auto kServerStopTimeout = 10s;
constexpr auto kPollInterval = 100ms;
constexpr int kPassedDescriptor = 3;
constexpr int kFirstFreeDescriptor = 10;

void makePipe(Descriptor& readEnd, Descriptor& writeEnd)
{
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        throwSystemError("pipe2");
    readEnd.reset(ends[0]);
    writeEnd.reset(ends[1]);
    // Above the descriptors a child is given, so that no dup2 there replaces them.
    for (Descriptor* end : {&readEnd, &writeEnd})
    {
        const int moved = fcntl(end->get(), F_DUPFD_CLOEXEC, kFirstFreeDescriptor);
        if (moved < 0)
            throwSystemError("fcntl(F_DUPFD_CLOEXEC)");
        end->reset(moved);
    }
}

// In the child between fork and exec: only async-signal-safe calls. A failure
// writes the failing step and errno into the report pipe and ends the child.
[[noreturn]] void failInChild(int reportFd, int step)
{
    const int error[2] = {step, errno};
    const ssize_t ignored = write(reportFd, error, sizeof error);
    static_cast<void>(ignored);
    _exit(127);
}

int openForChild(const fs::path& path, int flags)
{
    return open(path.empty() ? "/dev/null" : path.c_str(), flags | O_CLOEXEC, 0644);
}

// The child's steps that can fail, reported by index into kChildSteps.
enum ChildStep
{
    kSetProcessGroup,
    kSetDeathSignal,
    kCheckParent,
    kChangeDirectory,
    kOpenStandardOutput,
    kOpenStandardError,
    kDuplicateDescriptors,
    kExecute
};
const char* const kChildSteps[] = {
    "setpgid", "prctl(PR_SET_PDEATHSIG)", "parent gone", "chdir", "open standard output", "open standard error", "dup2",
    "exec"};
static_assert(std::size(kChildSteps) == kExecute + 1, "a name for every step");

// Everything exec needs, made before fork: between fork and exec the child
// only calls async-signal-safe functions. The pointers point into the
// strings, so an object is neither copied nor moved.
struct ExecArguments
{
    explicit ExecArguments(const ChildProcess::Options& options);
    ExecArguments(const ExecArguments&) = delete;
    ExecArguments& operator=(const ExecArguments&) = delete;

    std::vector<std::string> argumentStrings;
    std::vector<std::string> environmentStrings;
    std::vector<char*> arguments;
    std::vector<char*> environment;
    std::string directory;
};

// The test's environment, each variable that the options set replaced, then
// the options' variables; the arguments as given.
ExecArguments::ExecArguments(const ChildProcess::Options& options) :
    argumentStrings(options.arguments),
    directory(options.workingDirectory.string())
{
    for (char** entry = environ; *entry != nullptr; ++entry)
    {
        const std::string variable = *entry;
        bool replaced = false;
        for (const std::string& extra : options.extraEnvironment)
            replaced = replaced || variable.compare(0, extra.find('=') + 1, extra, 0, extra.find('=') + 1) == 0;
        if (!replaced)
            environmentStrings.push_back(variable);
    }
    environmentStrings.insert(environmentStrings.end(), options.extraEnvironment.begin(),
                              options.extraEnvironment.end());
    for (std::string& variable : environmentStrings)
        environment.push_back(variable.data());
    environment.push_back(nullptr);
    for (std::string& argument : argumentStrings)
        arguments.push_back(argument.data());
    arguments.push_back(nullptr);
}

// The child's steps between fork and exec: its own process group, death with
// the parent, the working directory and the standard descriptors, then exec.
// A failing step is written to the report descriptor (failInChild).
[[noreturn]] void startChild(const ChildProcess::Options& options, const ExecArguments& exec, pid_t parent, int report)
{
    if (setpgid(0, 0) != 0)
        failInChild(report, kSetProcessGroup);
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0)
        failInChild(report, kSetDeathSignal);
    // The parent may have died before the death signal was set.
    if (getppid() != parent)
        failInChild(report, kCheckParent);
    if (!exec.directory.empty() && chdir(exec.directory.c_str()) != 0)
        failInChild(report, kChangeDirectory);
    const int out = openForChild(options.standardOutput, O_WRONLY | O_CREAT | O_TRUNC);
    if (out < 0)
        failInChild(report, kOpenStandardOutput);
    const int err = openForChild(options.standardError, O_WRONLY | O_CREAT | O_TRUNC);
    if (err < 0)
        failInChild(report, kOpenStandardError);
    const int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (in < 0 || dup2(in, STDIN_FILENO) < 0 || dup2(out, STDOUT_FILENO) < 0 || dup2(err, STDERR_FILENO) < 0)
        failInChild(report, kDuplicateDescriptors);
    if (options.inheritedDescriptor >= 0 && dup2(options.inheritedDescriptor, kPassedDescriptor) < 0)
        failInChild(report, kDuplicateDescriptors);
    execve(exec.arguments[0], exec.arguments.data(), exec.environment.data());
    failInChild(report, kExecute);
}
} // namespace

ChildProcess::ChildProcess(const Options& options)
{
    if (options.arguments.empty())
        throw std::invalid_argument("ChildProcess: no program");
    const ExecArguments exec(options);
    const pid_t parent = getpid();

    Descriptor reportRead;
    Descriptor reportWrite;
    makePipe(reportRead, reportWrite);

    const pid_t child = fork();
    if (child < 0)
        throwSystemError("fork");
    if (child == 0)
        startChild(options, exec, parent, reportWrite.get());

    processId = child;
    // Also set here, so that the group exists before the constructor returns.
    if (setpgid(child, child) != 0 && errno != EACCES && errno != ESRCH)
        failStart("setpgid");
    reportWrite.reset();
    readExecReport(reportRead.get(), options.arguments[0]);
}

void ChildProcess::readExecReport(int reportFd, const std::string& program)
{
    // The pipe closes on exec, empty; a failing step writes into it first.
    int report[2] = {0, 0};
    ssize_t got;
    do
        got = read(reportFd, report, sizeof report);
    while (got < 0 && errno == EINTR);
    if (got < 0)
        failStart("read from the start-up pipe");
    if (got > 0)
    {
        errno = report[1];
        failStart("starting " + program + ": " + kChildSteps[report[0]]);
    }
}

void ChildProcess::failStart(const std::string& what)
{
    const int error = errno;
    killGroup();
    errno = error;
    throwSystemError(what);
}

ChildProcess::~ChildProcess()
{
    killGroup();
}

bool ChildProcess::hasExited()
{
    if (collected)
        return true;
    const pid_t got = waitpid(processId, &status, WNOHANG);
    if (got < 0 && errno != EINTR)
        throwSystemError("waitpid");
    collected = got == processId;
    return collected;
}

int ChildProcess::exitCode() const
{
    return collected && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ChildProcess::describeState()
{
    if (!hasExited())
        return "running";
    if (WIFSIGNALED(status))
        return "ended by signal " + std::to_string(WTERMSIG(status));
    return "exited with status " + std::to_string(WEXITSTATUS(status));
}

void ChildProcess::signalGroup(int signal)
{
    // Never a pid of 0 or below: kill would reach this process's own group or
    // every process.
    if (collected || processId <= 0)
        return;
    if (kill(-processId, signal) != 0 && errno != ESRCH)
        throwSystemError("kill");
}

void ChildProcess::killGroup()
{
    if (collected || processId <= 0)
        return;
    // Destructors must not throw: a failed kill leaves only the wait below.
    kill(-processId, SIGKILL);
    pid_t got;
    do
        got = waitpid(processId, &status, 0);
    while (got < 0 && errno == EINTR);
    collected = true;
}

XServer::XServer(const std::string& screen)
{
    char pattern[] = "/tmp/varno-xvfb-XXXXXX";
    const int logFd = mkstemp(pattern);
    if (logFd < 0)
        throwSystemError("mkstemp");
    close(logFd);
    logPath = pattern;

    Descriptor displayRead;
    Descriptor displayWrite;
    makePipe(displayRead, displayWrite);
    ChildProcess::Options options;
    options.arguments = {"/usr/bin/Xvfb", "-displayfd", std::to_string(kPassedDescriptor),
                         "-screen",       "0",          screen,
                         "-noreset",      "-nolisten",  "tcp"};
    options.standardError = logPath;
    options.inheritedDescriptor = displayWrite.get();
    process = std::make_unique<ChildProcess>(options);
    displayWrite.reset();

    // Xvfb writes the display number and a line feed once it accepts clients.
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + kServerStartTimeout;
    while (number.empty() || number.back() != '\n')
    {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd wait = {displayRead.get(), POLLIN, 0};
        const int ready = left.count() > 0 ? poll(&wait, 1, static_cast<int>(left.count())) : 0;
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            throwSystemError("poll on Xvfb's display pipe");
        char buffer[16];
        const ssize_t got = ready == 0 ? 0 : read(displayRead.get(), buffer, sizeof buffer);
        if (got < 0 && errno != EINTR)
            throwSystemError("read from Xvfb's display pipe");
        if (got <= 0)
        {
            const bool ended = process->hasExited();
            const std::string how =
                ended ? "exited with status " + std::to_string(process->exitCode()) : "gave no display in time";
            throw std::runtime_error("Xvfb " + how + "; its standard error:\n" + readFile(logPath));
        }
        number.append(buffer, static_cast<std::size_t>(got));
    }
    number.pop_back();
    name = ":" + number;
}

XServer::~XServer()
{
    if (process)
    {
        // A clean stop removes the server's lock and socket files.
        try
        {
            process->signalGroup(SIGTERM);
            waitFor([&] { return process->hasExited(); }, kServerStopTimeout);
        }
        catch (const std::exception&)
        {
        }
        process->killGroup();
    }
    std::error_code ignored;
    fs::remove(logPath, ignored);
}

namespace
{
// Xlib's default handler ends the process on any protocol error, such as
// reading a window that has just gone; the harness checks results instead.
int ignoreXError(Display*, XErrorEvent*)
{
    return 0;
}

// xdotool's senders of a whole press, a press alone and a release alone.
using KeySender = int (*)(const xdo_t*, Window, const char*, useconds_t);

void sendKeys(KeySender send, const char* sender, xdo_t* xdo, Display* display, unsigned long window,
              const std::string& keys)
{
    if (send(xdo, window, keys.c_str(), 0) != XDO_SUCCESS)
        throw std::runtime_error(std::string(sender) + " failed for " + keys);
    XSync(display, False);
}

int channelShift(unsigned long mask)
{
    int shift = 0;
    while (mask != 0 && (mask & 1UL) == 0)
    {
        mask >>= 1;
        ++shift;
    }
    return shift;
}
} // namespace

struct XConnection::Handles
{
    Display* display = nullptr;
    xdo_t* xdo = nullptr;
};

XConnection::XConnection(const std::string& displayName) :
    handles(std::make_unique<Handles>())
{
    XSetErrorHandler(ignoreXError);
    handles->display = XOpenDisplay(displayName.c_str());
    if (handles->display == nullptr)
        throw std::runtime_error("cannot connect to X display " + displayName);
    handles->xdo = xdo_new_with_opened_display(handles->display, displayName.c_str(), 0);
    if (handles->xdo == nullptr)
    {
        XCloseDisplay(handles->display);
        throw std::runtime_error("xdo_new_with_opened_display failed on " + displayName);
    }
}

XConnection::~XConnection()
{
    xdo_free(handles->xdo);
    XCloseDisplay(handles->display);
}

std::vector<unsigned long> XConnection::windowsTitled(const std::string& title) const
{
    // The search takes a regular expression; the title holds no special characters.
    const std::string pattern = "^" + title + "$";
    xdo_search_t search;
    std::memset(&search, 0, sizeof search);
    search.winname = pattern.c_str();
    search.searchmask = SEARCH_NAME;
    search.max_depth = -1;
    search.require = xdo_search_t::SEARCH_ANY;
    Window* found = nullptr;
    unsigned int count = 0;
    const int result = xdo_search_windows(handles->xdo, &search, &found, &count);
    std::vector<unsigned long> windows(found, found + count);
    free(found);
    if (result != XDO_SUCCESS && count != 0)
        throw std::runtime_error("xdo_search_windows failed");
    return windows;
}

void XConnection::key(unsigned long window, const std::string& keys) const
{
    sendKeys(xdo_send_keysequence_window, "xdo_send_keysequence_window", handles->xdo, handles->display, window, keys);
}

void XConnection::keyDown(unsigned long window, const std::string& keys) const
{
    sendKeys(xdo_send_keysequence_window_down, "xdo_send_keysequence_window_down", handles->xdo, handles->display,
             window, keys);
}

void XConnection::keyUp(unsigned long window, const std::string& keys) const
{
    sendKeys(xdo_send_keysequence_window_up, "xdo_send_keysequence_window_up", handles->xdo, handles->display, window,
             keys);
}

std::pair<unsigned int, unsigned int> XConnection::windowSize(unsigned long window) const
{
    XWindowAttributes attributes;
    if (XGetWindowAttributes(handles->display, window, &attributes) == 0)
        return {0, 0};
    return {static_cast<unsigned int>(attributes.width), static_cast<unsigned int>(attributes.height)};
}

std::optional<Picture> XConnection::capture(unsigned long window) const
{
    const auto size = windowSize(window);
    if (size.first == 0 || size.second == 0)
        return std::nullopt;
    XImage* image = XGetImage(handles->display, window, 0, 0, size.first, size.second, AllPlanes, ZPixmap);
    if (image == nullptr)
        return std::nullopt;
    Picture picture;
    const int redShift = channelShift(image->red_mask);
    const int greenShift = channelShift(image->green_mask);
    const int blueShift = channelShift(image->blue_mask);
    picture.width = size.first;
    picture.height = size.second;
    picture.pixels.resize(static_cast<std::size_t>(size.first) * size.second);
    for (unsigned int y = 0; y < size.second; ++y)
        for (unsigned int x = 0; x < size.first; ++x)
        {
            const unsigned long pixel = XGetPixel(image, static_cast<int>(x), static_cast<int>(y));
            picture.pixels[static_cast<std::size_t>(y) * size.first + x] =
                sf::Color(static_cast<std::uint8_t>((pixel & image->red_mask) >> redShift),
                          static_cast<std::uint8_t>((pixel & image->green_mask) >> greenShift),
                          static_cast<std::uint8_t>((pixel & image->blue_mask) >> blueShift));
        }
    XDestroyImage(image);
    return picture;
}

bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline)
    {
        if (condition())
            return true;
        std::this_thread::sleep_for(kPollInterval);
    }
    return condition();
}

} // namespace varno_test
