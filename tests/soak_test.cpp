// Soak: a long session in the land view must not grow the program's memory.
// Each key is sent once the previous one has shown its effect, so every press
// acts however slow the machine is, and the names printed can be counted.
#include "support/pictureChecks.hpp"
#include "support/varnoSession.hpp"

#include <cstddef>
#include <iostream>
#include <optional>

using namespace varno_test;

namespace
{
// N, C and C in each round: a new map, finished, then replaced by another
// finished one; every refresh makes a new land map.
constexpr int kRounds = 60;
constexpr long kAllowedGrowthKilobytes = 20 * 1024;

using VarnoSoak = VarnoSession;
} // namespace

TEST_F(VarnoSoak, LandViewSessionKeepsMemoryFlat)
{
    work.withProjectNames();
    work.withProjectFont();
    start();

    varno->key("3");
    ASSERT_TRUE(varno->waitForPicture(isFreshLandView)) << "3 shows the land view of the first map";
    const long before = varno->residentKilobytes();
    ASSERT_GT(before, 0);

    std::size_t names = 1;
    for (int round = 0; round < kRounds; ++round)
    {
        varno->key("n");
        ++names;
        ASSERT_TRUE(varno->waitForOutLines(names)) << "round " << round << ": N names an island";
        ASSERT_TRUE(varno->waitForPicture(isFreshLandView)) << "round " << round << ": N shows a new map";

        varno->key("c");
        const std::optional<Picture> finished = varno->waitForPicture(isLandViewWithLabel);
        ASSERT_TRUE(finished) << "round " << round << ": C finishes the map";

        varno->key("c");
        ++names;
        ASSERT_TRUE(varno->waitForOutLines(names)) << "round " << round << ": C names an island";
        // Two islands' land views differ at least in their land.
        const std::optional<Picture> next = varno->waitForPicture(
            [&](const Picture& picture) { return isLandViewWithLabel(picture) && picture != *finished; });
        ASSERT_TRUE(next) << "round " << round << ": C shows another finished map";
    }

    const long after = varno->residentKilobytes();
    std::cout << "VmRSS before " << before << " kB, after " << after << " kB over " << kRounds << " rounds"
              << std::endl;
    EXPECT_LT(after - before, kAllowedGrowthKilobytes);
    EXPECT_EQ(varno->outLines().size(), names) << "one name for each N and each C on a finished map";

    varno->key("Escape");
    EXPECT_EQ(varno->waitForExit(), 0);
}
