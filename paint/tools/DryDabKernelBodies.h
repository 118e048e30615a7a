#pragma once

// The bodies of the dry tools' dab kernels, over the lanes of DabLanes.h. Each step is the plain
// code's operation on the same operands in the same order, four cells at a time, so that every
// cell gets the plain code's bits. Like the lanes, everything here has internal linkage: the
// files of the SSE2 and of the AVX2 kernels each compile their own copy, and the scalar parts
// call only functions compiled elsewhere.

#include <cstdint>

#include "paint/engine/PaintCell.h"
#include "paint/tools/DabLanes.h"
#include "paint/tools/DryDabKernels.h"
#include "paint/tools/DryDabSupport.h"
#include "paint/tools/SweptSpanCells.h"
#include "toolkit/imaging/ValueNoise.h"

namespace {

constexpr int32_t kLaneNibEntries = 120;
// Up to this many entries a cell covers, two neighbours are interpolated.
constexpr float kLaneInterpolateUpTo = 1.7f;
// The largest 8.8 index of the interpolation: entry 118 and a fraction.
constexpr float kLaneLastInterpolated = 30463.0f;

inline int32_t LanesOf(int32_t count, int32_t i) { return count - i < 4 ? count - i : 4; }

// The interpolating lookup: entries first and first + 1 of the 8.8 index, weighted by its
// fraction in 255ths.
inline F4 InterpolatedNibValues(const float* table, F4 u)
{
    const F4 k = _mm_mul_ps(_mm_sub_ps(u, SetF4(0.5f)), SetF4(256.0f));
    // The conversion of a float rounds as that of its exact double does.
    const I4 rounded = _mm_cvtps_epi32(_mm_min_ps(SetF4(kLaneLastInterpolated), k));
    const I4 index = _mm_and_si128(rounded, _mm_castps_si128(_mm_cmpgt_ps(k, _mm_setzero_ps())));
    const I4 first = _mm_srai_epi32(index, 8);
    const F4 lastWeight = _mm_div_ps(_mm_cvtepi32_ps(_mm_and_si128(index, SetI4(255))), SetF4(255.0f));
    const F4 firstWeight = _mm_sub_ps(SetF4(1.0f), lastWeight);
    // The sum starts at 0, which turns a first term of -0 into +0.
    const F4 sum = _mm_add_ps(_mm_setzero_ps(), _mm_mul_ps(GatherF4(table, first), firstWeight));
    return _mm_add_ps(sum, _mm_mul_ps(GatherF4(table, AddI4(first, SetI4(1))), lastWeight));
}

// The averaging lookup: the entries under [u - step/2, u + step/2], the end ones weighted by
// how much of them the window covers, the sum divided by the step.
inline F4 AveragedNibValues(const float* table, F4 u, F4 step)
{
    const F4 halfStep = _mm_mul_ps(step, SetF4(0.5f));
    const F4 lo = _mm_max_ps(_mm_setzero_ps(), _mm_sub_ps(u, halfStep));
    const F4 hi = _mm_min_ps(SetF4(float(kLaneNibEntries)), _mm_add_ps(u, halfStep));
    const F4 scale = _mm_div_ps(SetF4(1.0f), step);
    const I4 lastEntry = SetI4(kLaneNibEntries - 1);
    const I4 empty = _mm_castps_si128(_mm_cmpnlt_ps(lo, hi));
    I4 first = MinI4(MaxI4(SubI4(_mm_cvtps_epi32(_mm_add_ps(lo, SetF4(0.5f))), SetI4(1)), _mm_setzero_si128()),
                     lastEntry);
    I4 last = MinI4(MaxI4(_mm_cvtps_epi32(_mm_sub_ps(hi, SetF4(0.5f))), first), lastEntry);
    first = _mm_andnot_si128(empty, first);
    last = _mm_andnot_si128(empty, last);
    const I4 same = _mm_cmpeq_epi32(first, last);
    const F4 sameF = _mm_castsi128_ps(same);
    // A window within one entry weighs its length, not counted twice; an empty one weighs 0.
    F4 firstWeight = _mm_sub_ps(SetF4(1.0f), _mm_sub_ps(lo, _mm_cvtepi32_ps(first)));
    firstWeight = _mm_or_ps(_mm_and_ps(sameF, _mm_sub_ps(hi, lo)), _mm_andnot_ps(sameF, firstWeight));
    firstWeight = _mm_andnot_ps(_mm_castsi128_ps(empty), firstWeight);
    const F4 lastWeight = _mm_andnot_ps(sameF, _mm_sub_ps(hi, _mm_cvtepi32_ps(last)));
    F4 sum = _mm_add_ps(_mm_setzero_ps(), _mm_mul_ps(GatherF4(table, first), firstWeight));
    // Terms k = 1 .. count - 1 of each lane: weight 1 in the middle, lastWeight at the end.
    const I4 terms = SubI4(last, first);
    alignas(16) int32_t termCounts[4];
    StoreI4(termCounts, terms);
    int32_t most = 0;
    for (int32_t lane = 0; lane < 4; ++lane)
        most = termCounts[lane] > most ? termCounts[lane] : most;
    for (int32_t k = 1; k <= most; ++k) {
        const I4 kk = SetI4(k);
        const F4 active = _mm_castsi128_ps(_mm_cmpgt_epi32(_mm_add_epi32(terms, SetI4(1)), kk));
        const F4 isLast = _mm_castsi128_ps(_mm_cmpeq_epi32(terms, kk));
        const F4 weight = _mm_or_ps(_mm_and_ps(isLast, lastWeight), _mm_andnot_ps(isLast, SetF4(1.0f)));
        const F4 term = _mm_mul_ps(GatherF4(table, MinI4(AddI4(first, kk), lastEntry)), weight);
        sum = _mm_or_ps(_mm_and_ps(active, _mm_add_ps(sum, term)), _mm_andnot_ps(active, sum));
    }
    return _mm_mul_ps(sum, scale);
}

inline void NibValuesBody(const float* table, const float* positions, const float* widths, int32_t count,
                          float* values)
{
    for (int32_t i = 0; i < count; i += 4) {
        const F4 step = _mm_div_ps(SetF4(float(kLaneNibEntries)), LoadF4(widths + i));
        const F4 u = _mm_mul_ps(LoadF4(positions + i), SetF4(float(kLaneNibEntries - 1)));
        const int32_t averaged = _mm_movemask_ps(_mm_cmpgt_ps(step, SetF4(kLaneInterpolateUpTo)));
        F4 result;
        if (averaged == 0) {
            result = InterpolatedNibValues(table, u);
        } else if (averaged == 15) {
            result = AveragedNibValues(table, u, step);
        } else {
            const F4 mask = _mm_cmpgt_ps(step, SetF4(kLaneInterpolateUpTo));
            result = _mm_or_ps(_mm_and_ps(mask, AveragedNibValues(table, u, step)),
                               _mm_andnot_ps(mask, InterpolatedNibValues(table, u)));
        }
        StoreF4(values + i, result);
    }
}

// exp(-t) for 0 <= t <= 700 within a few parts in 10^9: a power of two times the exponential of
// a rest within +-ln 2 / 2, summed as a series of nine terms. It only decides where a fade is
// sure to keep or clear the profile; the fade's own value comes from exp.
inline D4 RoughExpNegative(D4 t)
{
    const D4 y = SetD4(0.0) - t * SetD4(1.4426950408889634);
    const I4 n = ConvertD4(y);
    const D4 g = (y - FromI4(n)) * SetD4(0.6931471805599453);
    D4 sum = SetD4(1.0);
    for (int32_t k = 8; k >= 1; --k)
        sum = SetD4(1.0) + g * sum / SetD4(double(k));
    return sum * Pow2D4(n);
}

// The fades of a stroke's ends are the product of two bells, exp(-(3.5 x)^2 / 2) across the nib
// and along the segment: the pencil's family (ShapeLeadProfile) and the eraser place the one
// along differently.
inline D4 FadeAlong(int32_t phase, bool eraser, D4 u)
{
    const D4 one = SetD4(1.0), zero = SetD4(0.0);
    if (eraser)
        return phase == kPhaseFirst || phase == kPhaseCornerOut ? one - u : u;
    switch (phase) {
    case kPhaseFirst:
        return MinD4(MaxD4(SetD4(1.35) - SetD4(1.5) * u, zero), one);
    case kPhaseClosing:
        return MaxD4(zero, SetD4(1.5) * u - SetD4(0.35));
    case kPhaseCornerIn:
        return u;
    case kPhaseCornerOut:
        return one - u;
    default:
        return u - SetD4(0.5);
    }
}

// Where a fade is sure to keep the profile (at least its upper bound) or to clear it (at most
// its lower bound), with a margin far beyond the rough exponential's error.
inline void FadeDecisionsBody(int32_t phase, bool eraser, const SweptCells& swept, int32_t count,
                              uint8_t* decisions)
{
    const bool tap = phase == kPhaseTap;
    const D4 keepsFrom = SetD4((tap ? 0.63 : 0.3) * 1.0001);
    const D4 clearsTo = SetD4(tap ? 0.3 * 0.9999 : -1.0);
    for (int32_t i = 0; i < count; i += 4) {
        const D4 across = FromF4(LoadF4(swept.across + i)) - SetD4(0.5);
        const D4 along = FadeAlong(phase, eraser, FromF4(LoadF4(swept.along + i)));
        const D4 e = RoughExpNegative(SetD4(6.125) * (across * across + along * along));
        const int32_t keeps = MaskBitsD4(LessEqualD4(keepsFrom, e));
        const int32_t clears = MaskBitsD4(LessEqualD4(e, clearsTo));
        for (int32_t k = 0; k < LanesOf(count, i); ++k)
            decisions[i + k] = (keeps >> k & 1) ? kFadeKeeps : (clears >> k & 1) ? kFadeClears : kFadeExact;
    }
}

// What the dry dab painters share for four cells: the edge weights, the pressure and the
// grain's range at each cell's place along the segment, and the grain clamped to it.
struct DryQuad {
    I4 edge;
    D4 edgeD;
    D4 pressure;
    I4 low;
    I4 high;
    I4 grain;

    DryQuad(const DryRunTerms& run, const SweptCells& swept, const uint32_t* cellGrain, int32_t i)
    {
        edge = LoadI4(swept.edge + i);
        edgeD = FromI4(edge);
        const F4 along = LoadF4(swept.along + i);
        pressure = FromF4(_mm_add_ps(SetF4(run.pressure), _mm_mul_ps(along, SetF4(run.pressureStep))));
        const I4 s = RoundEvenD4(FromF4(along) * SetD4(256.0));
        low = AddI4(SetI4(run.grainLow), _mm_srai_epi32(MulI4(SetI4(run.grainLowStep), s), 8));
        high = AddI4(SetI4(run.grainHigh), _mm_srai_epi32(MulI4(SetI4(run.grainHighStep), s), 8));
        grain = cellGrain ? MinI4(MaxI4(LoadI4(reinterpret_cast<const int32_t*>(cellGrain + i)), low), high)
                          : _mm_setzero_si128();
    }

    // How high the grain lies in its range, 0..1, where the range is not flat.
    D4 Height() const { return FromI4(SubI4(grain, low)) / FromI4(SubI4(high, low)); }
    D4 Ranged() const { return LessD4(FromI4(low), FromI4(high)); }
};

// Lanes of the cells' wetness and thickness; lanes past the run read 0.
struct CellWords {
    alignas(16) int32_t wetness[4] = {};
    alignas(16) int32_t thickness[4] = {};

    CellWords(const PaintCell* cells, int32_t lanes)
    {
        for (int32_t k = 0; k < lanes; ++k) {
            wetness[k] = cells[k].wetness;
            thickness[k] = cells[k].thickness;
        }
    }
};

inline uint32_t AlphaLanesColour(uint32_t colour, int32_t alpha)
{
    return (colour & 0x00FFFFFFu) | uint32_t(alpha) << 24;
}

// The dab's strength on the 0..255 scale, the cell's wetness after it dries by it, and what a
// lead of strength `lead` presses out of the cell's thickness.
inline I4 DriedWetness(I4 wetness, I4 strength)
{
    return SubI4(wetness, _mm_srai_epi32(MulI4(wetness, strength), 8));
}

inline void PencilBody(const PencilRunTerms& t, const float* profiles, PaintCell* cells, const uint32_t* grain,
                       const SweptCells& swept, int32_t count)
{
    const D4 colourAlpha = SetD4(double(t.colour >> 24));
    const D4 response = SetD4(t.grainResponse);
    const D4 one = SetD4(1.0);
    for (int32_t i = 0; i < count; i += 4) {
        const int32_t lanes = LanesOf(count, i);
        const DryQuad quad(t.run, swept, grain, i);
        const CellWords words(cells + i, lanes);
        const D4 a = FromF4(LoadF4(profiles + i));
        const I4 strength = _mm_srai_epi32(RoundEvenD4(colourAlpha * a * quad.edgeD), 8);
        const D4 depth = SelectD4(quad.Ranged(), one - quad.Height(), SetD4(0.0));
        const D4 p = quad.pressure;
        const D4 q = MinD4(p + p * response * SetD4(0.5), one);
        const I4 wetness = DriedWetness(LoadI4(words.wetness), strength);
        const I4 thickness = LoadI4(words.thickness);
        const D4 pressing = q * q * a * quad.edgeD / SetD4(240.0) * (FromI4(thickness) + SetD4(280.0));
        const I4 pressed = MaxI4(RoundEvenD4(pressing), _mm_setzero_si128());
        const I4 flattened = SubI4(thickness, MinI4(thickness, pressed));
        const D4 lead = q * a;
        const D4 x = lead - lead * SetD4(0.3) * SetD4(t.bluntness);
        D4 y = x * FromI4(strength) * lead;
        y = SelectD4(LessD4(x, depth), y * depth * x, y);
        if (t.small)
            y = y * SetD4(t.smallLead);
        const D4 r = q * SetD4(0.2) + SetD4(0.2);
        const D4 z = r - (depth - lead * SetD4(0.9)) / r;
        const I4 alpha = MinI4(MaxI4(RoundEvenD4(y + response * y * (z - one)), _mm_setzero_si128()), SetI4(255));

        alignas(16) int32_t wet[4], thick[4], alphas[4];
        StoreI4(wet, wetness);
        StoreI4(thick, flattened);
        StoreI4(alphas, alpha);
        for (int32_t k = 0; k < lanes; ++k) {
            if (swept.edge[i + k] == 0)
                continue;
            PaintCell& cell = cells[i + k];
            cell.wetness = uint16_t(wet[k]);
            cell.thickness = uint16_t(thick[k]);
            if (alphas[k] != 0)
                LayDab(&cell, AlphaLanesColour(t.colour, alphas[k]), t.shine, t.extra);
        }
    }
}

inline void ChalkBody(const ChalkRunTerms& t, const float* profiles, PaintCell* cells, const uint32_t* grain,
                      const SweptCells& swept, int32_t count)
{
    const D4 colourAlpha = SetD4(double(t.colour >> 24));
    const D4 one = SetD4(1.0);
    for (int32_t i = 0; i < count; i += 4) {
        const int32_t lanes = LanesOf(count, i);
        const DryQuad quad(t.run, swept, grain, i);
        const CellWords words(cells + i, lanes);
        const D4 a = FromF4(LoadF4(profiles + i));
        const I4 strength = _mm_srai_epi32(RoundEvenD4(quad.edgeD * colourAlpha * a), 8);
        // Low on the grain's peaks, high in its valleys; a flat range lies as a peak.
        const D4 depth = SelectD4(quad.Ranged(), SetD4(0.95) - quad.Height(), SetD4(-0.05));
        const D4 p = quad.pressure;
        const I4 wetness = DriedWetness(LoadI4(words.wetness), strength);
        const D4 pressed = MinD4(p * SetD4(0.8) * a, one);
        const D4 r = MinD4(p * SetD4(0.2) + SetD4(0.2), one);
        const D4 f = MaxD4(r - (depth - pressed), SetD4(0.0));
        const D4 y = FromI4(strength) * p;
        const I4 alpha = MinI4(MaxI4(RoundEvenD4(y * f / r), _mm_setzero_si128()), SetI4(255));
        const I4 thickness = LoadI4(words.thickness);
        const I4 thinned = RoundEvenD4(FromI4(thickness) * pressed);
        const I4 thinner = MaxI4(SubI4(thickness, thinned), _mm_setzero_si128());

        alignas(16) int32_t wet[4], thick[4], alphas[4];
        StoreI4(wet, wetness);
        StoreI4(thick, thinner);
        StoreI4(alphas, alpha);
        for (int32_t k = 0; k < lanes; ++k) {
            if (swept.edge[i + k] == 0)
                continue;
            PaintCell& cell = cells[i + k];
            cell.wetness = uint16_t(wet[k]);
            if (alphas[k] != 0) {
                // Each laid dab draws its sparkle from the random state, in the cells' order.
                const uint32_t n = NextRandom16(t.randomState);
                const int32_t extra = RoundEvenLane(t.paintValue * double(n)) >> 8;
                LayDab(&cell, AlphaLanesColour(t.colour, alphas[k]), (n * uint32_t(alphas[k])) >> 16,
                       uint32_t(extra < 0 ? 0 : extra > 255 ? 255 : extra));
            }
            cell.thickness = uint16_t(thick[k]);
        }
    }
}

inline void EraserBody(const EraserRunTerms& t, const double* strengths, PaintCell* cells, const SweptCells& swept,
                       int32_t count)
{
    for (int32_t i = 0; i < count; i += 4) {
        const int32_t lanes = LanesOf(count, i);
        const DryQuad quad(t.run, swept, nullptr, i);
        const CellWords words(cells + i, lanes);
        const D4 a = LoadD4(strengths + i);
        const D4 p = quad.pressure;
        const I4 thickness = LoadI4(words.thickness);
        const D4 scraping = p * p * a * quad.edgeD / SetD4(240.0) * (FromI4(thickness) + SetD4(280.0));
        const I4 scrape = MaxI4(RoundEvenD4(scraping), _mm_setzero_si128());
        const I4 left = SubI4(thickness, MinI4(thickness, scrape));

        alignas(16) int32_t scrapes[4], lefts[4];
        StoreI4(scrapes, scrape);
        StoreI4(lefts, left);
        for (int32_t k = 0; k < lanes; ++k) {
            if (swept.edge[i + k] == 0)
                continue;
            PaintCell& cell = cells[i + k];
            const int32_t before = cell.thickness;
            cell.thickness = uint16_t(lefts[k]);
            // Only where no thickness is left does the excess take the rest.
            const int32_t excess = scrapes[k] - before;
            if (lefts[k] != 0 || excess <= 0)
                continue;
            const int32_t alpha = int32_t(cell.colour >> 24) - excess;
            cell.colour = AlphaLanesColour(cell.colour, alpha > 0 ? alpha : 0);
            cell.wetness = uint16_t(cell.wetness - (cell.wetness < excess ? cell.wetness : excess));
            cell.shine = uint8_t(cell.shine - (cell.shine < excess ? cell.shine : excess));
            cell.extra = uint8_t(cell.extra - (cell.extra < excess ? cell.extra : excess));
        }
    }
}

}  // namespace
