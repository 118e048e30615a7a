#pragma once

// The bodies of the renderer's lane kernels, over the lanes of RenderLanes.h. Each step is the
// plain per-cell formulas' operation on the same operands in the same order, so that every cell
// gets their bits. Like the lanes, everything here has internal linkage: the SSE2 and the AVX2
// kernels' files each compile their own copy.

#include <cstdint>

#include "paint/engine/CStandardRenderer.h"
#include "paint/engine/RenderLaneKernels.h"
#include "paint/engine/RenderLanes.h"
#include "paint/engine/RenderRows.h"

namespace {

struct LightLanes {
    FloatLanes half[3];
    FloatLanes direction[3];
    FloatLanes exponent;
    FloatLanes scale;
    FloatLanes strength;
    bool highlight;
};

// (a0 nx - a1 ny) - a2 nz, as the shading forms its dot products.
inline FloatLanes LaneDot(const FloatLanes (&a)[3], FloatLanes nx, FloatLanes ny, FloatLanes nz)
{
    return SubFloats(SubFloats(MulFloats(a[0], nx), MulFloats(a[1], ny)), MulFloats(a[2], nz));
}

// The normals ComputeSurfaceNormal makes from the height differences dx and dy. Its flat normal
// (0, 0, -1) needs no case of its own: at dx = dy = 0 the root is kReliefScale exactly, and
// -kReliefScale x (1 / kReliefScale) rounds to -1 as a float.
inline void LaneNormals(IntLanes dx, IntLanes dy, FloatLanes* nx, FloatLanes* ny, FloatLanes* nz)
{
    const DoubleLanes x = IntsToDoubles(dx), y = IntsToDoubles(dy);
    const DoubleLanes sum = AddDoubles(AddDoubles(MulDoubles(x, x), MulDoubles(y, y)), Doubles(kReliefScaleSquared));
    const DoubleLanes r = DivDoubles(Doubles(1.0), SqrtDoubles(sum));
    *nx = DoublesToFloats(MulDoubles(x, r));
    *ny = DoublesToFloats(MulDoubles(y, r));
    *nz = DoublesToFloats(MulDoubles(Doubles(-kReliefScale), r));
}

// The summed highlight weights q and diffuse weights w of the light list. A highlight needs a
// shine: a group of matte cells skips its divisions. A diffuse weight is rounded from the float
// d x 256, which holds the double d x 256 exactly.
inline void LaneWeights(const LightLanes* lights, int32_t count, FloatLanes nx, FloatLanes ny, FloatLanes nz,
                        IntLanes shines, IntLanes* q, IntLanes* w)
{
    const IntLanes shiny = ClearInts(EqualInts(shines, Ints(0)), Ints(-1));
    const FloatLanes factor = IntsToFloats(AddInts(shines, Ints(1)));
    const bool anyShine = AnySet(shiny);
    const FloatLanes zero = Floats(0.0f);
    IntLanes highlights = Ints(0), diffuse = Ints(0);
    for (int32_t i = 0; i < count; ++i) {
        const LightLanes& light = lights[i];
        if (light.highlight && anyShine) {
            const FloatLanes h = LaneDot(light.half, nx, ny, nz);
            const FloatLanes denominator = AddFloats(SubFloats(light.exponent, MulFloats(light.exponent, h)), h);
            const FloatLanes p = KeepFloats(GreaterFloats(h, zero), MulFloats(DivFloats(h, denominator), light.scale));
            const IntLanes weight = RoundFloats(MulFloats(factor, p));
            highlights = AddInts(highlights, AndInts(weight, AndInts(shiny, GreaterInts(weight, Ints(0)))));
        }
        const FloatLanes d = MaxFloats(MulFloats(LaneDot(light.direction, nx, ny, nz), light.strength), zero);
        diffuse = AddInts(diffuse, RoundFloats(MulFloats(d, Floats(256.0f))));
    }
    *q = highlights;
    *w = diffuse;
}

// SpillChannels: a step whose channel is not over full scale moves nothing, since the channels
// it would add to are within full scale already.
inline IntLanes LaneSpill(IntLanes colours, IntLanes red, IntLanes green, IntLanes blue)
{
    const IntLanes full = Ints(0xFFFFFF);
    IntLanes e = ShiftRightLogical<1>(ExcessUnsigned(red, full));
    red = MinUnsigned(red, full);
    green = AddInts(green, e);
    blue = AddInts(blue, e);
    e = ShiftRightLogical<1>(ExcessUnsigned(green, full));
    green = MinUnsigned(green, full);
    red = AddInts(red, e);
    e = AddInts(e, ExcessUnsigned(red, full));
    red = MinUnsigned(red, full);
    blue = AddInts(blue, e);
    e = ShiftRightLogical<1>(ExcessUnsigned(blue, full));
    blue = MinUnsigned(blue, full);
    red = AddInts(red, e);
    e = AddInts(e, ExcessUnsigned(red, full));
    red = MinUnsigned(red, full);
    green = AddInts(green, e);
    red = MinUnsigned(AddInts(red, ExcessUnsigned(green, full)), full);
    green = MinUnsigned(green, full);
    const IntLanes lit = OrInts(OrInts(AndInts(colours, Ints(int32_t(0xFF000000u))), AndInts(red, Ints(0xFF0000))),
                                OrInts(AndInts(ShiftRightLogical<8>(green), Ints(0xFF00)), ShiftRightLogical<16>(blue)));
    // A cell without coverage is lit to nothing.
    return ClearInts(EqualInts(ShiftRightLogical<24>(colours), Ints(0)), lit);
}

// The heights of the row (paint and grain) at cells x .. x + kRenderLanes - 1 shifted by `by`
// (-1 or 1), at the row's ends the cell's own.
inline IntLanes ShiftedHeights(const LitRows& rows, int32_t x, int32_t by)
{
    const int32_t last = rows.width - 1;
    const int32_t from = x + by;
    if (from >= 0 && from + kRenderLanes - 1 <= last)
        return AddInts(LoadInts(rows.paint + from), LoadInts(rows.grain + from));
    int32_t heights[kRenderLanes];
    for (int32_t i = 0; i < kRenderLanes; ++i) {
        int32_t c = from + i;
        c = c < 0 ? 0 : c > last ? last : c;
        heights[i] = rows.paint[c] + rows.grain[c];
    }
    return LoadInts(heights);
}

// What lit the groups of the last rows.repeat columns: their inputs (the slopes, the colour and
// the shine) and their lit colours. A group whose inputs equal those of the group one period
// before takes its lit colours.
struct LitGroups {
    int32_t dx[kMaxLitRepeat];
    int32_t dy[kMaxLitRepeat];
    int32_t colour[kMaxLitRepeat];
    int32_t shine[kMaxLitRepeat];
    int32_t lit[kMaxLitRepeat];
};

void LightByLanes(const LaneLights& lights, const LitRows& rows, int32_t x0, int32_t count, uint32_t* pixels,
                  const uint32_t* shine)
{
    LightLanes lanes[kMaxLaneLights];
    for (int32_t i = 0; i < lights.count; ++i) {
        for (int32_t j = 0; j < 3; ++j) {
            lanes[i].half[j] = Floats(lights.half[i][j]);
            lanes[i].direction[j] = Floats(lights.direction[i][j]);
        }
        lanes[i].exponent = Floats(lights.exponent[i]);
        lanes[i].scale = Floats(lights.scale[i]);
        lanes[i].strength = Floats(lights.strength[i]);
        lanes[i].highlight = lights.highlight[i];
    }
    // Outside the canvas the row itself stands in for the row above or below.
    const int32_t* paintAbove = rows.paintAbove ? rows.paintAbove : rows.paint;
    const int32_t* grainAbove = rows.paintAbove ? rows.grainAbove : rows.grain;
    const int32_t* paintBelow = rows.paintBelow ? rows.paintBelow : rows.paint;
    const int32_t* grainBelow = rows.paintBelow ? rows.grainBelow : rows.grain;
    const int32_t repeat = rows.repeat % kRenderLanes == 0 && rows.repeat <= kMaxLitRepeat ? rows.repeat : 0;
    LitGroups seen;
    for (int32_t x = x0, slot = 0; x < x0 + count; x += kRenderLanes) {
        const IntLanes dx = SubInts(ShiftedHeights(rows, x, -1), ShiftedHeights(rows, x, 1));
        const IntLanes dy = SubInts(AddInts(LoadInts(paintAbove + x), LoadInts(grainAbove + x)),
                                    AddInts(LoadInts(paintBelow + x), LoadInts(grainBelow + x)));
        const IntLanes colours = LoadInts(pixels + x);
        const IntLanes shines = AndInts(ShiftRightLogical<16>(LoadInts(shine + x)), Ints(255));
        if (repeat != 0 && x - x0 >= repeat) {
            const IntLanes same = AndInts(AndInts(EqualInts(dx, LoadInts(seen.dx + slot)), EqualInts(dy, LoadInts(seen.dy + slot))),
                                          AndInts(EqualInts(colours, LoadInts(seen.colour + slot)),
                                                  EqualInts(shines, LoadInts(seen.shine + slot))));
            if (AllSet(same)) {
                StoreInts(pixels + x, LoadInts(seen.lit + slot));
                slot = slot + kRenderLanes == repeat ? 0 : slot + kRenderLanes;
                continue;
            }
        }
        FloatLanes nx, ny, nz;
        LaneNormals(dx, dy, &nx, &ny, &nz);
        IntLanes q, w;
        LaneWeights(lanes, lights.count, nx, ny, nz, shines, &q, &w);
        // Each channel c gets (c + 768) q + c w.
        const IntLanes white = AddInts(ShiftLeft<9>(q), ShiftLeft<8>(q));
        const IntLanes weight = AddInts(q, w);
        const IntLanes red = AddInts(MulInts(AndInts(ShiftRightLogical<16>(colours), Ints(255)), weight), white);
        const IntLanes green = AddInts(MulInts(AndInts(ShiftRightLogical<8>(colours), Ints(255)), weight), white);
        const IntLanes blue = AddInts(MulInts(AndInts(colours, Ints(255)), weight), white);
        const IntLanes lit = LaneSpill(colours, red, green, blue);
        StoreInts(pixels + x, lit);
        if (repeat != 0) {
            StoreInts(seen.dx + slot, dx);
            StoreInts(seen.dy + slot, dy);
            StoreInts(seen.colour + slot, colours);
            StoreInts(seen.shine + slot, shines);
            StoreInts(seen.lit + slot, lit);
            slot = slot + kRenderLanes == repeat ? 0 : slot + kRenderLanes;
        }
    }
}

#if defined(__AVX2__)

void HeightsByLanes(const HeightsRow& row, int32_t x0, int32_t grainX, int32_t count, int32_t* paint, int32_t* grain)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(row.cells);
    const IntLanes pa = Ints(row.pa), kc = Ints(row.kc), depth = Ints(row.depth), keep = Ints(256 - row.pa);
    for (int32_t i = 0; i < count; i += kRenderLanes) {
        const int32_t x = x0 + i;
        const IntLanes words = CoverageAndThickness(bytes + int64_t(x) * kPaintCellBytes);
        const IntLanes thickness = AndInts(ShiftRightLogical<8>(words), Ints(0xFFFF));
        const IntLanes paint1 = ShiftRightArithmetic<16>(MulInts(AndInts(words, Ints(255)), kc));
        const IntLanes heights = LoadInts(paint + x);
        if (row.pa == 0) {
            StoreInts(paint + x, MaxInts(heights, MulInts(thickness, paint1)));
            continue;
        }
        const IntLanes g = row.upper ? LerpBytes(row.upper + grainX + i, row.lower + grainX + i, row.fy) : Ints(0);
        const IntLanes grains = LoadInts(grain + x);
        const IntLanes toward = AddInts(SubInts(MulInts(g, depth), grains), Ints(1));
        StoreInts(grain + x, AddInts(grains, ShiftRightArithmetic<8>(MulInts(toward, pa))));
        // (paint x (256 - pa)) >> 8 without its 64-bit product: the paint's bits above the low
        // byte take the weight whole, the low byte's share is shifted.
        const IntLanes under = AddInts(MulInts(ShiftRightArithmetic<8>(heights), keep),
                                       ShiftRightArithmetic<8>(MulInts(AndInts(heights, Ints(255)), keep)));
        StoreInts(paint + x, MaxInts(under, MulInts(thickness, AddInts(paint1, pa))));
    }
}

#endif

int32_t BareColourByLanes(const ColourRow& row, int32_t x0, int32_t count, uint32_t* pixels, uint32_t* shine)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(row.cells);
    const IntLanes bare = Ints(row.bareAlpha);
    const IntLanes under0 = Ints(int32_t(row.under[0])), under1 = Ints(int32_t(row.under[1]));
    const IntLanes over0 = Ints(int32_t(row.over[0])), over1 = Ints(int32_t(row.over[1]));
    const IntLanes entryUnder = Ints(int32_t(row.entryUnder)), entryOver = Ints(int32_t(row.entryOver));
    int32_t done = 0;
    for (; done + kRenderLanes <= count; done += kRenderLanes) {
        const int32_t x = x0 + done;
        const IntLanes alpha = AndInts(CoverageAndThickness(bytes + int64_t(x) * kPaintCellBytes), Ints(255));
        if (AnySet(GreaterInts(alpha, bare)))
            break;
        if (!row.paperOn)
            continue;
        const IntLanes colours = LoadInts(pixels + x);
        const IntLanes first = EqualInts(colours, under0);
        if (!AllSet(OrInts(first, EqualInts(colours, under1))) || !AllSet(EqualInts(LoadInts(shine + x), entryUnder)))
            break;
        StoreInts(pixels + x, SelectInts(first, over0, over1));
        StoreInts(shine + x, entryOver);
    }
    return done;
}

#if defined(__AVX2__)
constexpr RenderLaneKernels kRenderLaneKernels{kRenderLanes, LightByLanes, HeightsByLanes, BareColourByLanes};
#else
constexpr RenderLaneKernels kRenderLaneKernels{kRenderLanes, LightByLanes, nullptr, BareColourByLanes};
#endif

}  // namespace
