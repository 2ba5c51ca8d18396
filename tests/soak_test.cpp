// Soak: a long session in the land view must not grow the program's memory.
// Each key is sent once the previous one has shown its effect, so every press
// acts however slow the machine is, and the names printed can be counted.
#include "varno_process.hpp"

using namespace varno_e2e;

namespace
{
// N, C and C in each round: a new map, finished, then replaced by another
// finished one; every refresh makes a new land map.
constexpr int kRounds = 60;
constexpr long kAllowedGrowthKilobytes = 20 * 1024;

bool isFreshLandView(const Picture& picture)
{
    return picture.width == kSide && landBelowLabel(picture) == 0 && hasLabel(picture);
}
} // namespace

TEST(VarnoSoak, LandViewSessionKeepsMemoryFlat)
{
    WorkDir work;
    work.withProjectNames();
    work.withProjectFont();
    Varno varno(work.path);
    ASSERT_TRUE(varno.waitForWindow()) << varno.errText();
    ASSERT_TRUE(varno.waitForOutLines(1));

    varno.key("3");
    ASSERT_EQ(varno.waitForPicture(isFreshLandView).width, kSide) << "3 shows the land view of the first map";
    const long before = varno.residentKilobytes();
    ASSERT_GT(before, 0);

    std::size_t names = 1;
    Picture previous;
    for (int round = 0; round < kRounds; ++round)
    {
        varno.key("n");
        ++names;
        ASSERT_TRUE(varno.waitForOutLines(names)) << "round " << round << ": N names an island";
        ASSERT_EQ(varno.waitForPicture(isFreshLandView).width, kSide) << "round " << round << ": N shows a new map";

        varno.key("c");
        previous = varno.waitForPicture([](const Picture& picture)
                                        { return isLandViewWithLand(picture) && hasLabel(picture); });
        ASSERT_EQ(previous.width, kSide) << "round " << round << ": C finishes the map";

        varno.key("c");
        ++names;
        ASSERT_TRUE(varno.waitForOutLines(names)) << "round " << round << ": C names an island";
        // Two islands' land views differ at least in their land.
        ASSERT_EQ(
            varno
                .waitForPicture([&](const Picture& picture)
                                { return isLandViewWithLand(picture) && hasLabel(picture) && picture != previous; })
                .width,
            kSide)
            << "round " << round << ": C shows another finished map";
    }

    const long after = varno.residentKilobytes();
    std::cout << "VmRSS before " << before << " kB, after " << after << " kB over " << kRounds << " rounds"
              << std::endl;
    EXPECT_LT(after - before, kAllowedGrowthKilobytes);
    EXPECT_EQ(varno.outLines().size(), names) << "one name for each N and each C on a finished map";

    varno.key("Escape");
    EXPECT_EQ(varno.waitForExit(), 0);
}
