/*
 * Gives hashed value noise over an integer lattice: a two-stream 16-bit random generator, a corner
 * hash, one- and two-dimensional noise, and a five-octave fractal sum. Two-dimensional values come
 * from a ValueNoiseColumn. Its AtEach evaluates many rows of one column at once: eight at a time
 * in SSE2 lanes through ColumnValueLanes, and the remainder one by one with At.
 */
#include "toolkit/imaging/ValueNoise.h"

#if defined(__SSE2__)
#include <emmintrin.h>

#include "toolkit/imaging/ValueNoiseLanes.h"
#endif

uint32_t NextRandom16(uint32_t state[2])
{
    // Each state word takes a multiply-with-carry step: its low 16 bits times a multiplier, plus
    // its high 16 bits as the carry, plus a constant.
    state[0] = (state[0] & 0xFFFF) * 36969u + (state[0] >> 16) + 214013u;
    state[1] = (state[1] & 0xFFFF) * 18000u + (state[1] >> 16) + value_noise::kGolden;
    // The two streams are xored and cut to 16 bits, so results lie in 0..65535.
    return (state[0] ^ state[1]) & 0xFFFF;
}

uint32_t LatticeHash(uint32_t seed, int32_t i, int32_t j)
{
    return value_noise::CornerValue(value_noise::ColumnHash(seed, uint32_t(i)), value_noise::RowHash(uint32_t(j)));
}

uint32_t ValueNoise2D(const uint32_t* seed, int32_t x, int32_t y)
{
    return ValueNoiseColumn(seed, x).At(y);
}

uint32_t ValueNoise1D(const uint32_t* seed, uint32_t v)
{
    // The top 16 bits pick the lattice cell q, and the low 16 bits give the position f within it,
    // 0..65535.
    const uint32_t q = v >> 16, f = v & 0xFFFF;
    const auto fold = [](uint32_t h) { return (h >> 16) ^ h; };
    const uint32_t a = fold(value_noise::ColumnHash(*seed, q)), b = fold(value_noise::ColumnHash(*seed, q + 1));
    // The weight rises with f in 16-bit fixed point. f = 0 gives 0; f = 32768 gives ((65536 x
    // 32768) >> 16) = 32768, the midpoint; f = 65535 gives 65534.
    const uint32_t weight = ((98304 - f) * (((f * f) >> 15) & ~1u)) >> 16;
    // The result is a plus the weighted share of the low-16-bit difference between b and a, masked
    // to 16 bits.
    return (a + ((weight * ((b & 0xFFFF) - (a & 0xFFFF))) >> 16)) & 0xFFFF;
}

uint32_t FractalValueSum(const uint32_t* seed, int32_t x, int32_t y)
{
    uint32_t sum = 0;
    // Octaves run from coarse, with x and y shifted right by 4, to fine. Doubling the sum before
    // each one makes the coarsest octave weigh 16 times the finest, and the weights add up to 31.
    for (int shift = 4; shift >= 0; --shift)
        sum = sum * 2 + ValueNoise2D(seed, x >> shift, y >> shift);
    return sum;
}

uint32_t FractalValueNoise(const uint32_t* seed, int32_t x, int32_t y)
{
    // Multiplying by 17 and shifting right by 9 scales the sum by 17/512.
    return (FractalValueSum(seed, x, y) * 17) >> 9;
}

#if defined(__SSE2__)

namespace {

// SSE2's integer lanes for the batch of ValueNoiseLanes.h.
struct NoiseQuad {
    using Ints = __m128i;
    static __m128i Zero() { return _mm_setzero_si128(); }
    static __m128i AllOnes() { return _mm_set1_epi16(-1); }
    static __m128i Set16(int16_t v) { return _mm_set1_epi16(v); }
    static __m128i Set32(int32_t v) { return _mm_set1_epi32(v); }
    static __m128i Load(const int32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
    static __m128i Xor(__m128i a, __m128i b) { return _mm_xor_si128(a, b); }
    static __m128i And(__m128i a, __m128i b) { return _mm_and_si128(a, b); }
    static __m128i Add16(__m128i a, __m128i b) { return _mm_add_epi16(a, b); }
    static __m128i Sub16(__m128i a, __m128i b) { return _mm_sub_epi16(a, b); }
    static __m128i SubSaturated16(__m128i a, __m128i b) { return _mm_subs_epu16(a, b); }
    static __m128i Equal16(__m128i a, __m128i b) { return _mm_cmpeq_epi16(a, b); }
    static __m128i MulHigh16(__m128i a, __m128i b) { return _mm_mulhi_epu16(a, b); }
    static __m128i MulLow16(__m128i a, __m128i b) { return _mm_mullo_epi16(a, b); }
    static __m128i Add32(__m128i a, __m128i b) { return _mm_add_epi32(a, b); }
    // SSE2 multiplies the even lanes and, shifted down, the odd ones into 64 bits.
    static __m128i MulLow32(__m128i a, __m128i b)
    {
        // The products of lanes 0 and 2 land in the two 64-bit halves; shifting both inputs down
        // by 32 brings lanes 1 and 3 into those places.
        const __m128i even = _mm_mul_epu32(a, b);
        const __m128i odd = _mm_mul_epu32(_mm_srli_epi64(a, 32), _mm_srli_epi64(b, 32));
        // Each shuffle gathers the low 32 bits of the two products into lanes 0 and 1. Unpacking
        // interleaves them back into lane order 0, 1, 2, 3.
        return _mm_unpacklo_epi32(_mm_shuffle_epi32(even, _MM_SHUFFLE(0, 0, 2, 0)),
                                  _mm_shuffle_epi32(odd, _MM_SHUFFLE(0, 0, 2, 0)));
    }
    static __m128i ShiftLeft32By16(__m128i v) { return _mm_slli_epi32(v, 16); }
    static __m128i ShiftRight32By16(__m128i v) { return _mm_srli_epi32(v, 16); }
    static __m128i ShiftRightSigned32By16(__m128i v) { return _mm_srai_epi32(v, 16); }
    static __m128i PackSigned32(__m128i a, __m128i b) { return _mm_packs_epi32(a, b); }
    static __m128i UnpackLow16(__m128i a, __m128i b) { return _mm_unpacklo_epi16(a, b); }
    static __m128i UnpackHigh16(__m128i a, __m128i b) { return _mm_unpackhi_epi16(a, b); }
};

}  // namespace

#endif

void ValueNoiseColumn::AtEach(const int32_t* ys, int32_t count, uint32_t* values) const
{
    int32_t i = 0;
#if defined(__SSE2__)
    // The column's constants are broadcast once for all the batches.
    const __m128i across = _mm_set1_epi16(int16_t(m_across));
    const __m128i left = _mm_set1_epi32(int32_t(m_left)), right = _mm_set1_epi32(int32_t(m_right));
    // Eight rows go through each pass as two sets of four 32-bit results; the scalar loop below
    // finishes the remainder, or every row when SSE2 is absent.
    for (; i + 8 <= count; i += 8) {
        __m128i low, high;
        ColumnValueLanes<NoiseQuad>(ys + i, ys + i + 4, left, right, across, &low, &high);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(values + i), low);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(values + i + 4), high);
    }
#endif
    for (; i < count; ++i)
        values[i] = At(ys[i]);
}
