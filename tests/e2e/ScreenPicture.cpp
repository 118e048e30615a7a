/*
 * Reads pictures as RGB bytes, three per pixel, from an X display or from a PPM or PNG file,
 * optionally crops them to an area, and writes them as PPM or PNG. Read picks the source from its
 * text: "root" reads the default screen, "window:" and "placed:" read one window by id, and
 * anything else is a file name. Requested areas are cut down to the bounds of what is read before
 * pixels are copied. XConnection opens the display only on its first Get, and every failure ends
 * the process through Refuse with status 2 instead of returning.
 */
#include "ScreenPicture.h"

#include <X11/Xutil.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

// std::exit does not destroy automatic objects, though it flushes and closes open C streams, so a
// half-written ".part" file stays behind.
[[noreturn]] void Refuse(const std::string& why)
{
    std::fprintf(stderr, "kostrel_screen: %s\n", why.c_str());
    std::exit(2);
}

// Accepts exactly WxH followed by a signed X and Y, such as "200x100-5+30" giving width 200,
// height 100, x -5, y 30; %n counts the characters consumed, so trailing text is refused. A zero
// width or height is allowed and means "to the edge" in Clip.
std::optional<Area> ParseArea(const std::string& text)
{
    Area area;
    char sign1 = 0, sign2 = 0;
    int used = 0;
    if (std::sscanf(text.c_str(), "%dx%d%c%d%c%d%n", &area.width, &area.height, &sign1, &area.x, &sign2, &area.y,
                    &used) != 6 || used != static_cast<int>(text.size()) || (sign1 != '+' && sign1 != '-') ||
        (sign2 != '+' && sign2 != '-') || area.width < 0 || area.height < 0)
        return std::nullopt;
    // The sign is read as its own character, so it is applied here.
    if (sign1 == '-')
        area.x = -area.x;
    if (sign2 == '-')
        area.y = -area.y;
    return area;
}

// Zero width or height reaches the right or bottom edge, and the sum is taken in 64 bits so a
// large x plus width cannot overflow. On a 100x50 source, 50x50-20+0 gives right 30, x 0, width
// 30, height 50; 10x10+200+0 gives x 100 and width 0.
Area Clip(Area area, int32_t width, int32_t height)
{
    const int32_t right = area.width == 0 ? width : std::min<int64_t>(int64_t{area.x} + area.width, width);
    const int32_t bottom = area.height == 0 ? height : std::min<int64_t>(int64_t{area.y} + area.height, height);
    area.x = std::clamp(area.x, 0, width);
    area.y = std::clamp(area.y, 0, height);
    area.width = std::max(0, right - area.x);
    area.height = std::max(0, bottom - area.y);
    return area;
}

XConnection::~XConnection()
{
    if (m_display)
        XCloseDisplay(m_display);
}

Display* XConnection::Get()
{
    if (!m_display) {
        // An empty name passes null, so Xlib uses the DISPLAY environment variable.
        m_display = XOpenDisplay(m_name.empty() ? nullptr : m_name.c_str());
        if (!m_display)
            Refuse("no display " + m_name);
        // X errors arrive asynchronously, so they are reported by this handler, which exits; its
        // return is never reached.
        XSetErrorHandler([](Display*, XErrorEvent* error) {
            // A window that went while it was read: the script asks again or fails its step.
            std::fprintf(stderr, "kostrel_screen: X error %d\n", error->error_code);
            std::exit(2);
            return 0;
        });
    }
    return m_display;
}

namespace {

// Counts the trailing zero bits of a mask, the shift that brings the channel down to bit 0: 0xFF00
// gives 8, and a zero mask gives 0.
int32_t ChannelShift(unsigned long mask)
{
    int32_t shift = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

// Copies an X image into the picture at (left, top).
void CopyImage(XImage* image, Picture& picture, int32_t left, int32_t top)
{
    // The fast path takes 32-bit little-endian pixels whose bytes run blue, green, red; any other
    // layout goes through XGetPixel and the masks. The caller must give a picture with room for
    // the whole image at (left, top).
    const int32_t red = ChannelShift(image->red_mask), green = ChannelShift(image->green_mask),
                  blue = ChannelShift(image->blue_mask);
    const bool direct = image->bits_per_pixel == 32 && image->byte_order == LSBFirst && image->red_mask == 0xFF0000 &&
                        image->green_mask == 0xFF00 && image->blue_mask == 0xFF;
    for (int32_t y = 0; y < image->height; ++y) {
        uint8_t* out = &picture.rgb[(static_cast<size_t>(top + y) * picture.width + left) * 3];
        // Rows advance by bytes_per_line, which can include padding beyond width times four.
        const auto* row = reinterpret_cast<const uint8_t*>(image->data + static_cast<size_t>(y) * image->bytes_per_line);
        for (int32_t x = 0; x < image->width; ++x, out += 3) {
            if (direct) {
                out[0] = row[x * 4 + 2];
                out[1] = row[x * 4 + 1];
                out[2] = row[x * 4];
            } else {
                const unsigned long pixel = XGetPixel(image, x, y);
                out[0] = static_cast<uint8_t>((pixel & image->red_mask) >> red);
                out[1] = static_cast<uint8_t>((pixel & image->green_mask) >> green);
                out[2] = static_cast<uint8_t>((pixel & image->blue_mask) >> blue);
            }
        }
    }
}

// Reads the area of a drawable, whose size is given, into a picture of the area's size.
Picture ReadDrawable(Display* display, Drawable drawable, Area area)
{
    Picture picture;
    picture.width = area.width;
    picture.height = area.height;
    picture.rgb.assign(static_cast<size_t>(area.width) * area.height * 3, 0);
    // An empty area returns a black picture without asking the server; callers pass an area
    // already inside the drawable.
    if (area.width == 0 || area.height == 0)
        return picture;
    XImage* image = XGetImage(display, drawable, area.x, area.y, area.width, area.height, AllPlanes, ZPixmap);
    if (!image)
        Refuse("the display gave no pixels");
    CopyImage(image, picture, 0, 0);
    XDestroyImage(image);
    return picture;
}

// x and y are root coordinates and can be negative when the window reaches past the screen's left
// or top.
struct WindowPlace {
    int32_t x = 0, y = 0, width = 0, height = 0;  // the window's inside, on the screen
    int32_t screenWidth = 0, screenHeight = 0;
};

WindowPlace PlaceOf(Display* display, Window window)
{
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes))
        Refuse("no such window");
    // An unmapped window has no pixels to read, so it is refused.
    if (attributes.map_state != IsViewable)
        Refuse("the window is not shown");
    Window child;
    WindowPlace place;
    // Maps the window's origin into root coordinates through all its parents.
    XTranslateCoordinates(display, window, attributes.root, 0, 0, &place.x, &place.y, &child);
    place.width = attributes.width;
    place.height = attributes.height;
    place.screenWidth = WidthOfScreen(attributes.screen);
    place.screenHeight = HeightOfScreen(attributes.screen);
    return place;
}

// The window's own pixels in the area of its inside (all of it without an area); the server gives
// only what is on the screen, the rest stays black.
Picture ReadWindow(Display* display, Window window, const std::optional<Area>& wanted)
{
    const WindowPlace place = PlaceOf(display, window);
    const Area area = Clip(wanted.value_or(Area{}), place.width, place.height);
    // shown is the part of the area that lies on the screen, in window coordinates. For a window
    // at x -30 on a 1920-wide screen and area x 0, width 100: shown.x is 30 and its width is
    // min(100, 1950) - 30 = 70, so the first 30 columns stay black.
    Area shown{std::max(area.x, -place.x), std::max(area.y, -place.y), 0, 0};
    shown.width = std::min(area.x + area.width, place.screenWidth - place.x) - shown.x;
    shown.height = std::min(area.y + area.height, place.screenHeight - place.y) - shown.y;
    Picture picture;
    picture.width = area.width;
    picture.height = area.height;
    picture.rgb.assign(static_cast<size_t>(area.width) * area.height * 3, 0);
    if (shown.width > 0 && shown.height > 0) {
        const Picture part = ReadDrawable(display, window, shown);
        // Each row read lands offset by how far shown starts inside the area.
        for (int32_t y = 0; y < part.height; ++y)
            std::memcpy(&picture.rgb[(static_cast<size_t>(shown.y - area.y + y) * picture.width + shown.x - area.x) * 3],
                        part.At(0, y), static_cast<size_t>(part.width) * 3);
    }
    return picture;
}

// The window's own pixels at its place on a black picture of the screen, read where the area asks.
Picture ReadPlaced(Display* display, Window window, const std::optional<Area>& wanted)
{
    const WindowPlace place = PlaceOf(display, window);
    const Area area = Clip(wanted.value_or(Area{}), place.screenWidth, place.screenHeight);
    Picture picture;
    picture.width = area.width;
    picture.height = area.height;
    picture.rgb.assign(static_cast<size_t>(area.width) * area.height * 3, 0);
    // inside is the screen area expressed in the window's coordinates, and cut is its part within
    // the window. Window at (100,50), 300x200, whole 1920x1080 screen: inside starts at
    // (-100,-50), cut is 300x200 at (0,0), copied to (100,50).
    const Area inside{area.x - place.x, area.y - place.y, area.width, area.height};
    const Area cut = Clip(inside, place.width, place.height);
    if (cut.width > 0 && cut.height > 0 && inside.width > 0 && inside.height > 0) {
        const Picture part = ReadWindow(display, window, cut);
        for (int32_t y = 0; y < part.height; ++y)
            std::memcpy(&picture.rgb[(static_cast<size_t>(cut.y - inside.y + y) * picture.width + cut.x - inside.x) * 3],
                        part.At(0, y), static_cast<size_t>(part.width) * 3);
    }
    return picture;
}

Picture ReadPpm(FILE* file, const std::string& name)
{
    Picture picture;
    int maximum = 0;
    // Only binary P6 with 255 as maximum is read; the fgetc consumes the single whitespace byte
    // that ends the header. The 65536 bound keeps the buffer size within reason.
    if (std::fscanf(file, "P6 %d %d %d", &picture.width, &picture.height, &maximum) != 3 || maximum != 255 ||
        picture.width <= 0 || picture.height <= 0 || picture.width > 65536 || picture.height > 65536 ||
        std::fgetc(file) == EOF)
        Refuse(name + " is no picture of 8-bit channels");
    picture.rgb.resize(static_cast<size_t>(picture.width) * picture.height * 3);
    if (std::fread(picture.rgb.data(), 1, picture.rgb.size(), file) != picture.rgb.size())
        Refuse(name + " is cut short");
    return picture;
}

Picture ReadPng(FILE* file, const std::string& name)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_stdio(&image, file))
        Refuse(name + ": " + image.message);
    // The same bound as a PPM's: a header's size is not believed beyond any screen's.
    if (image.width == 0 || image.height == 0 || image.width > 65536 || image.height > 65536) {
        png_image_free(&image);
        Refuse(name + " is no picture of a screen's size");
    }
    // Set after the header is read, so libpng converts any PNG to 8-bit RGB, and PNG_IMAGE_SIZE
    // then gives width times height times three.
    image.format = PNG_FORMAT_RGB;
    Picture picture;
    picture.width = static_cast<int32_t>(image.width);
    picture.height = static_cast<int32_t>(image.height);
    picture.rgb.resize(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means rows packed with no gap.
    if (!png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr))
        Refuse(name + ": " + image.message);
    return picture;
}

Picture ReadFile(const std::string& name)
{
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(name.c_str(), "rb"), std::fclose);
    if (!file)
        Refuse("cannot open " + name);
    // The first byte is peeked and put back: 'P' means PPM, anything else is handed to libpng,
    // which checks its own signature, as it does for an empty file.
    const int first = std::fgetc(file.get());
    std::ungetc(first, file.get());
    return first == 'P' ? ReadPpm(file.get(), name) : ReadPng(file.get(), name);
}

Picture Crop(const Picture& whole, const std::optional<Area>& wanted)
{
    // Without an area the whole picture is returned as it is; with one, rows of the clipped area
    // are copied.
    if (!wanted)
        return whole;
    const Area area = Clip(*wanted, whole.width, whole.height);
    Picture picture;
    picture.width = area.width;
    picture.height = area.height;
    picture.rgb.resize(static_cast<size_t>(area.width) * area.height * 3);
    for (int32_t y = 0; y < area.height; ++y)
        std::memcpy(&picture.rgb[static_cast<size_t>(y) * area.width * 3], whole.At(area.x, area.y + y),
                    static_cast<size_t>(area.width) * 3);
    return picture;
}

Window WindowId(const std::string& text)
{
    char* end = nullptr;
    // Base 0 accepts decimal, "0x" hexadecimal and leading-zero octal; empty text, trailing
    // characters and zero are refused.
    const unsigned long id = std::strtoul(text.c_str(), &end, 0);
    if (!*text.c_str() || *end || id == 0)
        Refuse("no window id: " + text);
    return static_cast<Window>(id);
}

}  // namespace

Picture Read(XConnection& display, const std::string& source, const std::optional<Area>& area)
{
    if (source == "root") {
        Display* x = display.Get();
        // Only the root source is clipped here; the window readers clip against the window or
        // screen themselves.
        const Area cut = Clip(area.value_or(Area{}), DisplayWidth(x, DefaultScreen(x)), DisplayHeight(x, DefaultScreen(x)));
        return ReadDrawable(x, DefaultRootWindow(x), cut);
    }
    if (source.starts_with("window:"))
        return ReadWindow(display.Get(), WindowId(source.substr(7)), area);
    if (source.starts_with("placed:"))
        return ReadPlaced(display.Get(), WindowId(source.substr(7)), area);
    return Crop(ReadFile(source), area);
}

void WritePicture(const Picture& picture, const std::string& name)
{
    // Written beside its name and moved there, so that a script never reads half a picture.
    const std::string partial = name + ".part";
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(partial.c_str(), "wb"), std::fclose);
    if (!file)
        Refuse("cannot write " + partial);
    bool written;
    // The extension picks the format: ".ppm" writes PPM, any other name writes PNG.
    if (name.ends_with(".ppm")) {
        std::fprintf(file.get(), "P6\n%d %d\n255\n", picture.width, picture.height);
        written = std::fwrite(picture.rgb.data(), 1, picture.rgb.size(), file.get()) == picture.rgb.size();
    } else {
        // The screenshots are compressed lightly: they are written often while a step waits.
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png ? png_create_info_struct(png) : nullptr;
        // After a libpng error, longjmp returns here with a nonzero value, which makes written
        // false and skips straight to freeing the structures.
        written = png && info && !setjmp(png_jmpbuf(png));
        if (written) {
            png_init_io(png, file.get());
            png_set_compression_level(png, 1);
            png_set_IHDR(png, info, picture.width, picture.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                         PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
            png_write_info(png, info);
            for (int32_t y = 0; y < picture.height; ++y)
                png_write_row(png, picture.At(0, y));
            png_write_end(png, nullptr);
        }
        png_destroy_write_struct(&png, &info);
    }
    // The flush catches buffered write failures before the rename; renaming within one file system
    // replaces the old file in a single step, and the file is closed afterwards by the unique_ptr.
    if (std::fflush(file.get()) != 0 || !written || std::rename(partial.c_str(), name.c_str()) != 0)
        Refuse("cannot write " + name);
}
