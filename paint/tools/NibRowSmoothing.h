#pragma once

#include "paint/engine/PaintCell.h"
#include "paint/tools/CNibRow.h"

#if defined(__SSE2__)

// The nib smoothing of the tabled kernel, the same integers as the plain one: each of the
// kNibEntries entries becomes (left + 2 x itself + right) / 4 of its neighbours (an end counts
// itself for the missing one), every field rounded to nearest with ties to even, colours
// weighted by coverage. Where the three coverages are equal and not 0 the weights cancel, so
// every byte and word of the row is the quarter of its own weighted sum: those go sixteen bytes
// at a time, and only the colours of the other entries are divided by their coverage sums.
void SmoothNibRow(PaintCell* entries);

// The smoothed colour of `middle` between `left` and `right` where their coverages differ or are
// all 0: the colours weighted by coverage, the middle's colour where none is covered.
uint32_t SmoothedColour(const PaintCell& left, const PaintCell& middle, const PaintCell& right);

// The masks of the smoothing's halving and of its rounding bit for byte b of a run of cells. A
// word field (thickness, wetness) fills one 16-bit lane: its low byte takes the bit its high byte
// drops and only its low byte takes the rounding bit; a byte field keeps its own bits.
constexpr uint8_t SmoothingHalfMask(int32_t b)
{
    const int32_t field = b % kPaintCellBytes;
    return field == 4 || field == 6 ? 0xFF : 0x7F;
}

constexpr uint8_t SmoothingLowestBit(int32_t b)
{
    const int32_t field = b % kPaintCellBytes;
    return field == 5 || field == 7 ? 0 : 1;
}

#endif
