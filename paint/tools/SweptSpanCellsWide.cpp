// Compiled for AVX2 (the build gives this file its own flags); only called on a processor that
// runs it.
#include "paint/tools/SweptSpanCells.h"

#if defined(__AVX2__)

#include <immintrin.h>

#include "paint/tools/SpanCellsLanes.h"

namespace {

// AVX2's eight float lanes for SpanCellsByLanes.
struct SpanOctet {
    using Floats = __m256;
    // Eight lanes per step, so with count at most 64 the last group still ends within kMost.
    static constexpr int32_t kWidth = 8;
    static __m256 Set(float v) { return _mm256_set1_ps(v); }
    static __m256 Columns(int32_t x)
    {
        // Columns are summed as integers before one conversion, as float(x + i) is.
        return _mm256_cvtepi32_ps(_mm256_add_epi32(_mm256_set1_epi32(x), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7)));
    }
    static __m256 Add(__m256 a, __m256 b) { return _mm256_add_ps(a, b); }
    static __m256 Sub(__m256 a, __m256 b) { return _mm256_sub_ps(a, b); }
    static __m256 Mul(__m256 a, __m256 b) { return _mm256_mul_ps(a, b); }
    static __m256 Div(__m256 a, __m256 b) { return _mm256_div_ps(a, b); }
    static __m256 Sqrt(__m256 a) { return _mm256_sqrt_ps(a); }
    static __m256 And(__m256 a, __m256 b) { return _mm256_and_ps(a, b); }
    // Ordered comparisons: a NaN lane compares false, as the plain >= and < do.
    static __m256 AtLeast(__m256 a, __m256 b) { return _mm256_cmp_ps(a, b, _CMP_GE_OQ); }
    static __m256 Below(__m256 a, __m256 b) { return _mm256_cmp_ps(a, b, _CMP_LT_OQ); }
    static __m256 Clamp01(__m256 v)
    {
        return _mm256_min_ps(_mm256_max_ps(v, _mm256_setzero_ps()), _mm256_set1_ps(1.0f));
    }
    // Unaligned stores: the arrays are only 16-aligned, so a group of eight floats may start off a
    // 32-byte boundary.
    static void Store(float* out, __m256 v) { _mm256_storeu_ps(out, v); }
    static void StoreEdges(int32_t* out, __m256 weights)
    {
        // Rounds by the current MXCSR mode, nearest-even by default; lanes not above 0 are masked
        // to 0.
        const __m256i edge = _mm256_cvtps_epi32(weights);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out),
                            _mm256_and_si256(edge, _mm256_cmpgt_epi32(edge, _mm256_setzero_si256())));
    }
};

}  // namespace

void SpanCellsWide(const RowSpan& span, const SweptOutlines& outlines, int32_t x, int32_t count, SweptCells* cells)
{
    SpanCellsByLanes<SpanOctet>(span, outlines, x, count, cells);
}

#endif
