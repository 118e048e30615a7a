// The row forms of the render steps: the same values as the plain per-cell forms in
// RenderRowsReference.cpp, which the tests compare them with. The lane kernels (SSE2's or AVX2's)
// take the cells in groups: the heights where the grain is read one column a cell, the colour
// where a group leaves no paint and meets remembered pixels, and the light everywhere; the cells
// they leave are worked here one by one. The grain is walked with running positions instead of
// a division per cell, and the paper is laid once per pixel value met.
#include <algorithm>

#include "paint/engine/CStandardRenderer.h"
#include "paint/engine/GammaTables.h"
#include "paint/engine/RenderLaneKernels.h"
#include "paint/engine/RenderRows.h"
#include "toolkit/imaging/PixelMath.h"

namespace {

// LinearLightOver, with the mixing over an opaque pixel (the checkerboard and the paper make
// most pixels opaque) worked here: the forward values of the last pixel are kept, since the
// paper leaves the same pixel under long runs of cells.
class OverOpaque {
public:
    explicit OverOpaque(const GammaTables& gamma) : m_gamma(gamma) { Remember(0xFF000000u); }

    uint32_t Over(uint32_t top, uint32_t bottom)
    {
        const uint32_t alpha = top >> 24;
        if (alpha == 0)
            return bottom;
        if (alpha == 255 || (bottom >> 24) == 0)
            return top;
        if ((bottom >> 24) != 255)
            return LinearLightOver(m_gamma, top, bottom);
        if (bottom != m_bottom)
            Remember(bottom);
        const int32_t at = int32_t(alpha * 257);
        const uint16_t* f = m_gamma.forward;
        const uint8_t* g = m_gamma.inverse;
        const uint32_t red = g[m_under[2] + (((f[(top >> 16) & 0xFF] - m_under[2]) * at) >> 16)];
        const uint32_t green = g[m_under[1] + (((f[(top >> 8) & 0xFF] - m_under[1]) * at) >> 16)];
        const uint32_t blue = g[m_under[0] + (((f[top & 0xFF] - m_under[0]) * at) >> 16)];
        return 0xFF000000u | red << 16 | green << 8 | blue;
    }

private:
    void Remember(uint32_t bottom)
    {
        m_bottom = bottom;
        for (int i = 0; i < 3; ++i)
            m_under[i] = m_gamma.forward[(bottom >> (8 * i)) & 0xFF];
    }

    const GammaTables& m_gamma;
    uint32_t m_bottom = 0;
    int32_t m_under[3] = {};
};

// The most groups of cells the colour step lays by itself before it asks the kernels again.
constexpr int32_t kMaxPlainColourGroups = 64;

// The paper's shine and tenth byte laid over a shine entry.
uint32_t PaperEntry(const LayerRenderValues& layer, uint32_t entry)
{
    return uint32_t(MoveToward(int32_t(entry >> 16) & 255, layer.paperShine, layer.pa)) << 16 |
           uint32_t(MoveToward(int32_t(entry) & 255, layer.paperExtra, layer.pa));
}

// Adds the cell at x over grain g to the heights of a layer whose paper shows (pa above 0).
inline void AddPaperCell(const LayerRenderValues& layer, const PaintCell* cells, int32_t x, int32_t g, int32_t* paint,
                         int32_t* grain)
{
    grain[x] += ((g * layer.depth - grain[x] + 1) * layer.pa) >> 8;
    const int32_t under = int32_t((int64_t(paint[x]) * (256 - layer.pa)) >> 8);
    const int32_t coverage = int32_t(cells[x].colour >> 24);
    paint[x] = std::max(under, int32_t(cells[x].thickness) * (((coverage * layer.kc) >> 16) + layer.pa));
}

void LayerHeightsByKernels(const RenderLaneKernels& kernels, const LayerRenderValues& layer, int32_t row, int32_t x0,
                           int32_t x1, int32_t* paint, int32_t* grain)
{
    const PaintCell* cells = layer.Cells(row);
    const int32_t pa = layer.pa, kc = layer.kc;
    HeightsRow lanes{cells, pa, kc, layer.depth};
    if (pa == 0 || !layer.grain) {
        // No grain is read: the kernels take every whole group.
        const int32_t count = kernels.heights ? (x1 - x0 + 1) / kernels.lanes * kernels.lanes : 0;
        if (count > 0)
            kernels.heights(lanes, x0, 0, count, paint, grain);
        for (int32_t x = x0 + count; x <= x1; ++x) {
            if (pa == 0)
                paint[x] = std::max(paint[x], int32_t(cells[x].thickness) * ((int32_t(cells[x].colour >> 24) * kc) >> 16));
            else
                AddPaperCell(layer, cells, x, 0, paint, grain);
        }
        return;
    }
    const int64_t step = layer.step;
    const int64_t extentX = int64_t(layer.grainWidth) << 16;
    const int64_t py = (int64_t(row) * step) % (int64_t(layer.grainHeight) << 16);
    const int32_t gy = int32_t(py >> 16);
    const uint8_t* upper = layer.grain + gy * layer.grainRowBytes;
    const uint8_t* lower = layer.grain + (gy + 1 == layer.grainHeight ? 0 : gy + 1) * layer.grainRowBytes;
    const uint32_t fy = uint32_t(py >> 8) & 255;
    int64_t px = (int64_t(x0) * step) % extentX;
    if ((step & 0xFFFF) == 0) {
        // A whole number of grain columns a cell (the default scale is one): no cell falls
        // between two columns, and the blend across them keeps the left one.
        const auto columns = int32_t(step >> 16);
        int32_t x = x0, gx = int32_t(px >> 16);
        if (columns == 1) {
            // The kernels take the cells up to each wrap of the grain.
            lanes.upper = upper;
            lanes.lower = lower;
            lanes.fy = int32_t(fy);
            while (x <= x1) {
                const int32_t n = std::min(x1 - x + 1, layer.grainWidth - gx);
                const int32_t count = kernels.heights ? n / kernels.lanes * kernels.lanes : 0;
                if (count > 0)
                    kernels.heights(lanes, x, gx, count, paint, grain);
                for (int32_t i = count; i < n; ++i)
                    AddPaperCell(layer, cells, x + i, int32_t(LerpByte(upper[gx + i], lower[gx + i], fy)), paint, grain);
                x += n;
                gx = gx + n == layer.grainWidth ? 0 : gx + n;
            }
            return;
        }
        for (; x <= x1; ++x) {
            AddPaperCell(layer, cells, x, int32_t(LerpByte(upper[gx], lower[gx], fy)), paint, grain);
            gx += columns;
            while (gx >= layer.grainWidth)
                gx -= layer.grainWidth;
        }
        return;
    }
    for (int32_t x = x0; x <= x1; ++x) {
        const int32_t gx = int32_t(px >> 16);
        const int32_t gx1 = gx + 1 == layer.grainWidth ? 0 : gx + 1;
        const uint32_t fx = uint32_t(px >> 8) & 255;
        const uint32_t g = LerpByte(LerpByte(upper[gx], upper[gx1], fx), LerpByte(lower[gx], lower[gx1], fx), fy);
        AddPaperCell(layer, cells, x, int32_t(g), paint, grain);
        px += step;
        while (px >= extentX)
            px -= extentX;
    }
}

// Lays a layer's paper and paint over a row cell by cell, remembering what the paper made of the
// last two pixel values and the last shine entry it met: they come in runs (the checkerboard's
// two colours, the paper under bare cells), and the kernels lay whole groups of them.
class LayerColourCells {
public:
    LayerColourCells(const LayerRenderValues& layer, const GammaTables& gamma, int32_t row)
        : m_layer(layer), m_blend(gamma)
    {
        m_state.cells = layer.Cells(row);
        m_state.bareAlpha = layer.op == 0 ? 255 : 255 / layer.op;
        m_state.paperOn = layer.paperOn != 0;
        m_state.over[0] = m_state.over[1] = m_blend.Over(layer.paper, 0);
        m_state.entryOver = PaperEntry(layer, 0);
    }

    const ColourRow& State() const { return m_state; }

    void Lay(int32_t x, uint32_t* pixels, uint32_t* shine)
    {
        const PaintCell& cell = m_state.cells[x];
        uint32_t pixel = pixels[x];
        uint32_t entry = shine[x];
        if (m_state.paperOn) {
            pixel = PaperOver(pixel);
            if (entry != m_state.entryUnder) {
                m_state.entryUnder = entry;
                m_state.entryOver = PaperEntry(m_layer, entry);
            }
            entry = m_state.entryOver;
        }
        const int32_t coverage = int32_t(((cell.colour >> 24) * uint32_t(m_layer.op)) >> 8);
        if (coverage != 0) {
            pixel = m_blend.Over((cell.colour & 0x00FFFFFFu) | uint32_t(coverage) << 24, pixel);
            entry = uint32_t(MoveToward(int32_t(entry >> 16) & 255, cell.shine, coverage)) << 16 |
                    uint32_t(MoveToward(int32_t(entry) & 255, cell.extra, coverage));
        }
        pixels[x] = pixel;
        shine[x] = entry;
    }

private:
    uint32_t PaperOver(uint32_t pixel)
    {
        for (int32_t i = 0; i < 2; ++i)
            if (pixel == m_state.under[i])
                return m_state.over[i];
        const int32_t slot = m_nextSlot;
        m_nextSlot ^= 1;
        m_state.under[slot] = pixel;
        m_state.over[slot] = m_blend.Over(m_layer.paper, pixel);
        return m_state.over[slot];
    }

    const LayerRenderValues& m_layer;
    OverOpaque m_blend;
    ColourRow m_state;
    int32_t m_nextSlot = 0;
};

void LayerColourByKernels(const RenderLaneKernels& kernels, const LayerRenderValues& layer, const GammaTables& gamma,
                          int32_t row, int32_t x0, int32_t x1, uint32_t* pixels, uint32_t* shine)
{
    LayerColourCells cells(layer, gamma, row);
    // A group the kernels leave is laid here, and after groups they leave one after the other
    // (paint) twice as many each time before they are asked again.
    int32_t groups = 1;
    for (int32_t x = x0; x <= x1;) {
        const int32_t laid = kernels.bareColour(cells.State(), x, x1 - x + 1, pixels, shine);
        x += laid;
        groups = laid > 0 ? 1 : std::min(2 * groups, kMaxPlainColourGroups);
        for (const int32_t end = std::min(x + groups * kernels.lanes, x1 + 1); x < end; ++x)
            cells.Lay(x, pixels, shine);
    }
}

void LightRowByKernels(const RenderLaneKernels& kernels, const CStandardRenderer& renderer, const LitRows& rows,
                       int32_t x0, int32_t x1, uint32_t* pixels, const uint32_t* shine)
{
    int32_t x = x0;
    const tCArray<CLight>& list = renderer.GetLights();
    if (list.GetCount() <= kMaxLaneLights) {
        LaneLights lights;
        lights.count = list.GetCount();
        for (int32_t i = 0; i < lights.count; ++i) {
            const CLight& light = list[i];
            for (int32_t j = 0; j < 3; ++j) {
                lights.half[i][j] = light.half[j];
                lights.direction[i][j] = light.direction[j];
            }
            lights.exponent[i] = light.exponentF;
            lights.scale[i] = light.scale;
            lights.strength[i] = float(light.colour >> 24);
            lights.highlight[i] = light.level != 0;
        }
        // The narrow kernels take the whole groups of four the wide ones leave.
        for (const RenderLaneKernels* lanes : {&kernels, &NarrowRenderLaneKernels()}) {
            const int32_t count = (x1 - x + 1) / lanes->lanes * lanes->lanes;
            if (count > 0)
                lanes->light(lights, rows, x, count, pixels, shine);
            x += count;
        }
    }
    RenderRows::LightRowReference(renderer, rows, x, x1, pixels, shine);
}

}  // namespace

namespace RenderRows {

void LayerHeightsFast(const LayerRenderValues& layer, int32_t row, int32_t x0, int32_t x1, int32_t* paint,
                      int32_t* grain)
{
    LayerHeightsByKernels(NarrowRenderLaneKernels(), layer, row, x0, x1, paint, grain);
}

void LayerColourFast(const LayerRenderValues& layer, const GammaTables& gamma, int32_t row, int32_t x0, int32_t x1,
                     uint32_t* pixels, uint32_t* shine)
{
    LayerColourByKernels(NarrowRenderLaneKernels(), layer, gamma, row, x0, x1, pixels, shine);
}

void LightRowFast(const CStandardRenderer& renderer, const LitRows& rows, int32_t x0, int32_t x1, uint32_t* pixels,
                  const uint32_t* shine)
{
    LightRowByKernels(NarrowRenderLaneKernels(), renderer, rows, x0, x1, pixels, shine);
}

void LayerHeightsWide(const LayerRenderValues& layer, int32_t row, int32_t x0, int32_t x1, int32_t* paint,
                      int32_t* grain)
{
    LayerHeightsByKernels(WideRenderLaneKernels(), layer, row, x0, x1, paint, grain);
}

void LayerColourWide(const LayerRenderValues& layer, const GammaTables& gamma, int32_t row, int32_t x0, int32_t x1,
                     uint32_t* pixels, uint32_t* shine)
{
    LayerColourByKernels(WideRenderLaneKernels(), layer, gamma, row, x0, x1, pixels, shine);
}

void LightRowWide(const CStandardRenderer& renderer, const LitRows& rows, int32_t x0, int32_t x1, uint32_t* pixels,
                  const uint32_t* shine)
{
    LightRowByKernels(WideRenderLaneKernels(), renderer, rows, x0, x1, pixels, shine);
}

}  // namespace RenderRows
