/*
 * Pins down small stroke helpers with exact values: per-tool pressure curves, the over weights for
 * values carried beside a colour, grain samplers that must agree with one another, and
 * round-half-even conversion to int32 with saturation. The sampler tests compare the row sampler
 * with the per-cell sampler, and the box sampler with rows from the row sampler. They cover
 * several steps and offsets, including positions beyond the grain's size.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "paint/engine/GammaTables.h"
#include "paint/engine/PressureCurves.h"
#include "paint/engine/SafeConvert.h"
#include "paint/engine/StrokeContext.h"

namespace {

TEST(PressureCurves, EachToolHasItsCurve)
{
    // Each expected value is written as slope times pressure plus offset, so a failing line shows
    // which piece of the tool's curve moved; results above 1.224 come back as 1.224.
    EXPECT_FLOAT_EQ(ToolPressureCurve(4900, 0.25f, 1), 1.4f * 0.25f + 0.05f);
    EXPECT_FLOAT_EQ(ToolPressureCurve(4900, 0.75f, 0), 0.25f * 0.5f + 0.75f);
    EXPECT_FLOAT_EQ(ToolPressureCurve(4900, 1.0f, 0), 1.0f);
    EXPECT_FLOAT_EQ(ToolPressureCurve(4901, 0.25f, 0), 1.8f * 0.25f + 0.075f);
    EXPECT_FLOAT_EQ(ToolPressureCurve(4901, 1.0f, 0), 1.224f) << "0.274 + 0.975 capped";
    EXPECT_FLOAT_EQ(ToolPressureCurve(4906, 0.25f, 1), 1.9f * 0.25f + 0.05f);
    EXPECT_FLOAT_EQ(ToolPressureCurve(4906, 0.25f, 0), 1.96f * 0.25f + 0.02f);
    EXPECT_FLOAT_EQ(ToolPressureCurve(4906, 0.52f, 1), 2.74f * (2.0f * 0.52f - 1.0f) + 1.0f);
    EXPECT_FLOAT_EQ(ToolPressureCurve(4906, 0.9f, 0), 1.224f);
}

TEST(OverWeights, ValuesBesideAColourMoveAsItsChannelsDo)
{
    // Top alpha 0 keeps the bottom value, top alpha 255 takes the top value, and bottom alpha 0
    // takes the top value whatever the top alpha.
    EXPECT_EQ(MixByOverWeights(40, 200, GetOverWeights(0, 128)), 40u) << "an empty top leaves it";
    EXPECT_EQ(MixByOverWeights(40, 200, GetOverWeights(255, 128)), 200u) << "an opaque top takes over";
    EXPECT_EQ(MixByOverWeights(40, 200, GetOverWeights(90, 0)), 200u) << "an empty bottom takes the top's";
    const OverWeights opaque = GetOverWeights(128, 255);
    // With an opaque bottom the mix is linear in 16-bit alpha: 40 + (160 x 32896 >> 16) = 120,
    // while the reverse gives 200 + (-5263360 >> 16) = 200 - 81 = 119 because the shift floors.
    EXPECT_EQ(MixByOverWeights(40, 200, opaque), uint32_t(40 + ((160 * int32_t(128 * 257)) >> 16)));
    EXPECT_EQ(MixByOverWeights(200, 40, opaque), uint32_t(200 + ((-160 * int32_t(128 * 257)) >> 16)));
    const OverWeights half = GetOverWeights(128, 100);
    EXPECT_EQ(half.at, 128u * 257);
    EXPECT_EQ(half.ao, (((128u * 257 + 1) * (65535 - 100u * 257)) >> 16) + 100u * 257);
    EXPECT_EQ(half.wu, ((65536 - 128u * 257) * (100u * 257)) >> 16);
    // With at = 32896, ao = 19995 + 25700 = 45695 and wu = 12799, the mix is (40 x 12799 + 200 x
    // 32896) / 45695 = 155; the colour check below expects 45695 >> 8 = 178 as its alpha.
    EXPECT_EQ(MixByOverWeights(40, 200, half), (40 * half.wu + 200 * half.at) / half.ao);
    // The colour's own mix uses the same alpha.
    EXPECT_EQ(LinearLightOver(GetGammaTables(), 0x80FFFFFFu, 0x64000000u) >> 24, half.ao >> 8);
}

TEST(StrokeHelpers, TheRowSamplerGivesTheCellSamplersValues)
{
    const int32_t width = 5, height = 3;
    // Grain values differ from cell to cell, so sampling the wrong cell shows.
    std::vector<uint8_t> grain(size_t(width * height));
    for (size_t i = 0; i < grain.size(); ++i)
        grain[i] = uint8_t(i * 37 + 11);
    // Steps are 16.16 fixed point: one cell per pixel, half a cell, 1.75 cells and just over five;
    // y and x0 reach past the 5 x 3 grain, so both samplers must treat positions past the edge
    // alike.
    for (int32_t step : {0x10000, 0x8000, 0x1C000, 0x50000 + 77}) {
        for (int32_t y : {0, 2, 7}) {
            for (int32_t x0 : {0, 3, 12}) {
                std::vector<uint8_t> row(40);
                SampleGrainRow(grain.data(), width, width, height, step, x0, y, 40, row.data());
                for (int32_t i = 0; i < 40; ++i)
                    ASSERT_EQ(row[size_t(i)], SampleGrainAt(grain.data(), width, width, height, step, x0 + i, y))
                        << step << " " << y << " " << x0 << " " << i;
            }
        }
    }
}

TEST(StrokeHelpers, TheBoxSamplerGivesTheRowSamplersRows)
{
    // rowBytes 7 is wider than width 5, so rows must be stepped by rowBytes and not by width.
    const int32_t width = 5, height = 3, rowBytes = 7;
    std::vector<uint8_t> grain(size_t(rowBytes * height));
    for (size_t i = 0; i < grain.size(); ++i)
        grain[i] = uint8_t(i * 53 + 7);
    for (int32_t step : {0x10000, 0x8000, 0x50000 + 77}) {
        for (int32_t y0 : {0, 2, 7}) {
            for (int32_t x0 : {0, 4, 13}) {
                const int32_t count = 12, rows = 8;
                // The box is rows x count, row-major; box row r must equal the row sampler's
                // output at y0 + r.
                std::vector<uint8_t> box(static_cast<size_t>(count * rows));
                SampleGrainBox(grain.data(), rowBytes, width, height, step, x0, y0, count, rows, box.data());
                std::vector<uint8_t> row(static_cast<size_t>(count));
                for (int32_t r = 0; r < rows; ++r) {
                    SampleGrainRow(grain.data(), rowBytes, width, height, step, x0, y0 + r, count, row.data());
                    for (int32_t i = 0; i < count; ++i)
                        ASSERT_EQ(box[size_t(r * count + i)], row[size_t(i)])
                            << step << " " << y0 << " " << x0 << " " << r << " " << i;
                }
            }
        }
    }
}

TEST(StrokeHelpers, RoundingGoesToTheNearestEvenOnTies)
{
    // Ties go to the even neighbour on both sides of zero.
    EXPECT_EQ(RoundEvenToInt32(0.5), 0);
    EXPECT_EQ(RoundEvenToInt32(1.5), 2);
    EXPECT_EQ(RoundEvenToInt32(2.5), 2);
    EXPECT_EQ(RoundEvenToInt32(-2.5), -2);
    EXPECT_EQ(RoundEvenToInt32(241.5), 242);
    EXPECT_EQ(RoundEvenToInt32(2.6), 3);
    // Values out of range saturate, and NaN gives 0.
    EXPECT_EQ(RoundEvenToInt32(1e12), INT32_MAX);
    EXPECT_EQ(RoundEvenToInt32(-1e12), INT32_MIN);
    EXPECT_EQ(RoundEvenToInt32(0.0 / 0.0), 0);
    // At the ends of the range: what rounds to the lowest integer is it, anything from the
    // highest integer up is it.
    EXPECT_EQ(RoundEvenToInt32(-2147483648.0), INT32_MIN);
    // -2147483647.5 lies halfway between -2147483648 and -2147483647 and goes to the even one,
    // INT32_MIN; 2147483646.5 likewise goes to 2147483646.
    EXPECT_EQ(RoundEvenToInt32(-2147483647.5), INT32_MIN);
    EXPECT_EQ(RoundEvenToInt32(-2147483647.4), -2147483647);
    EXPECT_EQ(RoundEvenToInt32(2147483646.5), 2147483646);
    EXPECT_EQ(RoundEvenToInt32(2147483647.0), INT32_MAX);
    EXPECT_EQ(RoundEvenToInt32(2147483647.5), INT32_MAX);
    // Infinities saturate like large finite values.
    EXPECT_EQ(RoundEvenToInt32(1.0 / 0.0), INT32_MAX);
    EXPECT_EQ(RoundEvenToInt32(-1.0 / 0.0), INT32_MIN);
    EXPECT_EQ(RoundEvenToInt32(-0.0), 0);
}

}  // namespace
