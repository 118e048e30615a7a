/*
 * Turns a layer's float grain settings into the integer depth and 16.16 step a stroke carries, and
 * samples the tiling grain image at cell positions. SampleGrainAt finds one cell from scratch;
 * SampleGrainRow and SampleGrainBox give the same values for a row or a rectangle by stepping the
 * position instead of multiplying and taking a remainder for each cell. At a step of one grain
 * pixel per cell they copy grain rows directly. The grain wraps both ways: positions are reduced
 * modulo width << 16 and height << 16, and the neighbour after the last column or row is the
 * first.
 */
#include "paint/engine/StrokeContext.h"

#include <algorithm>
#include <cstring>

#include "paint/engine/CLayer.h"
#include "paint/engine/SafeConvert.h"
#include "toolkit/imaging/PixelMath.h"

namespace {

// A grain step of one whole grain pixel per cell in 16.16.
constexpr int32_t kWholeGrainStep = 0x10000;

}  // namespace

int32_t LayerGrainDepth(const CLayer& layer)
{
    // The depth runs from 0 to 512; a depth of 0.5 gives 256.
    return RoundToInt32(double(ClampUnit(layer.GetGrainDepth())) * 512.0);
}

int32_t LayerGrainStep(const CLayer& layer)
{
    // A zoom of 2 would give 32768, half a grain pixel per cell.
    return RoundToInt32(65536.0 / double(CLayer::GrainZoom(ClampUnit(layer.GetGrainScale()))));
}

StrokeContext MakeStrokeContext(CPaintCellNav* cells, CImNav8* grain, const CLayer& layer)
{
    StrokeContext context;
    context.cells = cells;
    context.grain = grain;
    context.grainDepth = LayerGrainDepth(layer);
    context.grainStep = LayerGrainStep(layer);
    return context;
}

uint32_t SampleGrainAt(const uint8_t* grain, int64_t rowBytes, int32_t width, int32_t height, int32_t step,
                       int32_t x, int32_t y)
{
    // The product is taken in 64 bits; with x = 300, step 0x8000 and width 256, px is 9830400,
    // which is 150.0 in 16.16, so gx = 150 and fx = 0.
    const int64_t px = (int64_t(x) * step) % (int64_t(width) << 16);
    const int64_t py = (int64_t(y) * step) % (int64_t(height) << 16);
    const int32_t gx = int32_t(px >> 16), gy = int32_t(py >> 16);
    const int32_t gx1 = gx + 1 == width ? 0 : gx + 1;
    const int32_t gy1 = gy + 1 == height ? 0 : gy + 1;
    // Bits 8..15 of each position are the fraction's top eight bits, the blend weight.
    const uint32_t fx = uint32_t(px >> 8) & 255, fy = uint32_t(py >> 8) & 255;
    const uint8_t* upper = grain + gy * rowBytes;
    const uint8_t* lower = grain + gy1 * rowBytes;
    return LerpByte(LerpByte(upper[gx], upper[gx1], fx), LerpByte(lower[gx], lower[gx1], fx), fy);
}

void SampleGrainRow(const uint8_t* grain, int64_t rowBytes, int32_t width, int32_t height, int32_t step, int32_t x0,
                    int32_t y, int32_t count, uint8_t* out)
{
    const int64_t extentX = int64_t(width) << 16;
    const int64_t py = (int64_t(y) * step) % (int64_t(height) << 16);
    const int32_t gy = int32_t(py >> 16);
    const int32_t gy1 = gy + 1 == height ? 0 : gy + 1;
    const uint32_t fy = uint32_t(py >> 8) & 255;
    const uint8_t* upper = grain + gy * rowBytes;
    const uint8_t* lower = grain + gy1 * rowBytes;
    // A whole step leaves both fractions at 0, so only the upper row is read.
    if (step == kWholeGrainStep) {
        // One grain pixel per cell, as at the default grain scale: nothing to blend, the grain's
        // row is copied, wrapping at its width.
        int32_t gx = int32_t(int64_t(x0) % width);
        // After the first run, each further run starts at the grain's left edge; with width 256,
        // x0 = 250 and count 20, 6 bytes are copied, then 14.
        for (int32_t i = 0; i < count; gx = 0) {
            const int32_t run = std::min(count - i, width - gx);
            std::memcpy(out + i, upper + gx, size_t(run));
            i += run;
        }
        return;
    }
    int64_t px = (int64_t(x0) * step) % extentX;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t gx = int32_t(px >> 16);
        const int32_t gx1 = gx + 1 == width ? 0 : gx + 1;
        const uint32_t fx = uint32_t(px >> 8) & 255;
        out[i] = uint8_t(LerpByte(LerpByte(upper[gx], upper[gx1], fx), LerpByte(lower[gx], lower[gx1], fx), fy));
        px += step;
        // The loop keeps px below the width, even for a step wider than the grain.
        while (px >= extentX)
            px -= extentX;
    }
}

void SampleGrainBox(const uint8_t* grain, int64_t rowBytes, int32_t width, int32_t height, int32_t step, int32_t x0,
                    int32_t y0, int32_t count, int32_t rows, uint8_t* out)
{
    // An empty box writes nothing.
    if (rows <= 0 || count <= 0)
        return;
    if (step != kWholeGrainStep) {
        for (int32_t row = 0; row < rows; ++row, out += count)
            SampleGrainRow(grain, rowBytes, width, height, step, x0, y0 + row, count, out);
        return;
    }
    // One grain pixel per cell: the box's rows are the grain's rows from y0 on, each from column
    // x0 on, wrapping at the grain's size.
    const int32_t gx = int32_t(int64_t(x0) % width);
    // With a whole step, each further box row is the next grain row, wrapping to 0 at the height.
    int32_t gy = int32_t(int64_t(y0) % height);
    for (int32_t row = 0; row < rows; ++row, out += count) {
        const uint8_t* source = grain + gy * rowBytes;
        for (int32_t i = 0, from = gx; i < count; from = 0) {
            const int32_t run = std::min(count - i, width - from);
            std::memcpy(out + i, source + from, size_t(run));
            i += run;
        }
        if (++gy == height)
            gy = 0;
    }
}
