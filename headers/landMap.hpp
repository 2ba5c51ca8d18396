#ifndef VARNO_LANDMAP_HPP
#define VARNO_LANDMAP_HPP

#include <memory>

// Classifies each cell of a row-major heightmap as land (true) or sea (false).
// Sea is every cell at or below the water level that is joined to such a
// border cell through left, right, upper and lower neighbours; everything
// else, enclosed low basins included, is land. setWaterLevel comes first.
//
// The generator owns its land maps. The array returned by a call stays valid
// until the call after it has returned; older arrays are released.
class LandMapGenerator
{
public:
    LandMapGenerator();

    LandMapGenerator(const LandMapGenerator&) = delete;
    LandMapGenerator& operator=(const LandMapGenerator&) = delete;

    // Stores the level and makes the next generateLandMap allocate afresh.
    void setWaterLevel(double waterLevel);

    // overwriteOldMap true: the result goes into a fresh array.
    // False: the previous array is rewritten (reallocated if the size differs).
    bool* generateLandMap(double* heightmap, unsigned int width, unsigned int height,
                          bool overwriteOldMap);

    bool* landMap;

private:
    bool spreadFrom(unsigned int x, unsigned int y, unsigned int width, unsigned int height,
                    bool* belowSeaLevelMap, bool* landMap);

    double waterLevel;
    bool firstMap;

    // landMap points into currentMap; previousMap is the array the call
    // before returned, kept alive until the next call has returned.
    std::unique_ptr<bool[]> currentMap;
    std::unique_ptr<bool[]> previousMap;
    unsigned int currentWidth;
    unsigned int currentHeight;
};

#endif // VARNO_LANDMAP_HPP
