#include "landMap.hpp"

#include <cstddef>

namespace
{
// The four march directions, in the order the sea spreads: left, up, right, down.
constexpr int kDirectionCount = 4;
constexpr int kChangeX[kDirectionCount] = {-1, 0, 1, 0};
constexpr int kChangeY[kDirectionCount] = {0, -1, 0, 1};

// NaN compares false, so a height that is not a number is never below sea.
bool isAtOrBelow(double height, double level)
{
    return height <= level;
}

bool isBorderCell(unsigned int x, unsigned int y, unsigned int width, unsigned int height)
{
    return x == 0 || y == 0 || x == width - 1 || y == height - 1;
}
} // namespace

LandMapGenerator::LandMapGenerator()
    : landMap(nullptr)
    , waterLevel(0.0)
    , firstMap(true)
    , currentWidth(0)
    , currentHeight(0)
{
}

void LandMapGenerator::setWaterLevel(double waterLevel)
{
    this->waterLevel = waterLevel;
    firstMap = true;
}

bool* LandMapGenerator::generateLandMap(double* heightmap, unsigned int width,
                                        unsigned int height, bool overwriteOldMap)
{
    const std::size_t cellCount = static_cast<std::size_t>(width) * height;

    std::unique_ptr<bool[]> belowSeaLevelMap(new bool[cellCount]);
    for (std::size_t i = 0; i < cellCount; ++i)
        belowSeaLevelMap[i] = isAtOrBelow(heightmap[i], waterLevel);

    // A reused array must have this call's shape; otherwise it gets a new one.
    const bool sameShape = currentMap && width == currentWidth && height == currentHeight;
    if (firstMap || overwriteOldMap || !sameShape)
    {
        // The array the last call returned stays readable until this call has
        // returned and its holder has taken the new pointer.
        previousMap = std::move(currentMap);
        currentMap.reset(new bool[cellCount]);
        currentWidth = width;
        currentHeight = height;
    }
    else
    {
        previousMap.reset();
    }
    landMap = currentMap.get();
    firstMap = false;

    for (std::size_t i = 0; i < cellCount; ++i)
    {
        const unsigned int x = static_cast<unsigned int>(i % width);
        const unsigned int y = static_cast<unsigned int>(i / width);
        landMap[i] = !(isBorderCell(x, y, width, height) && belowSeaLevelMap[i]);
    }

    bool foundSea;
    do
    {
        foundSea = false;
        for (std::size_t i = 0; i < cellCount; ++i)
        {
            if (landMap[i])
                continue;
            const unsigned int x = static_cast<unsigned int>(i % width);
            const unsigned int y = static_cast<unsigned int>(i / width);
            if (spreadFrom(x, y, width, height, belowSeaLevelMap.get(), landMap))
                foundSea = true;
        }
    } while (foundSea);

    return landMap;
}

bool LandMapGenerator::spreadFrom(unsigned int x, unsigned int y, unsigned int width,
                                  unsigned int height, bool* belowSeaLevelMap, bool* landMap)
{
    bool foundSea = false;
    for (int direction = 0; direction < kDirectionCount; ++direction)
    {
        const long long changeX = kChangeX[direction];
        const long long changeY = kChangeY[direction];
        long long spreadX = static_cast<long long>(x) + changeX;
        long long spreadY = static_cast<long long>(y) + changeY;
        while (spreadX >= 0 && spreadX < width && spreadY >= 0 && spreadY < height)
        {
            const std::size_t index = static_cast<std::size_t>(spreadX)
                                      + static_cast<std::size_t>(spreadY) * width;
            if (!belowSeaLevelMap[index] || !landMap[index])
                break;
            foundSea = true;
            landMap[index] = false;
            spreadX += changeX;
            spreadY += changeY;
        }
    }
    return foundSea;
}
