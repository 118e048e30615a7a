/*
 * Copies rows of 0xAARRGGBB pixels into a surface: as they are for ARGB8888, with each pixel's top
 * byte cleared for RGB888, and through SDL_ConvertPixels for any other format.
 */
#include "platform/sdl/SurfacePixels.h"

#include <SDL.h>

#include <cstring>

namespace w32::sdl {

void ConvertToSurface(int32_t width, int32_t height, const uint32_t* source, int32_t sourcePitch, uint32_t format,
                      void* target, int32_t targetPitch)
{
    if (format != SDL_PIXELFORMAT_ARGB8888 && format != SDL_PIXELFORMAT_RGB888) {
        SDL_ConvertPixels(width, height, SDL_PIXELFORMAT_ARGB8888, source, sourcePitch, format, target, targetPitch);
        return;
    }
    const auto* in = reinterpret_cast<const uint8_t*>(source);
    auto* out = static_cast<uint8_t*>(target);
    // Each pointer steps by its own pitch, so padding at the end of a row is skipped in both
    // buffers.
    for (int32_t y = 0; y < height; ++y, in += sourcePitch, out += targetPitch) {
        if (format == SDL_PIXELFORMAT_ARGB8888) {
            std::memcpy(out, in, size_t(width) * 4);
            continue;
        }
        const auto* from = reinterpret_cast<const uint32_t*>(in);
        auto* to = reinterpret_cast<uint32_t*>(out);
        // For example, 0x80112233 is written as 0x00112233.
        for (int32_t x = 0; x < width; ++x)
            to[x] = from[x] & 0x00FFFFFFu;
    }
}

}  // namespace w32::sdl
