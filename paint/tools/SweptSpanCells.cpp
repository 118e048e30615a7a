/*
 * Fills a run of SweptCells for one row span: SpanCellsPlain goes cell by cell, and SpanCellsFast
 * goes four lanes at a time through SpanCellsByLanes with SSE2's SpanQuad, or falls back to the
 * plain loop where SSE2 is absent. Each cell gets an edge weight in 256ths from how its column
 * meets the span's ends, a nib place interpolated at its centre, and the distance there between
 * the working and loaded outlines.
 */
#include "paint/tools/SweptSpanCells.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "paint/engine/SafeConvert.h"
#include "paint/tools/NibGeometry.h"
#include "paint/tools/SpanCellsLanes.h"

namespace {

// NaN and -0 both fail v > 0 and come out as +0.
float Clamp01(float v) { return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f; }

// A soft end counts the part of the cell [x, x + 1) inside it, a hard end the whole cell where its
// centre is inside; the shares' sum less 1 is the covered part. Example: left 10.25 soft, right 20
// hard, x 10: fromLeft = 11 - 10.25 = 0.75, toRight = 1 since 10.5 < 20, weight 0.75 x 256 = 192.
int32_t EdgeWeight(const RowSpan& span, int32_t x)
{
    const float left = float(x), centre = left + 0.5f;
    const float fromLeft = span.softLeft ? Clamp01(left + 1.0f - span.left) : (centre >= span.left ? 1.0f : 0.0f);
    const float toRight = span.softRight ? Clamp01(span.right - left) : (centre < span.right ? 1.0f : 0.0f);
    // A cell beyond either end gives a negative sum, clamped to 0; both shares at most 1 keep it
    // at most 256.
    return std::clamp(RoundEvenToInt32((fromLeft + toRight - 1.0f) * 256.0f), 0, 256);
}

}  // namespace

void SpanCellsPlain(const RowSpan& span, const SweptOutlines& outlines, int32_t x, int32_t count, SweptCells* cells)
{
    // A span of zero or negative length, as the default RowSpan's is, puts every cell at f = 0.5,
    // midway between the two places.
    const float length = span.right - span.left;
    for (int32_t i = 0; i < count; ++i) {
        cells->edge[i] = EdgeWeight(span, x + i);
        const float f = length > 0.0f ? Clamp01((float(x + i) + 0.5f - span.left) / length) : 0.5f;
        const float along = Clamp01(span.placeLeft.along + (span.placeRight.along - span.placeLeft.along) * f);
        cells->along[i] = along;
        cells->across[i] = Clamp01(span.placeLeft.across + (span.placeRight.across - span.placeLeft.across) * f);
        // Each end is first moved from the working toward the loaded outline by the clamped share
        // along, then the distance between them is taken.
        cells->width[i] = Length2(SubtractVector2(Lerp2(outlines.workingLeft, outlines.loadedLeft, along),
                                                  Lerp2(outlines.workingRight, outlines.loadedRight, along)));
    }
}

#if defined(__SSE2__)

namespace {

// SSE2's four float lanes for SpanCellsByLanes.
struct SpanQuad {
    using Floats = __m128;
    static constexpr int32_t kWidth = 4;
    static __m128 Set(float v) { return _mm_set1_ps(v); }
    // The columns are summed as integers and converted once, as float(x + i) is.
    static __m128 Columns(int32_t x)
    {
        return _mm_cvtepi32_ps(_mm_add_epi32(_mm_set1_epi32(x), _mm_setr_epi32(0, 1, 2, 3)));
    }
    static __m128 Add(__m128 a, __m128 b) { return _mm_add_ps(a, b); }
    static __m128 Sub(__m128 a, __m128 b) { return _mm_sub_ps(a, b); }
    static __m128 Mul(__m128 a, __m128 b) { return _mm_mul_ps(a, b); }
    static __m128 Div(__m128 a, __m128 b) { return _mm_div_ps(a, b); }
    static __m128 Sqrt(__m128 a) { return _mm_sqrt_ps(a); }
    static __m128 And(__m128 a, __m128 b) { return _mm_and_ps(a, b); }
    static __m128 AtLeast(__m128 a, __m128 b) { return _mm_cmpge_ps(a, b); }
    static __m128 Below(__m128 a, __m128 b) { return _mm_cmplt_ps(a, b); }
    // Clamp01: max takes its second operand where the first is NaN or both are zeros, so NaN and
    // -0 give +0 as the comparisons do.
    static __m128 Clamp01(__m128 v) { return _mm_min_ps(_mm_max_ps(v, _mm_setzero_ps()), _mm_set1_ps(1.0f)); }
    // Aligned stores hold because the arrays are 16-aligned and i steps by four.
    static void Store(float* out, __m128 v) { _mm_store_ps(out, v); }
    // The weights rounded, those below 0 as 0.
    static void StoreEdges(int32_t* out, __m128 weights)
    {
        // The conversion rounds by the current MXCSR mode, nearest-even by default.
        const __m128i edge = _mm_cvtps_epi32(weights);
        _mm_store_si128(reinterpret_cast<__m128i*>(out),
                        _mm_and_si128(edge, _mm_cmpgt_epi32(edge, _mm_setzero_si128())));
    }
};

}  // namespace

// Writes go in whole fours, so the arrays fill up to count rounded up to four; with count at most
// 64 the last group still lies within kMost.
void SpanCellsFast(const RowSpan& span, const SweptOutlines& outlines, int32_t x, int32_t count, SweptCells* cells)
{
    SpanCellsByLanes<SpanQuad>(span, outlines, x, count, cells);
}

#else

// Without SSE2 the fast path is the plain loop.
void SpanCellsFast(const RowSpan& span, const SweptOutlines& outlines, int32_t x, int32_t count, SweptCells* cells)
{
    SpanCellsPlain(span, outlines, x, count, cells);
}

#endif
