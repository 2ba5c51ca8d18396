#ifndef VARNO_LANDMAP_HPP
#define VARNO_LANDMAP_HPP

#include <cstddef>
#include <cstdint>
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

    // overwriteOldMap true: the result goes into a fresh array (the opposite
    // of the flag's sense in DiamondSquareMapSettings). False: the previous
    // array is rewritten (reallocated if the size differs).
    // heightmap holds width x height cells, row-major.
    bool* generateLandMap(double* heightmap, unsigned int width, unsigned int height, bool overwriteOldMap);

    // The array the last generateLandMap returned.
    bool* landMap{nullptr};

private:
    // Where the sweeps still have work: cells a march made sea ahead of the
    // sweep extend the current sweep, those behind it open the next one.
    struct PendingSea
    {
        std::size_t sweepEnd;
        std::size_t nextBegin;
        std::size_t nextEnd;
    };

    bool spreadFrom(unsigned int x, unsigned int y, unsigned int width, unsigned int height, std::uint8_t* cellStates,
                    PendingSea* pending);

    double waterLevel{0.0};
    // Set by setWaterLevel: the next generateLandMap allocates whatever its
    // overwriteOldMap says.
    bool firstMap{true};

    // landMap points into currentMap; previousMap is the array the call
    // before returned, kept alive until the next call has returned.
    std::unique_ptr<bool[]> currentMap;
    std::unique_ptr<bool[]> previousMap;
    unsigned int currentWidth{0};
    unsigned int currentHeight{0};
};

#endif // VARNO_LANDMAP_HPP
