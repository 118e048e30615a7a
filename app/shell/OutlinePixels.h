#pragma once

#include <algorithm>
#include <cstdint>

// The ring's colour arithmetic: the plain rules one channel at a time, and the same values
// worked out several channels at once, which the painter uses; a test compares them over every
// channel value and coverage.

// Each colour channel moved halfway towards 241, the division rounding towards zero; alpha kept.
inline uint32_t RingBase(uint32_t colour)
{
    uint32_t out = colour & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const int32_t c = int32_t((colour >> shift) & 255u);
        out |= uint32_t(c + (241 - c) / 2) << shift;
    }
    return out;
}

// c + (241 - c) / 2 is (c + 241 + (c > 241)) / 2 rounding down: red and blue in 16-bit lanes,
// where c > 241 is the carry of c + 14 out of the low byte.
inline uint32_t RingBaseFast(uint32_t colour)
{
    const uint32_t rb = colour & 0x00FF00FFu, g = (colour >> 8) & 0xFFu;
    const uint32_t rbAbove = ((rb + 0x000E000Eu) >> 8) & 0x00010001u;
    const uint32_t rbOut = ((rb + 0x00F100F1u + rbAbove) >> 1) & 0x00FF00FFu;
    const uint32_t gOut = (g + 241u + ((g + 14u) >> 8)) >> 1;
    return (colour & 0xFF000000u) | rbOut | gOut << 8;
}

// old + ((shaded - old + 1) x coverage) / 256 in each channel, the division rounding down.
inline uint32_t BlendChannels(uint32_t old, uint32_t shaded, int32_t coverage)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const int32_t o = int32_t((old >> shift) & 255u);
        const int32_t s = int32_t((shaded >> shift) & 255u);
        const int32_t v = o + (((s - o + 1) * coverage) >> 8);
        out |= uint32_t(std::clamp(v, 0, 255)) << shift;
    }
    return out;
}

// The same for a coverage of 0 to 255, where no channel leaves 0..255: o + ((s - o + 1) c >> 8)
// is o - c + ((s - o + 257) c >> 8), whose factor 2..512 keeps every lane positive. Channels 0
// and 2, and 1 and 3, share a 64-bit word in 32-bit lanes.
inline uint32_t BlendChannelsFast(uint32_t old, uint32_t shaded, int32_t coverage)
{
    constexpr uint64_t kLanes = 1u | uint64_t(1) << 32;
    const auto spread = [](uint32_t p) { return uint64_t(p & 0xFFu) | uint64_t(p & 0xFF0000u) << 16; };
    const auto blend = [&](uint64_t o, uint64_t s) {
        const uint64_t moved = (((s + 257 * kLanes - o) * uint64_t(coverage)) >> 8) & (0x3FFu * kLanes);
        return moved + o - uint64_t(coverage) * kLanes;
    };
    const uint64_t even = blend(spread(old), spread(shaded));
    const uint64_t odd = blend(spread(old >> 8), spread(shaded >> 8));
    return uint32_t(even & 0xFFu) | uint32_t((even >> 16) & 0xFF0000u) | uint32_t(odd & 0xFFu) << 8 |
           uint32_t((odd >> 8) & 0xFF000000u);
}

// nearbyint of 0 <= v < 2^23: adding 2^23 leaves no fraction, which the addition rounds as
// nearbyint does, in the current rounding mode.
inline int32_t RoundCoverage(float v)
{
    return int32_t((v + 8388608.0f) - 8388608.0f);
}
