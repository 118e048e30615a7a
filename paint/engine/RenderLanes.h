#pragma once

// The lanes of the renderer's row kernels: kRenderLanes cells' values as 32-bit integers, floats
// and doubles, with the operations the kernels take, each the same IEEE operation or the same
// wrapping integer operation as the plain code's, so that every lane gives the plain code's bits.
// SSE2 gives four lanes; a file compiled for AVX2 gets eight, and the doubles of eight lanes fill
// two AVX registers.
//
// Everything here has internal linkage and calls nothing but intrinsics: each file that includes
// it compiles its own copy for its instruction set, and no copy made for AVX2 can stand in for
// another's.

#include <cstdint>
#include <cstring>

#include <emmintrin.h>
#if defined(__AVX2__)
#include <immintrin.h>
#endif

namespace {

#if defined(__AVX2__)

constexpr int32_t kRenderLanes = 8;
using IntLanes = __m256i;
using FloatLanes = __m256;
struct DoubleLanes {
    __m256d lo;
    __m256d hi;
};

inline IntLanes LoadInts(const void* p) { return _mm256_loadu_si256(static_cast<const __m256i*>(p)); }
inline void StoreInts(void* p, IntLanes v) { _mm256_storeu_si256(static_cast<__m256i*>(p), v); }
inline IntLanes Ints(int32_t v) { return _mm256_set1_epi32(v); }
inline IntLanes AddInts(IntLanes a, IntLanes b) { return _mm256_add_epi32(a, b); }
inline IntLanes SubInts(IntLanes a, IntLanes b) { return _mm256_sub_epi32(a, b); }
inline IntLanes AndInts(IntLanes a, IntLanes b) { return _mm256_and_si256(a, b); }
inline IntLanes OrInts(IntLanes a, IntLanes b) { return _mm256_or_si256(a, b); }
// ~mask & v.
inline IntLanes ClearInts(IntLanes mask, IntLanes v) { return _mm256_andnot_si256(mask, v); }
inline IntLanes EqualInts(IntLanes a, IntLanes b) { return _mm256_cmpeq_epi32(a, b); }
inline IntLanes GreaterInts(IntLanes a, IntLanes b) { return _mm256_cmpgt_epi32(a, b); }
// The low 32 bits of the products, as the plain code's wrapping products give them.
inline IntLanes MulInts(IntLanes a, IntLanes b) { return _mm256_mullo_epi32(a, b); }
inline IntLanes MaxInts(IntLanes a, IntLanes b) { return _mm256_max_epi32(a, b); }
inline IntLanes MinUnsigned(IntLanes a, IntLanes b) { return _mm256_min_epu32(a, b); }
// v - limit where v is above limit, else 0, both unsigned.
inline IntLanes ExcessUnsigned(IntLanes v, IntLanes limit)
{
    return _mm256_sub_epi32(_mm256_max_epu32(v, limit), limit);
}
// Lanes of mask set take a, the others b.
inline IntLanes SelectInts(IntLanes mask, IntLanes a, IntLanes b) { return _mm256_blendv_epi8(b, a, mask); }
inline bool AllSet(IntLanes mask) { return _mm256_movemask_epi8(mask) == -1; }
inline bool AnySet(IntLanes mask) { return _mm256_movemask_epi8(mask) != 0; }
template <int kBits>
inline IntLanes ShiftRightLogical(IntLanes v)
{
    return _mm256_srli_epi32(v, kBits);
}
template <int kBits>
inline IntLanes ShiftRightArithmetic(IntLanes v)
{
    return _mm256_srai_epi32(v, kBits);
}
template <int kBits>
inline IntLanes ShiftLeft(IntLanes v)
{
    return _mm256_slli_epi32(v, kBits);
}
// Each of kRenderLanes paint cells from `cells` on as its coverage (the colour's top byte) and
// its thickness above it: two cells at a time from 16 bytes, whose bytes a shuffle picks.
inline IntLanes CoverageAndThickness(const uint8_t* cells)
{
    const auto pair = [&](int32_t low, int32_t high) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cells + low));
        return _mm256_inserti128_si256(_mm256_castsi128_si256(a),
                                       _mm_loadu_si128(reinterpret_cast<const __m128i*>(cells + high)), 1);
    };
    // Cells 0, 1 and 4, 5 go to the low two words of each half, cells 2, 3 and 6, 7 to the high two.
    const __m256i low = _mm256_setr_epi8(3, 4, 5, -1, 13, 14, 15, -1, -1, -1, -1, -1, -1, -1, -1, -1, 3, 4, 5, -1, 13,
                                         14, 15, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m256i high = _mm256_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, 3, 4, 5, -1, 13, 14, 15, -1, -1, -1, -1, -1, -1,
                                          -1, -1, -1, 3, 4, 5, -1, 13, 14, 15, -1);
    return _mm256_or_si256(_mm256_shuffle_epi8(pair(0, 40), low), _mm256_shuffle_epi8(pair(20, 60), high));
}
// The bytes a[i] and b[i] mixed by the weight f of b (0..256), as LerpByte mixes them.
inline IntLanes LerpBytes(const uint8_t* a, const uint8_t* b, int32_t f)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i wa = _mm_set1_epi16(int16_t(256 - f)), wb = _mm_set1_epi16(int16_t(f));
    const __m128i va = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(a)), zero);
    const __m128i vb = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(b)), zero);
    const __m128i mixed = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(va, wa), _mm_mullo_epi16(vb, wb)), 8);
    return _mm256_cvtepu16_epi32(mixed);
}

inline FloatLanes Floats(float v) { return _mm256_set1_ps(v); }
inline FloatLanes AddFloats(FloatLanes a, FloatLanes b) { return _mm256_add_ps(a, b); }
inline FloatLanes SubFloats(FloatLanes a, FloatLanes b) { return _mm256_sub_ps(a, b); }
inline FloatLanes MulFloats(FloatLanes a, FloatLanes b) { return _mm256_mul_ps(a, b); }
inline FloatLanes DivFloats(FloatLanes a, FloatLanes b) { return _mm256_div_ps(a, b); }
// a > b ? a : b, which turns a negative zero against a zero into the zero.
inline FloatLanes MaxFloats(FloatLanes a, FloatLanes b) { return _mm256_max_ps(a, b); }
inline IntLanes GreaterFloats(FloatLanes a, FloatLanes b) { return _mm256_castps_si256(_mm256_cmp_ps(a, b, _CMP_GT_OQ)); }
inline FloatLanes KeepFloats(IntLanes mask, FloatLanes v) { return _mm256_and_ps(_mm256_castsi256_ps(mask), v); }
inline FloatLanes IntsToFloats(IntLanes v) { return _mm256_cvtepi32_ps(v); }
// Rounds by the current mode (to nearest, ties to even), as nearbyint does.
inline IntLanes RoundFloats(FloatLanes v) { return _mm256_cvtps_epi32(v); }

inline DoubleLanes IntsToDoubles(IntLanes v)
{
    return {_mm256_cvtepi32_pd(_mm256_castsi256_si128(v)), _mm256_cvtepi32_pd(_mm256_extracti128_si256(v, 1))};
}
inline FloatLanes DoublesToFloats(DoubleLanes v)
{
    return _mm256_insertf128_ps(_mm256_castps128_ps256(_mm256_cvtpd_ps(v.lo)), _mm256_cvtpd_ps(v.hi), 1);
}
inline DoubleLanes Doubles(double v) { return {_mm256_set1_pd(v), _mm256_set1_pd(v)}; }
inline DoubleLanes AddDoubles(DoubleLanes a, DoubleLanes b)
{
    return {_mm256_add_pd(a.lo, b.lo), _mm256_add_pd(a.hi, b.hi)};
}
inline DoubleLanes MulDoubles(DoubleLanes a, DoubleLanes b)
{
    return {_mm256_mul_pd(a.lo, b.lo), _mm256_mul_pd(a.hi, b.hi)};
}
inline DoubleLanes DivDoubles(DoubleLanes a, DoubleLanes b)
{
    return {_mm256_div_pd(a.lo, b.lo), _mm256_div_pd(a.hi, b.hi)};
}
inline DoubleLanes SqrtDoubles(DoubleLanes a) { return {_mm256_sqrt_pd(a.lo), _mm256_sqrt_pd(a.hi)}; }

#else

constexpr int32_t kRenderLanes = 4;
using IntLanes = __m128i;
using FloatLanes = __m128;
struct DoubleLanes {
    __m128d lo;
    __m128d hi;
};

inline IntLanes LoadInts(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
inline void StoreInts(void* p, IntLanes v) { _mm_storeu_si128(static_cast<__m128i*>(p), v); }
inline IntLanes Ints(int32_t v) { return _mm_set1_epi32(v); }
inline IntLanes AddInts(IntLanes a, IntLanes b) { return _mm_add_epi32(a, b); }
inline IntLanes SubInts(IntLanes a, IntLanes b) { return _mm_sub_epi32(a, b); }
inline IntLanes AndInts(IntLanes a, IntLanes b) { return _mm_and_si128(a, b); }
inline IntLanes OrInts(IntLanes a, IntLanes b) { return _mm_or_si128(a, b); }
inline IntLanes ClearInts(IntLanes mask, IntLanes v) { return _mm_andnot_si128(mask, v); }
inline IntLanes EqualInts(IntLanes a, IntLanes b) { return _mm_cmpeq_epi32(a, b); }
inline IntLanes GreaterInts(IntLanes a, IntLanes b) { return _mm_cmpgt_epi32(a, b); }
// SSE2 multiplies the even lanes and the odd lanes to 64 bits; their low halves are the
// wrapping products.
inline IntLanes MulInts(IntLanes a, IntLanes b)
{
    const __m128i even = _mm_mul_epu32(a, b);
    const __m128i odd = _mm_mul_epu32(_mm_srli_epi64(a, 32), _mm_srli_epi64(b, 32));
    return _mm_unpacklo_epi32(_mm_shuffle_epi32(even, _MM_SHUFFLE(0, 0, 2, 0)),
                              _mm_shuffle_epi32(odd, _MM_SHUFFLE(0, 0, 2, 0)));
}
inline IntLanes SelectInts(IntLanes mask, IntLanes a, IntLanes b)
{
    return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
}
// Unsigned order is the signed order of the values with their top bits flipped.
inline IntLanes AboveUnsigned(IntLanes a, IntLanes b)
{
    const __m128i top = _mm_set1_epi32(INT32_MIN);
    return _mm_cmpgt_epi32(_mm_xor_si128(a, top), _mm_xor_si128(b, top));
}
inline IntLanes MinUnsigned(IntLanes a, IntLanes b) { return SelectInts(AboveUnsigned(a, b), b, a); }
inline IntLanes ExcessUnsigned(IntLanes v, IntLanes limit)
{
    return _mm_and_si128(AboveUnsigned(v, limit), _mm_sub_epi32(v, limit));
}
inline bool AllSet(IntLanes mask) { return _mm_movemask_epi8(mask) == 0xFFFF; }
inline bool AnySet(IntLanes mask) { return _mm_movemask_epi8(mask) != 0; }
template <int kBits>
inline IntLanes ShiftRightLogical(IntLanes v)
{
    return _mm_srli_epi32(v, kBits);
}
template <int kBits>
inline IntLanes ShiftLeft(IntLanes v)
{
    return _mm_slli_epi32(v, kBits);
}
inline IntLanes CoverageAndThickness(const uint8_t* cells)
{
    int32_t words[4];
    for (int32_t i = 0; i < 4; ++i) {
        std::memcpy(&words[i], cells + 10 * i + 3, 4);
        words[i] &= 0xFFFFFF;
    }
    return _mm_setr_epi32(words[0], words[1], words[2], words[3]);
}

inline FloatLanes Floats(float v) { return _mm_set1_ps(v); }
inline FloatLanes AddFloats(FloatLanes a, FloatLanes b) { return _mm_add_ps(a, b); }
inline FloatLanes SubFloats(FloatLanes a, FloatLanes b) { return _mm_sub_ps(a, b); }
inline FloatLanes MulFloats(FloatLanes a, FloatLanes b) { return _mm_mul_ps(a, b); }
inline FloatLanes DivFloats(FloatLanes a, FloatLanes b) { return _mm_div_ps(a, b); }
inline FloatLanes MaxFloats(FloatLanes a, FloatLanes b) { return _mm_max_ps(a, b); }
inline IntLanes GreaterFloats(FloatLanes a, FloatLanes b) { return _mm_castps_si128(_mm_cmpgt_ps(a, b)); }
inline FloatLanes KeepFloats(IntLanes mask, FloatLanes v) { return _mm_and_ps(_mm_castsi128_ps(mask), v); }
inline FloatLanes IntsToFloats(IntLanes v) { return _mm_cvtepi32_ps(v); }
inline IntLanes RoundFloats(FloatLanes v) { return _mm_cvtps_epi32(v); }

inline DoubleLanes IntsToDoubles(IntLanes v)
{
    return {_mm_cvtepi32_pd(v), _mm_cvtepi32_pd(_mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 3, 2)))};
}
inline FloatLanes DoublesToFloats(DoubleLanes v) { return _mm_movelh_ps(_mm_cvtpd_ps(v.lo), _mm_cvtpd_ps(v.hi)); }
inline DoubleLanes Doubles(double v) { return {_mm_set1_pd(v), _mm_set1_pd(v)}; }
inline DoubleLanes AddDoubles(DoubleLanes a, DoubleLanes b) { return {_mm_add_pd(a.lo, b.lo), _mm_add_pd(a.hi, b.hi)}; }
inline DoubleLanes MulDoubles(DoubleLanes a, DoubleLanes b) { return {_mm_mul_pd(a.lo, b.lo), _mm_mul_pd(a.hi, b.hi)}; }
inline DoubleLanes DivDoubles(DoubleLanes a, DoubleLanes b) { return {_mm_div_pd(a.lo, b.lo), _mm_div_pd(a.hi, b.hi)}; }
inline DoubleLanes SqrtDoubles(DoubleLanes a) { return {_mm_sqrt_pd(a.lo), _mm_sqrt_pd(a.hi)}; }

#endif

}  // namespace
