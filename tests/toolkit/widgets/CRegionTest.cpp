/*
 * Tests CRegion, a list of non-overlapping rects with cached bounds. Fixed cases pin the exact
 * order of rects after adding, subtracting, clipping, offsetting, copying and reading.
 * RandomEditsMatchABitmapModel applies seeded random edits to a region and to RegionModel
 * together, and checks after every step that both cover the same cells with no overlap.
 * AddedRectsArePiecedAsThePlainCutPiecesThem compares each AddRect result against PlainAdd, a
 * reference built on SubtractRect. The seeds are fixed, so a failure repeats on every run.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

#include "toolkit/imaging/SubtractRect.h"
#include "toolkit/widgets/CRegion.h"

namespace {

// Copies the rects in iteration order, so EXPECT_EQ on whole vectors checks order as well as
// content.
std::vector<tCRect> RectsOf(const CRegion& region)
{
    return std::vector<tCRect>(region.begin(), region.end());
}

TEST(CRegionTest, TouchingRectIsAppendedUnchanged)
{
    CRegion region(tCRect{0, 0, 10, 10});
    // The new rect only shares the edge x = 10 with the first one. Rects are half-open, so there
    // is no overlap and it is appended whole.
    ASSERT_EQ(region.AddRect({10, 0, 20, 10}), kResOk);
    ASSERT_EQ(region.AddRect({0, 10, 10, 20}), kResOk);
    EXPECT_EQ(RectsOf(region), (std::vector<tCRect>{{0, 0, 10, 10}, {10, 0, 20, 10}, {0, 10, 10, 20}}));
    EXPECT_EQ(region.GetBounds(), (tCRect{0, 0, 20, 20}));
}

TEST(CRegionTest, RectCoveringTwoReplacesThemAtTheEnd)
{
    CRegion region(tCRect{0, 0, 10, 10});
    ASSERT_EQ(region.AddRect({50, 50, 60, 60}), kResOk);
    ASSERT_EQ(region.AddRect({20, 0, 30, 10}), kResOk);
    // {0,0,30,10} encloses both {0,0,10,10} and {20,0,30,10}. Both are dropped and the new rect
    // goes after the untouched {50,50,60,60}.
    ASSERT_EQ(region.AddRect({0, 0, 30, 10}), kResOk);
    EXPECT_EQ(RectsOf(region), (std::vector<tCRect>{{50, 50, 60, 60}, {0, 0, 30, 10}}));
    EXPECT_EQ(region.GetBounds(), (tCRect{0, 0, 60, 60}));
}

TEST(CRegionTest, RectInsideAnExistingOneAddsNothing)
{
    CRegion region(tCRect{0, 0, 10, 10});
    ASSERT_EQ(region.AddRect({2, 2, 8, 8}), kResOk);
    // Zero width, so this rect is empty and adds nothing.
    ASSERT_EQ(region.AddRect({3, 3, 3, 9}), kResOk);
    EXPECT_EQ(RectsOf(region), (std::vector<tCRect>{{0, 0, 10, 10}}));
}

TEST(CRegionTest, OverlappingRectIsCutIntoPiecesInBandOrder)
{
    // One existing rect: the new one loses its overlap and keeps bottom band and right piece.
    CRegion single(tCRect{0, 0, 10, 10});
    ASSERT_EQ(single.AddRect({5, 5, 15, 15}), kResOk);
    // Cutting {5,5,15,15} by {0,0,10,10} leaves no top band. It leaves the bottom band
    // {5,10,15,15}, no left piece, and the right piece {10,5,15,10}, in that order.
    EXPECT_EQ(RectsOf(single), (std::vector<tCRect>{{0, 0, 10, 10}, {5, 10, 15, 15}, {10, 5, 15, 10}}));

    // Two existing rects: the pieces left by the first are cut again by the second; a cut piece
    // keeps its place and its further parts go to the end of the list.
    CRegion region(tCRect{0, 0, 10, 10});
    ASSERT_EQ(region.AddRect({0, 20, 10, 30}), kResOk);
    ASSERT_EQ(region.AddRect({5, 5, 15, 25}), kResOk);
    // The first cut leaves [{5,10,15,25},{10,5,15,10}]. The second cut splits {5,10,15,25} into
    // {5,10,15,20}, which keeps index 0, and {10,20,15,25}, which is appended. {10,5,15,10} misses
    // the second rect and stays put.
    EXPECT_EQ(RectsOf(region), (std::vector<tCRect>{{0, 0, 10, 10},
                                                    {0, 20, 10, 30},
                                                    {5, 10, 15, 20},
                                                    {10, 5, 15, 10},
                                                    {10, 20, 15, 25}}));
    EXPECT_EQ(region.GetBounds(), (tCRect{0, 0, 15, 30}));
}

TEST(CRegionTest, SubtractCutsInPlaceAndAppendsTheOtherParts)
{
    CRegion region(tCRect{0, 0, 30, 30});
    ASSERT_EQ(region.AddRect({40, 0, 50, 10}), kResOk);
    ASSERT_EQ(region.AddRect({60, 0, 62, 2}), kResOk);
    // {0,0,30,30} becomes top, bottom, left and right pieces. The top piece takes its slot and the
    // other three follow the two untouched rects.
    ASSERT_EQ(region.SubtractRect({10, 10, 20, 20}), kResOk);
    EXPECT_EQ(RectsOf(region), (std::vector<tCRect>{{0, 0, 30, 10},
                                                    {40, 0, 50, 10},
                                                    {60, 0, 62, 2},
                                                    {0, 20, 30, 30},
                                                    {0, 10, 10, 20},
                                                    {20, 10, 30, 20}}));

    // Rects inside the cutter go; the bounds shrink to what is left.
    ASSERT_EQ(region.SubtractRect({35, -5, 70, 15}), kResOk);
    EXPECT_EQ(region.GetCount(), 4);
    EXPECT_EQ(region.GetBounds(), (tCRect{0, 0, 30, 30}));
    ASSERT_EQ(region.SubtractRect({-1, -1, 31, 31}), kResOk);
    EXPECT_TRUE(region.IsEmpty());
    EXPECT_EQ(region.GetBounds(), (tCRect{}));
}

TEST(CRegionTest, SubtractingEmptyOrFromEmptyChangesNothing)
{
    CRegion region(tCRect{0, 0, 10, 10});
    // Zero width here and inverted coordinates on the next line. Both rects are empty, so neither
    // changes anything.
    EXPECT_EQ(region.SubtractRect({5, 5, 5, 20}), kResOk);
    EXPECT_EQ(region.SubtractRect({8, 8, 2, 2}), kResOk);
    EXPECT_EQ(RectsOf(region), (std::vector<tCRect>{{0, 0, 10, 10}}));

    CRegion empty;
    EXPECT_EQ(empty.SubtractRect({0, 0, 10, 10}), kResOk);
    EXPECT_EQ(empty.SubtractRegion(region), kResOk);
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_EQ(empty.GetBounds(), (tCRect{}));
}

TEST(CRegionTest, ClipToRect)
{
    CRegion region(tCRect{0, 0, 10, 10});
    ASSERT_EQ(region.AddRect({20, 0, 30, 10}), kResOk);

    // An empty clip rect returns 0 yet leaves the region as it was.
    EXPECT_EQ(region.ClipToRect({3, 3, 3, 8}), 0u);
    EXPECT_EQ(RectsOf(region), (std::vector<tCRect>{{0, 0, 10, 10}, {20, 0, 30, 10}}));

    // Each rect is intersected with the clip. The result 1 reports that something remains.
    EXPECT_EQ(region.ClipToRect({5, 2, 22, 50}), 1u);
    EXPECT_EQ(RectsOf(region), (std::vector<tCRect>{{5, 2, 10, 10}, {20, 2, 22, 10}}));
    EXPECT_EQ(region.GetBounds(), (tCRect{5, 2, 22, 10}));

    // The clip is exactly the gap between the two rects. They only touch its edges, so everything
    // goes and 0 is returned.
    EXPECT_EQ(region.ClipToRect({10, 0, 20, 10}), 0u);
    EXPECT_TRUE(region.IsEmpty());
    EXPECT_EQ(region.ClipToRect({0, 0, 100, 100}), 0u);
}

TEST(CRegionTest, OffsetCopyAndReadAccess)
{
    CRegion empty;
    // An empty region keeps the default bounds when offset; it does not move them.
    empty.Offset({5, 5});
    EXPECT_EQ(empty.GetBounds(), (tCRect{}));

    CRegion region(tCRect{0, 0, 10, 10});
    ASSERT_EQ(region.AddRect({10, 0, 20, 5}), kResOk);
    region.Offset({-3, 4});
    EXPECT_EQ(RectsOf(region), (std::vector<tCRect>{{-3, 4, 7, 14}, {7, 4, 17, 9}}));
    EXPECT_EQ(region.GetBounds(), (tCRect{-3, 4, 17, 14}));

    CRegion copy(region);
    EXPECT_EQ(RectsOf(copy), RectsOf(region));
    EXPECT_EQ(copy.GetBounds(), region.GetBounds());

    tCRect rect;
    EXPECT_EQ(region.GetRect(&rect, 1), kResOk);
    EXPECT_EQ(rect, (tCRect{7, 4, 17, 9}));
    // Index 2 equals the count, so it is out of range, as is -1.
    EXPECT_EQ(region.GetRect(&rect, 2), kResOutOfRange);
    EXPECT_EQ(region.GetRect(&rect, -1), kResOutOfRange);

    tCArray<tCRect> rects;
    ASSERT_EQ(rects.Add({1, 1, 2, 2}), kResOk);
    ASSERT_EQ(rects.Add({1, 1, 2, 2}), kResOk);
    ASSERT_EQ(rects.Add({1, 1, 2, 2}), kResOk);
    // The three old entries are gone afterwards, so CopyRects replaces the array's contents rather
    // than appending.
    ASSERT_EQ(region.CopyRects(rects), kResOk);
    ASSERT_EQ(rects.GetCount(), 2);
    EXPECT_EQ(rects[0], (tCRect{-3, 4, 7, 14}));

    region.Clear();
    EXPECT_TRUE(region.IsEmpty());
    EXPECT_EQ(region.GetBounds(), (tCRect{}));
}

// A bitmap of the plane from -kMargin to kSize - kMargin on both axes, kept beside a region
// through the same edits.
class RegionModel {
public:
    // 128 cells per side, covering -32..95 on each axis. Random rects stay within 0..72 and drift
    // is limited to 8, so every write stays inside.
    static constexpr int32_t kSize = 128;
    static constexpr int32_t kMargin = 32;

    void Paint(const tCRect& r, bool value)
    {
        for (int32_t y = r.top; y < r.bottom; ++y)
            for (int32_t x = r.left; x < r.right; ++x)
                At(x, y) = value;
    }
    // Clears every cell that r does not contain, with the same containment rule CRegion uses.
    void Clip(const tCRect& r)
    {
        for (int32_t y = -kMargin; y < kSize - kMargin; ++y)
            for (int32_t x = -kMargin; x < kSize - kMargin; ++x)
                if (!r.Contains({x, y}))
                    At(x, y) = false;
    }
    void Offset(tCPoint d)
    {
        // Writes into a fresh buffer so that a bit moved onto a cell not yet visited is not moved
        // a second time. The target index is not range-checked and relies on the drift limit.
        std::vector<char> moved(kSize * kSize, 0);
        for (int32_t y = -kMargin; y < kSize - kMargin; ++y)
            for (int32_t x = -kMargin; x < kSize - kMargin; ++x)
                if (At(x, y))
                    moved[size_t((y + d.y + kMargin) * kSize + x + d.x + kMargin)] = 1;
        m_bits.swap(moved);
    }
    // Row-major index after shifting both coordinates by kMargin. There is no bounds check.
    char& At(int32_t x, int32_t y) { return m_bits[size_t((y + kMargin) * kSize + x + kMargin)]; }
    bool IsEmpty() const
    {
        for (char bit : m_bits)
            if (bit)
                return false;
        return true;
    }

private:
    std::vector<char> m_bits = std::vector<char>(kSize * kSize, 0);
};

void ExpectMatchesModel(const CRegion& region, RegionModel& model, int step)
{
    SCOPED_TRACE(testing::Message() << "step " << step);
    // Counts, for each cell, how many region rects cover it. A count above 1 means an overlap, and
    // otherwise the count must equal the model's bit.
    std::vector<int> hits(RegionModel::kSize * RegionModel::kSize, 0);
    tCRect united;
    for (const tCRect& r : region) {
        ASSERT_FALSE(r.IsEmpty());
        // united starts as the default empty rect, so an empty region must report default bounds.
        united = united.IsEmpty() ? r : united.Union(r);
        for (int32_t y = r.top; y < r.bottom; ++y)
            for (int32_t x = r.left; x < r.right; ++x)
                ++hits[size_t((y + RegionModel::kMargin) * RegionModel::kSize + x + RegionModel::kMargin)];
    }
    EXPECT_EQ(region.GetBounds(), united);
    for (int32_t y = -RegionModel::kMargin; y < RegionModel::kSize - RegionModel::kMargin; ++y)
        for (int32_t x = -RegionModel::kMargin; x < RegionModel::kSize - RegionModel::kMargin; ++x) {
            const int count =
                hits[size_t((y + RegionModel::kMargin) * RegionModel::kSize + x + RegionModel::kMargin)];
            // ASSERT here returns only from this helper, which is why the caller checks
            // HasFatalFailure.
            ASSERT_LE(count, 1) << "rects overlap at " << x << "," << y;
            ASSERT_EQ(count, model.At(x, y)) << "coverage differs at " << x << "," << y;
        }
}

tCRect RandomRect(std::mt19937& random)
{
    // Mostly small rects inside 0..48, sometimes empty or inverted ones.
    std::uniform_int_distribution<int32_t> coord(0, 48);
    // A size of -2..0 gives an empty or inverted rect, about 3 draws in 27 per axis.
    std::uniform_int_distribution<int32_t> size(-2, 24);
    const int32_t left = coord(random);
    const int32_t top = coord(random);
    return {left, top, left + size(random), top + size(random)};
}

TEST(CRegionTest, RandomEditsMatchABitmapModel)
{
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        std::mt19937 random(seed);
        // Out of 0..9: four values add a rect, two subtract one, one clips, two add or subtract a
        // region, and one offsets.
        std::uniform_int_distribution<int> operation(0, 9);
        CRegion region;
        RegionModel model;
        tCPoint drift;
        for (int step = 0; step < 300; ++step) {
            const tCRect r = RandomRect(random);
            switch (operation(random)) {
            case 0: case 1: case 2: case 3:
                ASSERT_EQ(region.AddRect(r), kResOk);
                if (!r.IsEmpty())
                    model.Paint(r, true);
                break;
            case 4: case 5:
                ASSERT_EQ(region.SubtractRect(r), kResOk);
                if (!r.IsEmpty())
                    model.Paint(r, false);
                break;
            case 6: {
                // An empty clip rect or an empty region returns 0 and leaves the region unchanged,
                // so the model is not clipped. Otherwise the result is 1 exactly when some cells
                // survive.
                const uint32_t expected = !r.IsEmpty() && !region.IsEmpty() ? 1u : 0u;
                const uint32_t remains = region.ClipToRect(r);
                if (expected) {
                    model.Clip(r);
                    EXPECT_EQ(remains, model.IsEmpty() ? 0u : 1u);
                } else {
                    EXPECT_EQ(remains, 0u);
                }
                break;
            }
            case 7: case 8: {
                // other may hold one rect, two overlapping rects, or nothing. Painting both source
                // rects with the same value gives the model the same union.
                CRegion other(r);
                const tCRect second = RandomRect(random);
                ASSERT_EQ(other.AddRect(second), kResOk);
                // Reuses the 0..9 draw, so adding and subtracting are equally likely.
                const bool add = operation(random) < 5;
                ASSERT_EQ(add ? region.AddRegion(other) : region.SubtractRegion(other), kResOk);
                for (const tCRect& piece : {r, second})
                    if (!piece.IsEmpty())
                        model.Paint(piece, add);
                break;
            }
            default: {
                // Small moves that keep everything inside the model's plane.
                std::uniform_int_distribution<int32_t> delta(-4, 4);
                tCPoint d{delta(random), delta(random)};
                // The move is reversed if it would take the total drift past 8 on either axis. For
                // example, drift.x 7 with d.x 3 would reach 10, so d.x becomes -3 and the drift
                // becomes 4. If the reversed move is still too far, no move is made.
                if (std::abs(drift.x + d.x) > 8 || std::abs(drift.y + d.y) > 8)
                    d = {-d.x, -d.y};
                if (std::abs(drift.x + d.x) > 8 || std::abs(drift.y + d.y) > 8)
                    d = {};
                drift = drift.Plus(d);
                region.Offset(d);
                model.Offset(d);
                break;
            }
            }
            ExpectMatchesModel(region, model, step);
            // Stops at the first mismatch, because later steps would only repeat the same error.
            if (HasFatalFailure())
                return;
        }
    }
}

// The rects after adding `rect`, as the plain cut makes them: the new rect's pieces cut by every
// rect present that it does not swallow, each cut replacing a piece by its first part and
// appending the others, then the swallowed rects dropped and the pieces appended.
std::vector<tCRect> PlainAdd(std::vector<tCRect> rects, const tCRect& rect)
{
    // The comparisons are inclusive, so equal rects enclose each other.
    const auto encloses = [](const tCRect& outer, const tCRect& inner) {
        return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right &&
               outer.bottom >= inner.bottom;
    };
    if (rect.IsEmpty())
        return rects;
    // A new rect that lies inside an existing one adds nothing.
    for (const tCRect& e : rects)
        if (encloses(e, rect))
            return rects;
    std::vector<tCRect> pieces{rect};
    for (const tCRect& e : rects) {
        // Rects the new one swallows are skipped as cutters because they are removed at the end.
        if (encloses(rect, e))
            continue;
        // Only the pieces present before this cutter are visited. The parts it appends already lie
        // outside it.
        const size_t present = pieces.size();
        size_t i = 0;
        for (size_t handled = 0; handled < present; ++handled) {
            tCRect parts[4];
            // SubtractRect writes between 0 and 4 parts, in top, bottom, left, right order. A
            // count of 0 means the piece lies wholly inside e and is erased without advancing i.
            const int32_t count = SubtractRect(pieces[i], e, parts);
            if (count == 0) {
                pieces.erase(pieces.begin() + std::ptrdiff_t(i));
                continue;
            }
            pieces[i++] = parts[0];
            pieces.insert(pieces.end(), parts + 1, parts + count);
        }
    }
    // The swallowed rects go and the pieces are appended, as in
    // RectCoveringTwoReplacesThemAtTheEnd.
    std::erase_if(rects, [&](const tCRect& e) { return encloses(rect, e); });
    rects.insert(rects.end(), pieces.begin(), pieces.end());
    return rects;
}

// Adding a rect gives the very rects, in the very order, that the plain cut gives, for runs of
// rects that overlap as the brush outline's do (rings of sectors moving a little at a time) and
// for scattered ones.
TEST(CRegionTest, AddedRectsArePiecedAsThePlainCutPiecesThem)
{
    // Even runs trace rings of sectors around a centre that wanders. Odd runs place rects at
    // random in 0..240.
    std::mt19937 random(122);
    std::uniform_int_distribution<int32_t> step(-3, 3), place(0, 200), size(1, 40);
    for (int run = 0; run < 40; ++run) {
        CRegion region;
        std::vector<tCRect> plain;
        int32_t cx = 300, cy = 300;
        for (int add = 0; add < 120; ++add) {
            tCRect rect;
            if (run % 2 == 0) {
                // One of 12 sectors of a ring of radius 40 about a centre that wanders.
                if (add % 12 == 0) {
                    cx += step(random);
                    cy += step(random);
                }
                // Sectors are spaced pi/6 apart. For example, sector 2 has cos 0.5 and sin about
                // 0.866, so x = cx + 20 and y = cy + 34 after truncation toward zero.
                const double angle = (add % 12) * 3.14159265358979 / 6.0;
                const int32_t x = cx + int32_t(40.0 * std::cos(angle)), y = cy + int32_t(40.0 * std::sin(angle));
                // Width is 24 plus add % 3, so neighbouring rings do not line up exactly.
                rect = {x - 12, y - 12, x + 12 + add % 3, y + 12};
            } else {
                const int32_t left = place(random), top = place(random);
                rect = {left, top, left + size(random), top + size(random)};
            }
            plain = PlainAdd(plain, rect);
            ASSERT_EQ(region.AddRect(rect), kResOk);
            // Compares the full list after every add, order included.
            ASSERT_EQ(RectsOf(region), plain) << "run " << run << " add " << add;
        }
    }
}

}  // namespace
