#ifndef VARNO_SFMLCOMPAT_HPP
#define VARNO_SFMLCOMPAT_HPP

#include <SFML/Graphics.hpp>

#include <cstdint>
#include <memory>
#include <string>

#if SFML_VERSION_MAJOR >= 3
#include <optional>
#endif

// The few calls that SFML 2.5/2.6 and SFML 3 spell differently, each behind
// one name with the same behaviour on both. Everything else in Varno uses the
// API the two share (std::uint8_t pixels, sf::Keyboard::Key::P, ...).
namespace sfmlCompat
{
// The events the main loop acts on, in the same terms on every version.
struct WindowEvent
{
    enum Type
    {
        Other,
        Closed,
        KeyPressed,
        LostFocus,
        GainedFocus
    };

    Type type{Other};
    sf::Keyboard::Key key{sf::Keyboard::Key::Unknown};
};

inline sf::VideoMode videoMode(sf::Vector2u size, unsigned int bitsPerPixel = 32)
{
#if SFML_VERSION_MAJOR >= 3
    return sf::VideoMode(size, bitsPerPixel);
#else
    return sf::VideoMode(size.x, size.y, bitsPerPixel);
#endif
}

// A window of the given size, centred on the screen, with the default style.
inline std::unique_ptr<sf::RenderWindow> openWindow(sf::Vector2u size, unsigned int bitsPerPixel,
                                                    const sf::String& title, const sf::ContextSettings& settings)
{
#if SFML_VERSION_MAJOR >= 3
    return std::make_unique<sf::RenderWindow>(videoMode(size, bitsPerPixel), title, sf::Style::Default,
                                              sf::State::Windowed, settings);
#else
    return std::make_unique<sf::RenderWindow>(videoMode(size, bitsPerPixel), title, sf::Style::Default, settings);
#endif
}

// Takes the next pending event off the window's queue; false when it is empty.
inline bool pollEvent(sf::Window& window, WindowEvent& event)
{
    event = WindowEvent();
#if SFML_VERSION_MAJOR >= 3
    const std::optional<sf::Event> polled = window.pollEvent();
    if (!polled)
        return false;
    if (polled->is<sf::Event::Closed>())
        event.type = WindowEvent::Closed;
    else if (const auto* keyPressed = polled->getIf<sf::Event::KeyPressed>())
    {
        event.type = WindowEvent::KeyPressed;
        event.key = keyPressed->code;
    }
    else if (polled->is<sf::Event::FocusLost>())
        event.type = WindowEvent::LostFocus;
    else if (polled->is<sf::Event::FocusGained>())
        event.type = WindowEvent::GainedFocus;
#else
    sf::Event polled;
    if (!window.pollEvent(polled))
        return false;
    switch (polled.type)
    {
        case sf::Event::Closed:
            event.type = WindowEvent::Closed;
            break;
        case sf::Event::KeyPressed:
            event.type = WindowEvent::KeyPressed;
            event.key = polled.key.code;
            break;
        case sf::Event::LostFocus:
            event.type = WindowEvent::LostFocus;
            break;
        case sf::Event::GainedFocus:
            event.type = WindowEvent::GainedFocus;
            break;
        default:
            break;
    }
#endif
    return true;
}

inline bool loadFont(sf::Font& font, const std::string& fileName)
{
#if SFML_VERSION_MAJOR >= 3
    return font.openFromFile(fileName);
#else
    return font.loadFromFile(fileName);
#endif
}

// Gives the texture the size, with undefined contents; false on failure.
inline bool createTexture(sf::Texture& texture, sf::Vector2u size)
{
#if SFML_VERSION_MAJOR >= 3
    return texture.resize(size);
#else
    return texture.create(size.x, size.y);
#endif
}

// An image of the size holding a copy of the RGBA pixels, row by row.
inline sf::Image imageOf(sf::Vector2u size, const std::uint8_t* pixels)
{
#if SFML_VERSION_MAJOR >= 3
    return sf::Image(size, pixels);
#else
    sf::Image image;
    image.create(size.x, size.y, pixels);
    return image;
#endif
}

// SFML 3 makes no text without a font. This one is empty and shows nothing
// until a real font is set.
inline const sf::Font& emptyFont()
{
    static const sf::Font font;
    return font;
}

inline sf::Text makeText()
{
#if SFML_VERSION_MAJOR >= 3
    return sf::Text(emptyFont());
#else
    return sf::Text();
#endif
}
} // namespace sfmlCompat

#endif // VARNO_SFMLCOMPAT_HPP
