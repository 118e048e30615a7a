#pragma once

// The span cells of SweptSpanCells.h for a run, a register of float lanes at a time, over lanes
// `L` of the instruction set the including file is compiled for: SSE2's four or AVX2's eight.
// Each value takes the float operations of SpanCellsPlain in its order.
//
// Everything here has internal linkage: each file that includes it compiles its own copy.

#include <cstdint>

#include "paint/tools/SweptSpanCells.h"

namespace {

template <typename L>
void SpanCellsByLanes(const RowSpan& span, const SweptOutlines& outlines, int32_t x, int32_t count,
                      SweptCells* cells)
{
    using V = typename L::Floats;
    const V one = L::Set(1.0f), half = L::Set(0.5f), scale = L::Set(256.0f);
    const V spanLeft = L::Set(span.left), spanRight = L::Set(span.right);
    const float length = span.right - span.left;
    const bool stretched = length > 0.0f;
    const V lengths = L::Set(length);
    // a + (b - a) x t in each lane, as Lerp2 forms it.
    const auto lerp = [](float a, float b, V t) { return L::Add(L::Set(a), L::Mul(L::Set(b - a), t)); };
    const tCFPoint& wl = outlines.workingLeft;
    const tCFPoint& wr = outlines.workingRight;
    const tCFPoint& ll = outlines.loadedLeft;
    const tCFPoint& lr = outlines.loadedRight;
    for (int32_t i = 0; i < count; i += L::kWidth) {
        const V left = L::Columns(x + i);
        const V centre = L::Add(left, half);
        const V fromLeft = span.softLeft ? L::Clamp01(L::Sub(L::Add(left, one), spanLeft))
                                         : L::And(L::AtLeast(centre, spanLeft), one);
        const V toRight = span.softRight ? L::Clamp01(L::Sub(spanRight, left))
                                         : L::And(L::Below(centre, spanRight), one);
        // Both shares are at most 1, so the weight never passes 256; below 0 it is 0.
        L::StoreEdges(cells->edge + i, L::Mul(L::Sub(L::Add(fromLeft, toRight), one), scale));

        const V f = stretched ? L::Clamp01(L::Div(L::Sub(centre, spanLeft), lengths)) : half;
        const V along = L::Clamp01(lerp(span.placeLeft.along, span.placeRight.along, f));
        L::Store(cells->along + i, along);
        L::Store(cells->across + i, L::Clamp01(lerp(span.placeLeft.across, span.placeRight.across, f)));
        const V dx = L::Sub(lerp(wl.x, ll.x, along), lerp(wr.x, lr.x, along));
        const V dy = L::Sub(lerp(wl.y, ll.y, along), lerp(wr.y, lr.y, along));
        L::Store(cells->width + i, L::Sqrt(L::Add(L::Mul(dx, dx), L::Mul(dy, dy))));
    }
}

}  // namespace
