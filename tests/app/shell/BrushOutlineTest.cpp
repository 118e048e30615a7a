#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "app/shell/BrushOutline.h"
#include "app/shell/COffsetAngles.h"
#include "app/shell/OutlinePixels.h"
#include "paint/engine/CStandardRenderer.h"
#include "toolkit/core/SineTable.h"
#include "toolkit/imaging/CImage.h"
#include "toolkit/widgets/CRegion.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr uint32_t kOutlineGround = 0xFF406080u;

// What a pixel of the band must become, worked out here from the profile's description: the
// colour moved halfway to 241, lit with the normal (cos phi u, -sin phi), phi = t x 0.5711987
// (plus a turn below 0), blended by coverage (2.75 - |t|) x 255.
uint32_t ExpectedPixel(const CStandardRenderer& renderer, uint32_t old, double t, double ux, double uy)
{
    if (std::fabs(t) > 2.75)
        return old;
    const auto half = [](int c) { return c + (241 - c) / 2; };
    const uint32_t base = (old & 0xFF000000u) | uint32_t(half(int((old >> 16) & 255))) << 16 |
                          uint32_t(half(int((old >> 8) & 255))) << 8 | uint32_t(half(int(old & 255)));
    double phi = t * 0.5711987;
    if (phi < 0)
        phi += 2 * kPi;
    const SurfaceNormal normal{float(std::cos(phi) * ux), float(std::cos(phi) * uy), float(-std::sin(phi))};
    const uint32_t shaded = renderer.ShadeCell(normal, base, 0);
    const int coverage = int(std::nearbyint(std::min((2.75 - std::fabs(t)) * 255.0, 255.0)));
    if (coverage == 0)
        return old;
    if (coverage == 255)
        return shaded;
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const int o = int((old >> shift) & 255), s = int((shaded >> shift) & 255);
        out |= uint32_t(o + int(std::floor((s - o + 1) * coverage / 256.0))) << shift;
    }
    return out;
}

// Channels within one of each other: the test's angles come from the library, the painter's
// from the sine table.
bool CloseColours(uint32_t a, uint32_t b)
{
    for (int shift = 0; shift < 32; shift += 8)
        if (std::abs(int((a >> shift) & 255) - int((b >> shift) & 255)) > 1)
            return false;
    return true;
}

class BrushOutlineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        BuildSineTable();
        ASSERT_EQ(renderer.ResetLights(), kResOk);
        Clear(image);
    }
    static void Clear(CImage& target)
    {
        CImNav nav(&target);
        nav.Fill(kOutlineGround);
    }
    static uint32_t At(CImage& target, int32_t x, int32_t y)
    {
        CImNav nav(&target);
        return nav.Pixels(y)[x];
    }
    // Every pixel of `a` equals the same pixel of `b`.
    static bool SameImages(CImage& a, CImage& b)
    {
        for (int32_t y = 0; y < a.GetHeight(); ++y)
            for (int32_t x = 0; x < a.GetWidth(); ++x)
                if (At(a, x, y) != At(b, x, y))
                    return false;
        return true;
    }

    CStandardRenderer renderer;
    CImage image{400, 400};
    const tCRect all{0, 0, 400, 400};
};

TEST_F(BrushOutlineTest, ARingOfRadius40IsShadedNearItsLineBlendedOutToTwoAndThreeQuartersAndNothingBeyond)
{
    // The centre a quarter pixel off, so that pixel (142, 200) lies 2.25 outside the line.
    const double cx = 99.75, cy = 200.0;
    COutlinePainter painter(renderer, &image, all);
    painter.PaintRoundRing(float(cx), float(cy), 40.0f);

    int full = 0, blended = 0, untouched = 0;
    for (int32_t y = 150; y < 250; ++y) {
        for (int32_t x = 50; x < 150; ++x) {
            const double dx = x - cx, dy = y - cy, d = std::hypot(dx, dy), t = d - 40.0;
            const uint32_t pixel = At(image, x, y);
            const uint32_t expected = ExpectedPixel(renderer, kOutlineGround, t, dx / d, dy / d);
            ASSERT_TRUE(CloseColours(pixel, expected)) << x << "," << y << " t " << t << std::hex << " " << pixel
                                                       << " expected " << expected;
            if (std::fabs(t) > 2.75) {
                ++untouched;
                ASSERT_EQ(pixel, kOutlineGround) << x << "," << y;
            } else if (std::fabs(t) <= 1.75) {
                ++full;
            } else {
                ++blended;
            }
        }
    }
    EXPECT_GT(full, 500);
    EXPECT_GT(blended, 200);
    EXPECT_GT(untouched, 5000);
    // Coverage (2.75 - 2.25) x 255 = 127.5 rounds to 128; the profile there points straight out.
    EXPECT_TRUE(CloseColours(At(image, 142, 200), ExpectedPixel(renderer, kOutlineGround, 2.25, 1.0, 0.0)));
    EXPECT_NE(At(image, 142, 200), kOutlineGround);
    // 3 pixels out and at the centre nothing.
    EXPECT_EQ(At(image, 143, 200), kOutlineGround);
    EXPECT_EQ(At(image, 100, 200), kOutlineGround);
}

TEST_F(BrushOutlineTest, TheBlendAtCoverage128IsHalfTheDifferencePlusOneRoundedDown)
{
    COutlinePainter painter(renderer, &image, all);
    painter.PaintRoundRing(99.75f, 200.0f, 40.0f);
    const uint32_t pixel = At(image, 142, 200);
    // Worked by hand from the shaded colour: old + ((shaded - old + 1) x 128) / 256.
    const uint32_t shaded = renderer.ShadeCell(SurfaceNormal{float(std::cos(2.25 * 0.5711987)), 0.0f,
                                                             float(-std::sin(2.25 * 0.5711987))},
                                               0xFF98A8B8u, 0);
    for (int shift = 0; shift < 24; shift += 8) {
        const int o = int((kOutlineGround >> shift) & 255), s = int((shaded >> shift) & 255);
        EXPECT_NEAR(int((pixel >> shift) & 255), o + int(std::floor((s - o + 1) / 2.0)), 1) << shift;
    }
    EXPECT_EQ(pixel >> 24, 0xFFu);
}

TEST_F(BrushOutlineTest, AnUprightAirbrushIsTheRoundRingOfNineTenthsAndSoIsAnOvalOfEqualAxes)
{
    CImage ring(400, 400), other(400, 400);
    Clear(ring);
    COutlinePainter(renderer, &ring, all).PaintRoundRing(200.0f, 190.0f, 0.9f * 100.0f);
    for (float angle : {0.0f, 0.7f, 2.9f, 5.5f}) {
        const OutlineShape shape{200.0f, 190.0f, 1.0f, angle, 100.0f, 100.0f};
        Clear(other);
        std::vector<tCRect> rects;
        CFloatPoint points[4];
        AddTiltedEllipseArea(rects, shape, points);
        COutlinePainter(renderer, &other, all).PaintTiltedEllipse(shape, points);
        EXPECT_TRUE(SameImages(ring, other)) << angle;
        Clear(other);
        COutlinePainter(renderer, &other, all).PaintOilOval(shape);
        EXPECT_TRUE(SameImages(ring, other)) << angle;
    }
}

TEST_F(BrushOutlineTest, ATiltedEllipsePaintsTheBandOfItsMeasureShiftedAlongTheAngle)
{
    // k = 0.5 at theta = 0: u = dx - 0.5 x 45 x 1.2 = dx - 27, v = dy x 1.25, measure
    // u^2 x 0.96875 + v^2 between (45 -+ 2.75)^2.
    const OutlineShape shape{150.0f, 200.0f, 0.5f, 0.0f, 50.0f, 50.0f};
    std::vector<tCRect> rects;
    CFloatPoint points[4];
    AddTiltedEllipseArea(rects, shape, points);
    COutlinePainter(renderer, &image, all).PaintTiltedEllipse(shape, points);
    int painted = 0;
    for (int32_t y = 0; y < 400; ++y) {
        for (int32_t x = 0; x < 400; ++x) {
            const double u = (x - 150.0) - 27.0, v = (y - 200.0) * 1.25;
            const double q = std::sqrt(u * u * 0.96875 + v * v) - 45.0;
            const bool changed = At(image, x, y) != kOutlineGround;
            painted += changed;
            if (std::fabs(q) > 2.76) {
                ASSERT_FALSE(changed) << x << "," << y;
            } else if (std::fabs(q) < 2.7) {
                ASSERT_TRUE(changed) << x << "," << y;
            }
        }
    }
    EXPECT_GT(painted, 1000);
    // The shift along theta: the right end lies at 27 + 45 / sqrt(0.96875) = 72.7 from the pen.
    EXPECT_NE(At(image, 150 + 73, 200), kOutlineGround);
    EXPECT_EQ(At(image, 150 - 45, 200), kOutlineGround);
}

TEST_F(BrushOutlineTest, ATurnedTiltedEllipseIsLitAlongTheGradientOfItsMeasure)
{
    // k = 0.3, R = 80 at theta = 0.6: r = 72, the centre 60.48 along theta, weight 0.95625,
    // stretch 1.35.
    const double theta = 0.6, c = std::cos(theta), s = std::sin(theta);
    const OutlineShape shape{170.0f, 180.0f, 0.3f, float(theta), 80.0f, 80.0f};
    std::vector<tCRect> rects;
    CFloatPoint points[4];
    AddTiltedEllipseArea(rects, shape, points);
    COutlinePainter(renderer, &image, all).PaintTiltedEllipse(shape, points);
    int lit = 0;
    for (int32_t y = 0; y < 400; ++y) {
        for (int32_t x = 0; x < 400; ++x) {
            const double dx = x - 170.0, dy = y - 180.0;
            const double u = dx * c + dy * s - 60.48, v = (-dx * s + dy * c) * 1.35;
            const double q = std::sqrt(u * u * 0.95625 + v * v) - 72.0;
            const uint32_t pixel = At(image, x, y);
            if (std::fabs(q) > 2.8) {
                ASSERT_EQ(pixel, kOutlineGround) << x << "," << y;
            } else if (std::fabs(q) < 2.6) {
                ASSERT_NE(pixel, kOutlineGround) << x << "," << y;
            }
            if (std::fabs(q) < 1.5) {
                const double gx = 0.95625 * u, gy = 1.35 * v, length = std::hypot(gx, gy);
                const double ux = (gx * c - gy * s) / length, uy = (gx * s + gy * c) / length;
                ASSERT_TRUE(CloseColours(pixel, ExpectedPixel(renderer, kOutlineGround, q, ux, uy))) << x << "," << y;
                ++lit;
            }
        }
    }
    EXPECT_GT(lit, 500);
}

TEST_F(BrushOutlineTest, ADiagonalLinePaintsEveryPixelNearItWithinItsRows)
{
    const CFloatPoint from{100.0f, 100.0f}, to{250.0f, 180.0f};
    COutlinePainter(renderer, &image, all).PaintLine(from, to);
    const double lx = to.x - from.x, ly = to.y - from.y, length2 = lx * lx + ly * ly;
    int painted = 0;
    for (int32_t y = 90; y < 190; ++y) {
        for (int32_t x = 90; x < 260; ++x) {
            const double along = std::clamp(((x - from.x) * lx + (y - from.y) * ly) / length2, 0.0, 1.0);
            const double d = std::hypot(x - from.x - along * lx, y - from.y - along * ly);
            const bool rows = y >= 98.5 && y <= 181.5;
            const bool changed = At(image, x, y) != kOutlineGround;
            if (d > 2.8 || !rows) {
                ASSERT_FALSE(changed) << x << "," << y;
            } else if (d < 2.6) {
                ASSERT_TRUE(changed) << x << "," << y;
                ++painted;
            }
        }
    }
    EXPECT_GT(painted, 500);
    // A pixel on the centre line is lit across the line: (-80, 150) / 170.
    EXPECT_TRUE(CloseColours(At(image, 115, 108), ExpectedPixel(renderer, kOutlineGround, 0.0, -80.0 / 170.0, 150.0 / 170.0)));
}

TEST_F(BrushOutlineTest, TheOilOvalFollowsTheBlendedRadiusTurnedHalfATurnFromTheAngle)
{
    // theta = pi: the orientation is 0, a = 90 along x, b = 45 along y.
    const OutlineShape shape{200.0f, 200.0f, 1.0f, float(kPi), 100.0f, 50.0f};
    COutlinePainter(renderer, &image, all).PaintOilOval(shape);
    EXPECT_NE(At(image, 290, 200), kOutlineGround);
    EXPECT_NE(At(image, 110, 200), kOutlineGround);
    EXPECT_NE(At(image, 200, 245), kOutlineGround);
    EXPECT_NE(At(image, 200, 155), kOutlineGround);
    EXPECT_EQ(At(image, 200, 290), kOutlineGround);
    EXPECT_EQ(At(image, 200, 200), kOutlineGround);
    // On the diagonal the blended radius is sqrt((90^2 + 45^2) / 2) = 71.15.
    const double along = 71.15 / std::sqrt(2.0);
    EXPECT_NE(At(image, int32_t(std::lround(200 + along)), int32_t(std::lround(200 + along))), kOutlineGround);
}

// A picture under the outline whose every pixel differs from its neighbours, so that a pixel
// painted from another pixel's colour, or twice, shows.
void FillVaried(CImage& target)
{
    CImNav nav(&target);
    for (int32_t y = 0; y < nav.GetHeight(); ++y)
        for (int32_t x = 0; x < nav.GetWidth(); ++x)
            nav.Pixels(y)[x] = 0xFF000000u | uint32_t(x * 7 + y * 3) % 256u << 16 | uint32_t(x * 5 + y * 11) % 256u << 8 |
                               uint32_t(x * 13 + y) % 256u;
}

// The fast oval paints what the plain walk paints, to the bit: random sizes from the smallest
// outline to beyond the largest, axis ratios either way, any angle, positions off the pixel grid
// and partly off the view, and clips over any part.
TEST_F(BrushOutlineTest, TheFastOilOvalPaintsWhatThePlainWalkPaints)
{
    std::mt19937 random(122);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const float turns[] = {0.0f, 1.5707964f, 3.1415927f, 4.712389f, 6.2831855f};
    COffsetAngles angles;
    int64_t painted = 0;
    for (int trial = 0; trial < 240; ++trial) {
        const bool large = trial % 20 == 19;
        const int32_t side = large ? 1200 : 420;
        OutlineShape shape;
        shape.radius = large ? 200.0f + unit(random) * 360.0f : 8.0f + unit(random) * 192.0f;
        shape.secondary = shape.radius * (trial % 3 == 0 ? 0.5f : 0.05f + unit(random) * 1.95f);
        shape.angle = trial < 25 ? turns[trial % 5] + (trial / 5 % 2) * 1e-3f : unit(random) * 6.2831855f;
        const float reach = 0.9f * std::max(shape.radius, shape.secondary) + 3.0f;
        // Pens on whole pixels, whose angles the fast walk keeps from shape to shape, half a
        // pixel off them, and anywhere.
        shape.x = trial % 4 == 0 ? std::floor(unit(random) * float(side)) : unit(random) * float(side);
        shape.y = trial % 4 < 2 ? std::floor(unit(random) * float(side)) + (trial % 4) * 0.5f : unit(random) * float(side);
        if (trial % 2 == 0) {
            // Most shapes whole within the view.
            shape.x = std::clamp(shape.x, reach, float(side) - reach);
            shape.y = std::clamp(shape.y, reach, float(side) - reach);
        }
        tCRect clip{0, 0, side, side};
        if (trial % 3 == 1) {
            const int32_t left = int32_t(unit(random) * float(side)), top = int32_t(unit(random) * float(side));
            clip = {left, top, left + 1 + int32_t(unit(random) * float(side - left)),
                    top + 1 + int32_t(unit(random) * float(side - top))};
        }
        SCOPED_TRACE(testing::Message() << "R " << shape.radius << " S " << shape.secondary << " angle " << shape.angle
                                        << " at " << shape.x << "," << shape.y << " clip " << clip.left << ","
                                        << clip.top << "," << clip.right << "," << clip.bottom);
        CImage plain(side, side), fast(side, side);
        FillVaried(plain);
        FillVaried(fast);
        COutlinePainter(renderer, &plain, clip).PaintOilOvalReference(shape);
        COutlinePainter(renderer, &fast, clip, &angles).PaintOilOval(shape);
        CImNav plainNav(&plain), fastNav(&fast);
        CImage ground(side, side);
        FillVaried(ground);
        CImNav groundNav(&ground);
        for (int32_t y = 0; y < side; ++y) {
            for (int32_t x = 0; x < side; ++x) {
                ASSERT_EQ(fastNav.Pixels(y)[x], plainNav.Pixels(y)[x]) << x << "," << y;
                painted += plainNav.Pixels(y)[x] != groundNav.Pixels(y)[x];
            }
        }
    }
    EXPECT_GT(painted, 300000);
}

// Every colour's base and every blend of two channel values at every coverage, in each channel
// with random neighbours, come out of the fast arithmetic as out of the plain rules.
TEST(OutlinePixelsTest, TheFastBaseAndBlendGiveThePlainChannelsForEveryValue)
{
    std::mt19937 random(241);
    for (uint32_t colour = 0; colour < (1u << 24); ++colour) {
        const uint32_t pixel = colour | (random() & 0xFF000000u);
        // Asserted only where they differ: sixteen million assertions take seconds.
        if (RingBaseFast(pixel) != RingBase(pixel)) {
            ASSERT_EQ(RingBaseFast(pixel), RingBase(pixel)) << std::hex << pixel;
        }
    }
    for (int32_t coverage = 0; coverage <= 255; ++coverage)
        for (uint32_t o = 0; o < 256; ++o)
            for (uint32_t s = 0; s < 256; ++s) {
                // The neighbours vary with a cheap hash of the three values.
                const uint32_t hash = (o * 0x9E3779B1u) ^ (s * 0x85EBCA77u) ^ (uint32_t(coverage) * 0xC2B2AE3Du);
                const int shift = int((o + s + uint32_t(coverage)) % 4) * 8;
                const uint32_t others = hash & ~(0xFFu << shift), more = (hash * 0x27D4EB2Fu) & ~(0xFFu << shift);
                const uint32_t old = others | o << shift, shaded = more | s << shift;
                if (BlendChannelsFast(old, shaded, coverage) != BlendChannels(old, shaded, coverage)) {
                    ASSERT_EQ(BlendChannelsFast(old, shaded, coverage), BlendChannels(old, shaded, coverage))
                        << std::hex << old << " " << shaded << " " << std::dec << coverage;
                }
            }
}

// The coverage rounds as nearbyint does: halves to even, and what lies beside them to the nearer.
TEST(OutlinePixelsTest, CoverageRoundsAsNearbyint)
{
    std::vector<float> values;
    for (int32_t k = 0; k <= 255; ++k)
        for (const float v : {float(k), float(k) + 0.5f})
            for (const float near : {std::nextafter(v, -1.0f), v, std::nextafter(v, 256.0f)})
                values.push_back(near);
    std::mt19937 random(255);
    std::uniform_real_distribution<float> unit(0.0f, 255.0f);
    for (int i = 0; i < 100000; ++i)
        values.push_back(unit(random));
    for (const float v : values) {
        if (v < 0.0f)
            continue;
        ASSERT_EQ(RoundCoverage(v), int32_t(std::nearbyint(v))) << v;
    }
    EXPECT_EQ(RoundCoverage(0.5f), 0);
    EXPECT_EQ(RoundCoverage(1.5f), 2);
    EXPECT_EQ(RoundCoverage(254.5f), 254);
}

// The angle of every offset the table can keep, asked for twice, and of offsets beyond it, is
// what atan2 answers, to the bit.
TEST(OffsetAnglesTest, EveryAngleIsAtan2sOwnWhetherKeptOrNot)
{
    COffsetAngles angles;
    const auto same = [](float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    for (int pass = 0; pass < 2; ++pass)
        for (int32_t dy = -100; dy <= 100; ++dy)
            for (int32_t dx = -100; dx <= 100; ++dx)
                ASSERT_TRUE(same(angles.At(dx, dy), std::atan2(float(dy), float(dx)))) << dx << "," << dy;
    for (const int32_t far : {-2000000000, -97, 97, 5000, 2000000000}) {
        EXPECT_TRUE(same(angles.At(far, 3), std::atan2(3.0f, float(far))));
        EXPECT_TRUE(same(angles.At(-3, far), std::atan2(float(far), -3.0f)));
    }
    EXPECT_EQ(angles.At(0, 0), 0.0f);
    EXPECT_FLOAT_EQ(angles.At(-1, 0), 3.1415927f);
}

TEST_F(BrushOutlineTest, ALineIsARidgeAlongTheSegmentWithRowsOnlyOverItsSpanWidenedByOneAndAHalf)
{
    COutlinePainter painter(renderer, &image, all);
    painter.PaintLine({100.0f, 100.0f}, {300.0f, 100.0f});
    // On the line the profile is at t = 0: full coverage.
    EXPECT_TRUE(CloseColours(At(image, 200, 100), ExpectedPixel(renderer, kOutlineGround, 0.0, 0.0, 1.0)));
    EXPECT_TRUE(CloseColours(At(image, 200, 101), ExpectedPixel(renderer, kOutlineGround, 1.0, 0.0, 1.0)));
    // Rows 2 away lie outside the span widened by 1.5.
    EXPECT_EQ(At(image, 200, 102), kOutlineGround);
    EXPECT_EQ(At(image, 200, 98), kOutlineGround);
    // Past the ends the cap reaches 2.75 along the row.
    EXPECT_NE(At(image, 302, 100), kOutlineGround);
    EXPECT_EQ(At(image, 303, 100), kOutlineGround);
    // On a line at y = 200.6 the rows run from 199.1 to 202.1: row 199, 1.6 away, stays.
    Clear(image);
    COutlinePainter(renderer, &image, all).PaintLine({100.0f, 200.6f}, {300.0f, 200.6f});
    EXPECT_EQ(At(image, 200, 199), kOutlineGround);
    EXPECT_NE(At(image, 200, 200), kOutlineGround);
    EXPECT_NE(At(image, 200, 202), kOutlineGround);
    EXPECT_EQ(At(image, 200, 203), kOutlineGround);
    // At y = 200.4 they run to 201.9: row 202, 1.6 away, stays.
    Clear(image);
    COutlinePainter(renderer, &image, all).PaintLine({100.0f, 200.4f}, {300.0f, 200.4f});
    EXPECT_NE(At(image, 200, 201), kOutlineGround);
    EXPECT_EQ(At(image, 200, 202), kOutlineGround);
}

TEST_F(BrushOutlineTest, AClipThatMissesTheShapePaintsNothing)
{
    CImage copy(400, 400);
    Clear(copy);
    const CFloatPoint corners[4] = {{150, 150}, {250, 150}, {250, 250}, {150, 250}};
    COutlinePainter painter(renderer, &image, {0, 0, 40, 40});
    painter.PaintRoundRing(200.0f, 200.0f, 40.0f);
    painter.PaintOilOval({200.0f, 200.0f, 1.0f, 1.0f, 60.0f, 30.0f});
    painter.PaintRectangle(corners);
    const OutlineShape tilted{200.0f, 200.0f, 0.3f, 1.0f, 60.0f, 60.0f};
    std::vector<tCRect> rects;
    CFloatPoint points[4];
    AddTiltedEllipseArea(rects, tilted, points);
    painter.PaintTiltedEllipse(tilted, points);
    EXPECT_TRUE(SameImages(image, copy));
    // A clip over part of the ring paints that part alone.
    COutlinePainter(renderer, &image, {230, 190, 260, 210}).PaintRoundRing(200.0f, 200.0f, 40.0f);
    EXPECT_NE(At(image, 240, 200), kOutlineGround);
    EXPECT_EQ(At(image, 160, 200), kOutlineGround);
    EXPECT_EQ(At(image, 229, 200), kOutlineGround);
    // A clip whose left edge cuts a diagonal line keeps every row to its right.
    Clear(image);
    COutlinePainter(renderer, &image, {150, 0, 400, 400}).PaintLine({100.0f, 100.0f}, {300.0f, 200.0f});
    for (int32_t y = 90; y < 210; ++y)
        for (int32_t x = 90; x < 150; ++x)
            ASSERT_EQ(At(image, x, y), kOutlineGround) << x << "," << y;
    EXPECT_NE(At(image, 150, 125), kOutlineGround);
}

// A target whose origin is moved: the clip and the shapes stay in the view's coordinates.
TEST_F(BrushOutlineTest, TheTargetsOriginIsTheViewsTopLeft)
{
    CImage buffer(500, 500);
    Clear(buffer);
    buffer.SetOrigin({100, 50});
    COutlinePainter(renderer, &buffer, all).PaintRoundRing(200.0f, 200.0f, 40.0f);
    EXPECT_NE(At(buffer, 340, 250), kOutlineGround);
    EXPECT_EQ(At(buffer, 240, 200), kOutlineGround);
}

bool Inside(const std::vector<tCRect>& rects, int32_t x, int32_t y)
{
    for (const tCRect& r : rects)
        if (r.Contains({x, y}))
            return true;
    return false;
}

// Paints with `paint` into a fresh image and checks every changed pixel against the rects.
template <typename Paint>
void ExpectPaintInside(CStandardRenderer& renderer, const std::vector<tCRect>& rects, Paint paint, const char* what)
{
    CImage target(700, 700);
    {
        CImNav nav(&target);
        nav.Fill(kOutlineGround);
    }
    COutlinePainter painter(renderer, &target, {0, 0, 700, 700});
    paint(painter);
    CImNav nav(&target);
    for (int32_t y = 0; y < 700; ++y)
        for (int32_t x = 0; x < 700; ++x)
            if (nav.Pixels(y)[x] != kOutlineGround) {
                ASSERT_TRUE(Inside(rects, x, y)) << what << " pixel " << x << "," << y;
            }
}

TEST_F(BrushOutlineTest, EveryPaintedPixelLiesInTheInvalidatedRectanglesAndARingsMiddleIsLeftOut)
{
    std::mt19937 random(36);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int trial = 0; trial < 60; ++trial) {
        OutlineShape shape;
        shape.x = 350.0f + unit(random) * 2.0f;
        shape.y = 350.0f + unit(random) * 2.0f;
        shape.radius = 8.0f + unit(random) * 292.0f;
        shape.secondary = shape.radius * (0.1f + unit(random) * 0.9f);
        shape.tilt = unit(random);
        shape.angle = unit(random) * 6.2831855f;
        SCOPED_TRACE(testing::Message() << "R " << shape.radius << " S " << shape.secondary << " k " << shape.tilt
                                        << " angle " << shape.angle);

        std::vector<tCRect> rects;
        AddRingArea(rects, shape.x, shape.y, 0.9f * shape.radius);
        EXPECT_EQ(rects.size(), 12u);
        const float r = 0.9f * shape.radius;
        ExpectPaintInside(renderer, rects, [&](COutlinePainter& p) { p.PaintRoundRing(shape.x, shape.y, r); }, "ring");
        if (shape.radius >= 40.0f) {
            EXPECT_FALSE(Inside(rects, int32_t(shape.x), int32_t(shape.y)));
        }

        rects.clear();
        CFloatPoint points[4];
        AddTiltedEllipseArea(rects, shape, points);
        ExpectPaintInside(renderer, rects, [&](COutlinePainter& p) { p.PaintTiltedEllipse(shape, points); }, "ellipse");
        if (shape.radius >= 40.0f && shape.tilt > 0.5f) {
            EXPECT_FALSE(Inside(rects, int32_t(shape.x), int32_t(shape.y)));
        }

        rects.clear();
        AddOilOvalArea(rects, shape, points);
        ExpectPaintInside(renderer, rects, [&](COutlinePainter& p) { p.PaintOilOval(shape); }, "oval");

        rects.clear();
        SetLinePoints(shape, unit(random) < 0.5f ? 1.0f : 0.6f, points);
        AddSegmentArea(rects, points[0], points[1]);
        ExpectPaintInside(renderer, rects, [&](COutlinePainter& p) { p.PaintLine(points[0], points[1]); }, "line");

        rects.clear();
        SetRollerPoints(shape, points);
        for (int i = 0; i < 4; ++i)
            AddSegmentArea(rects, points[i], points[(i + 1) % 4]);
        ExpectPaintInside(renderer, rects, [&](COutlinePainter& p) { p.PaintRectangle(points); }, "rectangle");
    }
}

TEST_F(BrushOutlineTest, ASegmentAlongAnAxisIsCoveredInStepsOfAtLeastAPixel)
{
    for (const auto& ends : std::vector<std::pair<CFloatPoint, CFloatPoint>>{
             {{100, 100}, {300, 100}}, {{100, 300}, {100, 100}}, {{200, 200}, {200, 200}}, {{50, 50}, {51, 250}}}) {
        const CFloatPoint from = ends.first, to = ends.second;
        std::vector<tCRect> rects;
        AddSegmentArea(rects, from, to);
        ASSERT_FALSE(rects.empty());
        EXPECT_LE(rects.size(), 300u);
        ExpectPaintInside(renderer, rects, [&](COutlinePainter& p) { p.PaintLine(from, to); }, "axis line");
    }
    // 200 pixels along x, no extent across: one run of 200 + 5.5 pixels, 4.25 either side.
    std::vector<tCRect> rects;
    AddSegmentArea(rects, {100, 100}, {300, 100});
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0].left, 97);
    EXPECT_EQ(rects[0].right, 303);
    EXPECT_EQ(rects[0].top, 95);
    EXPECT_EQ(rects[0].bottom, 105);
}

TEST_F(BrushOutlineTest, AStepOfADiagonalSegmentIsAtMostTwentyTimesTheRatioOfItsExtents)
{
    // 100 along, 50 across: steps of 40 over 105.5 pixels make three runs.
    std::vector<tCRect> rects;
    AddSegmentArea(rects, {100, 100}, {200, 150});
    ASSERT_EQ(rects.size(), 3u);
    EXPECT_EQ(rects[0].left, 97);
    EXPECT_EQ(rects[0].right, 138);
    EXPECT_EQ(rects[1].left, 137);
    // The run from 97.25 to 137.25 holds the segment's y from 100 to 118.6, widened by 4.25.
    EXPECT_EQ(rects[0].top, 95);
    EXPECT_EQ(rects[0].bottom, 123);
}

TEST_F(BrushOutlineTest, TheRingsTwelveRectanglesFollowTheAnnulusBetweenThreeAndAQuarterEitherSide)
{
    std::vector<tCRect> rects;
    AddRingArea(rects, 200.0f, 200.0f, 100.0f);
    ASSERT_EQ(rects.size(), 12u);
    // The sector from 0 to 30 degrees: x from 96.75 x cos 30 = 83.8 to 103.25, y from 0 to
    // 103.25 / 2 = 51.6.
    EXPECT_EQ(rects[0].left, 283);
    EXPECT_EQ(rects[0].right, 304);
    EXPECT_EQ(rects[0].top, 199);
    EXPECT_EQ(rects[0].bottom, 252);
    int64_t area = 0;
    for (const tCRect& r : rects)
        area += int64_t(r.Width()) * r.Height();
    // Far less than the 207 x 207 box.
    EXPECT_LT(area, 207 * 207 / 2);
}

// How many of `rects` hold each pixel of `area`.
std::vector<int> Coverings(const std::vector<tCRect>& rects, const tCRect& area)
{
    std::vector<int> counts(size_t(area.Width()) * size_t(area.Height()));
    for (const tCRect& r : rects)
        for (int32_t y = std::max(r.top, area.top); y < std::min(r.bottom, area.bottom); ++y)
            for (int32_t x = std::max(r.left, area.left); x < std::min(r.right, area.right); ++x)
                ++counts[size_t(y - area.top) * size_t(area.Width()) + size_t(x - area.left)];
    return counts;
}

TEST(OutlineCoverTest, TheCoverHoldsEveryPixelOfItsRectanglesInTheBoundsOnceAndNothingBeyond)
{
    BuildSineTable();
    std::mt19937 random(8123);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const tCRect bounds{0, 0, 500, 400};
    const tCRect around{-100, -100, 600, 500};
    for (int trial = 0; trial < 200; ++trial) {
        std::vector<tCRect> rects;
        CFloatPoint points[4];
        OutlineShape shape;
        shape.radius = 8.0f + unit(random) * (trial % 4 == 0 ? 300.0f : 60.0f);
        shape.secondary = shape.radius * (0.1f + unit(random) * 0.9f);
        shape.angle = unit(random) * 6.2831855f;
        shape.x = unit(random) * 500.0f;
        shape.y = unit(random) * 400.0f;
        if (trial % 3 == 0) {
            AddOilOvalArea(rects, shape, points);
            shape.x += unit(random) * 20.0f;
            shape.angle += unit(random);
            AddOilOvalArea(rects, shape, points);
        } else if (trial % 3 == 1) {
            AddRingArea(rects, shape.x, shape.y, shape.radius);
            SetRollerPoints(shape, points);
            for (int i = 0; i < 4; ++i)
                AddSegmentArea(rects, points[i], points[(i + 1) % 4]);
        } else {
            for (int i = 0; i < 1 + trial % 7; ++i) {
                const int32_t left = int32_t(unit(random) * 600.0f) - 50, top = int32_t(unit(random) * 500.0f) - 50;
                rects.push_back({left, top, left + int32_t(unit(random) * 120.0f), top + int32_t(unit(random) * 90.0f)});
            }
        }
        const std::vector<int> wanted = Coverings(rects, around);
        tCRect extent{1 << 30, 1 << 30, -(1 << 30), -(1 << 30)};
        for (const tCRect& r : rects)
            if (!r.Intersect(bounds).IsEmpty())
                extent = extent.Union(r.Intersect(bounds));
        std::vector<tCRect> cover = rects;
        CoverForRedraw(cover, bounds);
        SCOPED_TRACE(testing::Message() << "trial " << trial << ": " << rects.size() << " rects, " << cover.size()
                                        << " in the cover");
        const std::vector<int> got = Coverings(cover, around);
        for (int32_t y = around.top; y < around.bottom; ++y)
            for (int32_t x = around.left; x < around.right; ++x) {
                const size_t at = size_t(y - around.top) * size_t(around.Width()) + size_t(x - around.left);
                const bool in = bounds.Contains({x, y}) && wanted[at] > 0;
                ASSERT_LE(got[at], 1) << x << "," << y;
                if (in) {
                    ASSERT_EQ(got[at], 1) << x << "," << y;
                }
                if (got[at] > 0) {
                    ASSERT_TRUE(extent.Contains({x, y})) << x << "," << y;
                }
            }
    }
}

TEST(OutlineCoverTest, AGapCheaperThanARectangleIsJoinedAndADearerOneIsNot)
{
    // A gap of 10 x 10 pixels costs less than a rectangle: one band of 16 holds the joined 30 x 10.
    std::vector<tCRect> rects{{20, 0, 30, 10}, {0, 0, 10, 10}};
    CoverForRedraw(rects, {0, 0, 100, 100});
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0], (tCRect{0, 0, 30, 10}));
    // A gap of 50 x 10 costs more: the two stay apart.
    rects = {{60, 0, 70, 10}, {0, 0, 10, 10}};
    CoverForRedraw(rects, {0, 0, 100, 100});
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_EQ(rects[0], (tCRect{0, 0, 10, 10}));
    EXPECT_EQ(rects[1], (tCRect{60, 0, 70, 10}));
    // Clipped to the bounds; what lies outside them goes.
    rects = {{-20, -5, 10, 10}, {200, 0, 210, 10}};
    CoverForRedraw(rects, {0, 0, 100, 100});
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0], (tCRect{0, 0, 10, 10}));
}

TEST(OutlineCoverTest, ASmallOvalTakesFewRectanglesAndALargeRingKeepsItsMiddleOut)
{
    BuildSineTable();
    // The oil oval of a 26-pixel brush, turned a little and moved two pixels.
    OutlineShape shape{400.0f, 300.0f, 1.0f, 2.6f, 25.8f, 12.9f};
    std::vector<tCRect> rects;
    CFloatPoint points[4];
    AddOilOvalArea(rects, shape, points);
    shape.x += 2.0f;
    shape.angle += 0.05f;
    AddOilOvalArea(rects, shape, points);
    ASSERT_EQ(rects.size(), 24u);
    CoverForRedraw(rects, {0, 0, 800, 600});
    EXPECT_LE(rects.size(), 3u);

    // Rings of radius 200 and 300, alone and moved: the middle stays out, and the cover costs no
    // more than the sectors cut apart where they overlap, as a region of them would be.
    const auto cost = [](const auto& covering) {
        int64_t sum = 0;
        for (const tCRect& r : covering)
            sum += int64_t(r.Width()) * r.Height() + kRedrawRectCost;
        return sum;
    };
    for (const float radius : {200.0f, 300.0f})
        for (const bool moved : {false, true}) {
            rects.clear();
            AddRingArea(rects, 450.0f, 350.0f, radius);
            if (moved)
                AddRingArea(rects, 453.0f, 352.0f, radius);
            CRegion region;
            for (const tCRect& r : rects)
                ASSERT_EQ(region.AddRect(r), kResOk);
            const tCRect bounds{0, 0, 900, 700};
            const std::vector<int> wanted = Coverings(rects, bounds);
            CoverForRedraw(rects, bounds);
            EXPECT_FALSE(Inside(rects, 450, 350));
            EXPECT_FALSE(Inside(rects, 450 - int32_t(radius) + 50, 350));
            EXPECT_LE(cost(rects), cost(region)) << radius << (moved ? " moved" : "");
            // Every pixel of the ring's sectors is redrawn, once.
            const std::vector<int> got = Coverings(rects, bounds);
            for (size_t at = 0; at < got.size(); ++at) {
                ASSERT_LE(got[at], 1) << radius << " at " << at % 900 << "," << at / 900;
                if (wanted[at] > 0) {
                    ASSERT_EQ(got[at], 1) << radius << (moved ? " moved" : "") << " at " << at % 900 << "," << at / 900;
                }
            }
        }
}

TEST_F(BrushOutlineTest, TheKnifeAndRollerPointsAreTurnedByTheAngle)
{
    // theta = pi / 2: (0, -L) turns to (L, 0).
    const OutlineShape shape{100.0f, 100.0f, 1.0f, float(kPi / 2), 50.0f, 10.0f};
    CFloatPoint points[4];
    SetLinePoints(shape, 0.6f, points);
    EXPECT_NEAR(points[0].x, 130.0f, 1e-3f);
    EXPECT_NEAR(points[0].y, 100.0f, 1e-3f);
    EXPECT_NEAR(points[1].x, 70.0f, 1e-3f);
    SetRollerPoints(shape, points);
    // (S, -R) = (10, -50) turns to (50, 10).
    EXPECT_NEAR(points[0].x, 150.0f, 1e-3f);
    EXPECT_NEAR(points[0].y, 110.0f, 1e-3f);
    EXPECT_NEAR(points[2].x, 50.0f, 1e-3f);
    EXPECT_NEAR(points[2].y, 90.0f, 1e-3f);
}

TEST(SineTableInterpolationTest, ReadsBetweenNeighboursAndWrapsAnglesOutsideOneTurn)
{
    BuildSineTable();
    for (float angle : {0.3f, 1.0001f, 2.5f, 4.0f, 6.28f}) {
        EXPECT_NEAR(LookUpSinCosInterpolated(angle).sine, std::sin(angle), 3e-7f) << angle;
        EXPECT_NEAR(LookUpSinCosInterpolated(angle).cosine, std::cos(angle), 3e-7f) << angle;
    }
    EXPECT_NEAR(LookUpSinCosInterpolated(-1.0f).sine, std::sin(-1.0f), 3e-7f);
    EXPECT_NEAR(LookUpSinCosInterpolated(-40.0f).cosine, std::cos(-40.0f), 1e-6f);
    EXPECT_NEAR(LookUpSinCosInterpolated(100.0f).sine, std::sin(100.0f), 1e-5f);
    EXPECT_EQ(LookUpSinCosInterpolated(NAN).sine, 0.0f);
    // Halfway between entries 1 and 2 the read is their mean.
    const tSinCos* table = GetSineTable();
    const float between = float(1.5 * 6.2831854820251465 / 7999.0);
    EXPECT_NEAR(LookUpSinCosInterpolated(between).sine, (table[1].sine + table[2].sine) / 2, 1e-9f);
}

TEST(FloatPointTest, HelpersWorkPerCoordinateAndPreferTheSecondWhenUnordered)
{
    const CFloatPoint a{3.0f, -4.0f}, b{1.0f, 2.0f};
    EXPECT_EQ(a - b, (CFloatPoint{2.0f, -6.0f}));
    EXPECT_EQ(a / 2.0f, (CFloatPoint{1.5f, -2.0f}));
    EXPECT_EQ(-a, (CFloatPoint{-3.0f, 4.0f}));
    EXPECT_EQ(CFloatPoint{}, (CFloatPoint{0.0f, 0.0f}));
    EXPECT_EQ(MaxFloat(1.0f, 2.0f), 2.0f);
    EXPECT_EQ(MinFloat(1.0f, 2.0f), 1.0f);
    EXPECT_EQ(MaxFloat(NAN, 2.0f), 2.0f);
    EXPECT_EQ(MinFloat(NAN, 2.0f), 2.0f);
    EXPECT_TRUE(std::isnan(MaxFloat(2.0f, NAN)));
}

}  // namespace
