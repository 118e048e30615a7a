#pragma once

// The bodies of the dry tools' dab kernels, over the lanes of DabLanes.h. Each step is the plain
// code's operation on the same operands in the same order, four cells at a time, so that every
// cell gets the plain code's bits. Like the lanes, everything here has internal linkage: the
// files of the SSE2 and of the AVX2 kernels each compile their own copy, and the scalar parts
// call only functions compiled elsewhere.

#include <cmath>
#include <cstdint>

#include "paint/engine/GammaTables.h"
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
// how much of them the window covers, the sum divided by the step. The table has three readable
// floats past its entries.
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
    firstWeight = SelectF4(sameF, _mm_sub_ps(hi, lo), firstWeight);
    firstWeight = _mm_andnot_ps(_mm_castsi128_ps(empty), firstWeight);
    const F4 lastWeight = _mm_andnot_ps(sameF, _mm_sub_ps(hi, _mm_cvtepi32_ps(last)));
    F4 sum = _mm_add_ps(_mm_setzero_ps(), _mm_mul_ps(GatherF4(table, first), firstWeight));
    // The middle terms weigh 1, so each adds its entry as it stands. Each lane reads its entries
    // four at a time from first + 1 on, and a transpose lines the four lanes' k-th entries up; a
    // lane past its own terms reads from at most entry 119 on and adds nothing.
    const I4 terms = SubI4(last, first);
    const I4 middle = SubI4(terms, SetI4(1));
    alignas(16) int32_t firsts[4], middles[4];
    StoreI4(firsts, first);
    StoreI4(middles, middle);
    int32_t least = middles[0], most = middles[0];
    for (int32_t lane = 1; lane < 4; ++lane) {
        least = middles[lane] < least ? middles[lane] : least;
        most = middles[lane] > most ? middles[lane] : most;
    }
    const auto rows = [&](int32_t k, F4* r0, F4* r1, F4* r2, F4* r3) {
        const auto row = [&](int32_t lane) {
            const int32_t from = firsts[lane] + 1 + k;
            return LoadF4(table + (from < kLaneNibEntries - 1 ? from : kLaneNibEntries - 1));
        };
        *r0 = row(0);
        *r1 = row(1);
        *r2 = row(2);
        *r3 = row(3);
        _MM_TRANSPOSE4_PS(*r0, *r1, *r2, *r3);
    };
    int32_t k = 0;
    // While every lane has four more middle terms, they add without masks.
    for (; k + 4 <= least; k += 4) {
        F4 r0, r1, r2, r3;
        rows(k, &r0, &r1, &r2, &r3);
        sum = _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_add_ps(sum, r0), r1), r2), r3);
    }
    for (; k < most; k += 4) {
        F4 r0, r1, r2, r3;
        rows(k, &r0, &r1, &r2, &r3);
        const auto add = [&](F4 entries, int32_t at) {
            const F4 active = _mm_castsi128_ps(_mm_cmpgt_epi32(middle, SetI4(at)));
            sum = SelectF4(active, _mm_add_ps(sum, entries), sum);
        };
        add(r0, k);
        add(r1, k + 1);
        add(r2, k + 2);
        add(r3, k + 3);
    }
    const F4 hasLast = _mm_castsi128_ps(_mm_cmpgt_epi32(terms, _mm_setzero_si128()));
    const F4 withLast = _mm_add_ps(sum, _mm_mul_ps(GatherF4(table, last), lastWeight));
    sum = SelectF4(hasLast, withLast, sum);
    return _mm_mul_ps(sum, scale);
}

inline void NibValuesBody(const float* table, const float* positions, bool turned, const float* widths, int32_t count,
                          float* values)
{
    for (int32_t i = 0; i < count; i += 4) {
        const F4 step = _mm_div_ps(SetF4(float(kLaneNibEntries)), LoadF4(widths + i));
        const F4 position = turned ? _mm_sub_ps(SetF4(1.0f), LoadF4(positions + i)) : LoadF4(positions + i);
        const F4 u = _mm_mul_ps(position, SetF4(float(kLaneNibEntries - 1)));
        const int32_t averaged = _mm_movemask_ps(_mm_cmpgt_ps(step, SetF4(kLaneInterpolateUpTo)));
        F4 result;
        if (averaged == 0) {
            result = InterpolatedNibValues(table, u);
        } else if (averaged == 15) {
            result = AveragedNibValues(table, u, step);
        } else {
            const F4 mask = _mm_cmpgt_ps(step, SetF4(kLaneInterpolateUpTo));
            result = SelectF4(mask, AveragedNibValues(table, u, step), InterpolatedNibValues(table, u));
        }
        StoreF4(values + i, result);
    }
}

// The entries each lookup of the nib in a run reads, as CToolBase's lookup finds them: `first`
// weighted `firstWeight`, the middle ones 1, the last of `count` weighted `lastWeight`, all times
// `scale`; and the loaded row's weight round(255 x along), found four cells at a time.
struct LaneSpans {
    alignas(16) int32_t first[SweptCells::kMost];
    alignas(16) int32_t count[SweptCells::kMost];
    alignas(16) float firstWeight[SweptCells::kMost];
    alignas(16) float lastWeight[SweptCells::kMost];
    alignas(16) float scale[SweptCells::kMost];
    alignas(16) float loadedWeight[SweptCells::kMost];

    LaneSpans(const SweptCells& swept, bool turned, int32_t cells)
    {
        const F4 one = SetF4(1.0f), zero = _mm_setzero_ps();
        const I4 lastEntry = SetI4(kLaneNibEntries - 1);
        for (int32_t i = 0; i < cells; i += 4) {
            const F4 across = LoadF4(swept.across + i);
            const F4 position = turned ? _mm_sub_ps(one, across) : across;
            const F4 step = _mm_div_ps(SetF4(float(kLaneNibEntries)), LoadF4(swept.width + i));
            const F4 u = _mm_mul_ps(position, SetF4(float(kLaneNibEntries - 1)));
            const F4 averaged = _mm_cmpgt_ps(step, SetF4(kLaneInterpolateUpTo));
            // Interpolating: entries first and first + 1 of the 8.8 index.
            const F4 k = _mm_mul_ps(_mm_sub_ps(u, SetF4(0.5f)), SetF4(256.0f));
            const I4 index = _mm_and_si128(_mm_cvtps_epi32(_mm_min_ps(SetF4(kLaneLastInterpolated), k)),
                                           _mm_castps_si128(_mm_cmpgt_ps(k, zero)));
            const F4 fraction = _mm_div_ps(_mm_cvtepi32_ps(_mm_and_si128(index, SetI4(255))), SetF4(255.0f));
            // Averaging: the entries under the window, the end ones by how much of them it covers.
            const F4 halfStep = _mm_mul_ps(step, SetF4(0.5f));
            const F4 lo = _mm_max_ps(zero, _mm_sub_ps(u, halfStep));
            const F4 hi = _mm_min_ps(SetF4(float(kLaneNibEntries)), _mm_add_ps(u, halfStep));
            const I4 empty = _mm_castps_si128(_mm_cmpnlt_ps(lo, hi));
            I4 first = MinI4(MaxI4(SubI4(_mm_cvtps_epi32(_mm_add_ps(lo, SetF4(0.5f))), SetI4(1)), _mm_setzero_si128()),
                             lastEntry);
            I4 last = MinI4(MaxI4(_mm_cvtps_epi32(_mm_sub_ps(hi, SetF4(0.5f))), first), lastEntry);
            first = _mm_andnot_si128(empty, first);
            last = _mm_andnot_si128(empty, last);
            const F4 same = _mm_castsi128_ps(_mm_cmpeq_epi32(first, last));
            F4 firstWeight = _mm_sub_ps(one, _mm_sub_ps(lo, _mm_cvtepi32_ps(first)));
            firstWeight = SelectF4(same, _mm_sub_ps(hi, lo), firstWeight);
            firstWeight = _mm_andnot_ps(_mm_castsi128_ps(empty), firstWeight);
            const F4 lastWeight = _mm_andnot_ps(same, _mm_sub_ps(hi, _mm_cvtepi32_ps(last)));
            const I4 boxCount = SelectI4(_mm_castps_si128(same), SetI4(1), AddI4(SubI4(last, first), SetI4(1)));
            const I4 box = _mm_castps_si128(averaged);
            StoreI4(this->first + i, SelectI4(box, first, _mm_srai_epi32(index, 8)));
            StoreI4(this->count + i, SelectI4(box, boxCount, SetI4(2)));
            StoreF4(this->firstWeight + i, SelectF4(averaged, firstWeight, _mm_sub_ps(one, fraction)));
            StoreF4(this->lastWeight + i, SelectF4(averaged, lastWeight, fraction));
            StoreF4(this->scale + i, SelectF4(averaged, _mm_div_ps(one, step), one));
            const F4 scaled = _mm_mul_ps(LoadF4(swept.along + i), SetF4(255.0f));
            StoreF4(this->loadedWeight + i,
                    _mm_cvtepi32_ps(_mm_cvtps_epi32(_mm_min_ps(_mm_max_ps(scaled, zero), SetF4(255.0f)))));
        }
    }
};

// One cell's lookup in the paint table: the terms of its span, each entry of the working row
// weighted by its lookup weight times 255 - round(255 x along) and of the loaded row by its
// weight times round(255 x along), summed channel by channel in the plain lookup's order; the
// first nib table's value beside them. The middle terms weigh 1, whose products with the rows'
// weights and with the entries are those themselves.
struct PaintLookup {
    C8 sum = ZeroC8();
    float value = 0.0f;
    int32_t first;
    int32_t count;
    float firstWeight;
    float lastWeight;
    float scale;
    float workingWeight;
    float loadedWeight;

    PaintLookup(const LaneSpans& spans, int32_t i)
        : first(spans.first[i]), count(spans.count[i]), firstWeight(spans.firstWeight[i]),
          lastWeight(spans.lastWeight[i]), scale(spans.scale[i]), workingWeight(255.0f - spans.loadedWeight[i]),
          loadedWeight(spans.loadedWeight[i])
    {
    }

    void AddWeighted(const NibPaintTables& t, int32_t i, float w)
    {
        value += t.nib[i] * w;
        sum = AddRowC8(sum, t.working[i], w * workingWeight);
        sum = AddRowC8(sum, t.loaded[i], w * loadedWeight);
    }
    void AddFirst(const NibPaintTables& t) { AddWeighted(t, first, firstWeight); }
    void AddMiddle(const NibPaintTables& t, int32_t k)
    {
        const int32_t i = first + k;
        value += t.nib[i];
        sum = AddRowC8(sum, t.working[i], workingWeight);
        sum = AddRowC8(sum, t.loaded[i], loadedWeight);
    }
    // Terms k (at least 1) to the last.
    void AddFrom(const NibPaintTables& t, int32_t k)
    {
        for (; k < count - 1; ++k)
            AddMiddle(t, k);
        if (k == count - 1)
            AddWeighted(t, first + k, lastWeight);
    }

    // The paint's colour, shine and extra byte into `out` at `at`, unless the sums hold no
    // coverage: then false.
    bool Finish(NibPaints* out, int32_t at) const
    {
        const F4 colourSums = LowC8(sum);
        const float coverage = _mm_cvtss_f32(_mm_shuffle_ps(colourSums, colourSums, _MM_SHUFFLE(3, 3, 3, 3)));
        out->value[at] = value * scale;
        if (!(coverage > 0.0f))
            return false;
        const float perCoverage = _mm_cvtss_f32(_mm_div_ss(_mm_set_ss(1.0f), _mm_set_ss(coverage)));
        const float channelScale = scale / 255.0f;
        const I4 colourLanes =
            _mm_cvtps_epi32(_mm_mul_ps(colourSums, _mm_setr_ps(perCoverage, perCoverage, perCoverage, channelScale)));
        const I4 otherLanes = _mm_cvtps_epi32(_mm_mul_ps(HighC8(sum), SetF4(channelScale)));
        const I4 bytes = _mm_packus_epi16(_mm_packs_epi32(colourLanes, otherLanes), _mm_setzero_si128());
        const uint32_t packed = uint32_t(_mm_cvtsi128_si32(_mm_srli_si128(bytes, 4)));
        out->colour[at] = uint32_t(_mm_cvtsi128_si32(bytes));
        out->shine[at] = int32_t(packed >> 16 & 255);
        out->extra[at] = int32_t(packed >> 24);
        return true;
    }
};

// The lookups of a run four cells at a time, their terms interleaved so that none waits on its
// own sums: a small nib sums dozens of entries a cell.
inline void NibPaintsBody(const NibPaintTables& t, const SweptCells& swept, bool turned, int32_t count,
                          NibPaints* out)
{
    const LaneSpans spans(swept, turned, count);
    int32_t i = 0;
    for (; i + 3 < count; i += 4) {
        PaintLookup a(spans, i), b(spans, i + 1), c(spans, i + 2), d(spans, i + 3);
        a.AddFirst(t);
        b.AddFirst(t);
        c.AddFirst(t);
        d.AddFirst(t);
        // The middle terms all four have.
        const int32_t ab = a.count < b.count ? a.count : b.count, cd = c.count < d.count ? c.count : d.count;
        const int32_t shared = (ab < cd ? ab : cd) - 1;
        int32_t k = 1;
        for (; k < shared; ++k) {
            a.AddMiddle(t, k);
            b.AddMiddle(t, k);
            c.AddMiddle(t, k);
            d.AddMiddle(t, k);
        }
        a.AddFrom(t, k);
        b.AddFrom(t, k);
        c.AddFrom(t, k);
        d.AddFrom(t, k);
        out->uncovered[i] = a.Finish(out, i) ? 0 : 1;
        out->uncovered[i + 1] = b.Finish(out, i + 1) ? 0 : 1;
        out->uncovered[i + 2] = c.Finish(out, i + 2) ? 0 : 1;
        out->uncovered[i + 3] = d.Finish(out, i + 3) ? 0 : 1;
    }
    for (; i < count; ++i) {
        PaintLookup a(spans, i);
        a.AddFirst(t);
        a.AddFrom(t, 1);
        out->uncovered[i] = a.Finish(out, i) ? 0 : 1;
    }
    // The lanes past the run, which the painters read and never store, hold nothing.
    for (i = count; i < ((count + 3) & ~3); ++i) {
        out->colour[i] = 0;
        out->shine[i] = out->extra[i] = 0;
        out->value[i] = 0.0f;
    }
}

// exp(-t) for 0 <= t <= 700 within a few parts in 10^14: a power of two times the exponential of
// a rest within +-ln 2 / 2, its Taylor series to the 11th power. It decides where a fade surely
// keeps or clears the profile, and gives a fade's value where rounding that to a float cannot
// tell it from the exact one.
inline D4 NearExpNegative(D4 t)
{
    const auto c = [](int32_t k) {
        double factorial = 1.0;
        for (int32_t i = 2; i <= k; ++i)
            factorial *= i;
        return SetD4(1.0 / factorial);
    };
    const D4 y = SetD4(0.0) - t * SetD4(1.4426950408889634);
    const I4 n = ConvertD4(y);
    const D4 g = (y - FromI4(n)) * SetD4(0.6931471805599453);
    // The series in Estrin's order, pairs of terms first, so that few products wait on others.
    const D4 g2 = g * g, g4 = g2 * g2, g8 = g4 * g4;
    const D4 low = (c(0) + c(1) * g) + g2 * (c(2) + c(3) * g);
    const D4 middle = (c(4) + c(5) * g) + g2 * (c(6) + c(7) * g);
    const D4 high = (c(8) + c(9) * g) + g2 * (c(10) + c(11) * g);
    return (low + g4 * middle + g8 * high) * Pow2D4(n);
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

// The fade bells' exponent for a place: (3.5 x)^2 / 2 across and along, the exponent of their
// product.
inline D4 FadeExponent(int32_t phase, bool eraser, D4 along, D4 across)
{
    const D4 x = across - SetD4(0.5), u = FadeAlong(phase, eraser, along);
    const D4 a = x * SetD4(3.5), b = u * SetD4(3.5);
    return (a * a + b * b) * SetD4(0.5);
}

// ShapeLeadProfile of each cell's profile, in place where the near exponential decides it: the
// fade surely keeps or clears the profile, or scales it to the float that every value within a
// margin of the near one rounds to, which the exact value lies within (the exponentials of the
// library and the near one differ by parts in 10^13, far inside the margin). The other cells keep
// their profiles and are marked in `exact`.
inline void LeadFadesBody(int32_t phase, const SweptCells& swept, int32_t count, float* profiles, uint8_t* exact)
{
    const bool tap = phase == kPhaseTap;
    const double lo = tap ? 0.3 : 0.0, hi = tap ? 0.63 : 0.3;
    constexpr double kMargin = 1e-9;
    const D4 keepsFrom = SetD4(hi * (1.0 + kMargin)), scaledTo = SetD4(hi * (1.0 - kMargin));
    const D4 clearsTo = SetD4(tap ? lo * (1.0 - kMargin) : -1.0), scaledFrom = SetD4(lo * (1.0 + kMargin));
    // Up to this exponent the fade is past keepsFrom by a margin far beyond the near
    // exponential's error: four such cells keep their profiles without it.
    static const double kKeepsUpTo = -std::log(0.3 * (1.0 + 2.0 * kMargin));
    static const double kTapKeepsUpTo = -std::log(0.63 * (1.0 + 2.0 * kMargin));
    const D4 keepsUpTo = SetD4(tap ? kTapKeepsUpTo : kKeepsUpTo);
    for (int32_t i = 0; i < count; i += 4) {
        const D4 exponent =
            FadeExponent(phase, false, FromF4(LoadF4(swept.along + i)), FromF4(LoadF4(swept.across + i)));
        if (MaskBitsD4(LessEqualD4(exponent, keepsUpTo)) == 15) {
            __builtin_memset(exact + i, 0, 4);
            continue;
        }
        const D4 e = NearExpNegative(exponent);
        const F4 profile = LoadF4(profiles + i);
        const D4 p = FromF4(profile);
        const D4 scaled = p * (e - SetD4(lo)) * SetD4(1.0 / (hi - lo));
        // The near value is within parts in 10^13 of the exact one, less the tap's lower bound,
        // whose subtraction leaves an error of the bell's size.
        const D4 band = SetD4(kMargin * 1e-2) * MaxD4(scaled, SetD4(0.0) - scaled) +
                        SetD4(kMargin * 1e-3) * MaxD4(p, SetD4(0.0) - p);
        const F4 below = ToF4(scaled - band), above = ToF4(scaled + band);
        const I4 keeps = NarrowMask(LessEqualD4(keepsFrom, e));
        const I4 clears = NarrowMask(LessEqualD4(e, clearsTo));
        const I4 inside = _mm_and_si128(_mm_and_si128(NarrowMask(LessEqualD4(scaledFrom, e)),
                                                      NarrowMask(LessEqualD4(e, scaledTo))),
                                        _mm_castps_si128(_mm_cmpeq_ps(below, above)));
        // Kept, cleared, scaled, or left for the exact fade (the lanes past the run are stored
        // too and never read).
        const F4 keptOrCleared = _mm_andnot_ps(_mm_castsi128_ps(clears), profile);
        const F4 shaped = SelectF4(_mm_castsi128_ps(inside), below, keptOrCleared);
        StoreF4(profiles + i, SelectF4(_mm_castsi128_ps(keeps), profile, shaped));
        const int32_t decided = _mm_movemask_ps(_mm_castsi128_ps(_mm_or_si128(_mm_or_si128(keeps, clears), inside)));
        const uint32_t marks = LaneFlagBytes(~decided & 15);
        __builtin_memcpy(exact + i, &marks, sizeof(marks));
    }
}

// What the dry dab painters share for four cells: the edge weights, the places along the segment
// and the pressure there.
struct DryQuad {
    I4 edge;
    D4 edgeD;
    F4 along;
    D4 pressure;

    DryQuad(const DryRunTerms& run, const SweptCells& swept, int32_t i)
    {
        edge = LoadI4(swept.edge + i);
        edgeD = FromI4(edge);
        along = LoadF4(swept.along + i);
        pressure = FromF4(_mm_add_ps(SetF4(run.pressure), _mm_mul_ps(along, SetF4(run.pressureStep))));
    }

    // The lanes' bits of the cells with a share of the span.
    int32_t Painted() const
    {
        return ~_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(edge, _mm_setzero_si128()))) & 15;
    }
};

// The paper grain's range at four places along the segment, and the cells' grain clamped to it.
struct GrainQuad {
    I4 low;
    I4 high;
    I4 grain;

    GrainQuad(const DryRunTerms& run, const DryQuad& quad, const uint32_t* cellGrain)
    {
        const I4 s = RoundEvenD4(FromF4(quad.along) * SetD4(256.0));
        low = AddI4(SetI4(run.grainLow), _mm_srai_epi32(MulI4(SetI4(run.grainLowStep), s), 8));
        high = AddI4(SetI4(run.grainHigh), _mm_srai_epi32(MulI4(SetI4(run.grainHighStep), s), 8));
        grain = MinI4(MaxI4(LoadI4(reinterpret_cast<const int32_t*>(cellGrain)), low), high);
    }

    // How high the grain lies in its range, 0..1, where the range is not flat.
    D4 Height() const { return FromI4(SubI4(grain, low)) / FromI4(SubI4(high, low)); }
    D4 Ranged() const { return LessD4(FromI4(low), FromI4(high)); }
};

// The 32-bit words at `offset` in four cells, through registers only (a vector read of words
// just stored one by one waits for the stores).
inline I4 CellWordsAt(const PaintCell* cells, int32_t offset)
{
    const auto word = [&](int32_t k) {
        uint32_t value;
        __builtin_memcpy(&value, reinterpret_cast<const uint8_t*>(cells + k) + offset, 4);
        return _mm_cvtsi32_si128(int32_t(value));
    };
    return _mm_unpacklo_epi64(_mm_unpacklo_epi32(word(0), word(1)), _mm_unpacklo_epi32(word(2), word(3)));
}

// Four cells' channels in lanes; lanes past the run read 0. Store writes the painted lanes back.
// With kWhole false only the thickness and the wetness are read and written: the painters that
// leave the colour, shine and extra byte to LayDab change nothing else.
template <bool kWhole>
struct CellQuad {
    I4 colour = _mm_setzero_si128();
    I4 thickness;
    I4 wetness;
    I4 shine = _mm_setzero_si128();
    I4 extra = _mm_setzero_si128();

    CellQuad(const PaintCell* cells, int32_t lanes)
    {
        PaintCell padded[4] = {};
        if (lanes < 4) {
            __builtin_memcpy(padded, cells, sizeof(PaintCell) * size_t(lanes));
            cells = padded;
        }
        const I4 depth = CellWordsAt(cells, 4);
        thickness = _mm_and_si128(depth, SetI4(0xFFFF));
        wetness = _mm_srli_epi32(depth, 16);
        if (!kWhole)
            return;
        colour = CellWordsAt(cells, 0);
        // The last two bytes, read as the top half of the word from byte 6.
        const I4 last = _mm_srli_epi32(CellWordsAt(cells, 6), 16);
        shine = _mm_and_si128(last, SetI4(0xFF));
        extra = _mm_srli_epi32(last, 8);
    }

    // The lanes below `lanes` whose bit is set in `painted`.
    void Store(PaintCell* cells, int32_t lanes, int32_t painted) const
    {
        alignas(16) int32_t words[3][4];
        StoreI4(words[1], _mm_or_si128(thickness, _mm_slli_epi32(wetness, 16)));
        if (kWhole) {
            StoreI4(words[0], colour);
            StoreI4(words[2], _mm_or_si128(shine, _mm_slli_epi32(extra, 8)));
        }
        for (int32_t k = 0; k < lanes; ++k) {
            if (!(painted >> k & 1))
                continue;
            uint8_t* bytes = reinterpret_cast<uint8_t*>(cells + k);
            __builtin_memcpy(bytes + 4, &words[1][k], 4);
            if (kWhole) {
                const uint16_t lastBytes = uint16_t(words[2][k]);
                __builtin_memcpy(bytes, &words[0][k], 4);
                __builtin_memcpy(bytes + 8, &lastBytes, 2);
            }
        }
    }
};

// Four cells of a run as the painters that lay colour (the pencil, the chalk, the crayon and the
// pen) take them: their places, their grain, their channels and their profile.
template <bool kWhole>
struct LeadQuad {
    int32_t lanes;
    DryQuad quad;
    GrainQuad range;
    CellQuad<kWhole> cell;
    D4 a;

    LeadQuad(const DryRunTerms& run, const SweptCells& swept, const uint32_t* grain, const PaintCell* cells,
             const float* profiles, int32_t count, int32_t i)
        : lanes(LanesOf(count, i)), quad(run, swept, i), range(run, quad, grain + i), cell(cells + i, lanes),
          a(FromF4(LoadF4(profiles + i)))
    {
    }

    // Stores the painted lanes at `cells`, then calls dab(k, alpha) for each painted lane k whose
    // alpha is not 0, in the cells' order.
    template <typename Dab>
    void Finish(PaintCell* cells, I4 alpha, Dab dab) const
    {
        const int32_t painted = quad.Painted();
        cell.Store(cells, lanes, painted);
        alignas(16) int32_t alphas[4];
        StoreI4(alphas, alpha);
        for (int32_t k = 0; k < lanes; ++k)
            if ((painted >> k & 1) && alphas[k] != 0)
                dab(k, alphas[k]);
    }
};

// The thickness left where the paint loses the share `pressed` of it, rounded.
inline I4 ThinnedThickness(I4 thickness, D4 pressed)
{
    return MaxI4(SubI4(thickness, RoundEvenD4(FromI4(thickness) * pressed)), _mm_setzero_si128());
}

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
        LeadQuad<false> lead(t.run, swept, grain, cells, profiles, count, i);
        const D4 a = lead.a, edge = lead.quad.edgeD;
        CellQuad<false>& cell = lead.cell;
        const I4 strength = _mm_srai_epi32(RoundEvenD4(colourAlpha * a * edge), 8);
        const D4 depth = SelectD4(lead.range.Ranged(), one - lead.range.Height(), SetD4(0.0));
        const D4 p = lead.quad.pressure;
        const D4 q = MinD4(p + p * response * SetD4(0.5), one);
        const I4 thickness = cell.thickness;
        cell.wetness = DriedWetness(cell.wetness, strength);
        const D4 pressing = q * q * a * edge / SetD4(240.0) * (FromI4(thickness) + SetD4(280.0));
        const I4 pressed = MaxI4(RoundEvenD4(pressing), _mm_setzero_si128());
        cell.thickness = SubI4(thickness, MinI4(thickness, pressed));
        const D4 qa = q * a;
        const D4 x = qa - qa * SetD4(0.3) * SetD4(t.bluntness);
        D4 y = x * FromI4(strength) * qa;
        y = SelectD4(LessD4(x, depth), y * depth * x, y);
        if (t.small)
            y = y * SetD4(t.smallLead);
        const D4 r = q * SetD4(0.2) + SetD4(0.2);
        const D4 z = r - (depth - qa * SetD4(0.9)) / r;
        const I4 alpha = MinI4(MaxI4(RoundEvenD4(y + response * y * (z - one)), _mm_setzero_si128()), SetI4(255));
        lead.Finish(cells + i, alpha, [&](int32_t k, int32_t dab) {
            LayDab(&cells[i + k], AlphaLanesColour(t.colour, dab), t.shine, t.extra);
        });
    }
}

inline void ChalkBody(const ChalkRunTerms& t, const float* profiles, PaintCell* cells, const uint32_t* grain,
                      const SweptCells& swept, int32_t count)
{
    const D4 colourAlpha = SetD4(double(t.colour >> 24));
    const D4 one = SetD4(1.0);
    for (int32_t i = 0; i < count; i += 4) {
        LeadQuad<false> lead(t.run, swept, grain, cells, profiles, count, i);
        const D4 a = lead.a;
        CellQuad<false>& cell = lead.cell;
        const I4 strength = _mm_srai_epi32(RoundEvenD4(lead.quad.edgeD * colourAlpha * a), 8);
        // Low on the grain's peaks, high in its valleys; a flat range lies as a peak.
        const D4 depth = SelectD4(lead.range.Ranged(), SetD4(0.95) - lead.range.Height(), SetD4(-0.05));
        const D4 p = lead.quad.pressure;
        cell.wetness = DriedWetness(cell.wetness, strength);
        const D4 pressed = MinD4(p * SetD4(0.8) * a, one);
        const D4 r = MinD4(p * SetD4(0.2) + SetD4(0.2), one);
        const D4 f = MaxD4(r - (depth - pressed), SetD4(0.0));
        const D4 y = FromI4(strength) * p;
        const I4 alpha = MinI4(MaxI4(RoundEvenD4(y * f / r), _mm_setzero_si128()), SetI4(255));
        cell.thickness = ThinnedThickness(cell.thickness, pressed);
        // Each laid dab draws its sparkle from the random state, in the cells' order.
        lead.Finish(cells + i, alpha, [&](int32_t k, int32_t dab) {
            const uint32_t n = NextRandom16(t.randomState);
            const int32_t extra = RoundEvenLane(t.paintValue * double(n)) >> 8;
            LayDab(&cells[i + k], AlphaLanesColour(t.colour, dab), (n * uint32_t(dab)) >> 16,
                   uint32_t(extra < 0 ? 0 : extra > 255 ? 255 : extra));
        });
    }
}

inline void CrayonBody(const CrayonRunTerms& t, const NibPaints& wax, const float* profiles, PaintCell* cells,
                       const uint32_t* grain, const SweptCells& swept, int32_t count)
{
    const D4 one = SetD4(1.0);
    const D4 most = SetD4(25.0 * t.softness + 230.0);
    const D4 soft = SetD4((1.0 - t.softness) * 0.2);
    for (int32_t i = 0; i < count; i += 4) {
        LeadQuad<false> lead(t.run, swept, grain, cells, profiles, count, i);
        const D4 a = lead.a;
        CellQuad<false>& cell = lead.cell;
        const D4 waxAlpha = FromI4(_mm_srli_epi32(LoadI4(reinterpret_cast<const int32_t*>(wax.colour + i)), 24));
        // On a 16-bit scale: strength >> 8 is the 0..255 dab strength.
        const I4 strength = _mm_srai_epi32(RoundEvenD4(waxAlpha * lead.quad.edgeD * a), 8);
        const D4 depth = SelectD4(lead.range.Ranged(), SetD4(0.95) - lead.range.Height(), SetD4(-0.05));
        const D4 q = lead.quad.pressure * lead.quad.pressure;
        cell.wetness = DriedWetness(cell.wetness, strength);
        const D4 pressed = MinD4(SetD4(0.8) * q * a, one);
        const D4 r = soft + SetD4(0.2) * q;
        const D4 f = MaxD4(r - (depth - pressed), SetD4(0.0));
        const D4 y = q * FromI4(strength);
        const I4 alpha = MinI4(MaxI4(RoundEvenD4(MinD4(f * y / r, most)), _mm_setzero_si128()), SetI4(255));
        cell.thickness = ThinnedThickness(cell.thickness, pressed);
        lead.Finish(cells + i, alpha, [&](int32_t k, int32_t dab) {
            LayDab(&cells[i + k], AlphaLanesColour(wax.colour[i + k], dab), uint32_t(wax.shine[i + k]),
                   uint32_t(wax.extra[i + k]));
        });
    }
}

// LinearLightOver of `colour` over opaque white, the paper an ink sees.
inline uint32_t OverWhite(const GammaTables& gamma, uint32_t colour)
{
    const uint32_t at = (colour >> 24) * 257;
    if (at == 0)
        return 0xFFFFFFFFu;
    if (at == 65535)
        return colour;
    const int32_t white = gamma.forward[255];
    uint32_t result = 0xFF000000u;
    for (int32_t shift = 0; shift < 24; shift += 8) {
        const int32_t ft = gamma.forward[(colour >> shift) & 0xFF];
        result |= uint32_t(gamma.inverse[white + (((ft - white) * int32_t(at)) >> 16)]) << shift;
    }
    return result;
}

inline void PenBody(const PenRunTerms& t, const NibPaints& ink, const float* profiles, PaintCell* cells,
                    const uint32_t* grain, const SweptCells& swept, int32_t count)
{
    const D4 one = SetD4(1.0), zero = SetD4(0.0);
    const D4 flow = SetD4(t.inkFlow);
    const I4 zeroI = _mm_setzero_si128();
    for (int32_t i = 0; i < count; i += 4) {
        LeadQuad<true> lead(t.run, swept, grain, cells, profiles, count, i);
        const D4 a = lead.a;
        const DryQuad& quad = lead.quad;
        const GrainQuad& range = lead.range;
        CellQuad<true>& cell = lead.cell;
        const I4 inkColour = LoadI4(reinterpret_cast<const int32_t*>(ink.colour + i));
        const D4 inkAlpha = FromI4(_mm_srli_epi32(inkColour, 24));
        D4 strength = inkAlpha * quad.edgeD * a / SetD4(256.0);
        if (t.narrow)
            strength = strength * SetD4(t.narrowShare);
        const D4 plain = MinD4(inkAlpha * quad.edgeD * a / SetD4(255.0), SetD4(210.0));
        const D4 peak = FromI4(SubI4(range.grain, range.low)) / FromI4(MaxI4(SubI4(range.high, range.low), SetI4(1)));
        const D4 p = MaxD4(quad.pressure, zero);
        const D4 sp0 = MinD4(SetD4(1.2) * SqrtD4(p), one);
        const D4 sp = MaxD4(sp0, SetD4(0.2));
        // The density: more on the grain's peaks and under pressure, at most 210, smoothed
        // towards the plain strength by the ink flow; light inks thinner.
        const D4 m = SetD4(0.3) * sp0 + SetD4(0.7);
        const D4 z = MaxD4(SetD4(0.3) * sp0 + peak + sp0 * a, zero);
        const D4 d = z / m;
        const D4 dense = MinD4(d * d * strength * sp, SetD4(210.0));
        D4 k = dense + flow * (plain - dense);
        const I4 channelSum = AddI4(AddI4(_mm_and_si128(_mm_srli_epi32(inkColour, 16), SetI4(255)),
                                          _mm_and_si128(_mm_srli_epi32(inkColour, 8), SetI4(255))),
                                    _mm_and_si128(inkColour, SetI4(255)));
        const D4 sum = FromI4(channelSum);
        k = SelectD4(LessD4(SetD4(384.0), sum), k * (one - (sum - SetD4(384.0)) / SetD4(384.0)), k);
        const D4 thickness = FromI4(cell.thickness);
        const I4 pressed = RoundEvenD4(MaxD4(SetD4(0.8) * thickness * a * (sp0 - SetD4(0.5)) + SetD4(0.5), zero));
        cell.thickness = SubI4(cell.thickness, MinI4(cell.thickness, pressed));
        const I4 alpha = MinI4(MaxI4(RoundEvenD4(k), zeroI), SetI4(255));
        const I4 bleach = MinI4(MaxI4(RoundEvenD4(a * a * flow * SetD4(100.0)), zeroI), SetI4(256));
        // Where no paint is left the pen bleaches the colour, and dries the cell by the dab.
        const I4 bare = _mm_cmpeq_epi32(cell.thickness, zeroI);
        cell.wetness = SelectI4(bare, DriedWetness(cell.wetness, alpha), cell.wetness);
        const I4 before = cell.colour;
        const I4 bleached = MulI4(_mm_srli_epi32(before, 8), SubI4(SetI4(256), bleach));
        cell.colour = SelectI4(bare, _mm_or_si128(_mm_and_si128(before, SetI4(0x00FFFFFF)),
                                                  _mm_slli_epi32(_mm_srli_epi32(bleached, 24), 24)),
                               before);
        alignas(16) int32_t colours[4];
        StoreI4(colours, before);
        lead.Finish(cells + i, alpha, [&](int32_t j, int32_t dab) {
            // The ink never lightens the paper: each channel the darker of the two.
            const uint32_t paper = OverWhite(*t.gamma, uint32_t(colours[j]));
            const uint32_t inkBytes = ink.colour[i + j];
            uint32_t darker = uint32_t(dab) << 24;
            for (int32_t shift = 0; shift < 24; shift += 8) {
                const uint32_t p8 = (paper >> shift) & 255, i8 = (inkBytes >> shift) & 255;
                darker |= (p8 < i8 ? p8 : i8) << shift;
            }
            const int32_t extra = RoundEvenLane(t.paintValue * dab);
            LayDab(&cells[i + j], darker, uint32_t(dab >> 1), uint32_t(extra < 0 ? 0 : extra > 255 ? 255 : extra));
        });
    }
}

// The eraser's strength is the nib's profile, which the fades of the first and closing segments
// and of a corner's halves scale by a bell below 0.3. Where the near exponential cannot tell
// whether the bell reaches 0.3, or what a scaled strength scrapes to the unit, and on a tap, the
// cell is left for the plain painter and marked in `deferred`.
inline void EraserBody(const EraserRunTerms& t, int32_t phase, const float* profiles, PaintCell* cells,
                       const SweptCells& swept, int32_t count, uint8_t* deferred)
{
    constexpr double kMargin = 1e-9;
    constexpr double kFadeFull = 0.3;
    const bool faded = phase != kPhaseFollowing && phase != kPhaseTap;
    const I4 zero = _mm_setzero_si128();
    for (int32_t i = 0; i < count; i += 4) {
        const int32_t lanes = LanesOf(count, i);
        const DryQuad quad(t.run, swept, i);
        CellQuad<true> cell(cells + i, lanes);
        D4 a = FromF4(LoadF4(profiles + i));
        int32_t unsure = phase == kPhaseTap ? 15 : 0, scaled = 0;
        if (faded) {
            const D4 across = FromF4(LoadF4(swept.across + i));
            const D4 e = NearExpNegative(FadeExponent(phase, true, FromF4(quad.along), across));
            const D4 keepsMask = LessEqualD4(SetD4(kFadeFull * (1.0 + kMargin)), e);
            scaled = MaskBitsD4(LessEqualD4(e, SetD4(kFadeFull * (1.0 - kMargin)))) &
                     MaskBitsD4(LessD4(SetD4(kMargin), e));
            unsure = ~(MaskBitsD4(keepsMask) | scaled) & 15;
            a = SelectD4(keepsMask, a, a * e / SetD4(kFadeFull));
        }
        const D4 p = quad.pressure;
        const I4 thickness = cell.thickness;
        const D4 scraping = p * p * a * quad.edgeD / SetD4(240.0) * (FromI4(thickness) + SetD4(280.0));
        const I4 scrape = MaxI4(RoundEvenD4(scraping), zero);
        if (scaled) {
            // A scaled strength is within parts in 10^13 of the exact one: the scrape is the exact
            // one's where the whole band rounds alike.
            const D4 band = SetD4(kMargin * 1e-2) * MaxD4(scraping, SetD4(0.0) - scraping) + SetD4(kMargin * 1e-3);
            const I4 same = _mm_cmpeq_epi32(RoundEvenD4(scraping - band), RoundEvenD4(scraping + band));
            unsure |= scaled & ~_mm_movemask_ps(_mm_castsi128_ps(same));
        }
        // The scrape takes the thickness first; only where none is left does the excess take the
        // coverage, the wetness, the shine and the extra byte.
        cell.thickness = SubI4(thickness, MinI4(thickness, scrape));
        const I4 excess = SubI4(scrape, thickness);
        const I4 takes = _mm_and_si128(_mm_cmpeq_epi32(cell.thickness, zero), _mm_cmpgt_epi32(excess, zero));
        const I4 alpha = MaxI4(SubI4(_mm_srli_epi32(cell.colour, 24), excess), zero);
        const I4 lighter = _mm_or_si128(_mm_and_si128(cell.colour, SetI4(0x00FFFFFF)), _mm_slli_epi32(alpha, 24));
        cell.colour = SelectI4(takes, lighter, cell.colour);
        const auto taken = [&](I4 value) { return SelectI4(takes, SubI4(value, MinI4(value, excess)), value); };
        cell.wetness = taken(cell.wetness);
        cell.shine = taken(cell.shine);
        cell.extra = taken(cell.extra);
        const int32_t painted = quad.Painted();
        cell.Store(cells + i, lanes, painted & ~unsure);
        const int32_t left = painted & unsure;
        const uint32_t marks = LaneFlagBytes(left);
        __builtin_memcpy(deferred + i, &marks, sizeof(marks));
    }
}

// The kernels of the instruction set the including file is compiled for.
constexpr DryDabKernels kLaneKernels{NibValuesBody, NibPaintsBody, LeadFadesBody, PencilBody,
                                    ChalkBody,     EraserBody,    CrayonBody,    PenBody};

}  // namespace
