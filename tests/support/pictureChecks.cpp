#include "pictureChecks.hpp"

#include "testUtil.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <sstream>

namespace varno_test
{
namespace
{
// The map's cells below the last row and left of the last column, which the
// block smoothing covers; the last row and column keep their own heights.
constexpr unsigned int kBlockArea = kSide - 1;
constexpr unsigned int kLabelBoxWidth = VARNO_LABEL_BOX_WIDTH;
constexpr unsigned int kLabelLeft = 20;
// In DejaVu Serif at size 80, J and j reach 7 pixels left of their origin.
constexpr unsigned int kGlyphOverhang = 8;
// A column of the label holds several black pixels; the lowest cell of a map
// (black in grey) is a single one, and may lie in a lake of the land view.
constexpr unsigned int kBlackPerLabelColumn = 3;
// A label puts over VARNO_LABEL_MIN_BLACK black pixels into its box; a
// finished map's lowest cells, at most 8 over 1,000 islands (see the README
// of the tests).
constexpr unsigned int kNoLabelBlackLimit = 100;
constexpr unsigned int kLabelBlackMinimum = VARNO_LABEL_MIN_BLACK;
constexpr unsigned int kGridStep = 16;
// A finished island has this much land below the label, a fresh map none.
constexpr unsigned int kMinimumLand = VARNO_ISLAND_MIN_LAND;
const sf::Color kFreshGrey(63, 63, 63);
const std::array<sf::Color, 6> kTerrainColors = {sf::Color(0, 0, 200),     sf::Color(255, 255, 0),
                                                 sf::Color(0, 255, 0),     sf::Color(0, 150, 0),
                                                 sf::Color(150, 150, 150), sf::Color(255, 255, 255)};

bool isTerrainColor(const sf::Color& c)
{
    return std::find(kTerrainColors.begin(), kTerrainColors.end(), c) != kTerrainColors.end();
}

bool isFlatSquare(const Picture& picture, unsigned int left, unsigned int top, unsigned int side)
{
    const sf::Color first = picture.at(left, top);
    for (unsigned int y = top; y < top + side; ++y)
        for (unsigned int x = left; x < left + side; ++x)
            if (picture.at(x, y) != first)
                return false;
    return true;
}

struct LabelBox
{
    unsigned int blackPixels = 0;
    // The leftmost column that holds kBlackPerLabelColumn black pixels.
    unsigned int leftmostX = kLabelBoxWidth;
};

LabelBox blackInLabelBox(const Picture& picture)
{
    LabelBox box;
    for (unsigned int x = 0; x < kLabelBoxWidth; ++x)
    {
        unsigned int blackInColumn = 0;
        for (unsigned int y = 0; y < kBelowLabel; ++y)
            blackInColumn += isBlack(picture.at(x, y)) ? 1 : 0;
        box.blackPixels += blackInColumn;
        if (blackInColumn >= kBlackPerLabelColumn)
            box.leftmostX = std::min(box.leftmostX, x);
    }
    return box;
}
} // namespace

bool isBlack(const sf::Color& c)
{
    return c.r == 0 && c.g == 0 && c.b == 0;
}

bool isGrey(const sf::Color& c)
{
    return c.r == c.g && c.g == c.b;
}

bool isLandViewColor(const sf::Color& c)
{
    return c == kSea || isGrey(c);
}

bool allPixels(const Picture& picture, unsigned int fromRow, const std::function<bool(const sf::Color&)>& test)
{
    for (unsigned int y = fromRow; y < picture.height; ++y)
        for (unsigned int x = 0; x < picture.width; ++x)
            if (!test(picture.at(x, y)))
                return false;
    return true;
}

bool allBlack(const Picture& picture)
{
    return picture.width == kSide && allPixels(picture, 0, isBlack);
}

bool allGrey(const Picture& picture)
{
    return picture.width == kSide && allPixels(picture, 0, isGrey);
}

std::size_t distinctGreys(const Picture& picture)
{
    std::set<int> levels;
    for (unsigned int y = 0; y < kBlockArea; ++y)
        for (unsigned int x = 0; x < kBlockArea; ++x)
            levels.insert(picture.at(x, y).r);
    return levels.size();
}

unsigned int flatBlockSide(const Picture& picture)
{
    for (unsigned int side = kBlockArea; side > 1; side /= 2)
    {
        bool allFlat = true;
        for (unsigned int top = 0; top < kBlockArea && allFlat; top += side)
            for (unsigned int left = 0; left < kBlockArea && allFlat; left += side)
                allFlat = isFlatSquare(picture, left, top, side);
        if (allFlat)
            return side;
    }
    return 1;
}

std::function<bool(const Picture&)> greyBlocksOf(unsigned int side)
{
    return [side](const Picture& picture)
    {
        return allGrey(picture) && flatBlockSide(picture) == side;
    };
}

bool isFreshGreyMap(const Picture& picture)
{
    if (picture.width != kSide)
        return false;
    for (unsigned int y = 0; y < kSide; ++y)
        for (unsigned int x = 0; x < kSide; ++x)
        {
            const bool lastRowOrColumn = x == kSide - 1 || y == kSide - 1;
            if (picture.at(x, y) != (lastRowOrColumn ? sf::Color::Black : kFreshGrey))
                return false;
        }
    return true;
}

bool looksFinished(const Picture& picture)
{
    return allGrey(picture) && flatBlockSide(picture) == 1 && distinctGreys(picture) > 100;
}

unsigned int gridDifferences(const Picture& a, const Picture& b)
{
    unsigned int differing = 0;
    for (unsigned int y = kBelowLabel; y < kSide; y += kGridStep)
        for (unsigned int x = 0; x < kSide; x += kGridStep)
            differing += a.at(x, y) != b.at(x, y) ? 1 : 0;
    return differing;
}

bool hasLabel(const Picture& picture)
{
    return picture.width == kSide && blackInLabelBox(picture).blackPixels > kLabelBlackMinimum;
}

void expectLabel(const Picture& picture)
{
    const LabelBox box = blackInLabelBox(picture);
    EXPECT_GT(box.blackPixels, kLabelBlackMinimum);
    EXPECT_GE(box.leftmostX + kGlyphOverhang, kLabelLeft);
    EXPECT_LE(box.leftmostX, kLabelLeft + 60);
}

void expectNoLabel(const Picture& picture)
{
    EXPECT_LT(blackInLabelBox(picture).blackPixels, kNoLabelBlackLimit);
}

unsigned int landBelowLabel(const Picture& picture)
{
    unsigned int land = 0;
    for (unsigned int y = kBelowLabel; y < picture.height; ++y)
        for (unsigned int x = 0; x < picture.width; ++x)
            land += picture.at(x, y) != kSea ? 1 : 0;
    return land;
}

bool isLandViewWithLand(const Picture& picture)
{
    return picture.width == kSide && allPixels(picture, kBelowLabel, isLandViewColor) &&
           picture.at(kSide - 1, kSide - 1) == kSea && landBelowLabel(picture) >= kMinimumLand;
}

bool isLandViewWithLabel(const Picture& picture)
{
    return isLandViewWithLand(picture) && hasLabel(picture);
}

bool isFreshLandView(const Picture& picture)
{
    return picture.width == kSide && landBelowLabel(picture) == 0 && hasLabel(picture);
}

bool isTerrainView(const Picture& picture, unsigned int fromRow)
{
    return picture.width == kSide && allPixels(picture, fromRow, isTerrainColor);
}

bool isTerrainViewWithLabel(const Picture& picture)
{
    return isTerrainView(picture, kBelowLabel) && hasLabel(picture);
}

bool isFreshTerrainView(const Picture& picture)
{
    return isTerrainViewWithLabel(picture) && landBelowLabel(picture) == 0;
}

bool isIslandTerrainView(const Picture& picture)
{
    return isTerrainViewWithLabel(picture) && landBelowLabel(picture) >= kMinimumLand;
}

bool isIslandTerrainViewWithoutLabel(const Picture& picture)
{
    return isTerrainView(picture, 0) && landBelowLabel(picture) >= kMinimumLand;
}

std::string describe(const Picture& picture)
{
    if (picture.width != kSide || picture.height != kSide)
        return "none of the window's size (" + std::to_string(picture.width) + " x " + std::to_string(picture.height) +
               ")";
    std::ostringstream text;
    const sf::Color corner = picture.at(kSide - 1, kSide - 1);
    const sf::Color centre = picture.at(kSide / 2, kSide / 2);
    text << (allGrey(picture)                                   ? "grey"
             : isTerrainView(picture, kBelowLabel)              ? "terrain colours"
             : allPixels(picture, kBelowLabel, isLandViewColor) ? "land and sea"
                                                                : "mixed colours")
         << ", flat blocks of " << flatBlockSide(picture) << ", " << distinctGreys(picture) << " grey levels, "
         << landBelowLabel(picture) << " pixels not sea below the label, " << blackInLabelBox(picture).blackPixels
         << " black in the label box, centre ";
    sf::PrintTo(centre, &text);
    text << ", last corner ";
    sf::PrintTo(corner, &text);
    return text.str();
}

} // namespace varno_test
