#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <random>

#include "paint/tools/CellLanes.h"
#include "paint/tools/NibRowSmoothing.h"
#include "paint/tools/NibRowWide.h"

namespace {

// A nib row at the very end of its own allocation, so that a read past the row meets the
// sanitizers: random cells, runs of equal ones, and the largest and smallest fields.
std::unique_ptr<PaintCell[]> MakeRow(std::mt19937& random)
{
    auto row = std::make_unique<PaintCell[]>(kNibEntries);
    const auto field = [&](uint32_t largest) {
        const uint32_t pick = uint32_t(random() % 4);
        return pick == 0 ? largest : pick == 1 ? 0u : uint32_t(random()) % (largest + 1);
    };
    for (int32_t i = 0; i < kNibEntries; ++i) {
        row[i] = {field(255) << 24 | field(255) << 16 | field(255) << 8 | field(255), uint16_t(field(65535)),
                  uint16_t(field(65535)), uint8_t(field(255)), uint8_t(field(255))};
        if (i > 0 && random() % 3 == 0)
            row[i] = row[i - 1];
    }
    return row;
}

TEST(NibRowWide, TheTableHoldsTheCellLanesOfEachEntry)
{
    if (!RunsNibKernel(NibKernel::kWide))
        GTEST_SKIP() << "the processor runs no AVX2";
    std::mt19937 random(8);
    for (int round = 0; round < 100; ++round) {
        const std::unique_ptr<PaintCell[]> row = MakeRow(random);
        alignas(16) float table[kNibEntries][kNibTableChannels];
        std::memset(table, 0xFF, sizeof(table));
        TableNibRowWide(row.get(), table);
        for (int32_t i = 0; i < kNibEntries; ++i) {
            __m128 lanes[3];
            CellLanes(row[i], lanes);
            alignas(16) float expected[kNibTableChannels];
            _mm_store_ps(expected, lanes[0]);
            _mm_store_ps(expected + 4, lanes[1]);
            ASSERT_EQ(std::memcmp(table[i], expected, sizeof(expected)), 0) << "round " << round << ", entry " << i;
        }
    }
    // Each channel at its own lane: white at alpha 2 gives 510 in the colours' lanes.
    const PaintCell cell{0x02FFFFFFu, 65535, 1, 254, 3};
    auto last = std::make_unique<PaintCell[]>(kNibEntries);
    last[kNibEntries - 1] = cell;
    alignas(16) float table[kNibEntries][kNibTableChannels];
    TableNibRowWide(last.get(), table);
    const float expected[kNibTableChannels] = {510.0f, 510.0f, 510.0f, 2.0f, 65535.0f, 1.0f, 254.0f, 3.0f};
    for (int32_t k = 0; k < kNibTableChannels; ++k)
        EXPECT_EQ(table[kNibEntries - 1][k], expected[k]) << k;
}

// The wide smoothing against the sixteen-byte one, whose plain twin the nib tests hold: rows of
// every kind, including the overlapping last block's entries.
TEST(NibRowWide, TheSmoothingGivesTheNarrowKernelsEntries)
{
    if (!RunsNibKernel(NibKernel::kWide))
        GTEST_SKIP() << "the processor runs no AVX2";
    std::mt19937 random(122);
    for (int round = 0; round < 400; ++round) {
        const std::unique_ptr<PaintCell[]> wide = MakeRow(random);
        PaintCell narrow[kNibEntries];
        std::memcpy(narrow, wide.get(), sizeof(narrow));
        SmoothNibRowWide(wide.get());
        SmoothNibRow(narrow);
        for (int32_t i = 0; i < kNibEntries; ++i)
            ASSERT_EQ(std::memcmp(&wide[i], &narrow[i], sizeof(PaintCell)), 0) << "round " << round << ", entry " << i;
    }
}

}  // namespace
