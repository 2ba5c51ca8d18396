// varno_drive: the end-to-end harness for the scripts, which start the program
// in other ways than a build does (an installed package through its launcher,
// the Windows program under Wine, the program for the icon and the pictures of
// the docs). Usage:
//
//   varno_drive [--in DIR] [--output PREFIX] STEP... -- COMMAND [ARGUMENT...]
//
// Starts COMMAND from DIR (default: the current folder) in a private virtual X
// server, as the end-to-end tests start the program, with its standard output
// and error in PREFIX.out and PREFIX.err (default: varno-drive), and takes the
// steps in order:
//
//   lines N              waits for N lines of standard output
//   key KEYS             presses KEYS in the window (xdotool's names: c, 2, Escape)
//   picture CHECK FILE   waits for a settled picture of the window that passes
//                        CHECK and writes it to FILE (PNG); on failure, the
//                        window as it was
//   exit STATUS          waits for the program to end with that status
//
// CHECK is one of the picture checks of the end-to-end tests (support/
// pictureChecks): finished-grey, fresh-terrain, island-terrain,
// island-terrain-no-label, island-land. Each wait lasts at most the scripts'
// varno_program_wait_seconds. Exit status 0 when every step passed, 1 when one
// failed (with what the program and its window showed), 2 for a usage error.
#include "sfmlCompat.hpp"
#include "support/pictureChecks.hpp"
#include "support/varnoSession.hpp"

#include <chrono>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

using namespace varno_test;
namespace fs = std::filesystem;

namespace
{
constexpr int kUsageError = 2;
constexpr std::chrono::seconds kStepTimeout{VARNO_PROGRAM_WAIT_SECONDS};

const std::map<std::string, std::function<bool(const Picture&)>> kChecks = {
    {"finished-grey", looksFinished},        {"fresh-terrain", isFreshTerrainView},
    {"island-terrain", isIslandTerrainView}, {"island-terrain-no-label", isIslandTerrainViewWithoutLabel},
    {"island-land", isLandViewWithLabel},
};

// The words each step takes after its name.
const std::map<std::string, std::size_t> kStepArguments = {{"lines", 1}, {"key", 1}, {"picture", 2}, {"exit", 1}};

struct Step
{
    std::string name;
    std::vector<std::string> arguments;
};

struct Run
{
    fs::path workDir = fs::current_path();
    fs::path outputPrefix = "varno-drive";
    std::vector<Step> steps;
    std::vector<std::string> command;
};

const char* const kUsage = "Usage: varno_drive [--in DIR] [--output PREFIX] STEP... -- COMMAND [ARGUMENT...]\n"
                           "Steps: lines N, key KEYS, picture CHECK FILE, exit STATUS (see tests/varnoDrive.cpp)\n";

[[noreturn]] void usageError(const std::string& message)
{
    std::cerr << "varno_drive: " << message << "\n" << kUsage;
    std::exit(kUsageError);
}

unsigned int number(const std::string& word)
{
    if (word.empty() || word.find_first_not_of("0123456789") != std::string::npos || word.size() > 6)
        usageError("not a number: " + word);
    return static_cast<unsigned int>(std::stoul(word));
}

Run parse(const std::vector<std::string>& words)
{
    Run run;
    if (words.size() == 1 && words[0] == "--help")
    {
        std::cout << kUsage;
        std::exit(0);
    }
    std::size_t i = 0;
    for (; i < words.size() && words[i] != "--"; ++i)
    {
        const std::string& word = words[i];
        if ((word == "--in" || word == "--output") && i + 1 < words.size())
        {
            (word == "--in" ? run.workDir : run.outputPrefix) = words[++i];
            continue;
        }
        const auto known = kStepArguments.find(word);
        if (known == kStepArguments.end() || i + known->second >= words.size())
            usageError("not a step, or a step without its arguments: " + word);
        Step step{word,
                  {words.begin() + static_cast<long>(i) + 1, words.begin() + static_cast<long>(i + known->second) + 1}};
        i += known->second;
        if (step.name == "picture" && kChecks.count(step.arguments[0]) == 0)
            usageError("no picture check " + step.arguments[0]);
        if (step.name == "lines" || step.name == "exit")
            number(step.arguments[0]);
        run.steps.push_back(step);
    }
    if (i + 1 >= words.size())
        usageError("no command after --");
    run.command.assign(words.begin() + static_cast<long>(i) + 1, words.end());
    return run;
}

bool savePicture(const Picture& picture, const fs::path& file)
{
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(picture.pixels.data());
    return sfmlCompat::imageOf({picture.width, picture.height}, bytes).saveToFile(file.string());
}

// Takes one step; false, saying why, when it failed.
bool take(Varno& varno, bool& haveWindow, const Step& step)
{
    const std::string& argument = step.arguments[0];
    if ((step.name == "key" || step.name == "picture") && !haveWindow)
    {
        haveWindow = varno.waitForWindow();
        if (!haveWindow)
        {
            std::cerr << "no window; " << varno.report() << "\n";
            return false;
        }
    }
    if (step.name == "lines")
        return varno.waitForOutLines(number(argument), kStepTimeout);
    if (step.name == "key")
    {
        varno.key(argument);
        return true;
    }
    if (step.name == "picture")
    {
        const fs::path file = step.arguments[1];
        const std::optional<Picture> found = varno.waitForPicture(kChecks.at(argument), kStepTimeout);
        const std::optional<Picture> kept = found ? found : varno.picture();
        if (kept && !savePicture(*kept, file))
            std::cerr << "could not write " << file << "\n";
        return found.has_value();
    }
    const int status = varno.waitForExit(kStepTimeout);
    if (status == static_cast<int>(number(argument)))
        return true;
    std::cerr << "exit status " << status << " (-1: none in time), not " << argument << "; " << varno.report() << "\n";
    return false;
}
} // namespace

int main(int argc, char** argv)
{
    const Run run = parse(std::vector<std::string>(argv + 1, argv + argc));
    try
    {
        Varno varno(run.command, run.workDir, run.outputPrefix.string() + ".out", run.outputPrefix.string() + ".err");
        bool haveWindow = false;
        for (const Step& step : run.steps)
        {
            if (!take(varno, haveWindow, step))
            {
                std::cerr << "varno_drive: step '" << step.name << " " << step.arguments[0] << "' failed\n";
                return 1;
            }
        }
    }
    catch (const std::exception& error)
    {
        std::cerr << "varno_drive: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
