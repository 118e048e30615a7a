// Compiled for AVX2 (the build gives this file its own flags); only called on a processor that
// runs it.
#include "toolkit/imaging/ValueNoise.h"

#if defined(__AVX2__)

#include <immintrin.h>

#include "toolkit/imaging/ValueNoiseLanes.h"

namespace {

// AVX2's integer lanes for the batch of ValueNoiseLanes.h.
struct NoiseOctet {
    using Ints = __m256i;
    static __m256i Zero() { return _mm256_setzero_si256(); }
    static __m256i AllOnes() { return _mm256_set1_epi16(-1); }
    static __m256i Set16(int16_t v) { return _mm256_set1_epi16(v); }
    static __m256i Set32(int32_t v) { return _mm256_set1_epi32(v); }
    static __m256i Load(const int32_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
    static __m256i Xor(__m256i a, __m256i b) { return _mm256_xor_si256(a, b); }
    static __m256i And(__m256i a, __m256i b) { return _mm256_and_si256(a, b); }
    static __m256i Add16(__m256i a, __m256i b) { return _mm256_add_epi16(a, b); }
    static __m256i Sub16(__m256i a, __m256i b) { return _mm256_sub_epi16(a, b); }
    static __m256i SubSaturated16(__m256i a, __m256i b) { return _mm256_subs_epu16(a, b); }
    static __m256i Equal16(__m256i a, __m256i b) { return _mm256_cmpeq_epi16(a, b); }
    static __m256i MulHigh16(__m256i a, __m256i b) { return _mm256_mulhi_epu16(a, b); }
    static __m256i MulLow16(__m256i a, __m256i b) { return _mm256_mullo_epi16(a, b); }
    static __m256i Add32(__m256i a, __m256i b) { return _mm256_add_epi32(a, b); }
    static __m256i MulLow32(__m256i a, __m256i b) { return _mm256_mullo_epi32(a, b); }
    static __m256i ShiftLeft32By16(__m256i v) { return _mm256_slli_epi32(v, 16); }
    static __m256i ShiftRight32By16(__m256i v) { return _mm256_srli_epi32(v, 16); }
    static __m256i ShiftRightSigned32By16(__m256i v) { return _mm256_srai_epi32(v, 16); }
    static __m256i PackSigned32(__m256i a, __m256i b) { return _mm256_packs_epi32(a, b); }
    static __m256i UnpackLow16(__m256i a, __m256i b) { return _mm256_unpacklo_epi16(a, b); }
    static __m256i UnpackHigh16(__m256i a, __m256i b) { return _mm256_unpackhi_epi16(a, b); }
};

}  // namespace

// Sixteen points at a time; a last octet alone goes in both halves.
void ValueNoiseColumn::AtEachWide(const int32_t* ys, int32_t count, uint32_t* values) const
{
    const __m256i across = _mm256_set1_epi16(int16_t(m_across));
    const __m256i left = _mm256_set1_epi32(int32_t(m_left)), right = _mm256_set1_epi32(int32_t(m_right));
    int32_t i = 0;
    __m256i low, high;
    for (; i + 16 <= count; i += 16) {
        ColumnValueLanes<NoiseOctet>(ys + i, ys + i + 8, left, right, across, &low, &high);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(values + i), low);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(values + i + 8), high);
    }
    if (i + 8 <= count) {
        ColumnValueLanes<NoiseOctet>(ys + i, ys + i, left, right, across, &low, &high);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(values + i), low);
        i += 8;
    }
    // The rest by the narrow batch, compiled elsewhere, as this file calls no inline code of
    // other files, whose copy a caller on any processor might be linked to.
    if (i < count)
        AtEach(ys + i, count - i, values + i);
}

#endif
