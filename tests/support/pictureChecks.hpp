// What a picture of Varno's window shows: its palettes, the label box, the
// flat blocks of an unfinished map and the land of a finished one. The bounds
// hold for every island the program can make (see the README of the tests).
#ifndef VARNO_TESTS_SUPPORT_PICTURECHECKS_HPP
#define VARNO_TESTS_SUPPORT_PICTURECHECKS_HPP

#include "processUtil.hpp"

#include <SFML/Graphics/Color.hpp>

#include <cstddef>
#include <functional>
#include <string>

namespace varno_test
{
// The window's side, one pixel per map cell.
constexpr unsigned int kSide = 1025;
// Below this row the label (character size 80 at y = 0) never reaches.
constexpr unsigned int kBelowLabel = VARNO_LABEL_BOX_HEIGHT;
// Two different islands differ in at least this many points of the grid of
// gridDifferences, one island in none (see the README of the tests).
constexpr unsigned int kMinimumGridDifferences = 1000;
const sf::Color kSea(0, 0, 200);

bool isBlack(const sf::Color& c);
bool isGrey(const sf::Color& c);
// Land shows its grey level, sea its colour.
bool isLandViewColor(const sf::Color& c);

// Whether every pixel from the given row down passes the test.
bool allPixels(const Picture& picture, unsigned int fromRow, const std::function<bool(const sf::Color&)>& test);
bool allBlack(const Picture& picture);
bool allGrey(const Picture& picture);

// Distinct grey levels over the smoothed cells.
std::size_t distinctGreys(const Picture& picture);

// The side of the largest aligned square blocks (a power of two) that are all
// flat over the smoothed cells: the pass size of a map shown with averaged
// blocks. 1 when no larger blocks are flat.
unsigned int flatBlockSide(const Picture& picture);

// A grey view of a map after the given passes of an island, averaged blocks.
std::function<bool(const Picture&)> greyBlocksOf(unsigned int side);

// A map just made: four flat blocks at a quarter of the range (three low
// lattice corners and the raised centre) and the last row and column at the
// low sides, in the grey view.
bool isFreshGreyMap(const Picture& picture);

// A finished map is no longer flat in blocks: neighbouring cells differ.
bool looksFinished(const Picture& picture);

// Points of a grid over the map below the label that differ between two
// pictures: two islands differ in most of them (see the README of the tests).
unsigned int gridDifferences(const Picture& a, const Picture& b);

// Whether the label box holds enough black pixels for a label.
bool hasLabel(const Picture& picture);
// Enough black pixels for a label and none left of where the text starts.
void expectLabel(const Picture& picture);
void expectNoLabel(const Picture& picture);

// Land pixels (not sea) below the label.
unsigned int landBelowLabel(const Picture& picture);

// A land view with land in it: a finished island (see the README of the tests).
bool isLandViewWithLand(const Picture& picture);
// The land view of a finished island under its label.
bool isLandViewWithLabel(const Picture& picture);
// The land view of a map just made: all sea, under the label.
bool isFreshLandView(const Picture& picture);
// Terrain colours from the given row down.
bool isTerrainView(const Picture& picture, unsigned int fromRow);
// Terrain colours under the label, and the label.
bool isTerrainViewWithLabel(const Picture& picture);
// The terrain view of a map just made: all sea under the label, and the label.
bool isFreshTerrainView(const Picture& picture);
// The terrain view of a finished island: land in terrain colours under the
// label, and the label.
bool isIslandTerrainView(const Picture& picture);
// The same without the font: terrain colours to the top (the label's black
// is none of them).
bool isIslandTerrainViewWithoutLabel(const Picture& picture);

// What a picture shows, for the message of a failed wait.
std::string describe(const Picture& picture);

} // namespace varno_test

#endif // VARNO_TESTS_SUPPORT_PICTURECHECKS_HPP
