#include "mapDisplay.hpp"

#include "sfmlCompat.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <iterator>

namespace
{
// Constants.
const sf::Vector2f kLabelPosition(20.f, 0.f);
constexpr unsigned int kLabelCharacterSize = 80;
const sf::Color kLabelColor(0, 0, 0, 255);
const sf::Color kBlankPixel(0, 0, 0, 255);

constexpr std::size_t kBytesPerPixel = 4;
constexpr double kMaxGreyLevel = 255.0;
constexpr std::uint8_t kOpaque = 255;
constexpr double kBlockCorners = 4.0;

// Terrain colours: heights are on the normalised scale (water below
// MapDisplayer::waterLevel), bands on the scale of the height above water
// rescaled to [0, 1].
constexpr double kSandBand = 0.1;
constexpr double kGrassBand = 0.35;
constexpr double kForestBand = 0.5;
constexpr double kRockBand = 0.75;
const sf::Color kWaterColor(0, 0, 200, 255);
const sf::Color kSandColor(255, 255, 0, 255);
const sf::Color kGrassColor(0, 255, 0, 255);
const sf::Color kForestColor(0, 150, 0, 255);
const sf::Color kRockColor(150, 150, 150, 255);
const sf::Color kSnowColor(255, 255, 255, 255);
const sf::Color kTerrainColors[] = {kWaterColor, kSandColor, kGrassColor, kForestColor, kRockColor, kSnowColor};
constexpr std::size_t kTerrainBands = std::size(kTerrainColors);
// The height above water where each band above water begins.
constexpr double kBandBottoms[kTerrainBands - 1] = {0.0, kSandBand, kGrassBand, kForestBand, kRockBand};
using BandFloors = std::array<double, kTerrainBands - 1>;

// The per-cell rules.

std::size_t cellCount(sf::Vector2u size)
{
    return static_cast<std::size_t>(size.x) * size.y;
}

// The one place a grey level is computed: the fraction of a value in [0, 1]
// times 255 is dropped, so 0.5 gives 127.
std::uint8_t greyLevel(double value)
{
    return static_cast<std::uint8_t>(static_cast<int>(value * kMaxGreyLevel));
}

// Index into kTerrainColors: water below the water level, otherwise the first
// band whose bound the height above water is below. NaN compares false
// everywhere and gets the top band.
std::size_t terrainBand(double value)
{
    if (value < MapDisplayer::waterLevel)
        return 0;
    const double aboveWater = (value - MapDisplayer::waterLevel) / (1 - MapDisplayer::waterLevel);
    if (aboveWater < kSandBand)
        return 1;
    if (aboveWater < kGrassBand)
        return 2;
    if (aboveWater < kForestBand)
        return 3;
    if (aboveWater < kRockBand)
        return 4;
    return 5;
}

// The lowest normalised height of every band above water. The rule never
// gives a lower band to a greater height, and each bound rescaled to the
// normalised scale lands within a few steps of the floor, which nextafter finds.
BandFloors findBandFloors()
{
    BandFloors floors{};
    for (std::size_t band = 1; band < kTerrainBands; ++band)
    {
        double floor = MapDisplayer::waterLevel + kBandBottoms[band - 1] * (1 - MapDisplayer::waterLevel);
        while (terrainBand(floor) < band)
            floor = std::nextafter(floor, 1.0);
        while (terrainBand(std::nextafter(floor, 0.0)) >= band)
            floor = std::nextafter(floor, 0.0);
        floors[band - 1] = floor;
    }
    return floors;
}

// The blend used by interpolating smoothing. Keep this exact form: another
// arrangement of the same formula rounds differently and changes the maps.
double interpolate(double from, double to, double ratio)
{
    return (1 - ratio) * from + ratio * to;
}

// A pixel as the 32-bit word holding its four bytes in memory order.
std::uint32_t packPixel(sf::Color color)
{
    const std::uint8_t bytes[kBytesPerPixel] = {color.r, color.g, color.b, color.a};
    std::uint32_t word = 0;
    std::memcpy(&word, bytes, kBytesPerPixel);
    return word;
}

void storePixel(std::uint8_t* pixel, std::uint32_t word)
{
    std::memcpy(pixel, &word, kBytesPerPixel);
}

// Block corners lie inside the map only when the pass size divides both sides.
bool isSmoothingPassSize(int passSize, sf::Vector2u size)
{
    if (passSize <= 1)
        return false;
    const auto pass = static_cast<unsigned int>(passSize);
    return (size.x - 1) % pass == 0 && (size.y - 1) % pass == 0;
}

// The sweeps, one job each. They take plain pointers rather than members:
// a byte stored into a pixel could otherwise, as far as the compiler can tell,
// change a member pointer and force it to be read again for every cell.

struct HeightRange
{
    double min;
    double max;
};

// One scan from the first cell: min gives way only to a strictly smaller
// height and max only to a strictly larger one, so of two zeros the first stays.
HeightRange findHeightRange(const double* heights, std::size_t count)
{
    HeightRange range{heights[0], heights[0]};
    for (std::size_t i = 1; i < count; ++i)
    {
        range.min = heights[i] < range.min ? heights[i] : range.min;
        range.max = range.max < heights[i] ? heights[i] : range.max;
    }
    return range;
}

// Rescales to [0, 1]; a flat map has no range to rescale and shows as 0.
void normalizeHeights(const double* heights, std::size_t count, HeightRange range, double* normalized)
{
    const double span = range.max - range.min;
    if (span == 0.0)
    {
        std::fill(normalized, normalized + count, 0.0);
        return;
    }
    for (std::size_t i = 0; i < count; ++i)
        normalized[i] = (heights[i] - range.min) / span;
}

// Kept for speed: pixels go out as whole 32-bit words, and a grey level times
// the word with a 1 in each colour byte fills all three (at most 255, so no
// carry); byte by byte the grey refresh measured 1.9 times its floor (limit 2).
void writeGreyPixels(const double* values, std::size_t count, std::uint8_t* pixels)
{
    const std::uint32_t levelStep = packPixel(sf::Color(1, 1, 1, 0));
    const std::uint32_t opaqueBlack = packPixel(sf::Color(0, 0, 0, kOpaque));
    for (std::size_t i = 0; i < count; ++i)
        storePixel(pixels + i * kBytesPerPixel, greyLevel(values[i]) * levelStep | opaqueBlack);
}

// Kept for speed: each band's word is selected rather than looked up, so the
// sweep has no branches or table reads; looking the colour up by band measured
// 3.2 to 3.5 times the terrain refresh's floor (limit 3).
void writeTerrainPixels(const double* values, std::size_t count, std::uint8_t* pixels)
{
    static const BandFloors floors = findBandFloors();
    std::array<std::uint32_t, kTerrainBands> bandPixels{};
    for (std::size_t band = 0; band < kTerrainBands; ++band)
        bandPixels[band] = packPixel(kTerrainColors[band]);
    for (std::size_t i = 0; i < count; ++i)
    {
        std::uint32_t pixel = bandPixels[0];
        for (std::size_t band = 1; band < kTerrainBands; ++band)
            pixel = values[i] < floors[band - 1] ? pixel : bandPixels[band];
        storePixel(pixels + i * kBytesPerPixel, pixel);
    }
}

// Land cells copy their grey pixel, sea cells are water blue.
void writeLandPixels(const bool* landMap, const std::uint8_t* greyPixels, std::size_t count, std::uint8_t* pixels)
{
    const std::uint32_t sea = packPixel(kWaterColor);
    for (std::size_t i = 0; i < count; ++i)
    {
        std::uint8_t* pixel = pixels + i * kBytesPerPixel;
        if (landMap[i])
            std::copy_n(greyPixels + i * kBytesPerPixel, kBytesPerPixel, pixel);
        else
            storePixel(pixel, sea);
    }
}
} // namespace

MapDisplayer::MapDisplayer(sf::Vector2u size, MapDisplayType mapDisplayType) :
    normalizedStorage(new double[cellCount(size)]),
    mapDisplayType(mapDisplayType),
    size(size),
    heightmapPixels(cellCount(size) * kBytesPerPixel),
    simpleMapPixels(cellCount(size) * kBytesPerPixel),
    landMapPixels(cellCount(size) * kBytesPerPixel),
    blockRowTop(size.x),
    blockRowBottom(size.x),
    islandNameText(sfmlCompat::makeText())
{
    normalizedHeightmap = normalizedStorage.get();

    for (std::vector<std::uint8_t>* pixels : {&heightmapPixels, &simpleMapPixels, &landMapPixels})
        for (std::size_t i = 0; i < pixels->size(); i += kBytesPerPixel)
            storePixel(&(*pixels)[i], packPixel(kBlankPixel));

    islandNameText.setPosition(kLabelPosition);
    islandNameText.setCharacterSize(kLabelCharacterSize);
    islandNameText.setFillColor(kLabelColor);
}

void MapDisplayer::setMapDisplayType(MapDisplayType mapDisplayType)
{
    this->mapDisplayType = mapDisplayType;
}

MapDisplayType MapDisplayer::getMapDisplayType() const
{
    return mapDisplayType;
}

void MapDisplayer::updateDisplay()
{
    switch (mapDisplayType)
    {
        case MAP_DISPLAY_TYPE_HEIGHTMAP:
            updateHeightmapDisplay();
            break;
        case MAP_DISPLAY_TYPE_SIMPLE_MAP:
            updateSimpleMapDisplay();
            break;
        case MAP_DISPLAY_TYPE_LAND_MAP:
            updateLandMapDisplay();
            break;
        default:
            break;
    }
}

void MapDisplayer::setHeightmap(double* heightmap)
{
    this->heightmap = heightmap;
}

void MapDisplayer::setHeightmapPassSize(int passSize)
{
    this->passSize = passSize;
}

void MapDisplayer::setSmoothingType(SmoothingType smoothingType)
{
    this->smoothingType = smoothingType;
}

void MapDisplayer::setNamesFont(sf::Font* namesFont)
{
    this->namesFont = namesFont;
    islandNameText.setFont(*namesFont);
}

// NOLINTNEXTLINE(performance-unnecessary-value-param): the public interface takes the name by value.
void MapDisplayer::setIslandName(std::string islandName)
{
    islandNameText.setString(sf::String(islandName, std::locale()));
    std::cout << islandName << std::endl;
}

void MapDisplayer::setLandMap(bool* landMap)
{
    this->landMap = landMap;
}

void MapDisplayer::updateHeightmapDisplay()
{
    buildHeightmapPixels();
    showPixels(heightmapPixels);
}

void MapDisplayer::updateSimpleMapDisplay()
{
    // The grey view is rebuilt but not uploaded: the colours replace it in
    // the texture before anything is drawn.
    buildHeightmapPixels(simpleMapPixels.data());

    showPixels(simpleMapPixels);
}

void MapDisplayer::updateLandMapDisplay()
{
    writeLandPixels(landMap, heightmapPixels.data(), cellCount(size), landMapPixels.data());
    showPixels(landMapPixels);
}

void MapDisplayer::buildHeightmapPixels(std::uint8_t* terrainPixels)
{
    const std::size_t cells = cellCount(size);
    normalizeHeights(heightmap, cells, findHeightRange(heightmap, cells), normalizedHeightmap);
    if (isSmoothingPassSize(passSize, size))
        smoothNormalizedHeightmap();
    writeGreyPixels(normalizedHeightmap, cells, heightmapPixels.data());
    if (terrainPixels != nullptr)
        writeTerrainPixels(normalizedHeightmap, cells, terrainPixels);
}

// Block smoothing, one row of blocks at a time and each row of cells in
// memory order. All corners of a row of blocks are read before any of its
// cells is written; they lie on its first row and on the first row of the
// next row of blocks, so they are read unsmoothed, as block by block.
void MapDisplayer::smoothNormalizedHeightmap()
{
    if (smoothingType != SMOOTHING_TYPE_INTERPOLATE && smoothingType != SMOOTHING_TYPE_AVERAGE)
        return;

    const auto pass = static_cast<unsigned int>(passSize);
    const unsigned int width = size.x - 1;
    for (unsigned int outery = 0; outery < size.y - 1; outery += pass)
    {
        const double* topCorners = normalizedHeightmap + static_cast<std::size_t>(size.x) * outery;
        const double* bottomCorners = topCorners + static_cast<std::size_t>(size.x) * pass;
        for (unsigned int outerx = 0; outerx < width; outerx += pass)
        {
            const double topLeft = topCorners[outerx];
            const double topRight = topCorners[outerx + pass];
            const double bottomLeft = bottomCorners[outerx];
            const double bottomRight = bottomCorners[outerx + pass];
            for (unsigned int x = 0; x < pass; ++x)
            {
                if (smoothingType == SMOOTHING_TYPE_INTERPOLATE)
                {
                    const double ratioH = static_cast<double>(x) / passSize;
                    blockRowTop[outerx + x] = interpolate(topLeft, topRight, ratioH);
                    blockRowBottom[outerx + x] = interpolate(bottomLeft, bottomRight, ratioH);
                }
                else
                {
                    blockRowTop[outerx + x] = (topLeft + topRight + bottomLeft + bottomRight) / kBlockCorners;
                }
            }
        }

        for (unsigned int y = 0; y < pass; ++y)
        {
            double* row = normalizedHeightmap + static_cast<std::size_t>(size.x) * (outery + y);
            if (smoothingType == SMOOTHING_TYPE_INTERPOLATE)
            {
                const double ratioV = static_cast<double>(y) / passSize;
                for (unsigned int x = 0; x < width; ++x)
                    row[x] = interpolate(blockRowTop[x], blockRowBottom[x], ratioV);
            }
            else
            {
                std::copy(blockRowTop.begin(), blockRowTop.begin() + width, row);
            }
        }
    }
}

// The texture is made at the map's size by the first refresh and then only
// rewritten, from the view's buffer in one call.
void MapDisplayer::showPixels(const std::vector<std::uint8_t>& pixels)
{
    if (displayTexture.getSize() != size)
    {
        if (!sfmlCompat::createTexture(displayTexture, size))
            return;
        displaySprite.setTexture(displayTexture, true);
    }
    displayTexture.update(pixels.data());
}

void MapDisplayer::draw(sf::RenderWindow* window)
{
    switch (mapDisplayType)
    {
        case MAP_DISPLAY_TYPE_HEIGHTMAP:
            window->draw(displaySprite, sf::RenderStates::Default);
            break;
        case MAP_DISPLAY_TYPE_SIMPLE_MAP:
        case MAP_DISPLAY_TYPE_LAND_MAP:
            window->draw(displaySprite, sf::RenderStates::Default);
            if (namesFont)
                window->draw(islandNameText, sf::RenderStates::Default);
            break;
        default:
            break;
    }
}

const std::uint8_t* MapDisplayer::getHeightmapPixels() const
{
    return heightmapPixels.data();
}

const std::uint8_t* MapDisplayer::getSimpleMapPixels() const
{
    return simpleMapPixels.data();
}

const std::uint8_t* MapDisplayer::getLandMapPixels() const
{
    return landMapPixels.data();
}

const sf::Text& MapDisplayer::getIslandNameText() const
{
    return islandNameText;
}

const sf::Font* MapDisplayer::getNamesFont() const
{
    return namesFont;
}

SmoothingType MapDisplayer::getSmoothingType() const
{
    return smoothingType;
}

sf::Color MapDisplayer::getSimpleMapColor(double value) const
{
    return kTerrainColors[terrainBand(value)];
}
