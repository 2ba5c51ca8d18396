#ifndef VARNO_DIAMONDSQUARE_HPP
#define VARNO_DIAMONDSQUARE_HPP

#include "randomDraws.hpp"

#include <memory>
#include <random>
#include <vector>

// Starting grid of a new map: open land (corners only), one island (a raised
// centre among low sides) or an archipelago (a finer 9 x 9 starting lattice).
enum DiamondSquareMapType
{
    MAPTYPE_LAND = 0,
    MAPTYPE_ISLAND = 1,
    MAPTYPE_ARCHIPELAGO = 2
};

// Settings of one map. With overwriteOldMap true every new map after the
// first is written into the array the generator already holds.
struct DiamondSquareMapSettings
{
    int size;
    double h;
    DiamondSquareMapType mapType;
    bool overwriteOldMap;
};

// State of the running pass sequence.
struct PassSettings
{
    double* map;
    double displacementModifier;
    int passSize;
    int mapSize;
};

// Grows a size x size heightmap with the diamond-square algorithm, one pass
// at a time. Deviates come from the borrowed engine, in a fixed cell order,
// so the same seed gives the same map. createNewMap must come before pass and
// finishMap.
//
// The generator owns every array it allocates. The array behind map stays
// valid until the generator is destroyed, also after a later createNewMap
// with overwriteOldMap false has replaced it.
class HeightmapGenerator
{
public:
    explicit HeightmapGenerator(std::mt19937* mt);
    ~HeightmapGenerator();

    HeightmapGenerator(const HeightmapGenerator&) = delete;
    HeightmapGenerator& operator=(const HeightmapGenerator&) = delete;

    void createNewMap(DiamondSquareMapSettings settings);
    void pass();
    void finishMap();
    bool isMapDone() const;

    // Rescales the generator's own array to [0, 1]; a flat map becomes all 0.
    void normalizeMap();

    // The running pass sequence; the frontend reads its passSize for the
    // display's block smoothing.
    PassSettings currentPassSettings{nullptr, 1.0, 0, 0};
    // The heightmap of the last createNewMap, row-major; the displayer reads it.
    double* map{nullptr};

private:
    void passDiamondSquare(PassSettings* settings);
    double drand();
    static void fillSidesWith(double* map, double cornerValue, int size);

    // The settings of the last createNewMap; every pass reads its h.
    DiamondSquareMapSettings currentMapSettings{0, 0.0, MAPTYPE_LAND, true};
    // Records that createNewMap has run; nothing reads it (the contract above
    // makes createNewMap come first instead).
    bool mapInitialized{false};
    // Makes the first createNewMap allocate whatever overwriteOldMap says.
    bool firstMap{true};
    std::mt19937* mt;
    // The heights' deviates, never reset: a new map goes on with the next one.
    std::unique_ptr<NormalDeviates> stdDist;
    std::vector<std::unique_ptr<double[]>> ownedMaps;
};

// The displacement of one pass of even passSize over a map whose displaced
// cells (diamond centres, then the squares' edge midpoints) already hold their
// deviates, as the generator's passes store them: each becomes its deviate
// times displacementModifier plus the average of its neighbours inside the
// map, as if displaced one by one in the order of their deviates.
void displaceDrawnCells(double* map, int mapSize, int passSize, double displacementModifier);

#endif // VARNO_DIAMONDSQUARE_HPP
