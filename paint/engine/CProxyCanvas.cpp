/*
 * Drives a preview canvas that shows what the current tool paints. AttachView sets up a project of
 * the widget's size and installs RenderPreview, which draws the rendered composite into the widget
 * through the widget's image as a mask. DrawSampleStroke and DrawCrayonSample first lay start
 * content into layer 0, chosen by tool id. They then run a scripted stroke through the tool's
 * BeginStroke, ContinueStroke and EndStroke under a temporary paint colour, and re-render. Tool
 * settings and the user's colour are saved before each stroke and put back after it, and the undo
 * hooks do nothing.
 */
#include "paint/engine/CProxyCanvas.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "paint/engine/CPaintCellNav.h"
#include "paint/engine/CProjectInfo.h"
#include "paint/engine/CStandardRenderer.h"
#include "paint/engine/CanvasMessages.h"
#include "paint/engine/ICanvasHost.h"
#include "paint/engine/ICanvasTool.h"
#include "paint/engine/IShellServices.h"
#include "paint/engine/PaintCell.h"
#include "paint/engine/StrokeContext.h"
#include "toolkit/core/CAppBase.h"
#include "toolkit/core/CPenSample.h"
#include "toolkit/core/PenSettings.h"
#include "toolkit/imaging/CImNav.h"
#include "toolkit/imaging/PixelCopy.h"
#include "toolkit/widgets/CImWidget.h"
#include "toolkit/widgets/CUpdateFreezeGuard.h"
#include "toolkit/widgets/CWidget.h"
#include "toolkit/widgets/IWidgetRoot.h"

namespace {

// Tool ids that choose the sample's start content and stroke path; any other id gets a cleared
// layer and the default stroke.
constexpr uint32_t kProxyOilBrushId = 4900;
constexpr uint32_t kProxyPencilId = 4901;
constexpr uint32_t kCrayonId = 4902;
constexpr uint32_t kPaletteKnifeId = 4905;
constexpr uint32_t kEraserId = 4906;
constexpr uint32_t kSmudgeId = 4907;
// OnMessage answers this message by re-rendering the preview.
constexpr uint32_t kMsgRenderPreview = 0xFF001001u;

// A translucent dark coat for the eraser to clear.
constexpr uint32_t kEraserCoat = 0x6E242A3Cu;
// The colour of every sample stroke except the pencil's, which paints kPencilColour.
constexpr uint32_t kSampleColour = 0xFF6070A0u;
constexpr uint32_t kPencilColour = 0xFF000000u;
// Rows of the wet ridge laid down for the palette knife and smudge samples.
constexpr int32_t kRidgeRows = 30;

// Where the stroke stands (k / 100 of the way) and the share of the base pressure at each point.
struct StrokePoint {
    int32_t k;
    float share;
};
// Full pressure for the first fifth of the stroke, then tapering to a tenth at its end.
constexpr StrokePoint kContinuePoints[] = {{3, 1.0f},   {7, 1.0f},   {15, 1.0f},  {20, 1.0f},  {50, 0.8f},
                                           {77, 0.6f},  {94, 0.4f},  {98, 0.25f}, {100, 0.1f}};
// The first continue points that keep the palette knife's x.
constexpr int32_t kStraightPoints = 4;
// The end sample lies 2% past the end point, at t = 1.02 along the line.
constexpr int32_t kEndK = 102;

// Gives the controller the sample's colour and value while it lives and the user's back when it
// ends, telling the sample's tool each time. The colour panes hear nothing of it: they would take
// the sample's colour and the user's again as new colours and lose the hue the user picked.
class CColourRestore {
public:
    // The user's colour is saved only when services exist; the tool is told of the change either
    // way.
    CColourRestore(IShellServices* services, uint32_t colour, float value, ICanvasTool& tool)
        : m_services(services), m_tool(tool)
    {
        if (m_services) {
            m_savedColour = m_services->GetPaintColour();
            m_savedValue = m_services->GetPaintValue();
            m_services->SetPaintColour(colour, value);
        }
        m_tool.ColourChanged();
    }
    // Runs on every exit from the sample scope, failed strokes included.
    ~CColourRestore()
    {
        if (m_services)
            m_services->SetPaintColour(m_savedColour, m_savedValue);
        m_tool.ColourChanged();
    }
    CColourRestore(const CColourRestore&) = delete;
    CColourRestore& operator=(const CColourRestore&) = delete;

private:
    IShellServices* m_services;
    ICanvasTool& m_tool;
    uint32_t m_savedColour = 0;
    float m_savedValue = 0.0f;
};

// The sample stroke's pressure before its share at each point, from the tool's common property.
float SampleBase(float commonProperty) { return std::min(1.5f * commonProperty, 1.0f) + 0.2f; }

// Holds the presents of the root the widget lies in.
IWidgetRoot* RootOf(CWidget* widget)
{
    // A null widget or a null root gives null.
    CWidget* root = widget ? widget->GetRoot() : nullptr;
    return root ? root->AsWidgetRoot() : nullptr;
}

}  // namespace

// Clears width cells in each row, stepping rowCells cells per row, then lays the tool's start
// content. The eraser gets a full translucent coat, the knife and smudge a ridge, and any other
// tool nothing more.
void FillSampleStart(PaintCell* cells, int32_t width, int32_t height, int64_t rowCells, uint32_t toolId)
{
    for (int32_t y = 0; y < height; ++y)
        std::fill(cells + y * rowCells, cells + y * rowCells + width, PaintCell{});
    if (toolId == kEraserId) {
        for (int32_t y = 0; y < height; ++y)
            std::fill(cells + y * rowCells, cells + y * rowCells + width, PaintCell{kEraserCoat, 0, 0, 0, 0});
        return;
    }
    if (toolId != kPaletteKnifeId && toolId != kSmudgeId)
        return;
    // A wet ridge, thickest at row 15, over the rows the canvas has.
    for (int32_t y = 0; y < std::min(height, kRidgeRows); ++y) {
        // round(16·sin(π·y/30)) gives 0 at row 0, 8 at row 5 and 16 at row 15.
        const auto thickness = uint16_t(std::lround(16.0 * std::sin(std::numbers::pi * y / kRidgeRows)));
        std::fill(cells + y * rowCells, cells + y * rowCells + width, PaintCell{kSampleColour, thickness, 0xFFFF, 0xFF, 0});
    }
}

// OnMessage tests for id 1 before taking or dropping the current tool.
CProxyCanvas::CProxyCanvas() { SetId(1); }

// Sample strokes keep no undo: these hooks only report success.
tResult CProxyCanvas::SaveUndoTiles(const StrokeContext&, const tCRect&) { return kResOk; }
tResult CProxyCanvas::BeginUndoStep() { return kResOk; }
tResult CProxyCanvas::EndUndoStep() { return kResOk; }

// Renders all layers into the composite and invalidates the view. Without a composite or renderer
// it does nothing and succeeds.
tResult CProxyCanvas::RenderWhole()
{
    CStandardRenderer* renderer = GetRenderer();
    if (!GetComposite() || !renderer)
        return kResOk;
    TK_TRY(renderer->RenderLayers(GetComposite(), this, 1, -1));
    return GetView() ? GetView()->Invalidate(0) : kResOk;
}

tResult CProxyCanvas::AttachView(CWidget* widget)
{
    if (!widget)
        return kResBadParam;
    // The project takes the widget's size, and RenderPreview relies on this when it copies
    // composite pixels at the widget's own coordinates.
    CProjectInfo project(widget->GetWidth(), widget->GetHeight(), tCString(), tCString(), nullptr);
    TK_TRY(SetUpProject(&project));
    BindView(widget);
    widget->SetRenderProc(RenderPreview, ToMsgArg(this));
    return RenderWhole();
}

tResult CProxyCanvas::OnMessage(uint32_t message, tMsgArg, tMsgArg b, tMsgArg, uint32_t apply)
{
    switch (message) {
    case kMsgNewProject:
        // A failed set-up is reported to the application, if there is one, and its result is
        // returned.
        if (const tResult result = SetUpProject(FromMsgArg<CProjectInfo>(b)); result != kResOk) {
            // The failure is the answer, whatever the report itself answers.
            if (CAppBase* application = GetApplication())
                (void)application->ReportError(result, tCString(u"CProxyCanvas Failed to set up a new project."));
            return result;
        }
        return kResOk;
    case kMsgTakeCurrentTool:
        // Only the canvas with id 1 follows the host's current tool.
        if (GetId() == 1)
            SetCurrentTool(GetHost() ? GetHost()->GetCurrentTool() : nullptr);
        return kResOk;
    case kMsgDropCurrentTool:
        if (GetId() == 1)
            SetCurrentTool(nullptr);
        return kResOk;
    case kMsgRenderPreview:
        return GetComposite() && GetView() ? RenderWhole() : kResOk;
    case kMsgRenderPainting:
        // Without apply nothing is rendered; with apply the request becomes a preview render.
        if (!apply)
            return kResOk;
        return OnMessage(kMsgRenderPreview, ToMsgArg(this), 0, 0, kMsgApply);
    case kMsgPaperColour: {
        // As the canvas reads it: the colour itself to apply, a pointer to report into.
        CLayer* layer = GetLayer(0);
        if (!layer)
            return kResOk;
        if (apply) {
            layer->SetPaperColour(uint32_t(b));
            return kResOk;
        }
        uint32_t* colour = FromMsgArg<uint32_t>(b);
        if (!colour)
            return kResBadParam;
        layer->GetPaperColour(colour);
        return kResOk;
    }
    default:
        return kResOk;
    }
}

// Lays the tool's start content into layer 0's cells. An empty map is left as it is.
tResult CProxyCanvas::FillStartingContent(uint32_t toolId)
{
    CLayer* layer = GetLayer(0);
    if (!layer)
        return kResOk;
    CPaintCellNav cells(layer->GetCellMap());
    if (!cells.IsValid())
        return kResNoMemory;
    // The row stride in cells comes from the row bytes, so each row starts where the map says.
    if (!cells.IsEmpty())
        FillSampleStart(cells.Cells(0), cells.GetWidth(), cells.GetHeight(), cells.GetRowBytes() / int32_t(sizeof(PaintCell)),
                        toolId);
    cells.Detach();
    return kResOk;
}

tResult CProxyCanvas::PrepareSample()
{
    if (!GetLayer(0))
        return kResOk;
    // With no current tool, id 0 leaves a cleared layer.
    TK_TRY(FillStartingContent(GetCurrentTool() ? GetCurrentTool()->GetToolId() : 0));
    MarkAllDirty();
    return GetComposite() && GetView() ? RenderWhole() : kResOk;
}

// Maps stroke pressure x through the user's mapped pressure t. Below 0.5, x is scaled by 1.5t +
// 0.25, between 0.25 and 1. From 0.5, x is doubled by t and capped at 1. Both forms give x at t =
// 0.5.
float CProxyCanvas::SampleResponse(float x)
{
    const tPenSettings settings = GetPenSettings();
    const float t = MappedPressure(settings.pressure, settings.response);
    if (t < 0.5f)
        return (1.5f * t + 0.25f) * x;
    return std::min(2.0f * t * x, 1.0f);
}

tResult CProxyCanvas::PaintSampleStroke(ICanvasTool& tool, tCFPoint start, tCFPoint end, float base, bool straightStart)
{
    CLayer* layer = GetLayer(0);
    if (!layer)
        return kResOk;
    CPaintCellNav cells(layer->GetCellMap());
    CImNav8 grain(GetGrainImageFor(0));
    if (!cells.IsValid() || !grain.IsLocked())
        return kResNoMemory;
    const StrokeContext context = MakeStrokeContext(&cells, &grain, *layer);
    // A sample at k/100 along the line, with pressure base × share passed through SampleResponse.
    // A straight sample keeps start.x and moves only in y.
    auto at = [&](int32_t k, float share, bool straight) {
        CPenSample sample;
        const float t = float(k) / 100.0f;
        sample.x = straight ? start.x : start.x + (end.x - start.x) * t;
        sample.y = start.y + (end.y - start.y) * t;
        sample.pressure = SampleResponse(base * share);
        return sample;
    };
    // The stroke begins at the start point, passes nine continue points, then ends. With
    // straightStart, the first four continue points (k 3 to 20) stay at start.x.
    TK_TRY(tool.BeginStroke(*this, context, at(0, 1.0f, false)));
    int32_t index = 0;
    float lastShare = 1.0f;
    for (const StrokePoint& point : kContinuePoints) {
        TK_TRY(tool.ContinueStroke(*this, context, at(point.k, point.share, straightStart && index < kStraightPoints), 0));
        lastShare = point.share;
        ++index;
    }
    // The end sample keeps the last point's share, 0.1.
    return tool.EndStroke(*this, context, at(kEndK, lastShare, false));
}

tResult CProxyCanvas::DrawSampleStroke()
{
    CLayer* layer = GetLayer(0);
    if (!layer)
        return kResOk;
    TK_TRY(PrepareSample());
    SetStrokeActive(0);
    ICanvasTool* tool = GetCurrentTool();
    if (!tool)
        return kResOk;
    const uint32_t id = tool->GetToolId();
    // The common property sets both the shell's pen pressure and the stroke's base through
    // SampleBase: 0.5 gives 0.95, and two thirds or more gives 1.2.
    const float v = tool->GetCommonProperty();
    const float base = SampleBase(v);
    tResult result = kResOk;
    {
        // The freeze spans the pressure change, the stroke and every restore.
        CUpdateFreezeGuard freeze(RootOf(GetView()));
        if (IShellServices* services = GetShellServices())
            services->SetPenPressure(ClampUnit(v));
        // Tool state the sample overrides. It is put back before the colour is restored, whether
        // or not the stroke succeeds.
        const uint32_t savedFlag = tool->GetToolFlag();
        const int32_t savedPosition = tool->GetStrokePosition();
        const uint32_t savedClean = tool->GetCleanBrush();
        const uint32_t savedCount = tool->GetStrokeCount();
        tool->SetToolFlag(id == kProxyPencilId ? 1 : 0);
        if (id == kProxyOilBrushId)
            tool->SetStrokePosition(0);
        tool->SetCleanBrush(1);
        tool->SetStrokeCount(0);
        {
            // The pencil paints black and the others kSampleColour, both with value 0. The user's
            // colour returns when this scope ends.
            CColourRestore colour(GetShellServices(), id == kProxyPencilId ? kPencilColour : kSampleColour, 0.0f, *tool);
            const bool knife = id == kPaletteKnifeId;
            // The knife runs from (40,0) to (30,120) with a straight start; others run from
            // (68,25) to (10,120). The result is held so the restores below run even on failure.
            result = PaintSampleStroke(*tool, knife ? tCFPoint{40, 0} : tCFPoint{68, 25},
                                       knife ? tCFPoint{30, 120} : tCFPoint{10, 120}, base, knife);
            tool->SetToolFlag(savedFlag);
            tool->SetStrokePosition(savedPosition);
            tool->SetCleanBrush(savedClean);
            tool->SetStrokeCount(savedCount);
        }
    }
    // Checked only after the freeze and colour scopes have closed.
    TK_TRY(result);
    MarkAllDirty();
    return RenderWhole();
}

tResult CProxyCanvas::DrawCrayonSample(tCFPoint start, CImage* target, uint32_t colour)
{
    if (!target)
        return kResBadParam;
    const CanvasToolFactory& factory = GetCanvasToolFactory();
    // A fresh crayon for each call, destroyed at the end on every path once it is made.
    ICanvasTool* crayon = factory.make ? factory.make(kCrayonId, GetShellServices()) : nullptr;
    if (!crayon)
        return kResCreateFailed;
    crayon->Invalidate();
    // Each sample starts from a blank layer: one canvas draws many thumbnails in turn, and a
    // stroke painted over the earlier ones would come out the heavier the later it is drawn.
    tResult result = FillStartingContent(kCrayonId);
    IShellServices* services = GetShellServices();
    if (result == kResOk) {
        // Keeps the user's paint value and swaps only the colour.
        CColourRestore restore(services, colour, services ? services->GetPaintValue() : 0.0f, *crayon);
        // Ends 58 pixels left of the start and 50 below the canvas bottom, so the stroke runs off
        // the canvas.
        result = PaintSampleStroke(*crayon, start, {start.x - 58.0f, float(GetHeight() + 50)},
                                   SampleBase(crayon->GetCommonProperty()), false);
    }
    // Each later step runs only while every earlier one succeeded.
    if (result == kResOk) {
        MarkAllDirty();
        CStandardRenderer* renderer = GetRenderer();
        if (GetComposite() && renderer)
            result = renderer->RenderLayers(GetComposite(), this, 1, -1);
    }
    if (result == kResOk)
        result = GetComposite() ? CopyImageToImage(target, GetComposite()) : kResBadParam;
    factory.destroy(crayon);
    return result;
}

tResult CProxyCanvas::UpdatePreviewRect(const tCRect& cells)
{
    CStandardRenderer* renderer = GetRenderer();
    if (GetComposite() && renderer)
        TK_TRY(renderer->RenderLayers(GetComposite(), this, 0, -1));
    if (!GetView())
        return kResOk;
    // Widened by one cell right and down, so the last row and column of the area are invalidated
    // too.
    const tCRect widened{cells.left, cells.top, cells.right + 1, cells.bottom + 1};
    return GetView()->InvalidateRectInBounds(&widened, 1);
}

tResult CProxyCanvas::RenderPreview(tMsgArg context, CWidget* widget, const tCRect* clip, CImage* target,
                                    uint32_t opacity)
{
    CProxyCanvas* canvas = FromMsgArg<CProxyCanvas>(context);
    if (!canvas || !widget || !clip || !target)
        return kResBadParam;
    CImage* composite = canvas->GetComposite();
    if (!composite)
        return widget->Draw(clip, target, opacity);
    // Only where the composite, the widget's picture and the target all have pixels.
    tCRect area = clip->Intersect({0, 0, composite->GetWidth(), composite->GetHeight()});
    // Only an image widget supplies a mask; any other widget gets the composite copied at full
    // strength.
    const auto* picture = dynamic_cast<CImWidget*>(widget);
    CImage* mask = picture ? picture->GetImage() : nullptr;
    if (mask)
        area = area.Intersect({0, 0, mask->GetWidth(), mask->GetHeight()});
    if (area.IsEmpty())
        return kResOk;
    CImNav out(target, area);
    CImNav source(composite, area);
    if (!out.IsLocked() || !source.IsLocked() || out.GetBytesPerPixel() != 4)
        return kResNoMemory;
    CImNav alpha(mask, area);
    if (mask && !alpha.IsLocked())
        return kResNoMemory;
    // The locked area in the target's own coordinates, with its origin removed; the copy extent is
    // limited to the source's.
    const tCRect locked = out.GetClip().Offset({-target->GetOrigin().x, -target->GetOrigin().y});
    const int32_t width = std::min(locked.Width(), source.GetWidth());
    const int32_t height = std::min(locked.Height(), source.GetHeight());
    for (int32_t y = 0; y < height; ++y) {
        CPixel* t = out.Pixels(y);
        const CPixel* p = source.Pixels(y);
        const CPixel* m = mask ? alpha.Pixels(y) : nullptr;
        for (int32_t x = 0; x < width; ++x) {
            // Mask alpha 0 leaves the target pixel, 255 copies the composite pixel, and anything
            // between mixes the two.
            const uint32_t a = m ? m[x] >> 24 : 255;
            if (a == 0)
                continue;
            if (a == 255) {
                t[x] = p[x];
                continue;
            }
            uint32_t mixed = t[x] & 0xFF000000u;
            for (int shift = 0; shift < 24; shift += 8) {
                const int32_t tc = int32_t(t[x] >> shift & 0xFF), pc = int32_t(p[x] >> shift & 0xFF);
                // Each colour channel moves toward the composite by (p − t + 1)·a/256. With t 0, p
                // 255 and a 128 the result is 128. The target's alpha byte is kept.
                mixed |= uint32_t((tc + ((pc - tc + 1) * int32_t(a) >> 8)) & 0xFF) << shift;
            }
            t[x] = mixed;
        }
    }
    return kResOk;
}
