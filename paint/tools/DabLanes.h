#pragma once

// Four lanes of the dab kernels: four cells' values as floats, 32-bit integers and doubles, with
// the operations the dab painters' arithmetic takes, each the same IEEE operation as the plain
// code's so that every lane gives the bits the plain code gives. The doubles fill two SSE2
// registers, or one AVX register in a file compiled for AVX2, which also has SSE4.1's integer
// products and minima.
//
// Everything here has internal linkage and calls nothing but intrinsics: each file that includes
// it compiles its own copy for its instruction set, and no copy made for AVX2 can stand in for
// another's.

#include <cstdint>

#include <emmintrin.h>
#if defined(__AVX2__)
#include <immintrin.h>
#endif

namespace {

using F4 = __m128;
using I4 = __m128i;

#if defined(__AVX2__)
struct D4 {
    __m256d v;
};
#else
struct D4 {
    __m128d lo;
    __m128d hi;
};
#endif

// Doubles.

#if defined(__AVX2__)

inline D4 SetD4(double v) { return {_mm256_set1_pd(v)}; }
inline D4 operator+(D4 a, D4 b) { return {_mm256_add_pd(a.v, b.v)}; }
inline D4 operator-(D4 a, D4 b) { return {_mm256_sub_pd(a.v, b.v)}; }
inline D4 operator*(D4 a, D4 b) { return {_mm256_mul_pd(a.v, b.v)}; }
inline D4 operator/(D4 a, D4 b) { return {_mm256_div_pd(a.v, b.v)}; }
inline D4 SqrtD4(D4 a) { return {_mm256_sqrt_pd(a.v)}; }
// std::min(a, b) is (b < a ? b : a), and minpd(x, y) is (x < y ? x : y): the operands swap, so
// that ties (a zero's sign among them) and NaN go as in the plain code. The same for max.
inline D4 MinD4(D4 a, D4 b) { return {_mm256_min_pd(b.v, a.v)}; }
inline D4 MaxD4(D4 a, D4 b) { return {_mm256_max_pd(b.v, a.v)}; }
// Comparisons answer all-ones lanes where they hold.
inline D4 LessD4(D4 a, D4 b) { return {_mm256_cmp_pd(a.v, b.v, _CMP_LT_OQ)}; }
inline D4 LessEqualD4(D4 a, D4 b) { return {_mm256_cmp_pd(a.v, b.v, _CMP_LE_OQ)}; }
inline D4 SelectD4(D4 mask, D4 a, D4 b) { return {_mm256_blendv_pd(b.v, a.v, mask.v)}; }
inline D4 FromI4(I4 a) { return {_mm256_cvtepi32_pd(a)}; }
inline D4 FromF4(F4 a) { return {_mm256_cvtps_pd(a)}; }
inline F4 ToF4(D4 a) { return _mm256_cvtpd_ps(a.v); }
// The conversion rounds by the current mode (to nearest, ties to even) and answers INT32_MIN
// beyond the range and for NaN, as the scalar conversion does.
inline I4 ConvertD4(D4 a) { return _mm256_cvtpd_epi32(a.v); }
inline I4 TruncateD4(D4 a) { return _mm256_cvttpd_epi32(a.v); }
// A mask of doubles as a mask of 32-bit lanes.
inline I4 NarrowMask(D4 mask)
{
    const __m256 halves = _mm256_castpd_ps(mask.v);
    return _mm_castps_si128(_mm_shuffle_ps(_mm256_castps256_ps128(halves), _mm256_extractf128_ps(halves, 1),
                                           _MM_SHUFFLE(2, 0, 2, 0)));
}
inline void StoreD4(double* out, D4 a) { _mm256_storeu_pd(out, a.v); }

#else

inline D4 SetD4(double v) { return {_mm_set1_pd(v), _mm_set1_pd(v)}; }
inline D4 operator+(D4 a, D4 b) { return {_mm_add_pd(a.lo, b.lo), _mm_add_pd(a.hi, b.hi)}; }
inline D4 operator-(D4 a, D4 b) { return {_mm_sub_pd(a.lo, b.lo), _mm_sub_pd(a.hi, b.hi)}; }
inline D4 operator*(D4 a, D4 b) { return {_mm_mul_pd(a.lo, b.lo), _mm_mul_pd(a.hi, b.hi)}; }
inline D4 operator/(D4 a, D4 b) { return {_mm_div_pd(a.lo, b.lo), _mm_div_pd(a.hi, b.hi)}; }
inline D4 SqrtD4(D4 a) { return {_mm_sqrt_pd(a.lo), _mm_sqrt_pd(a.hi)}; }
inline D4 MinD4(D4 a, D4 b) { return {_mm_min_pd(b.lo, a.lo), _mm_min_pd(b.hi, a.hi)}; }
inline D4 MaxD4(D4 a, D4 b) { return {_mm_max_pd(b.lo, a.lo), _mm_max_pd(b.hi, a.hi)}; }
inline D4 LessD4(D4 a, D4 b) { return {_mm_cmplt_pd(a.lo, b.lo), _mm_cmplt_pd(a.hi, b.hi)}; }
inline D4 LessEqualD4(D4 a, D4 b) { return {_mm_cmple_pd(a.lo, b.lo), _mm_cmple_pd(a.hi, b.hi)}; }
inline D4 SelectD4(D4 mask, D4 a, D4 b)
{
    return {_mm_or_pd(_mm_and_pd(mask.lo, a.lo), _mm_andnot_pd(mask.lo, b.lo)),
            _mm_or_pd(_mm_and_pd(mask.hi, a.hi), _mm_andnot_pd(mask.hi, b.hi))};
}
inline D4 FromI4(I4 a) { return {_mm_cvtepi32_pd(a), _mm_cvtepi32_pd(_mm_srli_si128(a, 8))}; }
inline D4 FromF4(F4 a) { return {_mm_cvtps_pd(a), _mm_cvtps_pd(_mm_movehl_ps(a, a))}; }
inline F4 ToF4(D4 a) { return _mm_movelh_ps(_mm_cvtpd_ps(a.lo), _mm_cvtpd_ps(a.hi)); }
inline I4 ConvertD4(D4 a) { return _mm_unpacklo_epi64(_mm_cvtpd_epi32(a.lo), _mm_cvtpd_epi32(a.hi)); }
inline I4 TruncateD4(D4 a) { return _mm_unpacklo_epi64(_mm_cvttpd_epi32(a.lo), _mm_cvttpd_epi32(a.hi)); }
inline I4 NarrowMask(D4 mask)
{
    return _mm_castps_si128(
        _mm_shuffle_ps(_mm_castpd_ps(mask.lo), _mm_castpd_ps(mask.hi), _MM_SHUFFLE(2, 0, 2, 0)));
}
inline void StoreD4(double* out, D4 a)
{
    _mm_storeu_pd(out, a.lo);
    _mm_storeu_pd(out + 2, a.hi);
}

#endif

inline D4 LoadD4(const double* in)
{
#if defined(__AVX2__)
    return {_mm256_loadu_pd(in)};
#else
    return {_mm_loadu_pd(in), _mm_loadu_pd(in + 2)};
#endif
}

// 32-bit integers.

inline I4 SetI4(int32_t v) { return _mm_set1_epi32(v); }
inline I4 LoadI4(const int32_t* in) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(in)); }
inline void StoreI4(int32_t* out, I4 a) { _mm_storeu_si128(reinterpret_cast<__m128i*>(out), a); }
inline I4 AddI4(I4 a, I4 b) { return _mm_add_epi32(a, b); }
inline I4 SubI4(I4 a, I4 b) { return _mm_sub_epi32(a, b); }
inline I4 SelectI4(I4 mask, I4 a, I4 b) { return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b)); }
inline I4 GreaterI4(I4 a, I4 b) { return _mm_cmpgt_epi32(a, b); }
#if defined(__AVX2__)
inline I4 MinI4(I4 a, I4 b) { return _mm_min_epi32(a, b); }
inline I4 MaxI4(I4 a, I4 b) { return _mm_max_epi32(a, b); }
// The low 32 bits of the products.
inline I4 MulI4(I4 a, I4 b) { return _mm_mullo_epi32(a, b); }
#else
inline I4 MinI4(I4 a, I4 b) { return SelectI4(_mm_cmpgt_epi32(a, b), b, a); }
inline I4 MaxI4(I4 a, I4 b) { return SelectI4(_mm_cmpgt_epi32(a, b), a, b); }
inline I4 MulI4(I4 a, I4 b)
{
    const __m128i even = _mm_mul_epu32(a, b);
    const __m128i odd = _mm_mul_epu32(_mm_srli_epi64(a, 32), _mm_srli_epi64(b, 32));
    return _mm_unpacklo_epi32(_mm_shuffle_epi32(even, _MM_SHUFFLE(0, 0, 2, 0)),
                              _mm_shuffle_epi32(odd, _MM_SHUFFLE(0, 0, 2, 0)));
}
#endif
// Lanes that are the conversions' INT32_MIN: a value beyond the range, or NaN.
inline bool AnyBeyondI4(I4 a)
{
    return _mm_movemask_epi8(_mm_cmpeq_epi32(a, _mm_set1_epi32(INT32_MIN))) != 0;
}

// 2^n for integers -1022 <= n <= 1023, made from its exponent bits.
inline D4 Pow2D4(I4 n)
{
    const I4 biased = AddI4(n, SetI4(1023));
#if defined(__AVX2__)
    return {_mm256_castsi256_pd(_mm256_slli_epi64(_mm256_cvtepu32_epi64(biased), 52))};
#else
    const I4 zero = _mm_setzero_si128();
    return {_mm_castsi128_pd(_mm_slli_epi64(_mm_unpacklo_epi32(biased, zero), 52)),
            _mm_castsi128_pd(_mm_slli_epi64(_mm_unpackhi_epi32(biased, zero), 52))};
#endif
}

inline int32_t MaskBitsD4(D4 mask)
{
#if defined(__AVX2__)
    return _mm256_movemask_pd(mask.v);
#else
    return _mm_movemask_pd(mask.lo) | _mm_movemask_pd(mask.hi) << 2;
#endif
}

// Four lanes' bits as four bytes of 0 or 1, lowest lane first.
inline uint32_t LaneFlagBytes(int32_t bits)
{
    return uint32_t(bits & 1) | uint32_t(bits & 2) << 7 | uint32_t(bits & 4) << 14 | uint32_t(bits & 8) << 21;
}

// RoundEvenToInt32 of one double.
inline int32_t RoundEvenLane(double value)
{
    const int32_t rounded = _mm_cvtsd_si32(_mm_set_sd(value));
    if (rounded != INT32_MIN)
        return rounded;
    return value < 0 ? INT32_MIN : value >= 0 ? INT32_MAX : 0;
}

// RoundEvenToInt32 of four doubles: the conversion, with the guards of its answer INT32_MIN.
inline I4 RoundEvenD4(D4 x)
{
    const I4 rounded = ConvertD4(x);
    if (!AnyBeyondI4(rounded))
        return rounded;
    alignas(16) double values[4];
    alignas(16) int32_t out[4];
    StoreD4(values, x);
    StoreI4(out, rounded);
    for (int32_t k = 0; k < 4; ++k)
        if (out[k] == INT32_MIN)
            out[k] = values[k] < 0 ? INT32_MIN : values[k] >= 0 ? INT32_MAX : 0;
    return LoadI4(out);
}

// Floats.

inline F4 SetF4(float v) { return _mm_set1_ps(v); }
inline F4 SelectF4(F4 mask, F4 a, F4 b) { return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b)); }
inline F4 LoadF4(const float* in) { return _mm_loadu_ps(in); }
inline void StoreF4(float* out, F4 a) { _mm_storeu_ps(out, a); }

// table[index] in each lane, four loads (the processors' gathers are slower).
inline F4 GatherF4(const float* table, I4 index)
{
    alignas(16) int32_t at[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(at), index);
    return _mm_setr_ps(table[at[0]], table[at[1]], table[at[2]], table[at[3]]);
}

// Eight channels of a nib paint table entry: one AVX register, or two SSE2 ones.

#if defined(__AVX2__)

struct C8 {
    __m256 v;
};

inline C8 ZeroC8() { return {_mm256_setzero_ps()}; }
// sum + row x w, a product and a sum in each channel.
inline C8 AddRowC8(C8 sum, const float* row, float w)
{
    return {_mm256_add_ps(sum.v, _mm256_mul_ps(_mm256_loadu_ps(row), _mm256_set1_ps(w)))};
}
inline F4 LowC8(C8 a) { return _mm256_castps256_ps128(a.v); }
inline F4 HighC8(C8 a) { return _mm256_extractf128_ps(a.v, 1); }

#else

struct C8 {
    __m128 lo;
    __m128 hi;
};

inline C8 ZeroC8() { return {_mm_setzero_ps(), _mm_setzero_ps()}; }
inline C8 AddRowC8(C8 sum, const float* row, float w)
{
    const __m128 weight = _mm_set1_ps(w);
    return {_mm_add_ps(sum.lo, _mm_mul_ps(_mm_loadu_ps(row), weight)),
            _mm_add_ps(sum.hi, _mm_mul_ps(_mm_loadu_ps(row + 4), weight))};
}
inline F4 LowC8(C8 a) { return a.lo; }
inline F4 HighC8(C8 a) { return a.hi; }

#endif

}  // namespace
