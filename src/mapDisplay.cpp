#include "mapDisplay.hpp"

#include "sfmlCompat.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iostream>

namespace
{
const sf::Vector2f kLabelPosition(20.f, 0.f);
const unsigned int kLabelCharacterSize = 80;
const sf::Color kLabelColor(0, 0, 0, 255);
const sf::Color kBlankPixel(0, 0, 0, 255);

const std::size_t kBytesPerPixel = 4;
const double kMaxGreyLevel = 255.0;
const std::uint8_t kOpaque = 255;

// Independent running minima and maxima while scanning the heights; enough
// of them to keep the compare units busy instead of waiting on one chain.
const std::size_t kRangeLanes = 8;

// Terrain colours: heights are on the normalised scale, bands on the scale of
// the height above water rescaled to [0, 1].
const double kWaterLevel = 0.45;
const double kSandBand = 0.1;
const double kGrassBand = 0.35;
const double kForestBand = 0.5;
const double kRockBand = 0.75;
const sf::Color kWaterColor(0, 0, 200, 255);
const sf::Color kSandColor(255, 255, 0, 255);
const sf::Color kGrassColor(0, 255, 0, 255);
const sf::Color kForestColor(0, 150, 0, 255);
const sf::Color kRockColor(150, 150, 150, 255);
const sf::Color kSnowColor(255, 255, 255, 255);
const sf::Color kTerrainColors[] = {kWaterColor, kSandColor,  kGrassColor,
                                    kForestColor, kRockColor, kSnowColor};

std::size_t cellCount(sf::Vector2u size)
{
    return static_cast<std::size_t>(size.x) * size.y;
}

// Grey level of a value in [0, 1]; the fraction is dropped, so 0.5 gives 127.
std::uint8_t greyLevel(double value)
{
    return static_cast<std::uint8_t>(static_cast<int>(value * kMaxGreyLevel));
}

// A pixel as the 32-bit word that holds its four bytes in memory, so that
// each pixel is read or written with one access.
std::uint32_t packPixel(sf::Color color)
{
    const std::uint8_t bytes[kBytesPerPixel] = {color.r, color.g, color.b, color.a};
    std::uint32_t word = 0;
    std::memcpy(&word, bytes, kBytesPerPixel);
    return word;
}

std::uint32_t loadPixel(const std::uint8_t* pixel)
{
    std::uint32_t word = 0;
    std::memcpy(&word, pixel, kBytesPerPixel);
    return word;
}

void storePixel(std::uint8_t* pixel, std::uint32_t word)
{
    std::memcpy(pixel, &word, kBytesPerPixel);
}

// A grey level times this word puts it into each colour byte (255 at most,
// so nothing carries into the next byte).
const std::uint32_t kGreyLevelStep = packPixel(sf::Color(1, 1, 1, 0));
const std::uint32_t kOpaqueBlack = packPixel(sf::Color(0, 0, 0, kOpaque));

std::uint32_t greyPixel(double value)
{
    return greyLevel(value) * kGreyLevelStep | kOpaqueBlack;
}

// Index into kTerrainColors by the rule itself: water below the water level,
// otherwise the first band whose bound the height above water is below.
std::size_t terrainBandByRule(double value)
{
    if (value < kWaterLevel)
        return 0;
    const double aboveWater = (value - kWaterLevel) / (1 - kWaterLevel);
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

const std::size_t kTerrainBands = sizeof(kTerrainColors) / sizeof(kTerrainColors[0]);
typedef std::array<double, kTerrainBands - 1> BandFloors;

std::uint64_t bitsOf(double value)
{
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

double doubleOf(std::uint64_t bits)
{
    double value = 0.0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The lowest height of every band above water. The rule never gives a lower
// band to a greater height, so each floor is found by bisection over the
// positive doubles (whose bit patterns are in the same order) between the
// water level and 1, once.
BandFloors findBandFloors()
{
    BandFloors floors{};
    for (std::size_t band = 1; band < kTerrainBands; ++band)
    {
        std::uint64_t below = bitsOf(kWaterLevel);
        std::uint64_t atOrAbove = bitsOf(1.0);
        if (terrainBandByRule(kWaterLevel) >= band)
            atOrAbove = below;
        while (atOrAbove - below > 1)
        {
            const std::uint64_t middle = below + (atOrAbove - below) / 2;
            if (terrainBandByRule(doubleOf(middle)) >= band)
                atOrAbove = middle;
            else
                below = middle;
        }
        floors[band - 1] = doubleOf(atOrAbove);
    }
    return floors;
}

// Everything the terrain sweeps need, made once: the band floors and the
// colour of each band as a packed pixel.
struct TerrainPalette
{
    BandFloors floors;
    std::uint32_t bandPixels[kTerrainBands];
};

const TerrainPalette& terrainPalette()
{
    static const TerrainPalette palette = [] {
        TerrainPalette made{findBandFloors(), {}};
        for (std::size_t band = 0; band < kTerrainBands; ++band)
            made.bandPixels[band] = packPixel(kTerrainColors[band]);
        return made;
    }();
    return palette;
}

// The terrain pixel of a height: the colour of the highest band whose floor
// it is not below. Selecting instead of indexing keeps the sweeps free of
// table lookups. NaN is below no floor and gets the top band, as the rule
// gives it.
std::uint32_t terrainPixel(double value, const TerrainPalette& palette)
{
    std::uint32_t pixel = palette.bandPixels[0];
    for (std::size_t band = 1; band < kTerrainBands; ++band)
        pixel = !(value < palette.floors[band - 1]) ? palette.bandPixels[band] : pixel;
    return pixel;
}

// The sweeps below take plain pointers rather than members: every byte
// stored into a pixel could otherwise, as far as the compiler can tell,
// change a member pointer and force it to be read again for every cell.

void normalize(const double* heights, std::size_t count, double min, double range, double* normalized)
{
    for (std::size_t i = 0; i < count; ++i)
        normalized[i] = (heights[i] - min) / range;
}

void writeGreyPixels(const double* values, std::size_t count, std::uint8_t* pixels)
{
    for (std::size_t i = 0; i < count; ++i)
        storePixel(pixels + i * kBytesPerPixel, greyPixel(values[i]));
}

void writeTerrainPixels(const double* values, std::size_t count, std::uint8_t* pixels)
{
    const TerrainPalette& palette = terrainPalette();
    for (std::size_t i = 0; i < count; ++i)
        storePixel(pixels + i * kBytesPerPixel, terrainPixel(values[i], palette));
}

// Normalising and the grey view in one sweep, for maps with nothing to smooth.
void normalizeAndWriteGrey(const double* heights, std::size_t count, double min, double range,
                           double* normalized, std::uint8_t* pixels)
{
    for (std::size_t i = 0; i < count; ++i)
    {
        const double value = (heights[i] - min) / range;
        normalized[i] = value;
        storePixel(pixels + i * kBytesPerPixel, greyPixel(value));
    }
}

// The same with the terrain view as well, for the terrain refresh.
void normalizeAndWriteGreyAndTerrain(const double* heights, std::size_t count, double min, double range,
                                     double* normalized, std::uint8_t* greyPixels, std::uint8_t* terrainPixels)
{
    const TerrainPalette& palette = terrainPalette();
    for (std::size_t i = 0; i < count; ++i)
    {
        const double value = (heights[i] - min) / range;
        normalized[i] = value;
        storePixel(greyPixels + i * kBytesPerPixel, greyPixel(value));
        storePixel(terrainPixels + i * kBytesPerPixel, terrainPixel(value, palette));
    }
}

// Land cells copy the grey pixel, sea cells are blue; whole pixels at a time.
void writeLandPixels(const bool* landMap, const std::uint8_t* greyPixels, std::size_t count, std::uint8_t* pixels)
{
    const std::uint32_t sea = packPixel(kWaterColor);
    for (std::size_t i = 0; i < count; ++i)
    {
        const std::uint32_t grey = loadPixel(greyPixels + i * kBytesPerPixel);
        storePixel(pixels + i * kBytesPerPixel, landMap[i] ? grey : sea);
    }
}

// Block corners lie inside the map only when the pass size divides both sides.
bool isSmoothingPassSize(int passSize, sf::Vector2u size)
{
    if (passSize <= 1)
        return false;
    const unsigned int pass = static_cast<unsigned int>(passSize);
    return (size.x - 1) % pass == 0 && (size.y - 1) % pass == 0;
}
} // namespace

MapDisplayer::MapDisplayer(sf::Vector2u size, MapDisplayType mapDisplayType)
    : normalizedHeightmap(nullptr),
      normalizedStorage(new double[cellCount(size)]),
      mapDisplayType(mapDisplayType),
      smoothingType(SMOOTHING_TYPE_AVERAGE),
      heightmap(nullptr),
      landMap(nullptr),
      passSize(1),
      size(size),
      heightmapPixels(cellCount(size) * kBytesPerPixel),
      simpleMapPixels(cellCount(size) * kBytesPerPixel),
      landMapPixels(cellCount(size) * kBytesPerPixel),
      blockRowTop(size.x),
      blockRowBottom(size.x),
      displaySprite(displayTexture),
      namesFont(nullptr),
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

void MapDisplayer::setIslandName(std::string islandName)
{
    islandNameText.setString(sf::String(islandName, std::locale()));
    std::cout << islandName << '\n' << std::flush;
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
    double min = 0.0;
    double max = 0.0;
    findHeightRange(min, max);
    const double range = max - min;

    if (range != 0.0 && !isSmoothingPassSize(passSize, size))
    {
        // Nothing to smooth: the values go straight into the views.
        if (terrainPixels != nullptr)
            normalizeAndWriteGreyAndTerrain(heightmap, cells, min, range, normalizedHeightmap,
                                            heightmapPixels.data(), terrainPixels);
        else
            normalizeAndWriteGrey(heightmap, cells, min, range, normalizedHeightmap, heightmapPixels.data());
        return;
    }

    if (range == 0.0)
    {
        // A flat map has no range to rescale; it shows as the lowest level.
        std::fill(normalizedHeightmap, normalizedHeightmap + cells, 0.0);
    }
    else
    {
        normalize(heightmap, cells, min, range, normalizedHeightmap);
        smoothNormalizedHeightmap();
    }
    writeGreyPixels(normalizedHeightmap, cells, heightmapPixels.data());
    if (terrainPixels != nullptr)
        writeTerrainPixels(normalizedHeightmap, cells, terrainPixels);
}

// The range as one scan from the first cell would find it: min is replaced
// only by a strictly smaller height and max by a strictly larger one. Equal
// heights have equal bits except for the two zeros, so when an extreme is
// zero it is taken from the first cell that holds it, as that scan would.
void MapDisplayer::findHeightRange(double& min, double& max) const
{
    const std::size_t cells = cellCount(size);
    double lowest[kRangeLanes];
    double highest[kRangeLanes];
    std::fill(lowest, lowest + kRangeLanes, heightmap[0]);
    std::fill(highest, highest + kRangeLanes, heightmap[0]);

    const std::size_t laneCells = cells - cells % kRangeLanes;
    for (std::size_t i = 0; i < laneCells; i += kRangeLanes)
    {
        for (std::size_t lane = 0; lane < kRangeLanes; ++lane)
        {
            const double height = heightmap[i + lane];
            lowest[lane] = height < lowest[lane] ? height : lowest[lane];
            highest[lane] = highest[lane] < height ? height : highest[lane];
        }
    }
    for (std::size_t i = laneCells; i < cells; ++i)
    {
        lowest[0] = heightmap[i] < lowest[0] ? heightmap[i] : lowest[0];
        highest[0] = highest[0] < heightmap[i] ? heightmap[i] : highest[0];
    }

    min = lowest[0];
    max = highest[0];
    for (std::size_t lane = 1; lane < kRangeLanes; ++lane)
    {
        min = lowest[lane] < min ? lowest[lane] : min;
        max = max < highest[lane] ? highest[lane] : max;
    }
    if (min == 0.0)
        min = *std::find(heightmap, heightmap + cells, min);
    if (max == 0.0)
        max = *std::find(heightmap, heightmap + cells, max);
}

// Block smoothing, one row of blocks at a time and each row of cells in
// memory order. All corners of a row of blocks are read before any of its
// cells is written; they lie on its first row and on the first row of the
// next row of blocks, so they are read unsmoothed, as block by block.
void MapDisplayer::smoothNormalizedHeightmap()
{
    if (smoothingType != SMOOTHING_TYPE_INTERPOLATE && smoothingType != SMOOTHING_TYPE_AVERAGE)
        return;

    const unsigned int pass = static_cast<unsigned int>(passSize);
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
                    blockRowTop[outerx + x] = (1 - ratioH) * topLeft + ratioH * topRight;
                    blockRowBottom[outerx + x] = (1 - ratioH) * bottomLeft + ratioH * bottomRight;
                }
                else
                {
                    blockRowTop[outerx + x] = (topLeft + topRight + bottomLeft + bottomRight) / 4;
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
                    row[x] = (1 - ratioV) * blockRowTop[x] + ratioV * blockRowBottom[x];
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
    return kTerrainColors[terrainBandByRule(value)];
}
