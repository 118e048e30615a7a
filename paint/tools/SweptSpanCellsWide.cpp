// Compiled for AVX2 (the build gives this file its own flags); only called on a processor that
// runs it.
#include "paint/tools/SweptSpanCells.h"

#if defined(__AVX2__)

#include <immintrin.h>

namespace {

// Clamp01 of eight values as SpanCellsFast forms it: NaN and -0 give +0.
__m256 Clamp01Octet(__m256 v) { return _mm256_min_ps(_mm256_max_ps(v, _mm256_setzero_ps()), _mm256_set1_ps(1.0f)); }

__m256 LerpOctet(float a, float b, __m256 t)
{
    return _mm256_add_ps(_mm256_set1_ps(a), _mm256_mul_ps(_mm256_set1_ps(b - a), t));
}

}  // namespace

void SpanCellsWide(const RowSpan& span, const SweptOutlines& outlines, int32_t x, int32_t count, SweptCells* cells)
{
    const __m256 one = _mm256_set1_ps(1.0f), half = _mm256_set1_ps(0.5f), scale = _mm256_set1_ps(256.0f);
    const __m256 spanLeft = _mm256_set1_ps(span.left), spanRight = _mm256_set1_ps(span.right);
    const float length = span.right - span.left;
    const bool stretched = length > 0.0f;
    const __m256 lengths = _mm256_set1_ps(length);
    const tCFPoint& wl = outlines.workingLeft;
    const tCFPoint& wr = outlines.workingRight;
    const tCFPoint& ll = outlines.loadedLeft;
    const tCFPoint& lr = outlines.loadedRight;
    for (int32_t i = 0; i < count; i += 8) {
        const __m256 left =
            _mm256_cvtepi32_ps(_mm256_add_epi32(_mm256_set1_epi32(x + i), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7)));
        const __m256 centre = _mm256_add_ps(left, half);
        const __m256 fromLeft = span.softLeft ? Clamp01Octet(_mm256_sub_ps(_mm256_add_ps(left, one), spanLeft))
                                              : _mm256_and_ps(_mm256_cmp_ps(centre, spanLeft, _CMP_GE_OQ), one);
        const __m256 toRight = span.softRight ? Clamp01Octet(_mm256_sub_ps(spanRight, left))
                                              : _mm256_and_ps(_mm256_cmp_ps(centre, spanRight, _CMP_LT_OQ), one);
        __m256i edge = _mm256_cvtps_epi32(_mm256_mul_ps(_mm256_sub_ps(_mm256_add_ps(fromLeft, toRight), one), scale));
        edge = _mm256_and_si256(edge, _mm256_cmpgt_epi32(edge, _mm256_setzero_si256()));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(cells->edge + i), edge);

        const __m256 f = stretched ? Clamp01Octet(_mm256_div_ps(_mm256_sub_ps(centre, spanLeft), lengths)) : half;
        const __m256 along = Clamp01Octet(LerpOctet(span.placeLeft.along, span.placeRight.along, f));
        _mm256_storeu_ps(cells->along + i, along);
        _mm256_storeu_ps(cells->across + i, Clamp01Octet(LerpOctet(span.placeLeft.across, span.placeRight.across, f)));
        const __m256 dx = _mm256_sub_ps(LerpOctet(wl.x, ll.x, along), LerpOctet(wr.x, lr.x, along));
        const __m256 dy = _mm256_sub_ps(LerpOctet(wl.y, ll.y, along), LerpOctet(wr.y, lr.y, along));
        _mm256_storeu_ps(cells->width + i, _mm256_sqrt_ps(_mm256_add_ps(_mm256_mul_ps(dx, dx), _mm256_mul_ps(dy, dy))));
    }
}

#endif
