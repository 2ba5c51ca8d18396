// A plain main for a libFuzzer target: runs LLVMFuzzerTestOneInput once on
// every file named on the command line and on every file in a directory so
// named, in name order. The ordinary test builds (GCC, sanitizers) use it to
// replay the seed corpus; a failing input shows as the last "replaying" line.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace
{
namespace fs = std::filesystem;

// The files an argument stands for; an argument that names nothing yields none.
std::vector<fs::path> inputsOf(const fs::path& argument)
{
    std::vector<fs::path> inputs;
    if (fs::is_directory(argument))
    {
        for (const fs::directory_entry& entry : fs::directory_iterator(argument))
            if (entry.is_regular_file())
                inputs.push_back(entry.path());
        std::sort(inputs.begin(), inputs.end());
    }
    else if (fs::is_regular_file(argument))
    {
        inputs.push_back(argument);
    }
    return inputs;
}
} // namespace

int main(int argc, char** argv)
{
    std::vector<fs::path> inputs;
    for (int i = 1; i < argc; ++i)
    {
        const std::vector<fs::path> found = inputsOf(argv[i]);
        if (found.empty())
        {
            std::cerr << argv[i] << ": no input files there" << std::endl;
            return 1;
        }
        inputs.insert(inputs.end(), found.begin(), found.end());
    }
    if (inputs.empty())
    {
        std::cerr << "usage: " << argv[0] << " FILE_OR_DIRECTORY..." << std::endl;
        return 1;
    }

    for (const fs::path& input : inputs)
    {
        std::ifstream file(input, std::ios::binary);
        std::string bytes(static_cast<std::size_t>(fs::file_size(input)), '\0');
        file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!file)
        {
            std::cerr << input.string() << ": cannot be read" << std::endl;
            return 1;
        }
        std::cout << "replaying " << input.string() << " (" << bytes.size() << " bytes)" << std::endl;
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    }
    std::cout << "replayed " << inputs.size() << " inputs without a failure" << std::endl;
    return 0;
}
