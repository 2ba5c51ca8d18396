#ifndef VARNO_SFMLFRONTEND_HPP
#define VARNO_SFMLFRONTEND_HPP

#include <SFML/Graphics.hpp>

#include <memory>
#include <random>

#include "diamondsquare.hpp"
#include "landMap.hpp"
#include "mapDisplay.hpp"
#include "markovNames.hpp"

// The program's window and main loop. Builds the shared random engine and
// every component, then turns key presses into generator and displayer calls:
// at most one command per iteration of the loop. The frontend owns every
// component for the whole run.
//
// The constructor throws std::invalid_argument when the names file cannot be
// read; the window is closed again by then.
class SFMLFrontend
{
public:
    SFMLFrontend(unsigned int screenSizeX, unsigned int screenSizeY);

    SFMLFrontend(const SFMLFrontend&) = delete;
    SFMLFrontend& operator=(const SFMLFrontend&) = delete;

    // Runs the main loop until the window is closed.
    void start();

private:
    void loadFiles();
    void handleEvents();
    void handleKeyPress(sf::Keyboard::Key code);
    // Empty hooks of the main loop, for real-time input (called only while
    // the window has focus) and per-frame updates: every command arrives as
    // a key event and nothing changes between commands.
    void handleInput();
    void update();
    void draw();
    void updateHeightmapDisplay();
    void nameNewIsland();

    sf::Vector2u screenSize;
    std::unique_ptr<sf::RenderWindow> window;
    std::unique_ptr<std::mt19937> mt;
    sf::Font islandNameFont;
    // Whether the window has keyboard focus; gates handleInput alone.
    bool focus{false};
    DiamondSquareMapSettings dsMapSettings{};
    std::unique_ptr<HeightmapGenerator> heightmapGenerator;
    std::unique_ptr<MapDisplayer> mapDisplayer;
    std::unique_ptr<MarkovNames> markovNames;
    std::unique_ptr<LandMapGenerator> landMapGenerator;
};

#endif // VARNO_SFMLFRONTEND_HPP
