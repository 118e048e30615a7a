#pragma once

// SmoothNibRow over byte lanes `L` of the instruction set the including file is compiled for:
// SSE2's sixteen or AVX2's thirty-two. L::Colour is SmoothedColour.
//
// Everything here has internal linkage: each file that includes it compiles its own copy.

#include <cstdint>
#include <cstring>

#include "paint/tools/NibRowSmoothing.h"

namespace {

constexpr int32_t kSmoothedRowBytes = kNibEntries * kPaintCellBytes;
constexpr int32_t kWidestSmoothingBlock = 32;

// The masks of the halving and of the rounding bit for each byte of a block that starts at byte
// s of a cell (they repeat with every cell), and the bits of the cells' coverage bytes (byte 3)
// among the block's bytes. A word field (thickness, wetness) fills one 16-bit lane: its low byte
// takes the bit its high byte drops and only its low byte takes the rounding bit; a byte field
// keeps its own bits.
struct SmoothingMasks {
    uint8_t half[kPaintCellBytes + kWidestSmoothingBlock] = {};
    uint8_t lowest[kPaintCellBytes + kWidestSmoothingBlock] = {};
    uint32_t coverage[kPaintCellBytes] = {};
};

constexpr SmoothingMasks MakeSmoothingMasks()
{
    SmoothingMasks masks;
    for (int32_t b = 0; b < kPaintCellBytes + kWidestSmoothingBlock; ++b) {
        const int32_t field = b % kPaintCellBytes;
        masks.half[b] = field == 4 || field == 6 ? 0xFF : 0x7F;
        masks.lowest[b] = field == 5 || field == 7 ? 0 : 1;
    }
    for (int32_t s = 0; s < kPaintCellBytes; ++s)
        for (int32_t b = 0; b < kWidestSmoothingBlock; ++b)
            if ((s + b) % kPaintCellBytes == 3)
                masks.coverage[s] |= 1u << b;
    return masks;
}

constexpr SmoothingMasks kSmoothingMasks = MakeSmoothingMasks();

// (l + 2m + r) / 4 rounded half to even in each byte and word field of a block of the row, from
// the same bytes of the cells before (l), of the entries themselves (m) and of the cells after
// (r), in 16-bit lanes: with h = floor((l + r) / 2) and t = floor((h + m) / 2) the sum is
// 4t + 2 b2 + b1, where b1 and b2 are the bits the two halvings drop. The quarter t rounds up
// where b2 is set and b1 or the lowest bit of t is. Each floor half is (a & b) + ((a ^ b) >> 1),
// and neither it nor the rounded quarter passes its field's largest value, so a byte field's
// sums never carry into the next byte.
template <typename L>
typename L::Bytes SmoothLanes(typename L::Bytes l, typename L::Bytes m, typename L::Bytes r,
                              typename L::Bytes halfMask, typename L::Bytes lowestBits)
{
    const auto half = [&](typename L::Bytes a) { return L::And(L::ShiftRight16By1(a), halfMask); };
    const auto lr = L::Xor(l, r);
    const auto h = L::Add16(L::And(l, r), half(lr));
    const auto hm = L::Xor(h, m);
    const auto t = L::Add16(L::And(h, m), half(hm));
    return L::Add16(t, L::And(L::And(hm, L::Or(lr, t)), lowestBits));
}

// The blocks start at even bytes, so every word field fills one 16-bit lane. Where the row is no
// whole number of blocks, the last block ends with the row and overlaps the one before: it writes
// the same bytes again and mends the colours of all its entries again, from the unchanged copy.
template <typename L>
void SmoothRowByLanes(PaintCell* entries)
{
    static_assert(L::kBytes % 2 == 0 && L::kBytes <= kWidestSmoothingBlock && kSmoothedRowBytes >= L::kBytes,
                  "the blocks hold whole 16-bit lanes of the row");
    // The row between copies of its ends, so that every entry has two neighbours.
    alignas(32) PaintCell padded[kNibEntries + 2];
    padded[0] = entries[0];
    std::memcpy(&padded[1], entries, sizeof(PaintCell) * kNibEntries);
    padded[kNibEntries + 1] = entries[kNibEntries - 1];
    const auto* source = reinterpret_cast<const uint8_t*>(padded);
    auto* target = reinterpret_cast<uint8_t*>(entries);
    const uint32_t blockBits = L::kBytes == 32 ? 0xFFFFFFFFu : (1u << L::kBytes) - 1;
    // Block k starts at byte `phase` of a cell.
    int32_t k = 0, phase = 0;
    for (;;) {
        const auto l = L::Load(source + k), m = L::Load(source + k + kPaintCellBytes);
        const auto r = L::Load(source + k + 2 * kPaintCellBytes);
        L::Store(target + k, SmoothLanes<L>(l, m, r, L::Load(kSmoothingMasks.half + phase),
                                            L::Load(kSmoothingMasks.lowest + phase)));
        const auto zero = L::Zero();
        const auto even = L::AndNot(L::Equal8(m, zero), L::And(L::Equal8(l, m), L::Equal8(r, m)));
        // The coverage bytes of entries whose neighbours are not covered as they are. An entry's
        // colour lies in this block or those before, which are written already.
        for (uint32_t bits = kSmoothingMasks.coverage[phase] & blockBits & ~L::MoveMask8(even); bits != 0;
             bits &= bits - 1) {
            const int32_t i = (k + __builtin_ctz(bits)) / kPaintCellBytes;
            entries[i].colour = L::Colour(padded[i], padded[i + 1], padded[i + 2]);
        }
        if (k + L::kBytes >= kSmoothedRowBytes)
            return;
        k += L::kBytes;
        phase += L::kBytes % kPaintCellBytes;
        phase -= phase >= kPaintCellBytes ? kPaintCellBytes : 0;
        if (k + L::kBytes > kSmoothedRowBytes) {
            k = kSmoothedRowBytes - L::kBytes;
            phase = k % kPaintCellBytes;
        }
    }
}

}  // namespace
