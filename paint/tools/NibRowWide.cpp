// Compiled for AVX2 (the build gives this file its own flags); only called on a processor that
// runs it.
#include "paint/tools/NibRowWide.h"

#if defined(__AVX2__)

#include <immintrin.h>

#include <cstring>

#include "paint/tools/NibRowSmoothing.h"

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
    const __m256 scale = _mm256_blend_ps(_mm256_permutevar8x32_ps(fields, _mm256_set1_epi32(3)), _mm256_set1_ps(1.0f), 0xF8);
    _mm256_storeu_ps(channels, _mm256_mul_ps(fields, scale));
}

constexpr int32_t kRowBytes = kNibEntries * kPaintCellBytes;
constexpr int32_t kBlockBytes = 32;
// The masks' pattern repeats with every cell; a block may start anywhere in it.
constexpr int32_t kMaskPeriod = kPaintCellBytes;

struct WideLaneMasks {
    uint8_t half[kMaskPeriod + kBlockBytes] = {};
    uint8_t lowest[kMaskPeriod + kBlockBytes] = {};
    // The bits of the coverage bytes (byte 3 of each cell) among the 32 bytes of a block that
    // starts at byte s of a cell, for each s.
    uint32_t coverage[kMaskPeriod] = {};
};

constexpr WideLaneMasks MakeWideLaneMasks()
{
    WideLaneMasks masks;
    for (int32_t b = 0; b < kMaskPeriod + kBlockBytes; ++b) {
        masks.half[b] = SmoothingHalfMask(b);
        masks.lowest[b] = SmoothingLowestBit(b);
    }
    for (int32_t s = 0; s < kMaskPeriod; ++s)
        for (int32_t b = 0; b < kBlockBytes; ++b)
            if ((s + b) % kPaintCellBytes == 3)
                masks.coverage[s] |= 1u << b;
    return masks;
}

constexpr WideLaneMasks kWideLaneMasks = MakeWideLaneMasks();

// The smoothing's quarter sums of 32 bytes, as the sixteen-byte blocks make them.
[[gnu::always_inline]] inline __m256i SmoothOctetBlock(__m256i l, __m256i m, __m256i r, __m256i halfMask,
                                                       __m256i lowestBits)
{
    const auto half = [&](__m256i a) { return _mm256_and_si256(_mm256_srli_epi16(a, 1), halfMask); };
    const __m256i lr = _mm256_xor_si256(l, r);
    const __m256i h = _mm256_add_epi16(_mm256_and_si256(l, r), half(lr));
    const __m256i hm = _mm256_xor_si256(h, m);
    const __m256i t = _mm256_add_epi16(_mm256_and_si256(h, m), half(hm));
    return _mm256_add_epi16(t, _mm256_and_si256(_mm256_and_si256(hm, _mm256_or_si256(lr, t)), lowestBits));
}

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

// The blocks start at even bytes, so every word field fills one 16-bit lane. The last block
// ends with the row and overlaps the one before; it writes the same bytes again and mends the
// colours of all its entries again, from the unchanged copy.
void SmoothNibRowWide(PaintCell* entries)
{
    static_assert(kRowBytes % 2 == 0 && kRowBytes >= kBlockBytes, "the row holds whole 16-bit lanes");
    alignas(32) PaintCell padded[kNibEntries + 2];
    padded[0] = entries[0];
    std::memcpy(&padded[1], entries, sizeof(PaintCell) * kNibEntries);
    padded[kNibEntries + 1] = entries[kNibEntries - 1];
    const auto* source = reinterpret_cast<const uint8_t*>(padded);
    auto* target = reinterpret_cast<uint8_t*>(entries);
    const __m256i zero = _mm256_setzero_si256();
    const auto block = [&](int32_t k) {
        const auto at = [](const uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); };
        const __m256i l = at(source + k), m = at(source + k + kPaintCellBytes), r = at(source + k + 2 * kPaintCellBytes);
        const int32_t phase = k % kMaskPeriod;
        const __m256i halfMask = at(kWideLaneMasks.half + phase), lowest = at(kWideLaneMasks.lowest + phase);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(target + k), SmoothOctetBlock(l, m, r, halfMask, lowest));
        const __m256i even = _mm256_andnot_si256(_mm256_cmpeq_epi8(m, zero),
                                                 _mm256_and_si256(_mm256_cmpeq_epi8(l, m), _mm256_cmpeq_epi8(r, m)));
        // The coverage bytes of entries whose neighbours are not covered as they are. An entry's
        // colour lies in this block or those before, which are written already.
        for (uint32_t bits = kWideLaneMasks.coverage[phase] & ~uint32_t(_mm256_movemask_epi8(even)); bits != 0;
             bits &= bits - 1) {
            const int32_t i = (k + __builtin_ctz(bits)) / kPaintCellBytes;
            entries[i].colour = SmoothedColour(padded[i], padded[i + 1], padded[i + 2]);
        }
    };
    int32_t k = 0;
    for (; k + kBlockBytes <= kRowBytes; k += kBlockBytes)
        block(k);
    if (k < kRowBytes)
        block(kRowBytes - kBlockBytes);
}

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
