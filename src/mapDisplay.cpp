#include "mapDisplay.hpp"

#include <algorithm>
#include <cstddef>
#include <iostream>

namespace
{
const sf::Vector2f kLabelPosition(20.f, 0.f);
const unsigned int kLabelCharacterSize = 80;
const sf::Color kLabelColor(0, 0, 0, 255);
const sf::Color kBlankPixel(0, 0, 0, 255);

const double kMaxGreyLevel = 255.0;
const sf::Uint8 kOpaque = 255;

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

std::size_t cellCount(sf::Vector2u size)
{
    return static_cast<std::size_t>(size.x) * size.y;
}

// Grey level of a value in [0, 1]; the fraction is dropped, so 0.5 gives 127.
sf::Uint8 greyLevel(double value)
{
    return static_cast<sf::Uint8>(static_cast<int>(value * kMaxGreyLevel));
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
      size(size)
{
    normalizedHeightmap = normalizedStorage.get();

    heightmapImage.create(size.x, size.y, kBlankPixel);
    simpleMapImage.create(size.x, size.y, kBlankPixel);
    landMapImage.create(size.x, size.y, kBlankPixel);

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
    const std::size_t cells = cellCount(size);

    double min = heightmap[0];
    double max = heightmap[0];
    for (std::size_t i = 0; i < cells; ++i)
    {
        min = std::min(min, heightmap[i]);
        max = std::max(max, heightmap[i]);
    }

    // A flat map has no range to rescale; it shows as the lowest level.
    const double range = max - min;
    for (std::size_t i = 0; i < cells; ++i)
        normalizedHeightmap[i] = (range == 0.0) ? 0.0 : (heightmap[i] - min) / range;

    if (isSmoothingPassSize(passSize, size))
    {
        const unsigned int pass = static_cast<unsigned int>(passSize);
        for (unsigned int outerx = 0; outerx < size.x - 1; outerx += pass)
        {
            for (unsigned int outery = 0; outery < size.y - 1; outery += pass)
            {
                const double topLeft = normalizedHeightmap[outerx + size.x * outery];
                const double topRight = normalizedHeightmap[outerx + pass + size.x * outery];
                const double bottomLeft = normalizedHeightmap[outerx + size.x * (outery + pass)];
                const double bottomRight =
                    normalizedHeightmap[outerx + pass + size.x * (outery + pass)];

                for (unsigned int x = 0; x < pass; ++x)
                {
                    for (unsigned int y = 0; y < pass; ++y)
                    {
                        double& cell = normalizedHeightmap[outerx + x + size.x * (outery + y)];
                        if (smoothingType == SMOOTHING_TYPE_INTERPOLATE)
                        {
                            const double ratioH = static_cast<double>(x) / passSize;
                            const double ratioV = static_cast<double>(y) / passSize;
                            const double top = (1 - ratioH) * topLeft + ratioH * topRight;
                            const double bottom = (1 - ratioH) * bottomLeft + ratioH * bottomRight;
                            cell = (1 - ratioV) * top + ratioV * bottom;
                        }
                        else if (smoothingType == SMOOTHING_TYPE_AVERAGE)
                        {
                            cell = (topLeft + topRight + bottomLeft + bottomRight) / 4;
                        }
                    }
                }
            }
        }
    }

    for (unsigned int x = 0; x < size.x; ++x)
    {
        for (unsigned int y = 0; y < size.y; ++y)
        {
            const sf::Uint8 whiteVal = greyLevel(normalizedHeightmap[x + size.x * y]);
            heightmapImage.setPixel(x, y, sf::Color(whiteVal, whiteVal, whiteVal, kOpaque));
        }
    }

    displayTexture.loadFromImage(heightmapImage);
    displaySprite.setTexture(displayTexture, false);
}

void MapDisplayer::updateSimpleMapDisplay()
{
    updateHeightmapDisplay();

    for (unsigned int x = 0; x < size.x; ++x)
        for (unsigned int y = 0; y < size.y; ++y)
            simpleMapImage.setPixel(x, y, getSimpleMapColor(normalizedHeightmap[x + size.x * y]));

    displayTexture.loadFromImage(simpleMapImage);
    displaySprite.setTexture(displayTexture, false);
}

void MapDisplayer::updateLandMapDisplay()
{
    for (unsigned int x = 0; x < size.x; ++x)
    {
        for (unsigned int y = 0; y < size.y; ++y)
        {
            if (landMap[x + size.x * y])
                landMapImage.setPixel(x, y, heightmapImage.getPixel(x, y));
            else
                landMapImage.setPixel(x, y, kWaterColor);
        }
    }

    displayTexture.loadFromImage(landMapImage);
    displaySprite.setTexture(displayTexture, false);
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
            window->draw(islandNameText, sf::RenderStates::Default);
            break;
        default:
            break;
    }
}

const sf::Uint8* MapDisplayer::getHeightmapPixels() const
{
    return heightmapImage.getPixelsPtr();
}

const sf::Uint8* MapDisplayer::getSimpleMapPixels() const
{
    return simpleMapImage.getPixelsPtr();
}

const sf::Uint8* MapDisplayer::getLandMapPixels() const
{
    return landMapImage.getPixelsPtr();
}

const sf::Text& MapDisplayer::getIslandNameText() const
{
    return islandNameText;
}

SmoothingType MapDisplayer::getSmoothingType() const
{
    return smoothingType;
}

sf::Color MapDisplayer::getSimpleMapColor(double value) const
{
    if (value < kWaterLevel)
        return kWaterColor;

    const double aboveWater = (value - kWaterLevel) / (1 - kWaterLevel);
    if (aboveWater < kSandBand)
        return kSandColor;
    if (aboveWater < kGrassBand)
        return kGrassColor;
    if (aboveWater < kForestBand)
        return kForestColor;
    if (aboveWater < kRockBand)
        return kRockColor;
    return kSnowColor;
}
