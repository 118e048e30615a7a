#include "paint/engine/CStandardRenderer.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <numeric>
#include <optional>

#include "paint/engine/CCanvas.h"
#include "paint/engine/CPaintCellNav.h"
#include "paint/engine/EngineResources.h"
#include "paint/engine/GammaTables.h"
#include "paint/engine/RenderRows.h"
#include "paint/engine/RowStripes.h"
#include "toolkit/core/tCProgress.h"
#include "toolkit/imaging/CImNav.h"
#include "toolkit/imaging/CImage8.h"
#include "toolkit/imaging/ResourceImages.h"

namespace {

constexpr CPixel kCheckerLight = 0xFFF0F0F0u;
constexpr CPixel kCheckerDark = 0xFFE0E0E0u;
// The rows of a stripe that a thread of a large render takes at a time.
constexpr int32_t kStripeRows = 32;

// A layer taking part in a render, with its cells and grain locked for the render's length.
struct LayerPass {
    std::optional<CPaintCellNav> cells;
    std::optional<CImNav8> grain;
    LayerRenderValues values;
};

// The rows and columns a render covers (inclusive), and where each row's span comes from.
struct RenderArea {
    int32_t rowFirst = 0;
    int32_t rowLast = -1;
    int32_t colFirst = 0;
    int32_t colLast = -1;
    const int32_t* rowMinX = nullptr;
    const int32_t* rowMaxX = nullptr;
    int32_t rowCount = 0;

    // The columns of row y to render; false when the row has none.
    bool SpanOf(int32_t y, int32_t* x0, int32_t* x1) const
    {
        *x0 = colFirst;
        *x1 = colLast;
        if (rowMinX) {
            if (y < rowFirst || y > rowLast || y >= rowCount)
                return false;
            *x0 = std::max(*x0, rowMinX[y]);
            *x1 = std::min(*x1, rowMaxX[y]);
        }
        return *x0 <= *x1;
    }

    // The columns whose heights in row y the lit rows around it read: their spans, and one
    // column beyond row y's own for its slopes, within 0 .. width - 1. False when none do.
    bool HeightSpanOf(int32_t y, int32_t width, int32_t* x0, int32_t* x1) const
    {
        int32_t first = 0, last = -1;
        *x0 = width;
        *x1 = -1;
        for (int32_t row = y - 1; row <= y + 1; ++row) {
            if (!SpanOf(row, &first, &last))
                continue;
            const int32_t reach = row == y ? 1 : 0;
            *x0 = std::min(*x0, std::max(first - reach, 0));
            *x1 = std::max(*x1, std::min(last + reach, width - 1));
        }
        return *x0 <= *x1;
    }
};

// False when nothing is to be rendered.
bool FindArea(const CCanvas& canvas, int32_t whole, RenderArea* area)
{
    const int32_t width = canvas.GetWidth(), height = canvas.GetHeight();
    if (whole) {
        *area = RenderArea{0, height - 1, 0, width - 1};
        return true;
    }
    area->rowFirst = std::max(canvas.GetDirtyRowFirst(), 0);
    area->rowLast = std::min(canvas.GetDirtyRowLast(), height - 1);
    area->colFirst = std::max(canvas.GetDirtyColFirst(), 0);
    area->colLast = std::min(canvas.GetDirtyColLast(), width - 1);
    area->rowMinX = canvas.GetRowMinX();
    area->rowMaxX = canvas.GetRowMaxX();
    area->rowCount = canvas.GetDirtyRowCount();
    return area->rowFirst <= area->rowLast && area->colFirst <= area->colLast && area->rowMinX;
}

inline CPixel CheckerAt(int32_t x, int32_t y, int32_t width, int32_t height)
{
    return (((x + width / 2) ^ (y + height / 2)) & 8) ? kCheckerLight : kCheckerDark;
}

// Pixels x0..x1 of row y of the checkerboard, a square's run of 8 pixels at a time.
void FillCheckerRow(CPixel* row, int32_t x0, int32_t x1, int32_t y, int32_t width, int32_t height)
{
    for (int32_t x = x0; x <= x1;) {
        const int32_t end = std::min(x1 + 1, (((x + width / 2) | 7) + 1) - width / 2);
        std::fill(row + x, row + end, CheckerAt(x, y, width, height));
        x = end;
    }
}

// The layers taking part: every visible one of opacity above 0, or the one at `layerIndex`;
// none of another size than the canvas. Their count goes to `count`; null without memory.
std::unique_ptr<LayerPass[]> MakeLayerPasses(CCanvas& canvas, int32_t layerIndex, int32_t* count)
{
    const auto takesPart = [&](int32_t i) {
        const CLayer* layer = canvas.GetLayer(i);
        if (!layer || layer->GetWidth() != canvas.GetWidth() || layer->GetHeight() != canvas.GetHeight())
            return false;
        return layerIndex >= 0 ? i == layerIndex : layer->GetVisible() != 0 && layer->GetOpacity() > 0.0f;
    };
    *count = 0;
    for (int32_t i = 0; i < canvas.GetLayerCount(); ++i)
        *count += takesPart(i) ? 1 : 0;
    std::unique_ptr<LayerPass[]> passes(new (std::nothrow) LayerPass[size_t(std::max(*count, 1))]);
    if (!passes)
        return passes;
    int32_t n = 0;
    for (int32_t i = 0; i < canvas.GetLayerCount(); ++i) {
        if (!takesPart(i))
            continue;
        CLayer* layer = canvas.GetLayer(i);
        LayerPass& pass = passes[size_t(n++)];
        SetLayerRenderValues(&pass.values, *layer);
        pass.cells.emplace(layer->GetCellMap());
        if (pass.cells->IsValid()) {
            pass.values.cells = pass.cells->Row(0);
            pass.values.cellRowBytes = pass.cells->GetRowBytes();
        }
        pass.grain.emplace(canvas.GetGrainImageFor(i));
        if (pass.grain->IsLocked() && !pass.grain->IsEmpty()) {
            pass.values.grain = pass.grain->Bytes(0);
            pass.values.grainRowBytes = pass.grain->GetRowBytes();
            pass.values.grainWidth = pass.grain->GetWidth();
            pass.values.grainHeight = pass.grain->GetHeight();
        }
    }
    return passes;
}

// The columns after which bare paper's heights and colours come again: the least common multiple
// of the checkerboard's 16 and the widths of the grains the layers read one column a cell; 0
// where a grain is read at other steps or the period passes what the row kernels remember.
int32_t LitRepeat(const LayerPass* passes, int32_t count)
{
    int64_t repeat = 16;
    for (int32_t i = 0; i < count; ++i) {
        const LayerRenderValues& values = passes[size_t(i)].values;
        if (values.pa == 0 || !values.grain)
            continue;
        if (values.step != 0x10000)
            return 0;
        repeat = std::lcm(repeat, int64_t(values.grainWidth));
        if (repeat > kMaxLitRepeat)
            return 0;
    }
    return int32_t(repeat);
}

// What every stripe of a render reads.
struct RenderJob {
    const CStandardRenderer& renderer;
    const RenderArea& area;
    const LayerPass* passes;
    int32_t passCount;
    const CImNav& pixels;
    int32_t width;
    int32_t height;
    bool transparent;
    int32_t repeat;
    void (*heights)(const LayerRenderValues&, int32_t, int32_t, int32_t, int32_t*, int32_t*);
    void (*colour)(const LayerRenderValues&, const GammaTables&, int32_t, int32_t, int32_t, uint32_t*, uint32_t*);
    void (*light)(const CStandardRenderer&, const LitRows&, int32_t, int32_t, uint32_t*, const uint32_t*);
    const GammaTables& gamma;
};

// Renders rows first..last with the work rows of one thread: rings of three rows of paint and
// of grain heights, then one row of shine entries 0x00SS00TT. A row is lit once the heights of
// the row below it exist: the loop starts two rows above the first, so that the rows around it
// have their heights.
void RenderStripe(const RenderJob& job, int32_t* work, int32_t first, int32_t last)
{
    const int32_t width = job.width;
    const auto paintRow = [&](int32_t row) { return work + (row % 3) * width; };
    const auto grainRow = [&](int32_t row) { return work + (3 + row % 3) * width; };
    auto* shine = reinterpret_cast<uint32_t*>(work + 6 * width);
    for (int32_t y = std::max(first - 2, -1); y <= last; ++y) {
        int32_t x0 = 0, x1 = -1;
        const bool lit = y >= first && job.area.SpanOf(y, &x0, &x1);
        CPixel* row = lit ? job.pixels.Pixels(y) : nullptr;
        if (lit) {
            if (job.transparent)
                std::fill(row + x0, row + x1 + 1, 0u);
            else
                FillCheckerRow(row, x0, x1, y, width, job.height);
            std::fill(shine + x0, shine + x1 + 1, 0u);
        }
        const int32_t next = y + 1;
        int32_t h0 = 0, h1 = -1;
        if (next < job.height && job.area.HeightSpanOf(next, width, &h0, &h1)) {
            int32_t* paint = paintRow(next);
            int32_t* grain = grainRow(next);
            std::fill(paint + h0, paint + h1 + 1, 0);
            std::fill(grain + h0, grain + h1 + 1, 0);
            for (int32_t i = 0; i < job.passCount; ++i)
                job.heights(job.passes[size_t(i)].values, next, h0, h1, paint, grain);
        }
        if (!lit)
            continue;
        for (int32_t i = 0; i < job.passCount; ++i)
            job.colour(job.passes[size_t(i)].values, job.gamma, y, x0, x1, row, shine);
        LitRows rows;
        rows.width = width;
        rows.repeat = job.repeat;
        rows.paint = paintRow(y);
        rows.grain = grainRow(y);
        if (y > 0) {
            rows.paintAbove = paintRow(y - 1);
            rows.grainAbove = grainRow(y - 1);
        }
        if (next < job.height) {
            rows.paintBelow = paintRow(next);
            rows.grainBelow = grainRow(next);
        }
        job.light(job.renderer, rows, x0, x1, row, shine);
    }
}

}  // namespace

SurfaceNormal ComputeSurfaceNormal(double dx, double dy)
{
    if (dx == 0.0 && dy == 0.0)
        return SurfaceNormal{};
    const double r = 1.0 / std::sqrt(dx * dx + dy * dy + kReliefScaleSquared);
    return SurfaceNormal{float(dx * r), float(dy * r), float(-kReliefScale * r)};
}

bool RunsRenderKernel(RenderKernel kernel)
{
#if defined(__x86_64__)
    // The check covers the system's saving of the wide registers too.
    return kernel != RenderKernel::kWide || __builtin_cpu_supports("avx2");
#else
    return kernel != RenderKernel::kWide;
#endif
}

RenderKernel FastestRenderKernel()
{
    return RunsRenderKernel(RenderKernel::kWide) ? RenderKernel::kWide : RenderKernel::kRows;
}

CStandardRenderer::CStandardRenderer() = default;

CStandardRenderer::~CStandardRenderer() { ReleaseHeldImage(); }

void CStandardRenderer::ReleaseHeldImage()
{
    if (m_ownsHeldImage)
        delete m_heldImage;
    m_heldImage = nullptr;
}

tResult CStandardRenderer::ResetLights()
{
    m_lights.RemoveAll();
    CLight key;
    key.colour = 0xFFFFFFFFu;
    key.SetDirection(-50.0f, 50.0f, 65.0f);
    key.exponent = 208;
    key.level = 144;
    key.exponentF = 208.0f;
    key.scale = 36.0f;
    TK_TRY(m_lights.Add(key));
    CLight fill;
    fill.colour = 0xB0FFFFFFu;
    fill.SetDirection(40.0f, 0.0f, 20.0f);
    fill.exponent = 255;
    fill.level = 88;
    fill.exponentF = 255.0f;
    fill.scale = 22.0f;
    TK_TRY(m_lights.Add(fill));
    ReleaseHeldImage();
    m_heldImage = GetPooledImage8(kImgRendererTexture, nullptr, nullptr);
    m_ownsHeldImage = 0;
    return kResOk;
}

uint32_t CStandardRenderer::ShadeCell(const SurfaceNormal& n, uint32_t colour, int32_t shine) const
{
    if ((colour >> 24) == 0)
        return 0;
    const uint32_t r = (colour >> 16) & 255, g = (colour >> 8) & 255, b = colour & 255;
    uint32_t red = 0, green = 0, blue = 0;
    for (const CLight& light : m_lights) {
        if (shine != 0 && light.level != 0) {
            const float h = light.half[0] * n.x - light.half[1] * n.y - light.half[2] * n.z;
            float p = 0.0f;
            if (h > 0.0f) {
                const float k = light.exponentF;
                p = h / (k - k * h + h) * light.scale;
            }
            // nearbyint rounds to nearest, ties to even, in the default rounding mode.
            const float q = std::nearbyint(float(shine + 1) * p);
            if (q > 0.0f) {
                const uint32_t weight = uint32_t(q);
                red += (r + 768) * weight;
                green += (g + 768) * weight;
                blue += (b + 768) * weight;
            }
        }
        float d = (light.direction[0] * n.x - light.direction[1] * n.y - light.direction[2] * n.z) *
                  float(light.colour >> 24);
        if (d < 0.0f)
            d = 0.0f;
        const uint32_t w = uint32_t(std::nearbyint(double(d) * 256.0));
        red += w * r;
        green += w * g;
        blue += w * b;
    }
    return SpillChannels(colour, red, green, blue);
}

tResult CStandardRenderer::FitWorkRows(int32_t width, int32_t* threads)
{
    if (m_workWidth != width)
        m_workRows.clear();
    m_workWidth = width;
    while (int32_t(m_workRows.size()) < *threads) {
        std::unique_ptr<int32_t[]> rows(new (std::nothrow) int32_t[size_t(width) * kWorkRowsPerThread]());
        if (!rows)
            break;
        m_workRows.push_back(std::move(rows));
    }
    *threads = std::min(*threads, int32_t(m_workRows.size()));
    return m_workRows.empty() ? kResNoMemory : kResOk;
}

uint64_t CStandardRenderer::WorkRowBytes(int32_t width)
{
    return width > 0 ? uint64_t(width) * kWorkRowsPerThread * 4 : 0;
}

tResult CStandardRenderer::RenderLayers(CImage* target, CCanvas* canvas, int32_t whole, int32_t layerIndex)
{
    if (m_suspended)
        return kResOk;
    if (!target || !canvas)
        return kResBadParam;
    const int32_t width = canvas->GetWidth(), height = canvas->GetHeight();
    if (target->GetWidth() != width || target->GetHeight() != height)
        return kResBadParam;
    if (width < 1 || height < 1)
        return kResOk;
    RenderArea area;
    if (!FindArea(*canvas, whole, &area))
        return kResOk;
    int32_t passCount = 0;
    const std::unique_ptr<LayerPass[]> passes = MakeLayerPasses(*canvas, layerIndex, &passCount);
    if (!passes)
        return kResNoMemory;
    for (int32_t i = 0; i < passCount; ++i)
        if (!passes[size_t(i)].values.cells)
            return kResNoMemory;
    const int64_t cells = int64_t(area.rowLast - area.rowFirst + 1) * (area.colLast - area.colFirst + 1);
    const bool large = cells >= m_parallelCells;
    int32_t threads = large ? StripeThreadCount() : 1;
    TK_TRY(FitWorkRows(width, &threads));

    CImNav pixels(target);
    if (!pixels.IsLocked())
        return kResNoMemory;
    if (CImage* half = canvas->GetHalfImageA()) {
        const tCRect under{area.colFirst / 2 - 3, area.rowFirst / 2 - 3, area.colLast / 2 + 5, area.rowLast / 2 + 5};
        CImNav halfNav(half, under);
        if (!halfNav.IsLocked())
            return kResNoMemory;
        halfNav.Fill(0xFF000000u);
    }

    RenderJob job{*this, area, passes.get(), passCount, pixels, width, height, layerIndex != -1,
                  LitRepeat(passes.get(), passCount), RenderRows::LayerHeightsReference, RenderRows::LayerColourReference, RenderRows::LightRowReference,
                  GetGammaTables()};
    // A kernel this processor does not run gives way to the SSE2 one.
    const RenderKernel kernel = RunsRenderKernel(m_kernel) ? m_kernel : RenderKernel::kRows;
    if (kernel == RenderKernel::kRows) {
        job.heights = RenderRows::LayerHeightsFast;
        job.colour = RenderRows::LayerColourFast;
        job.light = RenderRows::LightRowFast;
    } else if (kernel == RenderKernel::kWide) {
        job.heights = RenderRows::LayerHeightsWide;
        job.colour = RenderRows::LayerColourWide;
        job.light = RenderRows::LightRowWide;
    }
    // A small render goes in one stripe. A large one goes in stripes, each of which works out
    // the heights of the two rows above it again, shared among the threads; between its stripes
    // the interface thread lets the application answer the display.
    const int32_t stripeRows = large ? kStripeRows : area.rowLast - area.rowFirst + 1;
    RunRowStripes(
        area.rowFirst, area.rowLast, stripeRows, threads,
        [&](int32_t thread, int32_t first, int32_t last) { RenderStripe(job, m_workRows[size_t(thread)].get(), first, last); },
        tCProgress::KeepAnswering);
    return kResOk;
}
