/*
 * Checks the standard renderer at three levels: the light defaults, surface normals built from
 * height differences, and per-cell shading under the two default lights. It also checks full
 * rendering of canvas layers into a composite image. The shading checks share one renderer from
 * DefaultRenderer, which is lit on first use. The canvas checks go through the RenderTest fixture,
 * which builds a canvas, renders it into its composite and reads pixels back. Most expected values
 * are worked out by hand from the shading formulas, so any change of rounding or step order in the
 * renderer shows up as an exact pixel mismatch.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "CanvasTestSupport.h"
#include "paint/engine/GammaTables.h"
#include "toolkit/core/HeadlessApp.h"
#include "toolkit/imaging/CImage8.h"

namespace {

// Absolute tolerance for float vector parts, which are unit-length values near single-precision
// rounding.
constexpr float kTolerance = 1e-5f;

// v must point at three or more floats; each part is compared on its own, so a failure names the
// wrong component.
void ExpectVector(const float* v, float x, float y, float z)
{
    EXPECT_NEAR(v[0], x, kTolerance);
    EXPECT_NEAR(v[1], y, kTolerance);
    EXPECT_NEAR(v[2], z, kTolerance);
}

CStandardRenderer& DefaultRenderer()
{
    // One renderer is kept for the whole process and given lights only while it has none. Its
    // settings carry into every later caller, so checks that need another kernel or other lights
    // build their own renderer.
    static CStandardRenderer renderer;
    if (renderer.GetLights().IsEmpty()) {
        EXPECT_EQ(renderer.ResetLights(), kResOk);
    }
    return renderer;
}

// Equals what ComputeSurfaceNormal(0, 0) returns, so the flat-lit numbers below hold for unpainted
// or evenly thick areas.
const SurfaceNormal kFlat{0.0f, 0.0f, -1.0f};

TEST(LightTest, ADefaultLightIsHalfStrengthFromTheUpperLeft)
{
    const CLight light;
    EXPECT_EQ(light.colour, 0x80FFFFFFu);
    // The default direction is (-1, 1, 1) / sqrt(3), so each part has magnitude 1 / sqrt(3), about
    // 0.57735.
    const float third = 1.0f / std::sqrt(3.0f);
    ExpectVector(light.direction, -third, third, third);
    // normalise(L + (0, 0, 1))
    const float z = third + 1.0f, length = std::sqrt(2 * third * third + z * z);
    // The half vector adds the view direction (0, 0, 1) to the light direction and normalises the
    // sum; only z grows before the division.
    ExpectVector(light.half, -third / length, third / length, z / length);
    EXPECT_EQ(light.exponent, 32u);
    EXPECT_EQ(light.level, 128u);
    EXPECT_EQ(light.exponentF, 32.0f);
    // In every light checked here, scale is level / 4: 128 gives 32, 144 gives 36 and 88 gives 22.
    EXPECT_EQ(light.scale, 32.0f);
}

TEST(LightTest, ALightOfNoLengthKeepsItsVector)
{
    CLight light;
    // A zero direction is left as it is rather than divided by its zero length, and the half
    // vector falls back to the pure view direction.
    light.SetDirection(0.0f, 0.0f, 0.0f);
    ExpectVector(light.direction, 0.0f, 0.0f, 0.0f);
    ExpectVector(light.half, 0.0f, 0.0f, 1.0f);
}

TEST(RendererTest, ResetLightsAppendsTheTwoDefaultLights)
{
    CStandardRenderer renderer;
    // A fresh renderer carries the id 0xFFFFFFFF and is not suspended.
    EXPECT_EQ(renderer.GetId(), 0xFFFFFFFFu);
    EXPECT_EQ(renderer.IsSuspended(), 0u);
    ASSERT_EQ(renderer.ResetLights(), kResOk);
    // A second reset still leaves exactly two lights, so resetting replaces the list rather than
    // adding to it.
    ASSERT_EQ(renderer.ResetLights(), kResOk);
    const tCArray<CLight>& lights = renderer.GetLights();
    ASSERT_EQ(lights.GetCount(), 2);
    EXPECT_EQ(lights[0].colour, 0xFFFFFFFFu);
    // The key light points along (-1, 1, 1.3) normalised: 1 / sqrt(3.69) is about 0.520579.
    ExpectVector(lights[0].direction, -0.520579f, 0.520579f, 0.676753f);
    ExpectVector(lights[0].half, -0.284274f, 0.284274f, 0.915629f);
    EXPECT_EQ(lights[0].exponent, 208u);
    EXPECT_EQ(lights[0].level, 144u);
    EXPECT_EQ(lights[0].exponentF, 208.0f);
    EXPECT_EQ(lights[0].scale, 36.0f);
    EXPECT_EQ(lights[1].colour, 0xB0FFFFFFu);
    // The fill light points along (2, 0, 1) / sqrt(5). Adding (0, 0, 1) gives (0.894427, 0,
    // 1.447214), and normalising that gives the half vector below.
    ExpectVector(lights[1].direction, 0.894427f, 0.0f, 0.447214f);
    ExpectVector(lights[1].half, 0.525731f, 0.0f, 0.850651f);
    EXPECT_EQ(lights[1].exponent, 255u);
    EXPECT_EQ(lights[1].level, 88u);
    EXPECT_EQ(lights[1].exponentF, 255.0f);
    EXPECT_EQ(lights[1].scale, 22.0f);
    // Without an application there is no pool to hold image 10.
    EXPECT_EQ(renderer.GetHeldImage(), nullptr);
}

TEST(RendererTest, TheHeldImageIsThePoolsImage10AndStaysThePools)
{
    ScriptedApp application;
    // The image goes to the pool under id 10, the id the renderer looks up. The test never deletes
    // it itself.
    auto* image = new CImage8(2, 2);
    image->SetId(10);
    ASSERT_EQ(application.AddResourceToPool(kImagePool, image), kResOk);
    {
        CStandardRenderer renderer;
        ASSERT_EQ(renderer.ResetLights(), kResOk);
        // Resetting picks up the pool's image; resetting again returns the same pointer rather
        // than a new copy.
        EXPECT_EQ(renderer.GetHeldImage(), image);
        ASSERT_EQ(renderer.ResetLights(), kResOk);
        EXPECT_EQ(renderer.GetHeldImage(), image);
    }
    // The renderer let go of it without deleting it: the pool still finds it.
    EXPECT_EQ(application.FindResourceById(kImagePool, 10), image);
}

TEST(RendererTest, AFlatSurfaceFacesTheViewer)
{
    // Worked from the cases below, the normal is (dx, dy, -112680) divided by the length of that
    // vector. 12696782400 is 112680 squared.
    const SurfaceNormal flat = ComputeSurfaceNormal(0.0, 0.0);
    EXPECT_EQ(flat.x, 0.0f);
    EXPECT_EQ(flat.y, 0.0f);
    EXPECT_EQ(flat.z, -1.0f);
    // A rise of 112680 over a step turns the surface by 45 degrees.
    const SurfaceNormal steep = ComputeSurfaceNormal(112680.0, 0.0);
    EXPECT_NEAR(steep.x, std::sqrt(0.5f), kTolerance);
    EXPECT_EQ(steep.y, 0.0f);
    EXPECT_NEAR(steep.z, -std::sqrt(0.5f), kTolerance);
    const SurfaceNormal tilted = ComputeSurfaceNormal(-3.0, 4.0);
    const double r = 1.0 / std::sqrt(9.0 + 16.0 + 12696782400.0);
    EXPECT_EQ(tilted.x, float(-3.0 * r));
    EXPECT_EQ(tilted.y, float(4.0 * r));
    EXPECT_EQ(tilted.z, float(-112680.0 * r));
}

TEST(RendererTest, AFlatMatteCellKeepsAboutAFifthOfItsLight)
{
    // (44178 + 20150) / 65536 of each channel under the two default lights.
    const CStandardRenderer& renderer = DefaultRenderer();
    // Alpha passes through unchanged. Each channel is scaled by 64328 / 65536: 128 gives 125
    // (0x7D) and 255 gives 250 (0xFA).
    EXPECT_EQ(renderer.ShadeCell(kFlat, 0xFF808080u, 0), 0xFF7D7D7Du);
    EXPECT_EQ(renderer.ShadeCell(kFlat, 0x7FFFFFFFu, 0), 0x7FFAFAFAu);
    // Steps red and blue together through 0, 17, ..., 255 with green at zero, so each channel is
    // scaled by itself with no spill between them.
    for (uint32_t c = 0; c < 256; c += 17)
        EXPECT_EQ(renderer.ShadeCell(kFlat, 0xFF000000u | c << 16 | c, 0), 0xFF000000u | ((c * 64328) >> 16) << 16 | ((c * 64328) >> 16));
}

TEST(RendererTest, AShinyWhiteCellSaturatesAndStaysWhite)
{
    const CStandardRenderer& renderer = DefaultRenderer();
    // White already at full scale cannot grow, so highlight excess has nowhere to go and the pixel
    // stays as it was, alpha included.
    EXPECT_EQ(renderer.ShadeCell(kFlat, 0x80FFFFFFu, 255), 0x80FFFFFFu);
    // Red: 255 x 64328 + (255 + 768) x (457 + 123) passes full scale by 219765, half of which
    // goes to green and to blue on top of their own highlight 768 x 580.
    EXPECT_EQ(renderer.ShadeCell(kFlat, 0xFFFF0000u, 255), 0xFFFF0808u);
    // Green's excess goes half to red and half to blue.
    EXPECT_EQ(renderer.ShadeCell(kFlat, 0xFF00FF00u, 255), 0xFF08FF08u);
}

TEST(RendererTest, ATransparentCellShadesToNothing)
{
    const CStandardRenderer& renderer = DefaultRenderer();
    // Zero alpha clears the colour channels too, whatever the normal or shine.
    EXPECT_EQ(renderer.ShadeCell(kFlat, 0x00FFFFFFu, 255), 0u);
    EXPECT_EQ(renderer.ShadeCell(ComputeSurfaceNormal(500.0, -90.0), 0x00123456u, 0), 0u);
}

TEST(RendererTest, ALightWithoutLevelGivesNoHighlight)
{
    CStandardRenderer renderer;
    CLight light;
    light.colour = 0xFFFFFFFFu;
    light.SetDirection(0.0f, 0.0f, 1.0f);
    // With level 0, shine 255 adds nothing. Only the diffuse term stays: 100 x 65280 >> 16 = 99,
    // which is 0x63.
    light.level = 0;
    ASSERT_EQ(renderer.AddLight(light), kResOk);
    // Full diffuse strength straight on: w = 255 x 256 of 65536.
    EXPECT_EQ(renderer.ShadeCell(kFlat, 0xFF646464u, 255), 0xFF636363u);
}

// Normals tilted by 45 degrees one way or both (a rise of 112680 over a step), under the two
// default lights, worked out from the shading's formulas: the diffuse weights w and highlight
// weights q of the key and fill light in the comments.
TEST(RendererTest, TiltedNormalsAreLitFromTheirOwnSides)
{
    // matte is the expected result for grey 0x808080 with shine 0; shiny is the expected result
    // for 0x408020 with shine 200.
    struct Case {
        double dx, dy;
        CPixel matte, shiny;
    };
    constexpr double kRise = 112680.0;
    const Case cases[] = {
        // w 7209 + 42744; q 28 + 552.
        {kRise, 0.0, 0xFF616161u, 0xFF38691Fu},
        // w 55269 + 0 (the fill light is behind); q 190 + 5.
        {-kRise, 0.0, 0xFF6B6B6Bu, 0xFF386E1Du},
        // w 7209 + 14248; q 28 + 26.
        {0.0, kRise, 0xFF292929u, 0xFF152A0Bu},
        // w 55269 + 14248; q 190 + 26.
        {0.0, -kRise, 0xFF878787u, 0xFF468A24u},
        // w 0 (the key light is behind) + 34900; q 9 + 66.
        {kRise, kRise, 0xFF444444u, 0xFF234511u},
        // w 64747 + 0; q 202 + 4.
        {-kRise, -kRise, 0xFF7E7E7Eu, 0xFF418122u},
        // w 25506 + 34900; q 39 + 66.
        {kRise, -kRise, 0xFF757575u, 0xFF3C771Eu},
    };
    const CStandardRenderer& renderer = DefaultRenderer();
    for (const Case& c : cases) {
        const SurfaceNormal n = ComputeSurfaceNormal(c.dx, c.dy);
        // For example, in the first case 128 x (7209 + 42744) >> 16 = 97, which is 0x61.
        EXPECT_EQ(renderer.ShadeCell(n, 0xFF808080u, 0), c.matte) << c.dx << ", " << c.dy;
        EXPECT_EQ(renderer.ShadeCell(n, 0xFF408020u, 200), c.shiny) << c.dx << ", " << c.dy;
    }
}

class RenderTest : public CanvasGlobalsTest {
protected:
    // Layers are inserted at 0, 1, ... in turn. An ASSERT failing inside this helper leaves only
    // the helper, not the calling test.
    void MakeCanvas(int32_t width, int32_t height, int32_t layers)
    {
        ASSERT_EQ(canvas.Initialise(), kResOk);
        ASSERT_EQ(canvas.SetCanvasSize(width, height), kResOk);
        for (int32_t i = 0; i < layers; ++i)
            ASSERT_EQ(canvas.InsertNewLayer(i), kResOk);
    }
    // Renders into the canvas composite unless another target is given. whole = 1 draws everything
    // and 0 draws only dirty spans. Index -1 draws the visible layers, a layer number draws that
    // layer alone, and -2 gave a fully transparent result in the checkerboard case.
    tResult Render(int32_t whole, int32_t index, CImage* target = nullptr)
    {
        return DefaultRenderer().RenderLayers(target ? target : canvas.GetComposite(), &canvas, whole, index);
    }
    CPixel At(int32_t x, int32_t y) { return PixelAt(*canvas.GetComposite(), x, y); }

    CCanvas canvas;
};

TEST_F(RenderTest, TheCheckerboardShowsWhereNoPaperOrPaintCovers)
{
    // The squares meet the painting's centre, which an odd width puts between them.
    for (auto [width, height] : {std::pair{16, 12}, {21, 7}}) {
        CCanvas bare;
        ASSERT_EQ(bare.Initialise(), kResOk);
        ASSERT_EQ(bare.SetCanvasSize(width, height), kResOk);
        ASSERT_EQ(bare.InsertNewLayer(0), kResOk);
        bare.GetLayer(0)->SetPaperVisible(0);
        // With the paper hidden and no paint, only the checkerboard shows, lit as a flat surface.
        ASSERT_EQ(DefaultRenderer().RenderLayers(bare.GetComposite(), &bare, 1, -1), kResOk);
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < width; ++x) {
                // 0xF0 and 0xE0 lit flat: 240 x 64328 >> 16 = 235, 224 x 64328 >> 16 = 219.
                const CPixel expected = (((x + width / 2) ^ (y + height / 2)) & 8) ? 0xFFEBEBEBu : 0xFFDBDBDBu;
                ASSERT_EQ(PixelAt(*bare.GetComposite(), x, y), expected) << x << ", " << y;
            }
        }
        // Index -2 leaves every pixel at zero, including the checkerboard.
        ASSERT_EQ(DefaultRenderer().RenderLayers(bare.GetComposite(), &bare, 1, -2), kResOk);
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                ASSERT_EQ(PixelAt(*bare.GetComposite(), x, y), 0u);
    }
}

TEST_F(RenderTest, ASuspendedRendererDrawsNothing)
{
    MakeCanvas(8, 8, 1);
    // The marker colour shows that a suspended renderer leaves the target untouched, even though
    // it still returns kResOk.
    CImNav(canvas.GetComposite()).Fill(0x12345678u);
    CStandardRenderer renderer;
    ASSERT_EQ(renderer.ResetLights(), kResOk);
    renderer.SetSuspended(1);
    EXPECT_EQ(renderer.RenderLayers(canvas.GetComposite(), &canvas, 1, -1), kResOk);
    EXPECT_EQ(At(3, 3), 0x12345678u);
}

TEST_F(RenderTest, ATargetOfAnotherSizeIsRefused)
{
    MakeCanvas(8, 8, 1);
    CImage target(8, 7);
    // An 8 x 7 target does not match the 8 x 8 canvas. A null target is refused the same way.
    EXPECT_EQ(Render(1, -1, &target), kResBadParam);
    EXPECT_EQ(DefaultRenderer().RenderLayers(nullptr, &canvas, 1, -1), kResBadParam);
}

TEST_F(RenderTest, ALayerIndexRendersThatLayerAloneOverTransparency)
{
    MakeCanvas(6, 4, 2);
    for (int32_t i = 0; i < 2; ++i)
        canvas.GetLayer(i)->SetPaperVisible(0);
    FillLayerCells(*canvas.GetLayer(0), MakeCell(0xFF0000FFu));
    CLayer& top = *canvas.GetLayer(1);
    // The top layer is hidden but painted at one cell, so only rendering it by index can show that
    // cell.
    top.SetVisible(0);
    CellAt(top.GetCellMap(), 2, 1) = MakeCell(0xFFFF0000u);
    ASSERT_EQ(Render(1, 1), kResOk);
    // Red 255 lit flat gives 250 (0xFA), and cells left unpainted in that layer stay fully
    // transparent.
    EXPECT_EQ(At(2, 1), 0xFFFA0000u);
    EXPECT_EQ(At(0, 0), 0u);
    EXPECT_EQ(At(5, 3), 0u);
    // Normally the hidden layer takes no part.
    ASSERT_EQ(Render(1, -1), kResOk);
    // With index -1 the hidden top layer is skipped, and the blue bottom layer shows through.
    EXPECT_EQ(At(2, 1), 0xFF0000FAu);
}

TEST_F(RenderTest, ALayerOfAnotherSizeTakesNoPart)
{
    MakeCanvas(6, 4, 2);
    canvas.GetLayer(0)->SetPaperVisible(0);
    canvas.GetLayer(1)->SetPaperVisible(0);
    FillLayerCells(*canvas.GetLayer(0), MakeCell(0xFF0000FFu));
    // The top layer is narrower than the 6 x 4 canvas, so its red never appears, even where it
    // overlaps.
    ASSERT_EQ(canvas.GetLayer(1)->SetSize(5, 4), kResOk);
    FillLayerCells(*canvas.GetLayer(1), MakeCell(0xFFFF0000u));
    ASSERT_EQ(Render(1, -1), kResOk);
    EXPECT_EQ(At(2, 1), 0xFF0000FAu);
}

TEST_F(RenderTest, OnlyTheDirtySpansAreDrawnAndTheHalfImageUnderThemIsCleared)
{
    MakeCanvas(40, 30, 1);
    CImNav(canvas.GetComposite()).Fill(0x01020304u);
    CImNav(canvas.GetHalfImageA()).Fill(0x05060708u);
    // Dirty rectangles are left, top, right, bottom, with right and bottom excluded: the first
    // covers x 10 to 13 on row 12 only.
    canvas.MarkCellsDirty({10, 12, 14, 13});
    canvas.MarkCellsDirty({20, 14, 22, 16});
    // whole = 0 redraws only the dirty spans. The half image under them is set to opaque black,
    // 0xFF000000.
    ASSERT_EQ(Render(0, -1), kResOk);
    for (int32_t y = 0; y < 30; ++y) {
        for (int32_t x = 0; x < 40; ++x) {
            const bool dirty = (y == 12 && x >= 10 && x < 14) || (y >= 14 && y < 16 && x >= 20 && x < 22);
            ASSERT_EQ(At(x, y) == 0x01020304u, !dirty) << x << ", " << y;
        }
    }
    // Columns 10..21, rows 12..15 halved (5..10, 6..7), widened by 3 up and left, 4 down and right.
    CImage& half = *canvas.GetHalfImageA();
    for (int32_t y = 0; y < half.GetHeight(); ++y)
        for (int32_t x = 0; x < half.GetWidth(); ++x)
            ASSERT_EQ(PixelAt(half, x, y) == 0xFF000000u, x >= 2 && x <= 14 && y >= 3 && y <= 11) << x << ", " << y;
    // Nothing dirty, nothing drawn.
    canvas.ResetDirtySpans();
    CImNav(canvas.GetComposite()).Fill(0x01020304u);
    ASSERT_EQ(Render(0, -1), kResOk);
    EXPECT_EQ(At(11, 12), 0x01020304u);
}

// A painting of two layers, worked out here from the renderer's per-layer formulas with the
// integer forms of the settings written out.
struct TwoLayerModel {
    static constexpr int32_t kWidth = 7;
    static constexpr int32_t kHeight = 5;
    // 3 x 2 grain; grain scale 0.5 gives step 65536, so cell (x, y) reads grain (x % 3, y % 2).
    static constexpr uint8_t kGrain[2][3] = {{10, 200, 90}, {255, 0, 130}};

    static PaintCell Bottom(int32_t x, int32_t y)
    {
        // Every third diagonal is fully opaque; elsewhere alpha varies, for example 40 at (1, 0).
        const uint32_t alpha = (x + y) % 3 == 0 ? 255 : (x * 40 + y * 17) % 256;
        return MakeCell(alpha << 24 | uint32_t(x * 30) << 16 | uint32_t(y * 50) << 8 | 0x40, uint16_t(x * 900 + y * 50),
                        0, uint8_t(x * 36), uint8_t(y * 11));
    }
    static PaintCell Top(int32_t x, int32_t y)
    {
        // Column 3 is fully transparent, so there the top layer adds only its paper.
        const uint32_t alpha = x == 3 ? 0 : (x * 70 + y * 90) % 256;
        return MakeCell(alpha << 24 | 0x00C02010u, uint16_t((6 - x) * 700 + y * 300), 0, uint8_t(255 - y * 40),
                        uint8_t(x));
    }
};

TEST_F(RenderTest, TwoLayersLightAsTheFormulasSay)
{
    using M = TwoLayerModel;
    MakeCanvas(M::kWidth, M::kHeight, 2);
    CLayer& bottom = *canvas.GetLayer(0);
    CLayer& top = *canvas.GetLayer(1);
    auto* grain = new CImage8(3, 2);
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 3; ++x)
            CImNav8(grain).Bytes(y)[x] = M::kGrain[y][x];
    bottom.SetGrainImage(grain);
    bottom.SetPaperColour(0xFFF0E8D0u);
    bottom.SetPaperShine(0.2f);
    bottom.SetPaperExtra(0.1f);
    bottom.SetGrainDepth(0.5f);
    bottom.SetGrainScale(0.5f);
    top.SetOpacity(0.6f);
    top.SetPaperOpacity(0.3f);
    top.SetPaperColour(0xC0406080u);
    top.SetPaperShine(1.0f);
    top.SetPaperExtra(0.0f);
    top.SetGrainDepth(0.25f);
    top.SetGrainScale(0.5f);
    for (int32_t y = 0; y < M::kHeight; ++y) {
        for (int32_t x = 0; x < M::kWidth; ++x) {
            CellAt(bottom.GetCellMap(), x, y) = M::Bottom(x, y);
            CellAt(top.GetCellMap(), x, y) = M::Top(x, y);
        }
    }
    ASSERT_EQ(Render(1, -1), kResOk);

    // Per layer: pa = round(opacity x 255 x paper opacity), op = round(opacity x 256),
    // kc = (256 - pa) x op, depth = round(grain depth x 512); the paper's alpha x (pa + 1) / 256.
    struct Values {
        int32_t pa, op, kc, depth;
        uint32_t paper;
        int32_t shine, extra;
    };
    const Values layers[2] = {
        {255, 256, 256, 256, 0xFFF0E8D0u, 51, 26},
        {46, 154, 210 * 154, 128, (0xC0u * 47 / 256) << 24 | 0x406080u, 255, 0},
    };
    const GammaTables& gamma = GetGammaTables();
    std::vector<int64_t> heights(M::kWidth * M::kHeight);
    std::vector<CPixel> pixels(M::kWidth * M::kHeight);
    std::vector<int32_t> shines(M::kWidth * M::kHeight);
    for (int32_t y = 0; y < M::kHeight; ++y) {
        for (int32_t x = 0; x < M::kWidth; ++x) {
            int32_t hp = 0, hg = 0, s = 0, t = 0;
            // The same checkerboard as the renderer's, offset by 7 / 2 = 3 and 5 / 2 = 2.
            CPixel pixel = (((x + 3) ^ (y + 2)) & 8) ? 0xFFF0F0F0u : 0xFFE0E0E0u;
            for (int32_t i = 0; i < 2; ++i) {
                const Values& v = layers[i];
                const PaintCell cell = i == 0 ? M::Bottom(x, y) : M::Top(x, y);
                const int32_t a = int32_t(cell.colour >> 24), g = M::kGrain[y % 2][x % 3];
                // Grain height moves toward g x depth in proportion to the paper coverage pa; the
                // +1 lets the step reach its target.
                hg += ((g * v.depth - hg + 1) * v.pa) >> 8;
                // The height so far is thinned by this layer's paper coverage. The cell's
                // thickness times its weight wins where it is higher.
                hp = std::max(int32_t((int64_t(hp) * (256 - v.pa)) >> 8), cell.thickness * (((a * v.kc) >> 16) + v.pa));
                // Paper is composited in linear light before the paint, and the paint is laid on
                // with alpha scaled by op.
                pixel = LinearLightOver(gamma, v.paper, pixel);
                s += ((v.shine - s + 1) * v.pa) >> 8;
                t += ((v.extra - t + 1) * v.pa) >> 8;
                const int32_t coverage = (a * v.op) >> 8;
                pixel = LinearLightOver(gamma, (cell.colour & 0xFFFFFF) | uint32_t(coverage) << 24, pixel);
                // Shine and the extra value move toward the cell's own values in proportion to its
                // painted coverage.
                s += ((cell.shine - s + 1) * coverage) >> 8;
                t += ((cell.extra - t + 1) * coverage) >> 8;
            }
            // Paint height and grain height add to give the height the slopes are taken from.
            heights[y * M::kWidth + x] = int64_t(hp) + hg;
            pixels[y * M::kWidth + x] = pixel;
            shines[y * M::kWidth + x] = s;
        }
    }
    // Outside the painting the row itself stands in, as the end columns do.
    const auto height = [&](int32_t x, int32_t y) { return heights[std::clamp(y, 0, M::kHeight - 1) * M::kWidth + x]; };
    for (int32_t y = 0; y < M::kHeight; ++y) {
        for (int32_t x = 0; x < M::kWidth; ++x) {
            // Left minus right and above minus below, with the same sign as ComputeSurfaceNormal
            // takes them.
            const int64_t dx = height(std::max(x - 1, 0), y) - height(std::min(x + 1, M::kWidth - 1), y);
            const int64_t dy = height(x, y - 1) - height(x, y + 1);
            const CPixel expected = DefaultRenderer().ShadeCell(ComputeSurfaceNormal(double(dx), double(dy)),
                                                                pixels[y * M::kWidth + x], shines[y * M::kWidth + x]);
            ASSERT_EQ(At(x, y), expected) << x << ", " << y;
        }
    }
}

// Thick flat paint is lit flat to its edges: the top and bottom rows take a one-sided slope, as
// the first and last columns do. Grey 128 lit flat: 128 x (44178 + 20150) >> 16 = 125.
TEST_F(RenderTest, FlatPaintIsLitFlatUpToEveryEdgeUnderBothKernels)
{
    // Every kernel must give identical pixels. The 7 x 1 and 1 x 5 sizes leave no inner row or
    // column, so every slope there is taken at an edge.
    for (RenderKernel kernel : {RenderKernel::kReference, RenderKernel::kRows, RenderKernel::kWide}) {
        CStandardRenderer renderer;
        ASSERT_EQ(renderer.ResetLights(), kResOk);
        renderer.SetKernel(kernel);
        for (auto [width, height] : {std::pair{9, 6}, {7, 1}, {1, 5}}) {
            CCanvas flat;
            ASSERT_EQ(flat.Initialise(), kResOk);
            ASSERT_EQ(flat.SetCanvasSize(width, height), kResOk);
            ASSERT_EQ(flat.InsertNewLayer(0), kResOk);
            flat.GetLayer(0)->SetPaperVisible(0);
            // A uniform thickness of 1000 makes every height difference zero, so each pixel must
            // come out as flat-lit grey.
            FillLayerCells(*flat.GetLayer(0), MakeCell(0xFF808080u, 1000));
            ASSERT_EQ(renderer.RenderLayers(flat.GetComposite(), &flat, 1, -1), kResOk);
            for (int32_t y = 0; y < height; ++y)
                for (int32_t x = 0; x < width; ++x)
                    ASSERT_EQ(PixelAt(*flat.GetComposite(), x, y), 0xFF7D7D7Du)
                        << width << " x " << height << " at " << x << ", " << y;
        }
    }
}

TEST_F(RenderTest, SettingsThatAreNotNumbersRenderAsClamped)
{
    MakeCanvas(9, 9, 2);
    FillLayerCells(*canvas.GetLayer(0), MakeCell(0x80FF8040u, 4000, 0, 100, 3));
    FillLayerCells(*canvas.GetLayer(1), MakeCell(0xC0204080u, 65535, 0, 255, 255));
    CImage reference(9, 9);
    ASSERT_EQ(Render(1, -1, &reference), kResOk);
    CLayer& top = *canvas.GetLayer(1);
    // NaN depth, negative scale and infinite paper opacity are expected to render like depth 0,
    // scale 0 and opacity 1, which are then set explicitly for the reference.
    top.SetGrainDepth(std::nanf(""));
    top.SetGrainScale(-4.0f);
    top.SetPaperOpacity(std::numeric_limits<float>::infinity());
    ASSERT_EQ(Render(1, -1), kResOk);
    top.SetGrainDepth(0.0f);
    top.SetGrainScale(0.0f);
    top.SetPaperOpacity(1.0f);
    ASSERT_EQ(Render(1, -1, &reference), kResOk);
    // The two renders must match pixel for pixel.
    for (int32_t y = 0; y < 9; ++y)
        for (int32_t x = 0; x < 9; ++x)
            ASSERT_EQ(At(x, y), PixelAt(reference, x, y));
}

}  // namespace
