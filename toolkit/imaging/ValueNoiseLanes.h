#pragma once

// ValueNoiseColumn's batch over integer lanes `L` of the instruction set the including file is
// compiled for: SSE2's four 32-bit (eight 16-bit) lanes or AVX2's eight (sixteen). Each value is
// ValueNoiseColumn::At's wrapping arithmetic, bit for bit.
//
// Everything here has internal linkage: each file that includes it compiles its own copy.

#include <cstdint>

#include "toolkit/imaging/ValueNoise.h"

namespace {

// Blend16 in 16-bit lanes. d = (b - a) mod 65536; where b < a the wrapped 32-bit difference has
// 0xFFFF above d, so the top half of its product with w loses w.
template <typename L>
typename L::Ints Blend16Lanes(typename L::Ints a, typename L::Ints b, typename L::Ints w)
{
    const auto above = L::Xor(L::Equal16(L::SubSaturated16(a, b), L::Zero()), L::AllOnes());
    const auto product = L::MulHigh16(L::Sub16(b, a), w);
    return L::Sub16(L::Add16(a, product), L::And(above, w));
}

// Smoothstep16 in 16-bit lanes. With q = u^2 >> 16 the product q (98304 - u) stays below 2^31,
// so the result is 3q - ceil(q u / 32768), and with q u = 65536 hi + lo that ceiling is 2 hi,
// plus 1 where lo > 0, plus 1 more where lo > 32768. The true result fits 16 bits, so the lanes
// may wrap on the way.
template <typename L>
typename L::Ints Smoothstep16Lanes(typename L::Ints u)
{
    const auto zero = L::Zero();
    const auto q = L::MulHigh16(u, u);
    const auto lo = L::MulLow16(q, u), hi = L::MulHigh16(q, u);
    const auto someLow = L::Xor(L::Equal16(lo, zero), L::AllOnes());
    const auto pastHalf = L::Xor(L::Equal16(L::SubSaturated16(lo, L::Set16(int16_t(0x8000))), zero), L::AllOnes());
    const auto threeQ = L::Add16(q, L::Add16(q, q));
    return L::Add16(L::Sub16(threeQ, L::Add16(hi, hi)), L::Add16(someLow, pastHalf));
}

// value_noise::RowHash in 32-bit lanes.
template <typename L>
typename L::Ints RowHashLanes(typename L::Ints j)
{
    const auto golden = L::Set32(int32_t(value_noise::kGolden));
    return L::MulLow32(L::Add32(L::MulLow32(j, L::Set32(214013)), golden), L::Add32(j, golden));
}

// The lowest 16 bits of each 32-bit lane, sign-extended, so that a signed pack keeps them as
// they are.
template <typename L>
typename L::Ints Low16Lanes(typename L::Ints v)
{
    return L::ShiftRightSigned32By16(L::ShiftLeft32By16(v));
}

// value_noise::CornerValue of rows of one column, ready for a signed pack.
template <typename L>
typename L::Ints CornerValueLanes(typename L::Ints column, typename L::Ints row)
{
    const auto h = L::Xor(L::MulLow32(row, column), column);
    return Low16Lanes<L>(L::Xor(L::ShiftRight32By16(h), h));
}

// The values of the points `first` and `second` (a register of 32-bit lanes each) of a column
// with hashes `left` and `right` and weight `across`, as two registers of 32-bit lanes. The rows
// are hashed in 32-bit lanes and packed into one register of 16-bit lanes for the blends; the
// unpacks undo the pack's order (within each 128-bit lane), so each point's value lands at its
// own place.
template <typename L>
[[gnu::always_inline]] inline void ColumnValueLanes(const int32_t* first, const int32_t* second,
                                                    typename L::Ints left, typename L::Ints right,
                                                    typename L::Ints across, typename L::Ints* low,
                                                    typename L::Ints* high)
{
    using Ints = typename L::Ints;
    Ints corners[4][2], fractions[2];
    const auto hash = [&](const int32_t* points, int32_t half) {
        const Ints y = L::Load(points);
        const Ints row = L::ShiftRightSigned32By16(y);
        const Ints above = RowHashLanes<L>(row), below = RowHashLanes<L>(L::Add32(row, L::Set32(1)));
        corners[0][half] = CornerValueLanes<L>(left, above);
        corners[1][half] = CornerValueLanes<L>(left, below);
        corners[2][half] = CornerValueLanes<L>(right, above);
        corners[3][half] = CornerValueLanes<L>(right, below);
        fractions[half] = Low16Lanes<L>(y);
    };
    hash(first, 0);
    hash(second, 1);
    const auto pack = [](const Ints* pair) { return L::PackSigned32(pair[0], pair[1]); };
    const Ints down = Smoothstep16Lanes<L>(pack(fractions));
    const Ints value = Blend16Lanes<L>(Blend16Lanes<L>(pack(corners[0]), pack(corners[1]), down),
                                       Blend16Lanes<L>(pack(corners[2]), pack(corners[3]), down), across);
    *low = L::UnpackLow16(value, L::Zero());
    *high = L::UnpackHigh16(value, L::Zero());
}

}  // namespace
