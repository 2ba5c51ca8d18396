// Helpers any test program may use: a hash that pins every bit of a map or a
// view, a temporary directory, file reading, a descriptor that closes itself,
// capture of standard output and error, pixel access to RGBA buffers and
// images, and readable printing of colours.
#ifndef VARNO_TESTS_SUPPORT_TESTUTIL_HPP
#define VARNO_TESTS_SUPPORT_TESTUTIL_HPP

#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/Image.hpp>
#include <SFML/System/Vector2.hpp>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

namespace sf
{
// GoogleTest prints a failing colour as (r, g, b, a) instead of its bytes.
void PrintTo(const Color& colour, std::ostream* out);
} // namespace sf

namespace varno_test
{
// Throws std::runtime_error with the failed step and errno's text.
[[noreturn]] void throwSystemError(const std::string& what);

// 64-bit FNV-1a over raw bytes: the golden checksums are made with it.
std::uint64_t fnv1a(const void* data, std::size_t length);

// A fresh directory under the system's temporary directory, removed with
// everything in it when the object goes.
class TemporaryDirectory
{
public:
    TemporaryDirectory();
    ~TemporaryDirectory();
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

    const std::filesystem::path& path() const
    {
        return directory;
    }
    // Writes the file (relative to the directory) and returns its full path.
    std::string write(const std::string& relative, const std::string& content) const;

private:
    std::filesystem::path directory;
};

std::string readFile(const std::filesystem::path& path);

// A file descriptor, closed when the object goes or another takes its place.
class Descriptor
{
public:
    explicit Descriptor(int fd = -1);
    ~Descriptor();
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const;
    void reset(int other = -1);

private:
    int fd;
};

// What the action writes to standard output, or to standard error: the
// descriptor is pointed at a temporary file while the action runs.
std::string captureStdout(const std::function<void()>& action);
std::string captureStderr(const std::function<void()>& action);

constexpr std::size_t kBytesPerPixel = 4;

// The pixel at (x, y) of a row-major RGBA buffer of the given size.
sf::Color pixelAt(const std::uint8_t* pixels, sf::Vector2u size, unsigned int x, unsigned int y);
// The pixel at (x, y) of an image.
sf::Color pixelAt(const sf::Image& image, unsigned int x, unsigned int y);

// The first pixel, in row order, where two RGBA buffers of the given size
// differ; none when they are equal.
std::optional<sf::Vector2u> firstDifference(const std::uint8_t* a, const std::uint8_t* b, sf::Vector2u size);

// The first cell, in row order, where two maps of doubles differ in any bit
// (so 0.0 and -0.0 differ); none when every bit is equal.
std::optional<sf::Vector2u> firstDifferentBits(const double* a, const double* b, sf::Vector2u size);

} // namespace varno_test

#endif // VARNO_TESTS_SUPPORT_TESTUTIL_HPP
