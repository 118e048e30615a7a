// Compiled for AVX2 (the build gives this file its own flags); only called on a processor that
// runs it.
#include "toolkit/imaging/ValueNoise.h"

#if defined(__AVX2__)

#include <immintrin.h>

namespace {

__m256i AllOnesWide() { return _mm256_set1_epi16(-1); }

// Blend16 in sixteen 16-bit lanes, as the four-lane kernel does it: where b < a the wrapped
// difference's product loses w from its top half.
__m256i Blend16Octets(__m256i a, __m256i b, __m256i w)
{
    const __m256i above =
        _mm256_xor_si256(_mm256_cmpeq_epi16(_mm256_subs_epu16(a, b), _mm256_setzero_si256()), AllOnesWide());
    const __m256i product = _mm256_mulhi_epu16(_mm256_sub_epi16(b, a), w);
    return _mm256_sub_epi16(_mm256_add_epi16(a, product), _mm256_and_si256(above, w));
}

// Smoothstep16 in sixteen 16-bit lanes: 3q - ceil(q u / 32768) with q = u^2 >> 16, the ceiling
// from the high and low halves of q u.
__m256i Smoothstep16Octets(__m256i u)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i q = _mm256_mulhi_epu16(u, u);
    const __m256i lo = _mm256_mullo_epi16(q, u), hi = _mm256_mulhi_epu16(q, u);
    const __m256i someLow = _mm256_xor_si256(_mm256_cmpeq_epi16(lo, zero), AllOnesWide());
    const __m256i pastHalf = _mm256_xor_si256(
        _mm256_cmpeq_epi16(_mm256_subs_epu16(lo, _mm256_set1_epi16(int16_t(0x8000))), zero), AllOnesWide());
    const __m256i threeQ = _mm256_add_epi16(q, _mm256_add_epi16(q, q));
    return _mm256_add_epi16(_mm256_sub_epi16(threeQ, _mm256_add_epi16(hi, hi)), _mm256_add_epi16(someLow, pastHalf));
}

// value_noise::RowHash of eight rows.
__m256i RowHashOctet(__m256i j)
{
    const __m256i golden = _mm256_set1_epi32(int32_t(value_noise::kGolden));
    return _mm256_mullo_epi32(_mm256_add_epi32(_mm256_mullo_epi32(j, _mm256_set1_epi32(214013)), golden),
                              _mm256_add_epi32(j, golden));
}

// The lowest 16 bits of each lane, sign-extended, so that a signed pack keeps them as they are.
__m256i Low16Octet(__m256i v) { return _mm256_srai_epi32(_mm256_slli_epi32(v, 16), 16); }

// value_noise::CornerValue of eight rows of one column, ready for a signed pack.
__m256i CornerValueOctet(__m256i column, __m256i row)
{
    const __m256i h = _mm256_xor_si256(_mm256_mullo_epi32(row, column), column);
    return Low16Octet(_mm256_xor_si256(_mm256_srli_epi32(h, 16), h));
}

// The values of the points `first` and `second` (eight each) of a column with hashes `left`
// and `right` and weight `across`, as two octets of 32-bit lanes. The rows are hashed in 32-bit
// lanes and packed into one register of 16-bit lanes for the blends; the pack interleaves the
// octets' halves within each 128-bit lane and the unpacks undo it, so each point's value lands at
// its own place.
[[gnu::always_inline]] inline void SixteenValues(const int32_t* first, const int32_t* second, __m256i left,
                                                 __m256i right, __m256i across, __m256i* low, __m256i* high)
{
    __m256i corners[4][2], fractions[2];
    const int32_t* halves[2] = {first, second};
    for (int32_t half = 0; half < 2; ++half) {
        const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(halves[half]));
        const __m256i row = _mm256_srai_epi32(y, 16);
        const __m256i above = RowHashOctet(row), below = RowHashOctet(_mm256_add_epi32(row, _mm256_set1_epi32(1)));
        corners[0][half] = CornerValueOctet(left, above);
        corners[1][half] = CornerValueOctet(left, below);
        corners[2][half] = CornerValueOctet(right, above);
        corners[3][half] = CornerValueOctet(right, below);
        fractions[half] = Low16Octet(y);
    }
    const auto pack = [](const __m256i* pair) { return _mm256_packs_epi32(pair[0], pair[1]); };
    const __m256i down = Smoothstep16Octets(pack(fractions));
    const __m256i value = Blend16Octets(Blend16Octets(pack(corners[0]), pack(corners[1]), down),
                                        Blend16Octets(pack(corners[2]), pack(corners[3]), down), across);
    *low = _mm256_unpacklo_epi16(value, _mm256_setzero_si256());
    *high = _mm256_unpackhi_epi16(value, _mm256_setzero_si256());
}

}  // namespace

// Sixteen points at a time; a last octet alone goes in both halves.
void ValueNoiseColumn::AtEachWide(const int32_t* ys, int32_t count, uint32_t* values) const
{
    const __m256i across = _mm256_set1_epi16(int16_t(m_across));
    const __m256i left = _mm256_set1_epi32(int32_t(m_left)), right = _mm256_set1_epi32(int32_t(m_right));
    int32_t i = 0;
    __m256i low, high;
    for (; i + 16 <= count; i += 16) {
        SixteenValues(ys + i, ys + i + 8, left, right, across, &low, &high);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(values + i), low);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(values + i + 8), high);
    }
    if (i + 8 <= count) {
        SixteenValues(ys + i, ys + i, left, right, across, &low, &high);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(values + i), low);
        i += 8;
    }
    for (; i < count; ++i)
        values[i] = At(ys[i]);
}

#endif
