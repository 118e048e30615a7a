// The row kernel against the plain per-cell formulas, and dirty renders against whole ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <vector>

#include "CanvasTestSupport.h"
#include "paint/engine/GammaTables.h"
#include "paint/engine/RenderRows.h"
#include "toolkit/imaging/CImage8.h"

namespace {

// Every renderer here is prepared the same way: its lights are reset, which must answer kResOk,
// and then it is set to the kernel under test. Two renderers set up like this differ only in their
// kernel.
void SetUpRenderer(CStandardRenderer& renderer, RenderKernel kernel)
{
    EXPECT_EQ(renderer.ResetLights(), kResOk);
    renderer.SetKernel(kernel);
}

PaintCell RandomCell(std::mt19937& random)
{
    // pick sets how often each edge case comes up. A pick of 0 gives a fully clear cell (alpha 0),
    // 1 a fully opaque one (alpha 255), and 2 the largest thickness, 65535. Every other pick draws
    // alpha and thickness at random, so each extreme comes up in about one cell in eight.
    const uint32_t pick = random() % 8;
    const uint32_t alpha = pick == 0 ? 0 : pick == 1 ? 255 : random() % 256;
    const uint16_t thickness = uint16_t(pick == 2 ? 65535 : random() % 3000);
    // Alpha goes in the top byte, above 24 random colour bits. For example, alpha 255 and random
    // bits 0x123456 make 0xFF123456. The last three fields take the generator's value cut to their
    // widths.
    return MakeCell(alpha << 24 | (random() & 0xFFFFFF), thickness, uint16_t(random()), uint8_t(random()),
                    uint8_t(random()));
}

// area is half-open: columns from left up to but not including right, and rows from top up to but
// not including bottom. Every caller here keeps it inside the layer.
void FillRandom(CLayer& layer, std::mt19937& random, const tCRect& area)
{
    for (int32_t y = area.top; y < area.bottom; ++y)
        for (int32_t x = area.left; x < area.right; ++x)
            CellAt(layer.GetCellMap(), x, y) = RandomCell(random);
}

float RandomFraction(std::mt19937& random)
{
    // Half the time the value is one of these fixed fractions, so exactly 0, exactly 1 and values
    // close to either end come up often. The other half is spread evenly over 0..1 in steps of
    // 1/999; for example, 500 gives about 0.5005.
    static constexpr float kValues[] = {0.0f, 1.0f, 0.3f, 0.5f, 0.77f, 0.999f};
    return random() % 2 ? kValues[random() % 6] : float(random() % 1000) / 999.0f;
}

CImage8* RandomGrain(std::mt19937& random, uint32_t largestWidth = 9)
{
    // Width is 1..largestWidth and height is 1..9, so a grain is never empty. The caller gets a
    // raw pointer: MakeRandomPainting hands it to the layer, and CheckLayerSteps frees it through
    // a unique_ptr.
    auto* grain = new CImage8(1 + int32_t(random() % largestWidth), 1 + int32_t(random() % 9));
    CImNav8 nav(grain);
    for (int32_t y = 0; y < nav.GetHeight(); ++y)
        for (int32_t x = 0; x < nav.GetWidth(); ++x)
            nav.Bytes(y)[x] = uint8_t(random());
    return grain;
}

// Opacities, papers, grain depths and scales of every kind, hidden papers included.
void RandomiseSettings(CLayer& layer, std::mt19937& random)
{
    // Every fraction setting draws from RandomFraction, so each can be exactly 0 or exactly 1. One
    // layer in four has its paper hidden, and the paper colour is any 32-bit value, including
    // transparent ones.
    layer.SetOpacity(RandomFraction(random));
    layer.SetPaperOpacity(RandomFraction(random));
    layer.SetPaperVisible(random() % 4 != 0);
    layer.SetPaperColour(uint32_t(random()));
    layer.SetPaperShine(RandomFraction(random));
    layer.SetPaperExtra(RandomFraction(random));
    layer.SetGrainDepth(RandomFraction(random));
    layer.SetGrainScale(RandomFraction(random));
}

// A painting of random size, cells and layer settings: hidden layers, partial opacities, papers
// of every coverage, grains on some layers only.
void MakeRandomPainting(CCanvas& canvas, std::mt19937& random, int32_t layers, int32_t width, int32_t height)
{
    // An ASSERT inside a void helper only returns from this helper. The caller's test is still
    // marked failed, but it goes on running.
    ASSERT_EQ(canvas.Initialise(), kResOk);
    ASSERT_EQ(canvas.SetCanvasSize(width, height), kResOk);
    // Only the top-left 4 x 4 bytes of the canvas's own grain are randomised here.
    CImNav8 own(&canvas.GetGrain());
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x)
            own.Bytes(y)[x] = uint8_t(random());
    for (int32_t i = 0; i < layers; ++i) {
        // Layers are inserted at index i in turn, so layer i is the i-th one made. About one in
        // five is hidden, and half get a grain of their own.
        ASSERT_EQ(canvas.InsertNewLayer(i), kResOk);
        CLayer& layer = *canvas.GetLayer(i);
        FillRandom(layer, random, {0, 0, width, height});
        layer.SetVisible(random() % 5 != 0);
        RandomiseSettings(layer, random);
        if (random() % 2)
            layer.SetGrainImage(RandomGrain(random));
    }
}

// The ASSERT stops at the first pixel that differs and reports what was compared and where. A
// broken kernel therefore reports one pixel, not thousands.
void ExpectSamePixels(CImage& a, CImage& b, const char* what)
{
    ASSERT_EQ(a.GetWidth(), b.GetWidth());
    ASSERT_EQ(a.GetHeight(), b.GetHeight());
    CImNav na(&a), nb(&b);
    for (int32_t y = 0; y < a.GetHeight(); ++y)
        for (int32_t x = 0; x < a.GetWidth(); ++x)
            ASSERT_EQ(na.Pixels(y)[x], nb.Pixels(y)[x]) << what << " at " << x << ", " << y;
}

// The row steps of a fast kernel.
struct RowSteps {
    // Each function pointer has the same parameters as its reference step (LayerHeightsReference,
    // LayerColourReference or LightRowReference). This lets every fast step run on copies of the
    // same inputs.
    RenderKernel kernel;
    void (*heights)(const LayerRenderValues&, int32_t, int32_t, int32_t, int32_t*, int32_t*);
    void (*colour)(const LayerRenderValues&, const GammaTables&, int32_t, int32_t, int32_t, uint32_t*, uint32_t*);
    void (*light)(const CStandardRenderer&, const LitRows&, int32_t, int32_t, uint32_t*, const uint32_t*);
};

// The fast kernels this processor runs: SSE2's, and AVX2's where it has them.
std::vector<RowSteps> FastRowSteps()
{
    // kRows is always listed. kWide is added only when RunsRenderKernel accepts it, so the last
    // entry is the widest kernel this processor can run.
    std::vector<RowSteps> steps{
        {RenderKernel::kRows, RenderRows::LayerHeightsFast, RenderRows::LayerColourFast, RenderRows::LightRowFast}};
    if (RunsRenderKernel(RenderKernel::kWide))
        steps.push_back(
            {RenderKernel::kWide, RenderRows::LayerHeightsWide, RenderRows::LayerColourWide, RenderRows::LightRowWide});
    return steps;
}

class RenderKernelTest : public CanvasGlobalsTest {};

TEST_F(RenderKernelTest, TheRowKernelsRenderThePixelsOfThePlainFormulas)
{
    // Both FastestRenderKernel and a new renderer's default kernel must equal that last entry.
    EXPECT_EQ(FastestRenderKernel(), FastRowSteps().back().kernel);
    EXPECT_EQ(CStandardRenderer().GetKernel(), FastestRenderKernel());
    for (const RowSteps& steps : FastRowSteps()) {
        // The generator is reseeded for each kernel, so every kernel sees the same 60 paintings.
        std::mt19937 random(1234);
        CStandardRenderer reference, rows;
        SetUpRenderer(reference, RenderKernel::kReference);
        SetUpRenderer(rows, steps.kernel);
        for (int32_t round = 0; round < 60; ++round) {
            CCanvas canvas;
            const int32_t layers = 1 + int32_t(random() % 4);
            // The first 20 rounds take widths 1 to 20 in order, so every narrow width is met once
            // before random widths up to 70.
            const int32_t width = round < 20 ? 1 + round : 1 + int32_t(random() % 70);
            MakeRandomPainting(canvas, random, layers, width, 1 + int32_t(random() % 20));
            CImage plain(canvas.GetWidth(), canvas.GetHeight());
            CImage fast(canvas.GetWidth(), canvas.GetHeight());
            // Each painting is rendered with index -1, with -2 and with a random 0..3, which can
            // be past the last layer. The two renderers must agree in every case.
            for (int32_t index : {-1, -2, int32_t(random() % 4)}) {
                ASSERT_EQ(reference.RenderLayers(&plain, &canvas, 1, index), kResOk);
                ASSERT_EQ(rows.RenderLayers(&fast, &canvas, 1, index), kResOk);
                ExpectSamePixels(plain, fast, "whole render");
            }
        }
    }
}

// A new painting: bare cells over the default paper, lit from the grain alone, with a few
// strokes of paint.
TEST_F(RenderKernelTest, TheRowKernelsRenderBarePaperAsThePlainFormulas)
{
    // This generator is seeded once, outside the kernel loop, so each kernel gets different
    // paintings.
    std::mt19937 random(4321);
    CStandardRenderer reference;
    SetUpRenderer(reference, RenderKernel::kReference);
    for (const RowSteps& steps : FastRowSteps()) {
        CStandardRenderer rows;
        SetUpRenderer(rows, steps.kernel);
        for (int32_t round = 0; round < 6; ++round) {
            CCanvas canvas;
            ASSERT_EQ(canvas.Initialise(), kResOk);
            // Widths are 40..139 and heights 20..49. The stroke below (left under 30, at most 11
            // cells wide; top under 15, three rows) therefore always fits inside the canvas.
            ASSERT_EQ(canvas.SetCanvasSize(40 + int32_t(random() % 100), 20 + int32_t(random() % 30)), kResOk);
            ASSERT_EQ(canvas.InsertNewLayer(0), kResOk);
            CImNav8 own(&canvas.GetGrain());
            for (int32_t y = 0; y < 4; ++y)
                for (int32_t x = 0; x < 4; ++x)
                    own.Bytes(y)[x] = uint8_t(random());
            CLayer& layer = *canvas.GetLayer(0);
            // Odd rounds give the layer its own grain; even rounds leave only the canvas's grain.
            if (round % 2)
                layer.SetGrainImage(RandomGrain(random));
            const int32_t left = int32_t(random() % 30), top = int32_t(random() % 15);
            FillRandom(layer, random, {left, top, left + 1 + int32_t(random() % 10), top + 3});
            CImage plain(canvas.GetWidth(), canvas.GetHeight());
            CImage fast(canvas.GetWidth(), canvas.GetHeight());
            ASSERT_EQ(reference.RenderLayers(&plain, &canvas, 1, -1), kResOk);
            ASSERT_EQ(rows.RenderLayers(&fast, &canvas, 1, -1), kResOk);
            ExpectSamePixels(plain, fast, "bare paper");
        }
    }
}

TEST_F(RenderKernelTest, TheRowLightingMatchesShadeCellOverExtremeHeights)
{
    std::mt19937 random(99);
    CStandardRenderer reference;
    SetUpRenderer(reference, RenderKernel::kReference);
    // A light list with a highlight switched off, a strong one and a light from behind.
    CStandardRenderer custom;
    CLight off;
    off.level = 0;
    CLight strong;
    strong.colour = 0xFFFFFFFFu;
    strong.SetDirection(0.0f, 0.0f, 1.0f);
    strong.scale = 300.0f;
    CLight behind;
    behind.SetDirection(0.3f, -0.2f, -1.0f);
    for (const CLight& light : {off, strong, behind})
        ASSERT_EQ(custom.AddLight(light), kResOk);
    CStandardRenderer many;
    for (int i = 0; i < 9; ++i)
        ASSERT_EQ(many.AddLight(strong), kResOk);
    // Three light lists are each checked over 200 random rows: the reference renderer's list after
    // ResetLights, and the two custom lists.
    for (const CStandardRenderer* renderer : {&reference, &custom, &many}) {
        for (int32_t round = 0; round < 200; ++round) {
            const int32_t width = 1 + int32_t(random() % 150);
            std::vector<int32_t> paint[3], grain[3];
            for (int32_t r = 0; r < 3; ++r) {
                paint[r].resize(static_cast<size_t>(width));
                grain[r].resize(static_cast<size_t>(width));
                for (int32_t x = 0; x < width; ++x) {
                    // A third of the cells are flat: paint 5000 and grain 0. The rest take paint
                    // up to 33,999,999 and grain from 0..130,560, shifted down by 60,000 half the
                    // time, so grain spans -60,000..130,560.
                    const bool flat = random() % 3 == 0;
                    paint[r][size_t(x)] = flat ? 5000 : int32_t(random() % 34000000);
                    grain[r][size_t(x)] = flat ? 0 : int32_t(random() % 130561) - (random() % 2 ? 0 : 60000);
                }
            }
            // Row 1 is the row being lit. Rows 0 and 2 are each handed over as its neighbours
            // three times in four; otherwise they are left unset, so a missing row above or below
            // is also tested.
            LitRows rows;
            rows.width = width;
            rows.paint = paint[1].data();
            rows.grain = grain[1].data();
            if (random() % 4) {
                rows.paintAbove = paint[0].data();
                rows.grainAbove = grain[0].data();
            }
            if (random() % 4) {
                rows.paintBelow = paint[2].data();
                rows.grainBelow = grain[2].data();
            }
            std::vector<uint32_t> colours(static_cast<size_t>(width)), shines(static_cast<size_t>(width));
            for (int32_t x = 0; x < width; ++x) {
                // One colour in six is 0x00FFFFFF, which is white with zero alpha. The rest are
                // random, with the top byte forced to 0xFF half the time. Each shine packs one
                // byte in bits 16..23 (zero a third of the time) and one byte in bits 0..7.
                colours[size_t(x)] = random() % 6 == 0 ? 0x00FFFFFFu : uint32_t(random()) | (random() % 2 ? 0xFF000000u : 0);
                shines[size_t(x)] = uint32_t(random() % 3 == 0 ? 0 : random() % 256) << 16 | (random() & 255);
            }
            // Now and then the cells come again one period on, as over bare paper, a few with one
            // input changed (the tenth byte, which the light does not read, among them).
            static constexpr int32_t kRepeats[] = {0, 8, 12, 16, 24, 64};
            // repeat is a period in cells. A repeat of 0 means no period. Otherwise, in two rounds
            // out of three, cell x copies every input from cell x - repeat.
            rows.repeat = kRepeats[random() % 6];
            if (rows.repeat > 0 && random() % 3) {
                for (int32_t x = rows.repeat; x < width; ++x) {
                    const auto at = size_t(x), before = size_t(x - rows.repeat);
                    for (int32_t r = 0; r < 3; ++r) {
                        paint[r][at] = paint[r][before];
                        grain[r][at] = grain[r][before];
                    }
                    colours[at] = colours[before];
                    shines[at] = shines[before];
                    // change chooses a rare edit to the copied cell. Values 0..2 add to one row's
                    // paint, 3 flips a colour bit, 4 flips a bit of the high shine byte, and 5
                    // flips a bit of the low shine byte. Values 6..39 keep the copy exact. Repeats
                    // usually hold, but a kernel must still notice each small difference.
                    const uint32_t change = random() % 40;
                    if (change < 3)
                        paint[change][at] += 1 + int32_t(random() % 200000);
                    else if (change == 3)
                        colours[at] ^= 1u << (random() % 32);
                    else if (change == 4)
                        shines[at] ^= 1u << (16 + random() % 8);
                    else if (change == 5)
                        shines[at] ^= 1u << (random() % 8);
                }
            }
            std::vector<uint32_t> plain = colours;
            // x0 is 0..width-1 and x1 runs from x0 to width-1, so the span can be empty (x0 == x1)
            // but never runs past the row. For example, width 5 and x0 3 give an x1 of 3 or 4.
            const int32_t x0 = int32_t(random() % uint32_t(width));
            const int32_t x1 = x0 + int32_t(random() % uint32_t(width - x0));
            // The reference and every fast step start from their own copy of the colours. The
            // shines are only read through a const pointer, so all of them share one array.
            RenderRows::LightRowReference(*renderer, rows, x0, x1, plain.data(), shines.data());
            for (const RowSteps& steps : FastRowSteps()) {
                std::vector<uint32_t> fast = colours;
                steps.light(*renderer, rows, x0, x1, fast.data(), shines.data());
                ASSERT_EQ(plain, fast) << "kernel " << uint32_t(steps.kernel) << ", width " << width << ", cells " << x0
                                       << " to " << x1 << ", period " << rows.repeat;
            }
        }
    }
}

// Cells as a new painting and a few strokes leave them: runs of bare cells, cells whose little
// coverage leaves no paint at a low opacity but whose thickness still counts, and painted cells.
void FillMostlyBare(CLayer& layer, std::mt19937& random, int32_t width)
{
    // The three rows are filled in runs of 1..24 cells that share one kind. Kinds 0..4 give bare
    // cells. Kind 5 gives a faint cell with alpha 1..3 and a random thickness. Kind 6 gives a
    // random cell, and kind 7 gives a random cell once in 16. So about five runs in eight are
    // bare.
    for (int32_t y = 0; y < 3; ++y) {
        for (int32_t x = 0; x < width;) {
            const uint32_t kind = random() % 8;
            for (const int32_t end = std::min(width, x + 1 + int32_t(random() % 24)); x < end; ++x) {
                // PaintCell{} is value-initialised, which is the bare cell that every kind starts
                // from.
                PaintCell cell{};
                if (kind == 5)
                    cell = MakeCell((1 + random() % 3) << 24 | (random() & 0xFFFFFF), uint16_t(random()), 0, 0, 0);
                else if (kind == 6)
                    cell = RandomCell(random);
                else if (kind == 7 && random() % 16 == 0)
                    cell = RandomCell(random);
                CellAt(layer.GetCellMap(), x, y) = cell;
            }
        }
    }
}

// Random rows through the plain and every fast layer step. With `bare` the rows are as a new
// painting's: mostly bare cells, pixels in runs of the checkerboard's two colours (now and then
// another), runs of one shine entry, grains wide enough for whole groups and mostly read one
// column a cell.
void CheckLayerSteps(uint32_t seed, bool bare)
{
    std::mt19937 random(seed);
    const GammaTables& gamma = GetGammaTables();
    for (int32_t round = 0; round < 300; ++round) {
        CLayer layer;
        // Bare rounds use widths up to 200 with grains up to 40 wide. Other rounds use widths up
        // to 90 with grains up to 9 wide.
        const int32_t width = 1 + int32_t(random() % (bare ? 200 : 90));
        ASSERT_EQ(layer.SetSize(width, 3), kResOk);
        if (bare)
            FillMostlyBare(layer, random, width);
        else
            FillRandom(layer, random, {0, 0, width, 3});
        RandomiseSettings(layer, random);
        // In three bare rounds out of four, the grain scale is set to 0.5, overriding the random
        // value from RandomiseSettings.
        if (bare && random() % 4)
            layer.SetGrainScale(0.5f);
        // values is first filled from the layer's settings. It is then pointed at row 0 of the
        // cell map, with the map's stride, and the row to draw is passed to each step on its own.
        LayerRenderValues values;
        SetLayerRenderValues(&values, layer);
        CPaintCellNav cells(layer.GetCellMap());
        values.cells = cells.Row(0);
        values.cellRowBytes = cells.GetRowBytes();
        // Three rounds in four give a grain. The other rounds leave values' grain fields as
        // SetLayerRenderValues set them. The navigator sits in an optional, so it is built only
        // when there is a grain.
        std::unique_ptr<CImage8> grain(random() % 4 ? RandomGrain(random, bare ? 40 : 9) : nullptr);
        std::optional<CImNav8> grainNav;
        if (grain) {
            grainNav.emplace(grain.get());
            values.grain = grainNav->Bytes(0);
            values.grainRowBytes = grainNav->GetRowBytes();
            values.grainWidth = grainNav->GetWidth();
            values.grainHeight = grainNav->GetHeight();
        }
        const int32_t row = int32_t(random() % 3);
        const int32_t x0 = int32_t(random() % uint32_t(width));
        const int32_t x1 = x0 + int32_t(random() % uint32_t(width - x0));
        std::vector<int32_t> paint(static_cast<size_t>(width)), grainHeights(static_cast<size_t>(width));
        std::vector<uint32_t> pixels(static_cast<size_t>(width)), shine(static_cast<size_t>(width));
        // The checker's second colour is 0xFFF0F0F0 half the time and random otherwise. Pixel x
        // takes checker[((x + phase) >> 3) & 1], so the colour changes every 8 cells; for example,
        // phase 3 puts the first change at x = 5.
        const uint32_t checker[2] = {0xFFE0E0E0u, random() % 2 ? 0xFFF0F0F0u : uint32_t(random())};
        const uint32_t entry = uint32_t(random() % 256) << 16 | (random() & 255);
        const int32_t phase = int32_t(random() % 16);
        for (int32_t x = 0; x < width; ++x) {
            paint[size_t(x)] = random() % 4 ? int32_t(random() % 34000000) : 0;
            grainHeights[size_t(x)] = int32_t(random() % 130561);
            if (bare) {
                pixels[size_t(x)] = random() % 64 ? checker[((x + phase) >> 3) & 1] : uint32_t(random());
                shine[size_t(x)] = random() % 32 ? entry : uint32_t(random() % 256) << 16 | (random() & 255);
            } else {
                pixels[size_t(x)] = random() % 3 == 0 ? 0xFFE0E0E0u : uint32_t(random());
                shine[size_t(x)] = uint32_t(random() % 256) << 16 | (random() & 255);
            }
        }
        // The row's own pixels repeat in runs, as the paper meets them.
        for (int32_t x = 1; x < width && !bare; ++x)
            if (random() % 2)
                pixels[size_t(x)] = pixels[size_t(x - 1)];
        // Each step works on its own copies of the same four arrays, and the whole arrays are
        // compared, including cells outside x0..x1. A step that writes outside its span therefore
        // fails too.
        std::vector<int32_t> paintPlain = paint, grainPlain = grainHeights;
        std::vector<uint32_t> pixelsPlain = pixels, shinePlain = shine;
        RenderRows::LayerHeightsReference(values, row, x0, x1, paintPlain.data(), grainPlain.data());
        RenderRows::LayerColourReference(values, gamma, row, x0, x1, pixelsPlain.data(), shinePlain.data());
        // Heights are compared before the colour step runs, so a failure shows which step
        // differed.
        for (const RowSteps& steps : FastRowSteps()) {
            std::vector<int32_t> paintFast = paint, grainFast = grainHeights;
            std::vector<uint32_t> pixelsFast = pixels, shineFast = shine;
            steps.heights(values, row, x0, x1, paintFast.data(), grainFast.data());
            ASSERT_EQ(paintPlain, paintFast) << "kernel " << uint32_t(steps.kernel) << ", round " << round;
            ASSERT_EQ(grainPlain, grainFast) << "kernel " << uint32_t(steps.kernel) << ", round " << round;
            steps.colour(values, gamma, row, x0, x1, pixelsFast.data(), shineFast.data());
            ASSERT_EQ(pixelsPlain, pixelsFast) << "kernel " << uint32_t(steps.kernel) << ", round " << round;
            ASSERT_EQ(shinePlain, shineFast) << "kernel " << uint32_t(steps.kernel) << ", round " << round;
        }
    }
}

TEST_F(RenderKernelTest, TheRowStepsForLayersMatchThePlainOnes)
{
    CheckLayerSteps(7, false);
    CheckLayerSteps(8, true);
}

// A render shared among threads, in stripes that each work out the heights above them again,
// gives the pixels of one thread and of the plain formulas, for the whole painting and for each
// layer alone.
TEST_F(RenderKernelTest, ARenderInStripesOnSeveralThreadsGivesThePixelsOfOne)
{
    std::mt19937 random(77);
    CStandardRenderer reference, one, shared;
    SetUpRenderer(reference, RenderKernel::kReference);
    SetUpRenderer(one, FastestRenderKernel());
    SetUpRenderer(shared, FastestRenderKernel());
    // Setting parallel cells to 1 is the only difference between shared and one. Heights of
    // 33..142 rows give the stripes several rows to split.
    shared.SetParallelCells(1);
    for (int32_t round = 0; round < 8; ++round) {
        CCanvas canvas;
        const int32_t layers = 1 + int32_t(random() % 3);
        MakeRandomPainting(canvas, random, layers, 1 + int32_t(random() % 50), 33 + int32_t(random() % 110));
        CImage plain(canvas.GetWidth(), canvas.GetHeight());
        CImage single(canvas.GetWidth(), canvas.GetHeight());
        CImage striped(canvas.GetWidth(), canvas.GetHeight());
        // Here the third index is always a real layer, since it is taken modulo the layer count.
        for (int32_t index : {-1, -2, int32_t(random() % uint32_t(layers))}) {
            ASSERT_EQ(reference.RenderLayers(&plain, &canvas, 1, index), kResOk);
            ASSERT_EQ(one.RenderLayers(&single, &canvas, 1, index), kResOk);
            ASSERT_EQ(shared.RenderLayers(&striped, &canvas, 1, index), kResOk);
            ExpectSamePixels(single, striped, "render in stripes");
            ExpectSamePixels(plain, striped, "render in stripes against the plain formulas");
        }
    }
}

// Random edits, each marked dirty with a one-cell margin, rendered through the dirty spans
// only, give the pixels of a whole render; also where the dirty rows go in stripes.
void CheckDirtyRenders(RenderKernel kernel, int32_t layers, uint32_t seed, bool striped = false)
{
    // Each round first renders the whole painting into its composite. Each of the six passes then
    // edits the cells, renders the dirty spans through the call with 0, resets the spans, and
    // compares the result with a fresh whole render made by the call with 1.
    std::mt19937 random(seed);
    CStandardRenderer renderer;
    SetUpRenderer(renderer, kernel);
    if (striped)
        renderer.SetParallelCells(1);
    for (int32_t round = 0; round < 12; ++round) {
        CCanvas canvas;
        const int32_t width = 1 + int32_t(random() % 60), height = 1 + int32_t(random() % (striped ? 120 : 45));
        MakeRandomPainting(canvas, random, layers, width, height);
        ASSERT_EQ(renderer.RenderLayers(canvas.GetComposite(), &canvas, 1, -1), kResOk);
        for (int32_t pass = 0; pass < 6; ++pass) {
            const int32_t edits = 1 + int32_t(random() % 4);
            for (int32_t e = 0; e < edits; ++e) {
                const int32_t left = int32_t(random() % uint32_t(width)), top = int32_t(random() % uint32_t(height));
                // Rectangles up to 12 x 9 can run past the canvas, so Intersect clips them. The
                // dirty mark adds one cell on every side: for example, changed {3,4,5,6} marks
                // {2,3,6,7}, which can reach outside the canvas.
                const tCRect area{left, top, left + 1 + int32_t(random() % 12), top + 1 + int32_t(random() % 9)};
                const tCRect changed = area.Intersect({0, 0, width, height});
                FillRandom(*canvas.GetLayer(int32_t(random() % uint32_t(layers))), random, changed);
                canvas.MarkCellsDirty({changed.left - 1, changed.top - 1, changed.right + 1, changed.bottom + 1});
            }
            // Single cells marked with their four neighbours alone leave ragged spans, whose
            // rows need heights only around their own columns.
            for (int32_t e = int32_t(random() % 4); e > 0; --e) {
                const int32_t x = int32_t(random() % uint32_t(width)), y = int32_t(random() % uint32_t(height));
                FillRandom(*canvas.GetLayer(int32_t(random() % uint32_t(layers))), random, {x, y, x + 1, y + 1});
                // The two marks together form a plus shape: a row three cells wide and a column
                // three cells high, not the full 3 x 3 square.
                canvas.MarkCellsDirty({x - 1, y, x + 2, y + 1});
                canvas.MarkCellsDirty({x, y - 1, x + 1, y + 2});
            }
            ASSERT_EQ(renderer.RenderLayers(canvas.GetComposite(), &canvas, 0, -1), kResOk);
            // The spans are reset after the dirty render, so the next pass marks only its own
            // edits.
            canvas.ResetDirtySpans();
            CImage whole(width, height);
            ASSERT_EQ(renderer.RenderLayers(&whole, &canvas, 1, -1), kResOk);
            ExpectSamePixels(*canvas.GetComposite(), whole, "dirty render");
        }
    }
}

TEST_F(RenderKernelTest, DirtyRendersMatchWholeRendersWithOneLayer)
{
    // Each kernel gets its own seed, so the three kernels are checked on different paintings.
    CheckDirtyRenders(RenderKernel::kReference, 1, 11);
    CheckDirtyRenders(RenderKernel::kRows, 1, 12);
    CheckDirtyRenders(RenderKernel::kWide, 1, 17);
}

TEST_F(RenderKernelTest, DirtyRendersMatchWholeRendersWithTwoLayers)
{
    CheckDirtyRenders(RenderKernel::kReference, 2, 21);
    CheckDirtyRenders(RenderKernel::kRows, 2, 22);
    CheckDirtyRenders(RenderKernel::kWide, 2, 27);
}

TEST_F(RenderKernelTest, DirtyRendersMatchWholeRendersWithFourLayers)
{
    CheckDirtyRenders(RenderKernel::kReference, 4, 41);
    CheckDirtyRenders(RenderKernel::kRows, 4, 42);
    CheckDirtyRenders(RenderKernel::kWide, 4, 47);
}

TEST_F(RenderKernelTest, DirtyRendersInStripesMatchWholeRenders)
{
    // Striped runs use heights up to 120 and only the two fast kernels, with one or three layers.
    CheckDirtyRenders(RenderKernel::kRows, 1, 51, true);
    CheckDirtyRenders(RenderKernel::kRows, 3, 52, true);
    CheckDirtyRenders(RenderKernel::kWide, 3, 53, true);
}

}  // namespace
