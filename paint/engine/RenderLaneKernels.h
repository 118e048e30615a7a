#pragma once

#include <cstdint>

#include "paint/engine/PaintCell.h"

struct LitRows;

// The light list as the lane kernels take it: at most kMaxLaneLights lights, each with the float
// terms of the shading.
inline constexpr int32_t kMaxLaneLights = 8;
struct LaneLights {
    int32_t count = 0;
    float half[kMaxLaneLights][3] = {};
    float direction[kMaxLaneLights][3] = {};
    float exponent[kMaxLaneLights] = {};
    float scale[kMaxLaneLights] = {};
    // The diffuse strength: the alpha byte of the light's colour.
    float strength[kMaxLaneLights] = {};
    bool highlight[kMaxLaneLights] = {};
};

// One row of a layer as the heights kernel reads it: its cells, the layer's terms and, where the
// layer has grain, the two grain rows the row falls between with the weight of the lower one.
// The grain is read one column a cell, from column `grainX` for the cell at `x` on.
struct HeightsRow {
    const PaintCell* cells = nullptr;
    int32_t pa = 0;
    int32_t kc = 0;
    int32_t depth = 0;
    const uint8_t* upper = nullptr;
    const uint8_t* lower = nullptr;
    int32_t fy = 0;
};

// One row of a layer as the colour kernel reads it, with what the row's driver remembers: the two
// pixels the paper was last laid over and the results, and the last shine entry with its result.
struct ColourRow {
    const PaintCell* cells = nullptr;
    // Cells of this alpha or less leave no paint at the layer's opacity.
    int32_t bareAlpha = 0;
    bool paperOn = false;
    uint32_t under[2] = {};
    uint32_t over[2] = {};
    uint32_t entryUnder = 0;
    uint32_t entryOver = 0;
};

// The row kernels' work on several cells at once. Each kernel takes whole groups of `lanes`
// cells and gives the bits of the plain per-cell formulas.
struct RenderLaneKernels {
    int32_t lanes;
    // Lights cells x .. x + count - 1, count a multiple of lanes.
    void (*light)(const LaneLights& lights, const LitRows& rows, int32_t x, int32_t count, uint32_t* pixels,
                  const uint32_t* shine);
    // Adds the layer's heights to cells x .. x + count - 1, whose grain columns run from grainX
    // within the grain row (or none without grain); count a multiple of lanes. Null where the
    // lanes gain nothing over the plain loop (SSE2 has no 32-bit product).
    void (*heights)(const HeightsRow& row, int32_t x, int32_t grainX, int32_t count, int32_t* paint, int32_t* grain);
    // Lays the layer over cells x .. x + count - 1 by whole groups of lanes as long as a group's
    // cells leave no paint and, where the paper is laid, its pixels are among the remembered ones
    // and its shine entries the remembered one. The number of cells laid.
    int32_t (*bareColour)(const ColourRow& row, int32_t x, int32_t count, uint32_t* pixels, uint32_t* shine);
};

// The SSE2 kernels.
const RenderLaneKernels& NarrowRenderLaneKernels();
// The AVX2 kernels, for a processor that runs them.
const RenderLaneKernels& WideRenderLaneKernels();
