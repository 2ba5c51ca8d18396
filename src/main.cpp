#include "sfmlFrontend.hpp"

#include <stdexcept>

namespace
{
constexpr unsigned int kScreenWidth = 1025;
constexpr unsigned int kScreenHeight = 1025;
constexpr int kExitNamesFileUnreadable = 1;
} // namespace

int main(int /*argc*/, char** /*argv*/)
{
    try
    {
        SFMLFrontend sfmlFrontend(kScreenWidth, kScreenHeight);
        sfmlFrontend.start();
    }
    catch (const std::invalid_argument&)
    {
        // The names generator has already reported the file on standard error.
        return kExitNamesFileUnreadable;
    }
    return 0;
}
