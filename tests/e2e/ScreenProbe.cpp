// A test program, not part of the product: reads the pixels of a window or of the screen on an X
// display, or of a screenshot file, and answers what the end-to-end scripts ask of them, without
// a picture encoded and decoded for every look: a live read takes only the area it measures.
// Its measures give the figures ImageMagick's convert gives for the same question: grey is
// 0.212656 R + 0.715158 G + 0.072186 B of the stored values, 0..1.
// Usage: kostrel_screen [-display NAME] COMMAND ARGUMENT...
//   save SOURCE FILE [AREA]            the source as FILE: PNG, or raw PPM where FILE ends in .ppm
//   settle SOURCE FILE SECONDS         saves the source once two reads a fifth of a second apart
//                                      are alike; status 1 when it kept changing for SECONDS
//   colours SOURCE [AREA]              how many colours the area holds
//   mean|minima|maxima|deviation SOURCE [AREA]  the mean, the least, the largest or the standard
//                                      deviation of its grey
//   lighter SOURCE AREA PERCENT        the share of its pixels whose grey passes PERCENT
//   pixel SOURCE X Y                   the pixel's colour as RRGGBB
//   rgb SOURCE X Y                     the pixel's colour as "R G B", 0..255 each
//   average SOURCE AREA                the area's mean colour as "R G B", cut down to whole numbers
//   pixels SOURCE AREA                 "X,Y R G B" a line for each pixel, row by row
//   greys SOURCE AREA                  "X,Y GREY" a line for each pixel, GREY 0..255 cut down, row
//                                      by row
//   difference SOURCE SOURCE [AREA [AREA2]]  the mean grey of the two areas' difference, AREA2 the
//                                      second source's where it is another
//   difference SOURCE SOURCE AREA except AREA2  the same, with AREA2's pixels counted as alike
//   differing SOURCE SOURCE AREA [PERCENT]  how many pixels' difference is greyer than PERCENT (8)
//   near SOURCE AREA PERCENT RRGGBB... the share of pixels within PERCENT of one of the colours, as
//                                      ImageMagick's -fuzz measures it
//   within SOURCE AREA PERCENT RRGGBB... how many pixels lie within PERCENT of one of them
//   marked SOURCE AREA PERCENT RRGGBB  the mean grey once the pixels within PERCENT of the colour
//                                      are white and the others black, but for those within
//                                      PERCENT of white, which keep their own (what convert's
//                                      -fuzz P -fill white -opaque C -fill black +opaque white
//                                      leaves)
//   plain SOURCE AREA RRGGBB           "X Y" in the area of the first pixel, row by row, whose
//                                      neighbours all round are of the colour as it is, the
//                                      area's edges standing for what lies beyond them
//   leftmost SOURCE AREA PERCENT       the first column of the area holding a colour whose chroma
//                                      (its largest channel less its least) passes PERCENT; -1
//                                      where none does
//   rows SOURCE AREA LEAST COUNT [AREA2...]  "FIRST LAST", the first and last row of the source
//                                      in the area with COUNT pixels or more whose grey is LEAST
//                                      (0..255) or more, the AREA2s left out; "none" where none has
//   bounds SOURCE AREA dark|blue       "COUNT LEFT TOP RIGHT BOTTOM" of the area's pixels of the
//                                      kind, in the source's own places, or "0 0 0 0 0": dark, a
//                                      Rec. 601 luma below 40 (of 255); blue, blue above red by
//                                      more than 60
//   same SOURCE SOURCE                 status 0 when the two are alike, 1 when not
// SOURCE is root (the screen), window:ID (the window's own pixels, within its border, as much of
// it as is on the screen), placed:ID (the window's own pixels at its place on a black picture of
// the screen), or a file this program or ImageMagick wrote (PNG, PPM). AREA is WxH+X+Y; a width
// or height of 0 reaches the picture's edge, and an area is cut to the picture. Status 2 and a
// message for what cannot be read.
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ScreenPicture.h"

namespace {

double Grey(const uint8_t* pixel)
{
    return (0.212656 * pixel[0] + 0.715158 * pixel[1] + 0.072186 * pixel[2]) / 255.0;
}

template <typename Each>
void ForEachPixel(const Picture& picture, Each each)
{
    for (int32_t y = 0; y < picture.height; ++y)
        for (int32_t x = 0; x < picture.width; ++x)
            each(x, y, picture.At(x, y));
}

void PrintNumber(double value) { std::printf("%.6g\n", value); }

double MeanGrey(const Picture& picture)
{
    double sum = 0;
    ForEachPixel(picture, [&](int32_t, int32_t, const uint8_t* pixel) { sum += Grey(pixel); });
    const size_t count = static_cast<size_t>(picture.width) * picture.height;
    return count ? sum / count : 0;
}

Picture Difference(const Picture& first, const Picture& second)
{
    Picture picture;
    picture.width = std::min(first.width, second.width);
    picture.height = std::min(first.height, second.height);
    picture.rgb.resize(static_cast<size_t>(picture.width) * picture.height * 3);
    for (int32_t y = 0; y < picture.height; ++y)
        for (int32_t x = 0; x < picture.width; ++x)
            for (int32_t c = 0; c < 3; ++c)
                picture.rgb[(static_cast<size_t>(y) * picture.width + x) * 3 + c] =
                    static_cast<uint8_t>(std::abs(first.At(x, y)[c] - second.At(x, y)[c]));
    return picture;
}

bool Alike(const Picture& first, const Picture& second)
{
    return first.width == second.width && first.height == second.height && first.rgb == second.rgb;
}

uint32_t ParseColour(const std::string& text)
{
    const std::string digits = text.starts_with("#") ? text.substr(1) : text;
    char* end = nullptr;
    const unsigned long colour = std::strtoul(digits.c_str(), &end, 16);
    if (digits.size() != 6 || *end)
        Refuse("no colour RRGGBB: " + text);
    return static_cast<uint32_t>(colour);
}

// A fuzz in percent as a distance in the channels' 0..255.
double FuzzArgument(const std::string& text) { return std::atof(text.c_str()) / 100.0 * 255.0; }

// Whether the pixel lies within the fuzz of the colour, as ImageMagick measures it: the distance
// over the three channels against the fuzz in each.
bool Within(const uint8_t* pixel, uint32_t colour, double fuzz)
{
    double distance = 0;
    for (int32_t c = 0; c < 3; ++c) {
        const int32_t channel = int32_t(colour >> (16 - 8 * c) & 0xFF);
        distance += double(pixel[c] - channel) * (pixel[c] - channel);
    }
    return distance <= 3 * fuzz * fuzz;
}

std::optional<Area> AreaArgument(const std::vector<std::string>& arguments, size_t index, bool required)
{
    if (index >= arguments.size()) {
        if (required)
            Refuse("no area given");
        return std::nullopt;
    }
    const auto area = ParseArea(arguments[index]);
    if (!area)
        Refuse("no area WxH+X+Y: " + arguments[index]);
    return area;
}

int Settle(XConnection& display, const std::string& source, const std::string& name, double seconds)
{
    const int tries = std::max(1, static_cast<int>(seconds * 5));
    Picture before = Read(display, source, std::nullopt);
    for (int i = 0; i < tries; ++i) {
        usleep(200000);
        Picture after = Read(display, source, std::nullopt);
        if (Alike(before, after)) {
            WritePicture(after, name);
            return 0;
        }
        before = std::move(after);
    }
    WritePicture(before, name);
    return 1;
}

int Run(XConnection& display, const std::vector<std::string>& a)
{
    const std::string& command = a[0];
    auto need = [&](size_t count) {
        if (a.size() < count + 1)
            Refuse(command + " takes " + std::to_string(count) + " arguments or more");
    };
    if (command == "save") {
        need(2);
        WritePicture(Read(display, a[1], AreaArgument(a, 3, false)), a[2]);
    } else if (command == "settle") {
        need(3);
        return Settle(display, a[1], a[2], std::atof(a[3].c_str()));
    } else if (command == "colours") {
        need(1);
        std::vector<bool> seen(size_t{1} << 24);
        size_t colours = 0;
        ForEachPixel(Read(display, a[1], AreaArgument(a, 2, false)), [&](int32_t, int32_t, const uint8_t* p) {
            auto bit = seen[uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2]];
            colours += !bit;
            bit = true;
        });
        std::printf("%zu\n", colours);
    } else if (command == "mean") {
        need(1);
        PrintNumber(MeanGrey(Read(display, a[1], AreaArgument(a, 2, false))));
    } else if (command == "maxima" || command == "minima") {
        need(1);
        const bool largest = command == "maxima";
        double found = largest ? 0 : 1;
        ForEachPixel(Read(display, a[1], AreaArgument(a, 2, false)), [&](int32_t, int32_t, const uint8_t* p) {
            found = largest ? std::max(found, Grey(p)) : std::min(found, Grey(p));
        });
        PrintNumber(found);
    } else if (command == "lighter") {
        need(3);
        const Picture picture = Read(display, a[1], AreaArgument(a, 2, true));
        const double least = std::atof(a[3].c_str()) / 100.0;
        size_t count = 0;
        ForEachPixel(picture, [&](int32_t, int32_t, const uint8_t* p) { count += Grey(p) > least; });
        const size_t all = static_cast<size_t>(picture.width) * picture.height;
        PrintNumber(all ? double(count) / all : 0);
    } else if (command == "deviation") {
        need(1);
        const Picture picture = Read(display, a[1], AreaArgument(a, 2, false));
        const double mean = MeanGrey(picture);
        double squares = 0;
        ForEachPixel(picture, [&](int32_t, int32_t, const uint8_t* p) { squares += (Grey(p) - mean) * (Grey(p) - mean); });
        const size_t count = static_cast<size_t>(picture.width) * picture.height;
        PrintNumber(count ? std::sqrt(squares / count) : 0);
    } else if (command == "pixel" || command == "rgb") {
        need(3);
        const Picture picture = Read(display, a[1], Area{std::atoi(a[2].c_str()), std::atoi(a[3].c_str()), 1, 1});
        if (picture.width != 1 || picture.height != 1)
            Refuse("the pixel lies outside the picture");
        std::printf(command == "pixel" ? "%02X%02X%02X\n" : "%d %d %d\n", picture.rgb[0], picture.rgb[1], picture.rgb[2]);
    } else if (command == "average") {
        need(2);
        const Picture picture = Read(display, a[1], AreaArgument(a, 2, true));
        double sums[3] = {};
        ForEachPixel(picture, [&](int32_t, int32_t, const uint8_t* p) {
            for (int32_t c = 0; c < 3; ++c)
                sums[c] += p[c];
        });
        const double all = std::max<double>(1, static_cast<double>(picture.width) * picture.height);
        std::printf("%d %d %d\n", int(sums[0] / all), int(sums[1] / all), int(sums[2] / all));
    } else if (command == "pixels") {
        need(2);
        ForEachPixel(Read(display, a[1], AreaArgument(a, 2, true)), [&](int32_t x, int32_t y, const uint8_t* p) {
            std::printf("%d,%d %d %d %d\n", x, y, p[0], p[1], p[2]);
        });
    } else if (command == "plain") {
        need(3);
        const Picture picture = Read(display, a[1], AreaArgument(a, 2, true));
        const uint32_t colour = ParseColour(a[3]);
        auto is = [&](int32_t x, int32_t y) {
            const uint8_t* p = picture.At(std::clamp(x, 0, picture.width - 1), std::clamp(y, 0, picture.height - 1));
            return (uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2]) == colour;
        };
        for (int32_t y = 0; y < picture.height; ++y)
            for (int32_t x = 0; x < picture.width; ++x) {
                bool all = true;
                for (int32_t dy = -1; dy <= 1 && all; ++dy)
                    for (int32_t dx = -1; dx <= 1 && all; ++dx)
                        all = is(x + dx, y + dy);
                if (all) {
                    std::printf("%d %d\n", x, y);
                    return 0;
                }
            }
    } else if (command == "greys") {
        need(2);
        const auto area = AreaArgument(a, 2, true);
        const Picture picture = Read(display, a[1], area);
        ForEachPixel(picture, [&](int32_t x, int32_t y, const uint8_t* p) {
            std::printf("%d,%d %d\n", x, y, static_cast<int>(Grey(p) * 255 + 1e-6));
        });
    } else if (command == "difference") {
        need(2);
        const auto area = AreaArgument(a, 3, false);
        const bool except = a.size() > 5 && a[4] == "except";
        const auto second = a.size() > 4 && !except ? AreaArgument(a, 4, true) : area;
        Picture difference = Difference(Read(display, a[1], area), Read(display, a[2], second));
        if (except) {
            // Pixels of the left-out area count as alike; the area is the first source's.
            const Area whole = area ? Clip(*area, INT32_MAX, INT32_MAX) : Area{};
            const Area out = *AreaArgument(a, 5, true);
            for (int32_t y = 0; y < difference.height; ++y)
                for (int32_t x = 0; x < difference.width; ++x)
                    if (x + whole.x >= out.x && x + whole.x < out.x + out.width && y + whole.y >= out.y &&
                        y + whole.y < out.y + out.height)
                        std::memset(&difference.rgb[(static_cast<size_t>(y) * difference.width + x) * 3], 0, 3);
        }
        PrintNumber(MeanGrey(difference));
    } else if (command == "differing") {
        need(3);
        const auto area = AreaArgument(a, 3, true);
        const Picture difference = Difference(Read(display, a[1], area), Read(display, a[2], area));
        const double threshold = (a.size() > 4 ? std::atof(a[4].c_str()) : 8.0) / 100.0;
        size_t count = 0;
        ForEachPixel(difference, [&](int32_t, int32_t, const uint8_t* p) { count += Grey(p) > threshold; });
        std::printf("%zu\n", count);
    } else if (command == "near" || command == "within") {
        need(4);
        const Picture picture = Read(display, a[1], AreaArgument(a, 2, true));
        const double fuzz = FuzzArgument(a[3]);
        std::vector<uint32_t> colours;
        for (size_t i = 4; i < a.size(); ++i)
            colours.push_back(ParseColour(a[i]));
        size_t count = 0;
        ForEachPixel(picture, [&](int32_t, int32_t, const uint8_t* p) {
            count += std::any_of(colours.begin(), colours.end(), [&](uint32_t colour) { return Within(p, colour, fuzz); });
        });
        const size_t all = static_cast<size_t>(picture.width) * picture.height;
        if (command == "within")
            std::printf("%zu\n", count);
        else
            PrintNumber(all ? double(count) / all : 0);
    } else if (command == "marked") {
        need(4);
        const Picture picture = Read(display, a[1], AreaArgument(a, 2, true));
        const double fuzz = FuzzArgument(a[3]);
        const uint32_t colour = ParseColour(a[4]);
        double sum = 0;
        ForEachPixel(picture, [&](int32_t, int32_t, const uint8_t* p) {
            sum += Within(p, colour, fuzz) ? 1.0 : Within(p, 0xFFFFFF, fuzz) ? Grey(p) : 0.0;
        });
        const size_t all = static_cast<size_t>(picture.width) * picture.height;
        PrintNumber(all ? sum / all : 0);
    } else if (command == "rows") {
        // The first and last row where COUNT pixels or more of the area, those of the left-out
        // areas aside, have a grey of LEAST (0..255) or more.
        need(4);
        const Area area = *AreaArgument(a, 2, true);
        const Picture picture = Read(display, a[1], area);
        const Area whole = Clip(area, INT32_MAX, INT32_MAX);
        const int32_t least = std::atoi(a[3].c_str()), wanted = std::atoi(a[4].c_str());
        std::vector<Area> outs;
        for (size_t i = 5; i < a.size(); ++i)
            outs.push_back(*AreaArgument(a, i, true));
        int32_t first = -1, last = -1;
        for (int32_t y = 0; y < picture.height; ++y) {
            int32_t count = 0;
            for (int32_t x = 0; x < picture.width; ++x) {
                const int32_t sx = x + whole.x, sy = y + whole.y;
                const bool left = std::any_of(outs.begin(), outs.end(), [&](const Area& out) {
                    return sx >= out.x && sx < out.x + out.width && sy >= out.y && sy < out.y + out.height;
                });
                count += !left && static_cast<int32_t>(Grey(picture.At(x, y)) * 255 + 0.5) >= least;
            }
            if (count >= wanted) {
                first = first < 0 ? y + whole.y : first;
                last = y + whole.y;
            }
        }
        if (first < 0)
            std::printf("none\n");
        else
            std::printf("%d %d\n", first, last);
    } else if (command == "bounds") {
        need(3);
        const Area area = *AreaArgument(a, 2, true);
        const Picture picture = Read(display, a[1], area);
        const Area whole = Clip(area, INT32_MAX, INT32_MAX);
        const bool dark = a[3] == "dark";
        if (!dark && a[3] != "blue")
            Refuse("no such kind: " + a[3]);
        int32_t count = 0, left = INT32_MAX, top = INT32_MAX, right = -1, bottom = -1;
        ForEachPixel(picture, [&](int32_t x, int32_t y, const uint8_t* p) {
            if (dark ? 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2] < 40 : p[2] - p[0] > 60) {
                ++count;
                left = std::min(left, x + whole.x);
                top = std::min(top, y + whole.y);
                right = std::max(right, x + whole.x);
                bottom = std::max(bottom, y + whole.y);
            }
        });
        if (count)
            std::printf("%d %d %d %d %d\n", count, left, top, right, bottom);
        else
            std::printf("0 0 0 0 0\n");
    } else if (command == "leftmost") {
        need(3);
        const Picture picture = Read(display, a[1], AreaArgument(a, 2, true));
        const double least = std::atof(a[3].c_str()) / 100.0 * 255.0;
        int32_t left = -1;
        ForEachPixel(picture, [&](int32_t x, int32_t, const uint8_t* p) {
            const int32_t chroma = std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]});
            if (chroma > least && (left < 0 || x < left))
                left = x;
        });
        std::printf("%d\n", left);
    } else if (command == "same") {
        need(2);
        return Alike(Read(display, a[1], std::nullopt), Read(display, a[2], std::nullopt)) ? 0 : 1;
    } else {
        Refuse("no such command: " + command);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> arguments(argv + 1, argv + argc);
    const char* displayName = nullptr;
    if (arguments.size() >= 2 && arguments[0] == "-display") {
        displayName = argv[2];
        arguments.erase(arguments.begin(), arguments.begin() + 2);
    }
    if (arguments.empty())
        Refuse("usage: kostrel_screen [-display NAME] COMMAND ARGUMENT...");
    XConnection display(displayName);
    const int status = Run(display, arguments);
    std::fflush(stdout);
    return status;
}
