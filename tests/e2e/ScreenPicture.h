#pragma once

// The pictures the tests' screen reader reads: a window's or the screen's pixels on an X display,
// or a screenshot file, and the areas of them a check asks about.
#include <X11/Xlib.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct Picture {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> rgb;  // three bytes a pixel, row by row

    const uint8_t* At(int32_t x, int32_t y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
};

struct Area {
    int32_t x = 0, y = 0, width = 0, height = 0;
};

// Says why on stderr and ends the program with status 2.
[[noreturn]] void Refuse(const std::string& why);

// WxH+X+Y, the offsets signed as ImageMagick takes them ("+-5" too); nullopt for another text.
std::optional<Area> ParseArea(const std::string& text);
// The area cut to a picture of the size, a zero width or height reaching its edge.
Area Clip(Area area, int32_t width, int32_t height);

class XConnection {
public:
    explicit XConnection(const char* name) : m_name(name ? name : "") {}
    ~XConnection();
    XConnection(const XConnection&) = delete;
    XConnection& operator=(const XConnection&) = delete;
    // The connection, opened at the first call; a display that cannot be reached ends the program.
    Display* Get();

private:
    std::string m_name;
    Display* m_display = nullptr;
};

// The source's pixels in the area (all of them without one): root, window:ID, placed:ID or a file.
Picture Read(XConnection& display, const std::string& source, const std::optional<Area>& area);
// The picture as a PNG file, or a raw PPM where the name ends in .ppm.
void WritePicture(const Picture& picture, const std::string& name);
