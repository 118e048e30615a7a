/*
 * Replays recorded pen samples through a painting tool onto a one-layer canvas and keeps track of
 * what the replay did. SetUp must run before anything else. It prepares the tool, builds a canvas
 * that records every update rectangle, gives the layer a tiling noise grain and optional starting
 * paint, and sizes the undo store. Run walks the samples in order and moves the virtual clock to
 * each one. A run of samples with pressure goes to Stroke, which brackets BeginStroke,
 * ContinueStroke and EndStroke inside one undo step; the other samples only turn the nib.
 * HashCells and CopyCells reduce the resulting cells to one number for comparison.
 */
#include "bench/StrokeReplay.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>

#include "paint/engine/CPaintCellNav.h"
#include "paint/engine/ImageToCells.h"
#include "paint/engine/PressureCurves.h"
#include "paint/engine/StrokeContext.h"
#include "paint/tools/ToolFactory.h"
#include "paint/tools/ToolMessages.h"
#include "platform/Kernel.h"
#include "platform/KernelClock.h"
#include "toolkit/core/tCMemFile.h"
#include "toolkit/imaging/CImNav.h"
#include "toolkit/imaging/ImageCodecs.h"
#include "toolkit/imaging/ValueNoise.h"
#include "toolkit/widgets/CRegion.h"

namespace {

constexpr int32_t kGrainSide = 128;
constexpr uint32_t kGrainSeed = 0x5EED;

// A paper grain of fractal value noise around the middle grey, blended across its borders so
// that it tiles without seams.
CImage8* MakePaperGrain()
{
    auto* grain = new CImage8(kGrainSide, kGrainSide);
    CImNav8 nav(grain);
    // Each grain cell samples the noise at its coordinates shifted left by 13 bits, so
    // neighbouring cells sit 8192 units apart in the noise's input.
    const auto noise = [](int32_t x, int32_t y) { return double(FractalValueNoise(&kGrainSeed, x << 13, y << 13)); };
    for (int32_t y = 0; y < kGrainSide; ++y)
        for (int32_t x = 0; x < kGrainSide; ++x) {
            const double fx = double(x) / kGrainSide, fy = double(y) / kGrainSide;
            // The same cell one whole tile to the left and one whole tile up, read for the seam
            // blend.
            const int32_t wx = x - kGrainSide, wy = y - kGrainSide;
            // A bilinear blend whose four weights sum to 1. At x = 0 only noise(0, y) counts. At x
            // = 127 nearly all the weight is on noise(-1, y), the neighbour of noise(0, y), so the
            // right edge runs on into the left edge when tiled.
            const double n = noise(x, y) * (1 - fx) * (1 - fy) + noise(wx, y) * fx * (1 - fy) +
                             noise(x, wy) * (1 - fx) * fy + noise(wx, wy) * fx * fy;
            // Blended values above or below 33700 lighten or darken the middle grey by one level
            // per 600 units, clamped to the byte range.
            nav.Bytes(y)[x] = uint8_t(std::clamp(128.0 + (n - 33700.0) / 600.0, 0.0, 255.0));
        }
    // The caller owns the image; SetUp passes it straight to the layer's SetGrainImage.
    return grain;
}

// Diagonal bands: wet red paint, dry blue paint and bare paper in turn.
void PaintBackground(CPaintCellMap& map)
{
    CPaintCellNav nav(map);
    for (int32_t y = 0; y < nav.GetHeight(); ++y) {
        PaintCell* row = nav.Cells(y);
        for (int32_t x = 0; x < nav.GetWidth(); ++x) {
            // Bands 24 cells wide along x + y. For example, x = 30, y = 20 gives 50 / 24 = 2, band
            // 2, and that cell keeps what the new layer already held.
            const int32_t band = ((x + y) / 24) % 3;
            if (band == 0)
                row[x] = {0xFFB02818u, 400, 65535, 120, 30};
            else if (band == 1)
                row[x] = {0xC0183CA0u, 150, 0, 40, 200};
        }
    }
}

constexpr int32_t kPictureSide = 512;
constexpr int32_t kPatchShift = 5;
constexpr uint32_t kPictureSeed = 0xC0105;
// Imported pictures become paint at least this thick.
constexpr int32_t kImportThickness = 60;

}  // namespace

// A canvas that appends each rectangle passed to UpdateRect to the owning replay's vector, then
// lets the base canvas render and invalidate as usual.
class CStrokeReplay::CRecordingCanvas : public CCanvas {
public:
    explicit CRecordingCanvas(std::vector<tCRect>* rects) : m_rects(rects) {}

    tResult UpdateRect(const tCRect& inclusiveCells, uint32_t present) override
    {
        m_rects->push_back(inclusiveCells);
        return CCanvas::UpdateRect(inclusiveCells, present);
    }

private:
    std::vector<tCRect>* m_rects;
};

std::unique_ptr<CImage> MakeReplayPicture()
{
    auto picture = std::make_unique<CImage>(kPictureSide, kPictureSide);
    CImNav nav(picture.get());
    for (int32_t y = 0; y < kPictureSide; ++y) {
        CPixel* row = nav.Pixels(y);
        for (int32_t x = 0; x < kPictureSide; ++x) {
            // Both hashes are constant over each 32 x 32 patch (shift 5). For example, pixel (70,
            // 10) falls in patch (2, 0).
            const uint32_t a = LatticeHash(kPictureSeed, x >> kPatchShift, y >> kPatchShift);
            const uint32_t b = LatticeHash(kPictureSeed + 1, x >> kPatchShift, y >> kPatchShift);
            // (x + y) & 255 halved runs 0..127, so shade runs 128..255, rising along each diagonal
            // and wrapping every 256 steps of x + y.
            const uint32_t shade = 128 + uint32_t((x + y) & 255) / 2;
            // Red comes from the low byte of a and blue from the low byte of b, each scaled by
            // shade / 256.
            const uint32_t red = ((a & 255) * shade) >> 8, green = ((a >> 8) * shade) >> 8,
                           blue = ((b & 255) * shade) >> 8;
            // Fully opaque: alpha in the top byte, then red, green and blue.
            row[x] = 0xFF000000u | red << 16 | green << 8 | blue;
        }
    }
    return picture;
}

uint64_t HashCells(const std::vector<PaintCell>& cells)
{
    // The 64-bit FNV offset basis; the loop xors each byte in before multiplying by the FNV prime,
    // which is the FNV-1a order.
    uint64_t hash = 14695981039346656037ull;
    const auto* bytes = reinterpret_cast<const uint8_t*>(cells.data());
    // Hashes the raw bytes, so the result depends on PaintCell's in-memory layout as well as its
    // field values.
    for (size_t i = 0; i < cells.size() * sizeof(PaintCell); ++i)
        hash = (hash ^ bytes[i]) * 1099511628211ull;
    return hash;
}

std::vector<PaintCell> CopyCells(CPaintCellMap& map)
{
    CPaintCellNav nav(map);
    std::vector<PaintCell> cells;
    for (int32_t y = 0; y < nav.GetHeight(); ++y)
        cells.insert(cells.end(), nav.Cells(y), nav.Cells(y) + nav.GetWidth());
    return cells;
}

std::unique_ptr<CToolBase> MakeReplayTool(uint32_t id)
{
    std::unique_ptr<CToolBase> tool = MakeToolById(id);
    // Only a tool that was made is invalidated; an unknown id passes null through.
    if (tool)
        tool->Invalidate();
    return tool;
}

// Only the tool is made here. GetCanvas, GetCells, Run and ReplaceTool need SetUp to have built
// the canvas first.
CStrokeReplay::CStrokeReplay(const ReplayOptions& options, std::unique_ptr<CToolBase> tool)
    : m_options(options), m_tool(tool ? std::move(tool) : MakeReplayTool(options.toolId))
{
}

CStrokeReplay::~CStrokeReplay() = default;

CCanvas& CStrokeReplay::GetCanvas() { return *m_canvas; }

CPaintCellMap& CStrokeReplay::GetCells() { return m_canvas->GetLayer(0)->GetCellMap(); }

// CCanvas::GetRenderer asks the host, so the canvas lights the composite on UpdateRect only when
// options.render is set.
CStandardRenderer* CStrokeReplay::GetRenderer() { return m_options.render ? &m_renderer : nullptr; }

tResult CStrokeReplay::SetUp()
{
    if (!m_tool)
        return kResCreateFailed;
    // The tool gets the shell services and its size before the canvas ever sees it.
    PrepareTool();
    m_canvas = std::make_unique<CRecordingCanvas>(&m_updatedRects);
    // The host connects the canvas's undo calls to m_undo and its renderer requests to
    // GetRenderer.
    m_canvas->SetHost(this);
    m_canvas->SetCurrentTool(m_tool.get());
    TK_TRY(m_canvas->Initialise());
    // Must come before InsertNewLayer, because a new layer takes the canvas's current width and
    // height.
    TK_TRY(m_canvas->SetCanvasSize(m_options.width, m_options.height));
    TK_TRY(m_canvas->SetZoom(1.0f, 0));
    TK_TRY(m_canvas->InsertNewLayer(0));
    m_canvas->GetLayer(0)->SetGrainImage(MakePaperGrain());
    if (m_options.background)
        PaintBackground(GetCells());
    if (m_options.wetPicture) {
        const std::unique_ptr<CImage> picture = MakeReplayPicture();
        CImNav source(picture.get());
        CPaintCellNav cells(GetCells());
        TK_TRY(TileImageToCellColours(cells, source, 0));
        // The navigator lets go of the map before the layer converts its cells to paint.
        cells.Detach();
        TK_TRY(m_canvas->GetLayer(0)->ConvertToPaint(kImportThickness));
    }
    TK_TRY(m_renderer.ResetLights());
    // The undo store covers the same size as the canvas; its result is SetUp's result.
    return m_undo.Initialise(m_options.width, m_options.height);
}

void CStrokeReplay::PrepareTool()
{
    m_tool->SetShellServices(this);
    m_tool->SetSize(m_options.toolSize);
}

tResult CStrokeReplay::ReplaceTool(std::unique_ptr<CToolBase> tool)
{
    if (!tool || !m_canvas)
        return kResCreateFailed;
    // The canvas is pointed at the new tool before the move assignment destroys the old one, so
    // the canvas never holds a destroyed tool.
    m_canvas->SetCurrentTool(tool.get());
    m_tool = std::move(tool);
    PrepareTool();
    return kResOk;
}

CPenSample CStrokeReplay::PenAt(const tRecordedSample& sample, float pressure)
{
    CPenSample pen;
    // Only positions are scaled; tilt passes through unchanged.
    pen.x = float(sample.x * m_options.scale);
    pen.y = float(sample.y * m_options.scale);
    pen.pressure = pressure;
    pen.tiltA = float(sample.tiltA);
    pen.tiltB = float(sample.tiltB);
    pen.pen = 1;
    return pen;
}

void CStrokeReplay::AdvanceClockTo(double milliseconds)
{
    // Sample times are relative to m_clockBase, which Run sets; negative times count as 0.
    const uint32_t target = m_clockBase + uint32_t(std::max(milliseconds, 0.0));
    const uint32_t now = w32::timeGetTime();
    // The signed difference copes with the clock wrapping and only ever moves the clock forward.
    // For example, with a base of 1000, a sample at 250 ms and a current time of 1100, the clock
    // advances 150.
    if (int32_t(target - now) > 0)
        w32::kernel::AdvanceVirtualClock(target - now);
}

void CStrokeReplay::NoteSample(const CPenSample& sample, const CPenSample* previous)
{
    const int32_t x = int32_t(std::floor(sample.x)), y = int32_t(std::floor(sample.y));
    // m_sampleBox starts empty ({0, 0, -1, -1}), so the first sample seeds it before the min/max
    // growth.
    if (m_sampleBox.right < m_sampleBox.left)
        m_sampleBox = {x, y, x, y};
    m_sampleBox = {std::min(m_sampleBox.left, x), std::min(m_sampleBox.top, y), std::max(m_sampleBox.right, x),
                   std::max(m_sampleBox.bottom, y)};
    // Pressure above 1 is capped before the nib width is asked for.
    m_widestNib = std::max(m_widestNib, m_tool->GetNibWidth(std::min(sample.pressure, 1.0f)));
    // A step is measured only between two samples of the same stroke.
    if (previous)
        m_longestStep = std::max(m_longestStep, std::hypot(sample.x - previous->x, sample.y - previous->y));
}

tResult CStrokeReplay::Run(const std::vector<tRecordedSample>& samples, std::vector<double>* continueSeconds)
{
    m_clockBase = w32::timeGetTime();
    size_t i = 0;
    while (i < samples.size() && samples[i].milliseconds <= m_options.untilMs) {
        AdvanceClockTo(samples[i].milliseconds);
        // Stroke moves i past the stroke and its release itself, so the loop must not increment i
        // here.
        if (samples[i].pressure > 0.0) {
            TK_TRY(Stroke(samples, &i, continueSeconds));
            continue;
        }
        // Samples without pressure between strokes turn the nib at pressure 0.
        TK_TRY(m_tool->UpdateNibDirection(*m_canvas, PenAt(samples[i], 0.0f)));
        ++i;
    }
    return kResOk;
}

// One stroke from samples[*next] (the pen-down) to the first sample without pressure (the
// release), or to the end of the samples taken.
tResult CStrokeReplay::Stroke(const std::vector<tRecordedSample>& samples, size_t* next,
                              std::vector<double>* continueSeconds)
{
    const uint32_t id = m_tool->GetToolId();
    CLayer& layer = *m_canvas->GetLayer(0);
    CPaintCellNav cells(layer.GetCellMap());
    CImNav8 grain(m_canvas->GetGrainImageFor(0));
    // One context, built from layer 0's cells and the grain found for layer 0, serves the whole
    // stroke.
    const StrokeContext context = MakeStrokeContext(&cells, &grain, layer);

    size_t i = *next;
    // The pen-down sample goes through the tool's pressure curve with flag 1; the later samples
    // use 0.
    CPenSample pen = PenAt(samples[i], ToolPressureCurve(id, float(samples[i].pressure), 1));
    NoteSample(pen, nullptr);
    // The undo step opens before BeginStroke so that every tile the tool saves falls inside it.
    TK_TRY(m_canvas->BeginUndoStep());
    // The canvas input starts every pencil stroke on the same side.
    if (id == kToolPencil)
        m_tool->SetToolFlag(0);
    tResult result = m_tool->BeginStroke(*m_canvas, context, pen);
    float lastPressure = pen.pressure;
    // The loop ends on a tool failure, at the end of the samples, past untilMs, or at the release
    // (the break), which leaves i on the release sample.
    for (++i; result == kResOk && i < samples.size() && samples[i].milliseconds <= m_options.untilMs; ++i) {
        AdvanceClockTo(samples[i].milliseconds);
        if (samples[i].pressure <= 0.0)
            break;
        const CPenSample previous = pen;
        pen = PenAt(samples[i], ToolPressureCurve(id, float(samples[i].pressure), 0));
        NoteSample(pen, &previous);
        lastPressure = pen.pressure;
        const auto start = std::chrono::steady_clock::now();
        result = m_tool->ContinueStroke(*m_canvas, context, pen, 1);
        // Only ContinueStroke is timed, together with any render it triggers through UpdateRect.
        if (continueSeconds)
            continueSeconds->push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    if (result == kResOk) {
        const CPenSample previous = pen;
        // The release sample gives the position when one exists; otherwise the last stroke
        // position stays. Either way the pressure is the last stroke pressure, not the release's
        // 0.
        if (i < samples.size())
            pen = PenAt(samples[i], lastPressure);
        pen.pressure = lastPressure;
        NoteSample(pen, &previous);
        result = m_tool->EndStroke(*m_canvas, context, pen);
    }
    // The step is always closed, even after a tool failure, and before either result is reported.
    const tResult ended = m_canvas->EndUndoStep();
    *next = i < samples.size() ? i + 1 : i;
    // Counted even when the tool failed; the tool's error is reported ahead of the undo error.
    ++m_strokes;
    TK_TRY(result);
    TK_TRY(ended);
    // A tool with the clean brush on is told the current paint colour again after every stroke.
    if (m_tool->GetCleanBrush())
        m_tool->OnMessage(kMsgColourChanged, 0, m_options.paintColour, 0, kMsgApply);
    return kResOk;
}

tResult CStrokeReplay::UndoAll(int32_t* steps)
{
    *steps = 0;
    for (;;) {
        UndoStepHeader header;
        tCStream* stream = nullptr;
        const tResult read = m_undo.ReadStep(&header, &stream, true);
        // kResHandled from ReadStep means no steps are left, which counts as success.
        if (read == kResHandled)
            return kResOk;
        TK_TRY(read);
        CRegion region;
        // Each step's tiles are written back into layer 0's cells.
        TK_TRY(m_undo.ApplyTileStep(&region, GetCells(), true));
        ++*steps;
    }
}

tResult CStrokeReplay::WritePng(const std::string& path)
{
    // Uses m_renderer directly rather than GetRenderer, so the composite is lit whatever
    // options.render says.
    TK_TRY(m_renderer.RenderLayers(m_canvas->GetComposite(), m_canvas.get(), 1, -1));
    tCMemFile png;
    TK_TRY(EncodeImageStream(&png, m_canvas->GetComposite(), kImageFormatPng));
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(png.GetData()), png.GetSize());
    // A file that could not be opened or fully written gives kResFileIO.
    return file.good() ? kResOk : kResFileIO;
}
