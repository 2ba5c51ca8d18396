/*
 * Runs the interactive map window, from key press to drawn frame. The constructor builds one
 * random engine, hands it to the height and name generators and gives the displayer the heightmap
 * pointer once. start() loads the font and then loops over events, input, updates and drawing
 * until the window closes. Key commands change the generator or the view and then go through
 * updateHeightmapDisplay(), which carries the new state to the displayer, so a command that skips
 * it would leave an outdated picture.
 */
#include "sfmlFrontend.hpp"

#include "sfmlCompat.hpp"

#include <cstdint>
#include <ctime>
#include <iostream>

namespace
{
constexpr const char* kWindowTitle = "Varno";
constexpr unsigned int kBitsPerPixel = 32;
constexpr const char* kFontFile = "fonts/DejaVuSerif.ttf";
constexpr const char* kNamesFile = "data/names.txt";
constexpr int kNameGroupSize = 2;
constexpr double kRoughness = 0.45;
// Every land map goes into a fresh array, which the displayer keeps.
constexpr bool kFreshLandMapEachRefresh = true;
} // namespace

SFMLFrontend::SFMLFrontend(unsigned int screenSizeX, unsigned int screenSizeY) :
    screenSize(screenSizeX, screenSizeY)
{
    window = sfmlCompat::openWindow(screenSize, kBitsPerPixel, kWindowTitle, sf::ContextSettings());
    // Both generators take this engine's raw pointer, so it has to exist before them. The seed
    // counts whole seconds: two starts within the same second get the same one.
    mt = std::make_unique<std::mt19937>(static_cast<std::uint32_t>(std::time(nullptr)));
    heightmapGenerator = std::make_unique<HeightmapGenerator>(mt.get());
    mapDisplayer = std::make_unique<MapDisplayer>(screenSize, MAP_DISPLAY_TYPE_HEIGHTMAP);

    // Training reads the names file; the engine's first use is the first name.
    markovNames = std::make_unique<MarkovNames>(kNamesFile, kNameGroupSize, mt.get());
    mapDisplayer->setIslandName(markovNames->createName());
    landMapGenerator = std::make_unique<LandMapGenerator>();
    // The level is taken from the displayer, so land classification and display work with one
    // value.
    landMapGenerator->setWaterLevel(MapDisplayer::waterLevel);

    // The map is square and its side comes from the window width alone.
    dsMapSettings.size = static_cast<int>(screenSize.x);
    dsMapSettings.h = kRoughness;
    dsMapSettings.mapType = MAPTYPE_ISLAND;
    // setHeightmap() is called only here in the constructor. With false, createNewMap() would
    // switch to another array and the displayer would not be told.
    dsMapSettings.overwriteOldMap = true;
    // This lays down the starting grid only; the passes wait for the P, F or C key.
    heightmapGenerator->createNewMap(dsMapSettings);
    // With overwriteOldMap set every later map reuses this array.
    mapDisplayer->setHeightmap(heightmapGenerator->map);
}

// Events come before drawing, so a command shows in the frame of its own iteration. A close
// request still lets the current iteration run to its end, because isOpen() is tested only at the
// top.
void SFMLFrontend::start()
{
    loadFiles();
    while (window->isOpen())
    {
        handleEvents();
        if (focus)
            handleInput();
        update();
        draw();
    }
}

void SFMLFrontend::loadFiles()
{
    if (!sfmlCompat::loadFont(islandNameFont, kFontFile))
    {
        std::cout << "File \"" << kFontFile << "\" not found!" << std::endl;
        std::cout << "Check if you are running the program from the main project folder." << std::endl;
        // A missing font does not stop the program: start() goes on into its loop and the
        // displayer simply gets no font.
        return;
    }
    // The displayer receives the address of a member, so the font must stay in place while names
    // are drawn.
    mapDisplayer->setNamesFont(&islandNameFont);
}

void SFMLFrontend::handleEvents()
{
    // One command per iteration: later key presses of the same batch are dropped.
    bool handledKeyPressedEvent = false;
    sfmlCompat::WindowEvent event;
    while (sfmlCompat::pollEvent(*window, event))
    {
        switch (event.type)
        {
            case sfmlCompat::WindowEvent::Closed:
                window->close();
                break;
            case sfmlCompat::WindowEvent::KeyPressed:
                if (!handledKeyPressedEvent)
                {
                    // The flag is set before the key is looked up, so an unbound key also uses up
                    // the command of this iteration.
                    handledKeyPressedEvent = true;
                    handleKeyPress(event.key);
                }
                break;
            case sfmlCompat::WindowEvent::LostFocus:
                focus = false;
                break;
            case sfmlCompat::WindowEvent::GainedFocus:
                focus = true;
                break;
            default:
                break;
        }
    }
}

void SFMLFrontend::handleKeyPress(sf::Keyboard::Key code)
{
    switch (code)
    {
        case sf::Keyboard::Key::Escape:
            window->close();
            break;
        case sf::Keyboard::Key::N:
            heightmapGenerator->createNewMap(dsMapSettings);
            nameNewIsland();
            updateHeightmapDisplay();
            break;
        case sf::Keyboard::Key::P:
            // On a finished map pass() changes nothing, and the refresh just repeats the same
            // heights.
            heightmapGenerator->pass();
            updateHeightmapDisplay();
            break;
        case sf::Keyboard::Key::F:
            heightmapGenerator->finishMap();
            updateHeightmapDisplay();
            break;
        case sf::Keyboard::Key::C:
            // A finished map makes way for a new one, which is finished at once.
            if (heightmapGenerator->isMapDone())
            {
                heightmapGenerator->createNewMap(dsMapSettings);
                nameNewIsland();
            }
            // An unfinished map keeps its name and the heights computed so far; only its remaining
            // passes are run.
            heightmapGenerator->finishMap();
            updateHeightmapDisplay();
            break;
        case sf::Keyboard::Key::I:
            mapDisplayer->setSmoothingType(SMOOTHING_TYPE_INTERPOLATE);
            updateHeightmapDisplay();
            break;
        case sf::Keyboard::Key::A:
            mapDisplayer->setSmoothingType(SMOOTHING_TYPE_AVERAGE);
            updateHeightmapDisplay();
            break;
        case sf::Keyboard::Key::Num1:
            mapDisplayer->setMapDisplayType(MAP_DISPLAY_TYPE_HEIGHTMAP);
            updateHeightmapDisplay();
            break;
        case sf::Keyboard::Key::Num2:
            mapDisplayer->setMapDisplayType(MAP_DISPLAY_TYPE_SIMPLE_MAP);
            updateHeightmapDisplay();
            break;
        case sf::Keyboard::Key::Num3:
            mapDisplayer->setMapDisplayType(MAP_DISPLAY_TYPE_LAND_MAP);
            updateHeightmapDisplay();
            break;
        default:
            break;
    }
}

void SFMLFrontend::handleInput()
{
    // Hook for real-time input; every command arrives as an event instead.
}

void SFMLFrontend::update()
{
    // Hook for per-frame updates; nothing changes between commands.
}

void SFMLFrontend::draw()
{
    window->clear(sf::Color::Black);
    mapDisplayer->draw(window.get());
    window->display();
}

void SFMLFrontend::updateHeightmapDisplay()
{
    // New maps and passes both change the spacing, so it is sent on each refresh. A 1025-wide
    // island starts at 512 and one P brings it to 256.
    mapDisplayer->setHeightmapPassSize(heightmapGenerator->currentPassSettings.passSize);
    if (mapDisplayer->getMapDisplayType() == MAP_DISPLAY_TYPE_LAND_MAP)
    {
        // The land view paints land with the grey image and classifies the
        // normalised heights, so both are refreshed first.
        mapDisplayer->updateHeightmapDisplay();
        mapDisplayer->setLandMap(landMapGenerator->generateLandMap(mapDisplayer->normalizedHeightmap, screenSize.x,
                                                                   screenSize.y, kFreshLandMapEachRefresh));
    }
    mapDisplayer->updateDisplay();
}

void SFMLFrontend::nameNewIsland()
{
    // Called only beside createNewMap(), so P, F and the view keys keep the current name.
    mapDisplayer->setIslandName(markovNames->createName());
}
