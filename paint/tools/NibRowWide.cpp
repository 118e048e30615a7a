// Compiled for AVX2 (the build gives this file its own flags); only called on a processor that
// runs it.
#include "paint/tools/NibRowWide.h"

#if defined(__AVX2__)

#include <immintrin.h>

#include <cstring>

#include "paint/tools/NibRowSmoothingLanes.h"

namespace {

// One entry's table channels from the sixteen bytes at its start: its ten bytes widened to eight
// 32-bit lanes (the colour's four bytes, the two words, the two bytes), as floats, the colours
// times alpha. Each product of two bytes is exact in float, as CellLanes' are.
[[gnu::always_inline]] inline void TableEntryWide(__m128i bytes, float* channels)
{
    constexpr int8_t kNone = -1;
    const __m256i spread = _mm256_setr_epi8(0, kNone, kNone, kNone, 1, kNone, kNone, kNone, 2, kNone, kNone, kNone, 3,
                                            kNone, kNone, kNone, 4, 5, kNone, kNone, 6, 7, kNone, kNone, 8, kNone,
                                            kNone, kNone, 9, kNone, kNone, kNone);
    const __m256 fields = _mm256_cvtepi32_ps(_mm256_shuffle_epi8(_mm256_broadcastsi128_si256(bytes), spread));
    // Alpha in the colours' lanes, 1 in the others.
    const __m256 alpha = _mm256_permutevar8x32_ps(fields, _mm256_set1_epi32(3));
    const __m256 scale = _mm256_blend_ps(alpha, _mm256_set1_ps(1.0f), 0xF8);
    _mm256_storeu_ps(channels, _mm256_mul_ps(fields, scale));
}

// AVX2's thirty-two byte lanes for SmoothRowByLanes.
struct SmoothingOctet {
    using Bytes = __m256i;
    static constexpr int32_t kBytes = 32;
    static __m256i Zero() { return _mm256_setzero_si256(); }
    static __m256i Load(const uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
    static void Store(uint8_t* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
    static __m256i Xor(__m256i a, __m256i b) { return _mm256_xor_si256(a, b); }
    static __m256i And(__m256i a, __m256i b) { return _mm256_and_si256(a, b); }
    static __m256i AndNot(__m256i a, __m256i b) { return _mm256_andnot_si256(a, b); }
    static __m256i Or(__m256i a, __m256i b) { return _mm256_or_si256(a, b); }
    static __m256i Add16(__m256i a, __m256i b) { return _mm256_add_epi16(a, b); }
    static __m256i ShiftRight16By1(__m256i v) { return _mm256_srli_epi16(v, 1); }
    static __m256i Equal8(__m256i a, __m256i b) { return _mm256_cmpeq_epi8(a, b); }
    static uint32_t MoveMask8(__m256i v) { return uint32_t(_mm256_movemask_epi8(v)); }
    static uint32_t Colour(const PaintCell& left, const PaintCell& middle, const PaintCell& right)
    {
        return SmoothedColour(left, middle, right);
    }
};

}  // namespace

void TableNibRowWide(const PaintCell* entries, float (*table)[kNibTableChannels])
{
    static_assert(kNibTableChannels == 8, "an entry of the table fills eight float lanes");
    const auto* bytes = reinterpret_cast<const uint8_t*>(entries);
    // Sixteen bytes from each entry's start lie within the row but for the last entry's.
    for (int32_t i = 0; i + 1 < kNibEntries; ++i)
        TableEntryWide(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i * kPaintCellBytes)), table[i]);
    alignas(16) uint8_t last[16] = {};
    std::memcpy(last, &entries[kNibEntries - 1], sizeof(PaintCell));
    TableEntryWide(_mm_load_si128(reinterpret_cast<const __m128i*>(last)), table[kNibEntries - 1]);
}

void SmoothNibRowWide(PaintCell* entries) { SmoothRowByLanes<SmoothingOctet>(entries); }

// A float times i < 128 is exact in a double, so each coordinate is the product rounded once,
// to nearest with ties to even, as the narrow kernel rounds it.
void PickUpNoiseWide(const ValueNoiseColumn& column, double scale, double* noise)
{
    static_assert(kNibEntries % 4 == 0, "the entries go in fours");
    alignas(32) int32_t ys[kNibEntries];
    const __m256d step = _mm256_set1_pd(scale);
    __m256d index = _mm256_setr_pd(0.0, 1.0, 2.0, 3.0);
    for (int32_t i = 0; i < kNibEntries; i += 4) {
        _mm_store_si128(reinterpret_cast<__m128i*>(ys + i), _mm256_cvtpd_epi32(_mm256_mul_pd(step, index)));
        index = _mm256_add_pd(index, _mm256_set1_pd(4.0));
    }
    alignas(32) uint32_t values[kNibEntries];
    column.AtEachWide(ys, kNibEntries, values);
    const __m256d full = _mm256_set1_pd(65535.0);
    for (int32_t i = 0; i < kNibEntries; i += 4) {
        const __m128i four = _mm_load_si128(reinterpret_cast<const __m128i*>(values + i));
        _mm256_storeu_pd(noise + i, _mm256_div_pd(_mm256_cvtepi32_pd(four), full));
    }
}

#endif
