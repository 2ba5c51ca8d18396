#ifndef VARNO_MAPDISPLAY_HPP
#define VARNO_MAPDISPLAY_HPP

#include <SFML/Graphics.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

enum MapDisplayType
{
    MAP_DISPLAY_TYPE_HEIGHTMAP = 0,
    MAP_DISPLAY_TYPE_SIMPLE_MAP = 1,
    MAP_DISPLAY_TYPE_LAND_MAP = 2
};

enum SmoothingType
{
    SMOOTHING_TYPE_INTERPOLATE = 0,
    SMOOTHING_TYPE_AVERAGE = 1
};

// Turns a borrowed heightmap and land map into the three views: grey levels,
// terrain colours and land/sea. It keeps its own normalised copy of the
// heightmap (public, read by the caller for the land map), one image per view,
// one texture and sprite shared by the views, and the island name label.
// Images are rebuilt only on request (updateDisplay and the update calls).
class MapDisplayer
{
public:
    MapDisplayer(sf::Vector2u size, MapDisplayType mapDisplayType);

    MapDisplayer(const MapDisplayer&) = delete;
    MapDisplayer& operator=(const MapDisplayer&) = delete;

    // The water level on the normalised scale: the terrain view shows water
    // below it, and the frontend gives the land-map generator the same level.
    static constexpr double waterLevel = 0.45;

    void setMapDisplayType(MapDisplayType mapDisplayType);
    MapDisplayType getMapDisplayType() const;

    // Rebuilds the image of the current view and shows it.
    void updateDisplay();

    void setHeightmap(double* heightmap);
    void setHeightmapPassSize(int passSize);
    void setSmoothingType(SmoothingType smoothingType);
    // The font is used by pointer and must outlive the displayer.
    void setNamesFont(sf::Font* namesFont);
    // Sets the label and prints the name on its own line on standard output.
    void setIslandName(std::string islandName);
    void setLandMap(bool* landMap);

    void updateHeightmapDisplay();
    void updateSimpleMapDisplay();
    // Colours land with the grey image left by the last heightmap refresh; the
    // land map must come from that refresh's normalizedHeightmap.
    void updateLandMapDisplay();

    // Draws the current view: the sprite, and the label in the coloured views.
    void draw(sf::RenderWindow* window);

    // Read-only access for inspection. Each view's pixels are size.x * size.y
    // RGBA quadruplets in row-major order, as sf::Image::getPixelsPtr gives.
    const std::uint8_t* getHeightmapPixels() const;
    const std::uint8_t* getSimpleMapPixels() const;
    const std::uint8_t* getLandMapPixels() const;
    const sf::Text& getIslandNameText() const;
    // The label's font, or null while none has been set.
    const sf::Font* getNamesFont() const;
    SmoothingType getSmoothingType() const;

    // The normalised and smoothed heights of the last heightmap refresh, which
    // the frontend hands to the land map generator; owned by the displayer.
    double* normalizedHeightmap{nullptr};

private:
    // Steps of a refresh. buildHeightmapPixels normalises and smooths the
    // heights and leaves the grey view in heightmapPixels, and the terrain
    // view in terrainPixels unless that is null, without uploading either.
    void buildHeightmapPixels(std::uint8_t* terrainPixels = nullptr);
    void smoothNormalizedHeightmap();
    void showPixels(const std::vector<std::uint8_t>& pixels);
    // The terrain colour of one normalised height: the rule that the terrain
    // view's sweep applies through its band floors.
    sf::Color getSimpleMapColor(double value) const;

    std::unique_ptr<double[]> normalizedStorage;
    MapDisplayType mapDisplayType;
    SmoothingType smoothingType{SMOOTHING_TYPE_AVERAGE};
    double* heightmap{nullptr};
    bool* landMap{nullptr};
    int passSize{1};
    sf::Vector2u size;
    // One RGBA buffer per view, made once and rewritten by each refresh.
    std::vector<std::uint8_t> heightmapPixels;
    std::vector<std::uint8_t> simpleMapPixels;
    std::vector<std::uint8_t> landMapPixels;
    // The smoothed top and bottom rows of the row of blocks being smoothed.
    std::vector<double> blockRowTop;
    std::vector<double> blockRowBottom;
    sf::Texture displayTexture;
    sf::Sprite displaySprite{displayTexture};
    const sf::Font* namesFont{nullptr};
    // Made by the constructor: SFML 3 makes no text without a font.
    sf::Text islandNameText;
};

#endif // VARNO_MAPDISPLAY_HPP
