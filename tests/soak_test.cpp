// Soak: a long session in the land view must not grow the program's memory.
#include "varno_process.hpp"

using namespace varno_e2e;

namespace
{
constexpr int kCommandRounds = 100; // P, N and C each: 300 presses
constexpr long kAllowedGrowthKilobytes = 20 * 1024;
constexpr auto kQuietTime = 3s;
} // namespace

TEST(VarnoSoak, LandViewSessionKeepsMemoryFlat)
{
    WorkDir work;
    work.withProjectNames();
    work.withProjectFont();
    Varno varno(work.path);
    ASSERT_TRUE(varno.waitForWindow()) << varno.errText();

    varno.key("3");
    varno.waitForPicture([](const sf::Image& image) { return sfmlCompat::pixelAt(image, 0, 0) == kSea; });
    const long before = varno.residentKilobytes();
    ASSERT_GT(before, 0);

    std::string keys;
    for (int round = 0; round < kCommandRounds; ++round)
        keys += " p n c";
    // A short delay between presses lets most of them act, one per frame.
    runCommand("xdotool key --delay 30 --window " + varno.window + keys);
    // The presses are queued: wait until the picture stops changing.
    std::string previous;
    waitFor(
        [&] {
            std::this_thread::sleep_for(kQuietTime);
            const sf::Image image = varno.screenshot();
            const std::string current(reinterpret_cast<const char*>(image.getPixelsPtr()),
                                      image.getSize().x * image.getSize().y * 4);
            const bool settled = current == previous;
            previous = current;
            return settled;
        },
        120s);

    const long after = varno.residentKilobytes();
    std::cout << "VmRSS before " << before << " kB, after " << after << " kB" << std::endl;
    EXPECT_LT(after - before, kAllowedGrowthKilobytes);
    EXPECT_GT(varno.outLines().size(), 50u) << "N and C named many islands";

    varno.key("Escape");
    EXPECT_EQ(varno.waitForExit(), 0);
}
