#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <random>
#include <vector>

#include "platform/sdl/SurfacePixels.h"

namespace {

// The window surface receives what SDL's own conversion writes, byte for byte: for the X11
// formats copied here and for one left to SDL, with rows wider than the rectangle on both sides,
// whose bytes beyond it stay as they were.
TEST(SurfacePixelsTest, RowsReceiveWhatSdlsConversionWrites)
{
    constexpr int32_t kWidth = 37, kHeight = 11, kSourceStride = 45, kTargetPitch = 50 * 4;
    std::mt19937 random(122);
    std::vector<uint32_t> source(size_t(kSourceStride) * kHeight);
    for (uint32_t& pixel : source)
        pixel = uint32_t(random());
    for (const uint32_t format : {uint32_t(SDL_PIXELFORMAT_RGB888), uint32_t(SDL_PIXELFORMAT_ARGB8888),
                                  uint32_t(SDL_PIXELFORMAT_BGR888), uint32_t(SDL_PIXELFORMAT_RGB565)}) {
        std::vector<uint8_t> expected(size_t(kTargetPitch) * kHeight, 0xA5), written(expected);
        ASSERT_EQ(SDL_ConvertPixels(kWidth, kHeight, SDL_PIXELFORMAT_ARGB8888, source.data() + 3, kSourceStride * 4,
                                    format, expected.data(), kTargetPitch),
                  0)
            << SDL_GetPixelFormatName(format);
        w32::sdl::ConvertToSurface(kWidth, kHeight, source.data() + 3, kSourceStride * 4, format, written.data(),
                                   kTargetPitch);
        EXPECT_EQ(written, expected) << SDL_GetPixelFormatName(format);
    }
}

}  // namespace
