#pragma once

#include <cstdint>

namespace w32::sdl {

// Writes `width` x `height` pixels of 0xAARRGGBB rows (`sourcePitch` bytes apart) into a surface
// of the SDL pixel format `format`, rows `targetPitch` bytes apart, as SDL_ConvertPixels writes
// them. The X11 surfaces' own 32-bit formats are copied row by row here, the padding byte of one
// without alpha cleared as SDL clears it: SDL makes and maps two surfaces for every conversion,
// which a present of many small rectangles feels. Any other format goes through SDL.
void ConvertToSurface(int32_t width, int32_t height, const uint32_t* source, int32_t sourcePitch, uint32_t format,
                      void* target, int32_t targetPitch);

}  // namespace w32::sdl
