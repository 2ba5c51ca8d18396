/*
 * Formats colours, hashes raw bytes, manages temporary files and descriptors, captures a standard
 * stream and reads or compares pixel buffers. A capture ties several of these together: it makes a
 * temporary directory, points the stream's descriptor at a file in it, runs the action, restores
 * the descriptor and reads the file back. Redirection acts on the descriptor of the whole process,
 * so output from other threads lands in the capture too.
 */
#include "testUtil.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace fs = std::filesystem;

namespace sf
{
// Declared in Color's own namespace so that argument-dependent lookup finds it. The casts matter:
// the channels are 8-bit and would otherwise print as characters.
void PrintTo(const Color& colour, std::ostream* out)
{
    *out << '(' << static_cast<int>(colour.r) << ", " << static_cast<int>(colour.g) << ", "
         << static_cast<int>(colour.b) << ", " << static_cast<int>(colour.a) << ')';
}
} // namespace sf

namespace varno_test
{
namespace
{
constexpr std::uint64_t kFnvOffsetBasis = 14695981039346656037ULL;
constexpr std::uint64_t kFnvPrime = 1099511628211ULL;

// Everything written so far goes out before a descriptor is redirected or
// put back, so that it lands where it was written to.
void flushOutput()
{
    // The C++ streams go first: while they are synchronised with C stdio, their text passes into
    // its buffers, which fflush(nullptr) then empties.
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
}

// Points the descriptor of a standard stream at a file for as long as the
// object lives.
class Redirection
{
public:
    Redirection(std::FILE* stream, const std::string& file) :
        fd(fileno(stream)),
        saved(dup(fd))
    {
        if (saved.get() < 0)
            throwSystemError("dup");
        std::FILE* target = std::fopen(file.c_str(), "wb");
        if (target == nullptr)
            throwSystemError("fopen " + file);
        flushOutput();
        const bool redirected = dup2(fileno(target), fd) >= 0;
        // After dup2 the descriptor refers to the open file by itself, so closing the stream here
        // does not end the redirection.
        std::fclose(target);
        if (!redirected)
            throwSystemError("redirecting descriptor " + std::to_string(fd) + " to " + file);
    }
    ~Redirection()
    {
        flushOutput();
        dup2(saved.get(), fd);
    }
    Redirection(const Redirection&) = delete;
    Redirection& operator=(const Redirection&) = delete;

private:
    // Declared before saved, because members are initialised in this order and saved duplicates
    // fd.
    const int fd;
    Descriptor saved;
};

std::string captureStream(std::FILE* stream, const std::function<void()>& action)
{
    const TemporaryDirectory directory;
    const std::string file = directory.write("captured", "");
    {
        // The inner block ends the redirection before the file is read, which flushes the last
        // buffered text into it. If the action throws, the destructor still restores the stream.
        const Redirection redirection(stream, file);
        action();
    }
    return readFile(file);
}
} // namespace

void throwSystemError(const std::string& what)
{
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

std::uint64_t fnv1a(const void* data, std::size_t length)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::uint64_t hash = kFnvOffsetBasis;
    for (std::size_t i = 0; i < length; ++i)
    {
        // XOR before multiply is what makes this FNV-1a; swapping the two changes every hash. The
        // product wraps modulo 2^64, and a length of 0 returns the offset basis.
        hash ^= bytes[i];
        hash *= kFnvPrime;
    }
    return hash;
}

TemporaryDirectory::TemporaryDirectory()
{
#if defined(_WIN32)
    // Windows' C library has no mkdtemp. Making the directory fails on a name
    // that exists, so a random name taken this way is as much our own.
    constexpr int kAttempts = 100;
    std::random_device entropy;
    for (int attempt = 0; attempt < kAttempts; ++attempt)
    {
        const fs::path candidate = fs::temp_directory_path() / ("varno-test-" + std::to_string(entropy()));
        if (fs::create_directory(candidate))
        {
            directory = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot make a temporary directory in " + fs::temp_directory_path().string());
#else
    std::string pattern = (fs::temp_directory_path() / "varno-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, so the buffer must be writable and the path is taken from
    // it afterwards.
    if (mkdtemp(pattern.data()) == nullptr)
        throwSystemError("mkdtemp");
    directory = pattern;
#endif
}

TemporaryDirectory::~TemporaryDirectory()
{
    // With an error code, a failed removal is ignored instead of throwing out of the destructor.
    std::error_code ignored;
    fs::remove_all(directory, ignored);
}

std::string TemporaryDirectory::write(const std::string& relative, const std::string& content) const
{
    const fs::path file = directory / relative;
    std::ofstream out(file, std::ios::binary);
    out << content;
    // Flushing before the test brings out errors of buffered writes, which the stream's destructor
    // would swallow. A missing parent folder also ends here, as ofstream creates none.
    if (!out.flush())
        throw std::runtime_error("cannot write " + file.string());
    return file.string();
}

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

Descriptor::Descriptor(int fd) :
    fd(fd)
{
}

Descriptor::~Descriptor()
{
    reset();
}

int Descriptor::get() const
{
    return fd;
}

void Descriptor::reset(int other)
{
    // A negative value means no descriptor is held. After reset() fd is -1, so the destructor does
    // not close it twice.
    if (fd >= 0)
        close(fd);
    fd = other;
}

std::string captureStdout(const std::function<void()>& action)
{
    return captureStream(stdout, action);
}

std::string captureStderr(const std::function<void()>& action)
{
    return captureStream(stderr, action);
}

sf::Color pixelAt(const std::uint8_t* pixels, sf::Vector2u size, unsigned int x, unsigned int y)
{
    // For a width of 10, pixel (3, 2) starts at byte (10 * 2 + 3) * 4 = 92. The coordinates are
    // not checked; the caller keeps them inside the size.
    const std::uint8_t* p = pixels + (static_cast<std::size_t>(size.x) * y + x) * kBytesPerPixel;
    return sf::Color(p[0], p[1], p[2], p[3]);
}

sf::Color pixelAt(const sf::Image& image, unsigned int x, unsigned int y)
{
    return pixelAt(image.getPixelsPtr(), image.getSize(), x, y);
}

std::optional<sf::Vector2u> firstDifference(const std::uint8_t* a, const std::uint8_t* b, sf::Vector2u size)
{
    for (unsigned int y = 0; y < size.y; ++y)
        for (unsigned int x = 0; x < size.x; ++x)
        {
            const std::size_t at = (static_cast<std::size_t>(size.x) * y + x) * kBytesPerPixel;
            if (std::memcmp(a + at, b + at, kBytesPerPixel) != 0)
                return sf::Vector2u(x, y);
        }
    return std::nullopt;
}

std::optional<sf::Vector2u> firstDifferentBits(const double* a, const double* b, sf::Vector2u size)
{
    for (unsigned int y = 0; y < size.y; ++y)
        for (unsigned int x = 0; x < size.x; ++x)
        {
            const std::size_t at = static_cast<std::size_t>(size.x) * y + x;
            // Comparing bytes also makes NaNs with identical bits equal, which == would not. Here
            // the offset counts doubles, not bytes.
            if (std::memcmp(a + at, b + at, sizeof(double)) != 0)
                return sf::Vector2u(x, y);
        }
    return std::nullopt;
}

} // namespace varno_test
