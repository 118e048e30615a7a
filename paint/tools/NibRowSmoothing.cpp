#include "paint/tools/NibRowSmoothing.h"

#if defined(__SSE2__)

#include <emmintrin.h>

#include "paint/tools/DabArithmetic.h"
#include "paint/tools/NibRowSmoothingLanes.h"

namespace {

// The three channels go at once: each byte times its alpha fits 16 bits, the sums (at most
// 1020 x 255) 32, and the sum over the alpha sum in float rounds as the exact quotient does. A
// quotient that is a whole number and a half is exact in float, so it rounds to even as the
// integers would; any other lies at least 1 / 2040 from a half, far beyond float's error below
// 256.
[[gnu::always_inline]] inline uint32_t CoveredColour(const PaintCell& left, const PaintCell& middle,
                                                   const PaintCell& right)
{
    const uint32_t al = left.colour >> 24, am = middle.colour >> 24, ar = right.colour >> 24;
    const uint32_t alpha = al + 2 * am + ar;
    if (alpha == 0)
        return middle.colour & 0x00FFFFFFu;
    const uint32_t quarter = RoundQuotientToEven(alpha >> 2, alpha & 3, 4);
    const __m128i zero = _mm_setzero_si128();
    const auto weighted = [&](uint32_t colour, uint32_t weight) {
        const __m128i channels = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int32_t(colour)), zero);
        return _mm_unpacklo_epi16(_mm_mullo_epi16(channels, _mm_set1_epi16(int16_t(weight))), zero);
    };
    const __m128i middleSum = weighted(middle.colour, am);
    const __m128i sums = _mm_add_epi32(_mm_add_epi32(weighted(left.colour, al), weighted(right.colour, ar)),
                                       _mm_add_epi32(middleSum, middleSum));
    const __m128i quotients = _mm_cvtps_epi32(_mm_div_ps(_mm_cvtepi32_ps(sums), _mm_set1_ps(float(alpha))));
    const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(quotients, zero), zero);
    return quarter << 24 | (uint32_t(_mm_cvtsi128_si32(bytes)) & 0x00FFFFFFu);
}

// SSE2's sixteen byte lanes for SmoothRowByLanes.
struct SmoothingQuad {
    using Bytes = __m128i;
    static constexpr int32_t kBytes = 16;
    static __m128i Zero() { return _mm_setzero_si128(); }
    static __m128i Load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
    static void Store(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
    static __m128i Xor(__m128i a, __m128i b) { return _mm_xor_si128(a, b); }
    static __m128i And(__m128i a, __m128i b) { return _mm_and_si128(a, b); }
    static __m128i AndNot(__m128i a, __m128i b) { return _mm_andnot_si128(a, b); }
    static __m128i Or(__m128i a, __m128i b) { return _mm_or_si128(a, b); }
    static __m128i Add16(__m128i a, __m128i b) { return _mm_add_epi16(a, b); }
    static __m128i ShiftRight16By1(__m128i v) { return _mm_srli_epi16(v, 1); }
    static __m128i Equal8(__m128i a, __m128i b) { return _mm_cmpeq_epi8(a, b); }
    static uint32_t MoveMask8(__m128i v) { return uint32_t(_mm_movemask_epi8(v)); }
    static uint32_t Colour(const PaintCell& left, const PaintCell& middle, const PaintCell& right)
    {
        return CoveredColour(left, middle, right);
    }
};

}  // namespace

uint32_t SmoothedColour(const PaintCell& left, const PaintCell& middle, const PaintCell& right)
{
    return CoveredColour(left, middle, right);
}

void SmoothNibRow(PaintCell* entries) { SmoothRowByLanes<SmoothingQuad>(entries); }

#endif
