#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "paint/tools/CToolBase.h"
#include "paint/tools/DryDabKernels.h"
#include "paint/tools/DryDabSupport.h"
#include "paint/tools/SweptSpanCells.h"

#if defined(__SSE2__)

namespace {

// Every fast kernel this processor runs.
std::vector<NibKernel> FastKernels()
{
    std::vector<NibKernel> kernels{NibKernel::kTabled};
    if (RunsNibKernel(NibKernel::kWide))
        kernels.push_back(NibKernel::kWide);
    return kernels;
}

bool SameFloat(float a, float b) { return std::memcmp(&a, &b, sizeof(float)) == 0; }

// A table like the chalk's parabola, whose ends dip a little below 0, with a NaN on either side
// that no lookup may read.
struct GuardedTable {
    float values[122];
    GuardedTable()
    {
        values[0] = values[121] = std::numeric_limits<float>::quiet_NaN();
        for (int32_t i = 0; i < 120; ++i) {
            const float x = float(i - 60) / 60.0f * 0.95f;
            values[i + 1] = 0.9025f - x * x;
        }
    }
    const float* Row() const { return values + 1; }
};

TEST(DryDabKernelsTest, TheLookupsGiveTheBitsOfTheNibLookup)
{
    const GuardedTable table;
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::uniform_real_distribution<float> widths(0.5f, 200.0f);
    // The ends, both sides of the bound between averaging and interpolating (120 / 1.7), a
    // window past the nib's ends, no width at all, and random ones.
    std::vector<float> positions{0.0f, 1.0f, 0.5f, 0.0f, 1.0f, 0.25f, 0.999f, 0.001f};
    std::vector<float> nibWidths{120.0f, 120.0f, 70.588234f, 70.58825f, 2.0f, 0.0f, 3.0f, 1.0f};
    for (int32_t i = 0; i < 4000; ++i) {
        positions.push_back(unit(random));
        nibWidths.push_back(i % 3 == 0 ? widths(random) : i % 3 == 1 ? 60.0f + 20.0f * unit(random) : 8.0f);
    }
    for (NibKernel kernel : FastKernels())
        for (size_t at = 0; at < positions.size(); at += SweptCells::kMost) {
            const int32_t count = int32_t(std::min<size_t>(SweptCells::kMost - 3, positions.size() - at));
            float values[SweptCells::kMost];
            GetDryDabKernels(kernel).nibValues(table.Row(), &positions[at], &nibWidths[at], count, values);
            for (int32_t i = 0; i < count; ++i)
                ASSERT_TRUE(SameFloat(values[i],
                                      CToolBase::SampleNibValue(table.Row(), positions[at + i], nibWidths[at + i])))
                    << positions[at + i] << " " << nibWidths[at + i] << " " << int(kernel);
        }
}

// A run whose cells lie at random places along and across, for the fades.
SweptCells RandomPlaces(std::mt19937& random)
{
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    SweptCells cells;
    for (int32_t i = 0; i < SweptCells::kMost; ++i) {
        cells.along[i] = unit(random);
        cells.across[i] = unit(random);
        cells.width[i] = 10.0f;
        cells.edge[i] = 256;
    }
    return cells;
}

TEST(DryDabKernelsTest, AFadeDecidedAheadIsTheFadeWorkedOut)
{
    std::mt19937 random(11);
    int64_t decided = 0, cleared = 0;
    for (NibKernel kernel : FastKernels())
        for (int32_t phase : {kPhaseFirst, kPhaseClosing, kPhaseCornerIn, kPhaseCornerOut, kPhaseTap})
            for (int32_t run = 0; run < 200; ++run) {
                const SweptCells cells = RandomPlaces(random);
                uint8_t decisions[SweptCells::kMost];
                GetDryDabKernels(kernel).fadeDecisions(phase, false, cells, SweptCells::kMost, decisions);
                for (int32_t i = 0; i < SweptCells::kMost; ++i) {
                    const float shaped = ShapeLeadProfile(phase, 0.75f, cells.along[i], cells.across[i]);
                    if (decisions[i] == kFadeKeeps) {
                        ASSERT_EQ(shaped, 0.75f) << phase << " " << cells.along[i] << " " << cells.across[i];
                    } else if (decisions[i] == kFadeClears) {
                        ASSERT_EQ(shaped, 0.0f) << phase << " " << cells.along[i] << " " << cells.across[i];
                    }
                    decided += decisions[i] != kFadeExact;
                    cleared += decisions[i] == kFadeClears;
                }
            }
    // Most cells are decided ahead, which is what the decisions are for.
    EXPECT_GT(decided, 200 * 64 * 5 * int64_t(FastKernels().size()) / 3);
    EXPECT_GT(cleared, 0);
}

}  // namespace

#endif
