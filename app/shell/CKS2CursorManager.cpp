/*
 * Chooses the cursor for the widget under the pointer and, over the canvas's view, replaces it
 * with an outline of the current brush. UpdateCursor asks the host which cursor a widget wants;
 * OnMessage answers that query for the canvas's own view through ViewCursor. For the outline,
 * DrawToolCursor builds a new OutlineRecord with MakeRecord, compares it with the stored one, and
 * gathers the old and new outline areas in m_rects through InvalidateOutline before FlushRects
 * sends them to the host. The later redraw calls DrawToolOverlay, which paints from m_record and
 * the m_points that the last invalidation left. m_canvas must first arrive through
 * kMsgCanvasReplaced, and m_penDownMark carries the previous call's pen state into the next
 * invalidation.
 */
#include "app/shell/CKS2CursorManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/shell/BackboneMessages.h"
#include "app/shell/CAppCursorHost.h"
#include "app/shell/PressureResponse.h"
#include "paint/engine/CCanvas.h"
#include "paint/engine/CStandardRenderer.h"
#include "paint/engine/PressureCurves.h"
#include "paint/tools/CToolBase.h"
#include "toolkit/core/CPenSample.h"
#include "toolkit/widgets/CWidget.h"

namespace {

// Tool ids as GetToolId reports them; the switches below group them by the shape of outline each
// tool gets.
enum : int32_t {
    kOilBrush = 4900,
    kPencil = 4901,
    kCrayon = 4902,
    kChalk = 4903,
    kPen = 4904,
    kPaletteKnife = 4905,
    kEraser = 4906,
    kTube = 4908,
    kSampler = 4909,
    kMoveTool = 4910,
    kRotateTool = 4911,
    kZoomTool = 4912,
    kGlitter = 4913,
    kAirbrush = 4914,
    kRoller = 4915,
};

// The glitter gun's and the airbrush's property that shortens the tilt's reach.
constexpr uint32_t kTiltReachProperty = 0xB2D05EA9u;
// Outlines smaller than this (view pixels) give way to the plain cursor.
constexpr float kSmallestRadius = 8.0f;
// The oil brush's load while the outline asks for its width: a load this large never narrows it.
constexpr float kFullLoad = 10000.0f;
// Converts between radians from atan2 and the turns (0..1) that tilt direction and rotation use.
constexpr double kTwoPi = 6.283185307179586;

// Invalidation and painting both take their geometry from this, so the area invalidated matches
// the outline painted.
OutlineShape ShapeOf(const OutlineRecord& record)
{
    return {record.x, record.y, record.tiltAltitude, record.angle, record.radius, record.secondaryRadius};
}

// Compares the raw bytes of all 13 words, so a change in pressure or sample flags alone also
// counts as a new outline.
bool SameRecord(const OutlineRecord& a, const OutlineRecord& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The pressure the outline sizes the nib with: the tool's common property through the response
// curve and the tool's line (the oil brush's, or every other tool's), within 0..1.
float OutlinePressure(const CToolBase& tool)
{
    // GetMappedPressure on the next line returns this value after the response curve, so the two
    // calls must stay in this order.
    SetPenPressure(tool.GetCommonProperty());
    // Every tool except the oil brush uses the crayon's pressure curve.
    const uint32_t id = tool.GetToolId() == uint32_t(kOilBrush) ? uint32_t(kOilBrush) : uint32_t(kCrayon);
    return std::clamp(ToolPressureCurve(id, GetMappedPressure(), 1), 0.0f, 1.0f);
}

}  // namespace

// m_host points into m_ownHost, so the rest of the class reaches both kinds of host the same way.
CKS2CursorManager::CKS2CursorManager() : m_ownHost(std::make_unique<CAppCursorHost>()), m_host(m_ownHost.get()) {}

// m_ownHost stays empty here, so the manager never deletes this host.
CKS2CursorManager::CKS2CursorManager(ICursorHost* host) : m_host(host) {}

CKS2CursorManager::~CKS2CursorManager() = default;

tResult CKS2CursorManager::OnMessage(uint32_t message, tMsgArg a, tMsgArg b, tMsgArg, uint32_t apply)
{
    switch (message) {
    case kMsgCanvasReplaced:
        // b may be null when the canvas goes; the methods that use m_canvas check it first or run
        // only behind such a check.
        m_canvas = FromMsgArg<CCanvas>(b);
        break;
    case kMsgSimpleCursor:
        // A nonzero apply stores the caller's flag; zero writes the current setting back through
        // the same pointer.
        if (uint32_t* flag = FromMsgArg<uint32_t>(b)) {
            if (apply)
                m_simpleCursor = *flag;
            else
                *flag = m_simpleCursor;
        }
        break;
    case kMsgCursorQuery:
        // Only the canvas's own view gets an answer; for any other widget *answer is left as the
        // caller set it.
        if (int32_t* answer = FromMsgArg<int32_t>(b); answer && m_canvas && m_canvas->GetView() &&
                                                      FromMsgArg<CWidget>(a) == m_canvas->GetView())
            *answer = ViewCursor();
        break;
    default:
        break;
    }
    // The result is kResOk for every message, handled or not.
    return kResOk;
}

// The starting choice is outline, or plain under the simple cursor; the tool may override it, Alt
// forces plain, and the secondary button hides the cursor over all of these. For example, the zoom
// tool shows the zoom cursor while no button is down and no cursor while the pen is down.
int32_t CKS2CursorManager::ViewCursor()
{
    const bool pen = m_host->IsPenButtonDown();
    const bool right = m_host->IsSecondaryButtonDown();
    const bool pressed = pen || right;
    int32_t id = m_simpleCursor ? int32_t(kCursorPlain) : kCursorOutline;
    ICanvasTool* tool = m_canvas->GetCurrentTool();
    // The pen's eraser end switches to the eraser tool only when the canvas has one.
    if (m_host->IsPenEraser() && m_canvas->GetEraserTool())
        tool = m_canvas->GetEraserTool();
    switch (tool ? int32_t(tool->GetToolId()) : 0) {
    case kPencil:
    case kSampler:
        id = kCursorPlain;
        break;
    case kMoveTool:
        id = pressed ? kCursorHidden : int32_t(kCursorMove);
        break;
    case kRotateTool:
        id = pressed ? kCursorHidden : int32_t(kCursorRotate);
        break;
    case kZoomTool:
        id = pressed ? kCursorHidden : int32_t(kCursorZoom);
        break;
    case kGlitter:
    case kAirbrush:
        // Glitter and airbrush keep their outline between strokes but show the plain cursor while
        // the pen is down.
        if (pen)
            id = kCursorPlain;
        break;
    default:
        break;
    }
    if (m_host->IsAltDown())
        id = kCursorPlain;
    return right ? kCursorHidden : id;
}

void CKS2CursorManager::RemoveOutline(uint32_t present)
{
    // The request lets DrawToolCursor run even under the simple cursor, and it makes the new
    // record empty so that only the old area is invalidated.
    m_record.eraseRequest = 1;
    (void)DrawToolCursor(nullptr, present);
    // Also when there was no outline to work out, the request does not outlive the call.
    m_record.eraseRequest = 0;
}

void CKS2CursorManager::UpdateCursor(CWidget* widget, const CPenSample* sample, uint32_t present)
{
    // Without a main root widget there is nothing to drive, and all state is left as it is.
    if (!m_host->HasMainRoot())
        return;
    // No widget means the pointer has left: any outline is removed and presented at once, and the
    // system cursor comes back.
    if (!widget) {
        if (m_currentCursor == kCursorOutline)
            RemoveOutline(1);
        m_currentCursor = kCursorNone;
        if (m_host->IsBackdropCursorShown())
            m_host->HideBackdropCursor();
        if (!m_host->IsSystemCursorShown())
            m_host->ShowSystemCursor();
        return;
    }
    m_host->TrackBackdropCursor();
    int32_t id = m_host->QueryCursor(widget);
    // An outline from the previous heartbeat is removed before another kind of cursor takes over.
    if (m_currentCursor == kCursorOutline && id != kCursorOutline)
        RemoveOutline(present);
    if (id == kCursorNone) {
        if (m_currentCursor != kCursorNone)
            m_host->DropCursorWidget();
        // Clearing the mark makes the next outline count as drawn after a pen-up.
        m_penDownMark = 0;
        m_currentCursor = kCursorNone;
        return;
    }
    if (id == kCursorOutline) {
        // A failed outline, for example a radius under 8 view pixels, falls through to the plain
        // cursor along the general path below.
        if (DrawToolCursor(sample, present) != kResOk) {
            if (m_currentCursor == kCursorOutline)
                RemoveOutline(present);
            m_penDownMark = 0;
            id = kCursorPlain;
        } else {
            // Other cursors are hidden only on entering outline mode; the check below hides them
            // again if something has shown them since.
            if (m_currentCursor != kCursorOutline) {
                m_host->HideBackdropCursor();
                m_host->HideSystemCursor();
            }
            if (m_host->IsSystemCursorShown() || m_host->IsBackdropCursorShown())
                m_host->HideCursor();
            m_currentCursor = kCursorOutline;
            return;
        }
    }
    if (id == kCursorHidden) {
        m_host->HideCursor();
        m_currentCursor = kCursorHidden;
        return;
    }
    // m_overlayDrawn is set by the last DrawToolOverlay, so a painted outline is still cleared
    // after a fallback to another cursor.
    if (m_overlayDrawn)
        RemoveOutline(present);
    // The cursor is selected and shown only when it changes, not on every heartbeat.
    if (id != m_currentCursor) {
        m_currentCursor = id;
        m_host->SelectCursorById(id);
        m_host->ShowCursor();
    }
}

CToolBase* CKS2CursorManager::OutlineTool() const
{
    ICanvasTool* tool = m_canvas->GetCurrentTool();
    // Unlike ViewCursor, the eraser swap happens here only when there is a current tool at all.
    if (tool && m_host->IsPenEraser() && m_canvas->GetEraserTool())
        tool = m_canvas->GetEraserTool();
    // A tool that is not a CToolBase gives null, which DrawToolCursor treats as having no outline.
    return dynamic_cast<CToolBase*>(tool);
}

// Between strokes the tool's sample is where the pointer last moved over the painting, in the
// painting's cells. A view zoomed, turned, mirrored or moved since, or a pane gone from under the
// pointer, has carried that point away from the pointer, which has not moved: the outline stands
// at the pointer itself, where a click paints. A stroke's own sample goes through the view.
tCFPoint CKS2CursorManager::OutlinePlace(const CPenSample& sample, bool stroke)
{
    tCPoint pointer;
    if (!stroke && m_host->GetPointer(&pointer))
        return {float(pointer.x), float(pointer.y)};
    tCFPoint at{sample.x, sample.y};
    m_canvas->CanvasToView(&at);
    return at;
}

bool CKS2CursorManager::MakeRecord(CToolBase* tool, const CPenSample* given, bool pen, OutlineRecord* record)
{
    // The record starts from a copy; a null sample means the tool's own last sample.
    const CPenSample sample = given ? *given : tool->GetPenSample();
    const int32_t id = int32_t(tool->GetToolId());
    record->x = sample.x;
    record->y = sample.y;
    record->pressure = sample.pressure;
    record->tiltAltitude = sample.tiltA;
    record->tiltDirection = sample.tiltB;
    record->sampleFlags = sample.pen;

    const float q = OutlinePressure(*tool);
    float width = 0.0f;
    // Outside a stroke the oil brush's load is set to kFullLoad for one width query and then
    // restored, so the tool's stroke state is unchanged.
    if (id == kOilBrush && !(pen && tool->GetStrokeLength() > 1.0f)) {
        const float load = tool->GetStrokeLength();
        tool->SetStrokeLength(kFullLoad);
        width = tool->GetNibWidth(q);
        tool->SetStrokeLength(load);
    } else {
        width = tool->GetNibWidth(q);
    }
    const float zoom = m_canvas->GetZoom();
    // The radius is in view pixels. For example, width 20 at zoom 0.5 gives 5, which is under
    // kSmallestRadius, so the record fails and the plain cursor is shown.
    const float radius = width * zoom * 0.5f;
    const tCFPoint at = OutlinePlace(sample, given != nullptr || pen);
    tCPoint origin;
    // The view's origin in root coordinates is subtracted so that the record is in the view's own
    // coordinates, which FlushRects clips to 0,0,width,height.
    m_canvas->GetView()->LocalToRootPoint(&origin);
    record->x = at.x - float(origin.x);
    record->y = at.y - float(origin.y);

    float altitude = sample.tiltA;
    double direction = sample.tiltB;
    // During a stroke these tools act as if the pen were upright, so their outline follows the
    // nib's direction rather than the pen's tilt.
    if ((id == kRoller || id == kPaletteKnife || id == kOilBrush) && pen && tool->GetStrokeLength() > 0.0f)
        altitude = 1.0f;
    if (altitude > 0.95f) {
        const tCFPoint nib = tool->GetNibDirection();
        // Nib direction in turns plus a quarter-turn offset: nib (1,0) gives 0.75, and nib (-1,0)
        // gives 0.5 + 0.75 = 1.25, which the wrap below turns into 0.25.
        direction = std::atan2(double(nib.y), double(nib.x)) / kTwoPi + 0.75;
        if (direction > 1.0)
            direction -= 1.0;
    }
    if (id == kGlitter || id == kAirbrush) {
        // For example, a property of 0.8 gives a reach of 1 - 0.5 = 0.5, which caps the stored
        // altitude; the other tools keep the sample's raw tilt.
        const float reach = 1.0f - tool->GetProperty(kTiltReachProperty) / 1.6f;
        record->tiltAltitude = MinFloat(altitude, reach);
        if (altitude > 0.95f)
            direction += tool->GetToolFlag() ? 0.75 : 0.25;
    }
    // Rotation is subtracted as turns, like direction, and the result is converted to radians.
    // With direction 0.75 and rotation 0 this gives 0.75 turns, about 4.712 radians.
    double angle = std::fmod((1.5 - direction - double(m_canvas->GetRotation())) * kTwoPi, kTwoPi);
    // fmod keeps the sign of its dividend. Direction 1.0 with rotation 0.75 gives -0.25 turns,
    // -π/2, which becomes 3π/2.
    if (angle < 0.0)
        angle += kTwoPi;

    record->toolId = id;
    record->penDown = pen ? 1 : 0;
    record->angle = float(angle);
    record->zoom = zoom;
    record->radius = radius;
    record->secondaryRadius = radius * tool->GetDotCapFactor();
    // A width, zoom, tilt or position that is not finite would make an outline of NaNs.
    return std::isfinite(record->radius) && std::isfinite(record->secondaryRadius) && std::isfinite(record->angle) &&
           std::isfinite(record->tiltAltitude) && std::isfinite(record->x) && std::isfinite(record->y) &&
           record->radius >= kSmallestRadius;
}

tResult CKS2CursorManager::DrawToolCursor(const CPenSample* sample, uint32_t present)
{
    // Under the simple cursor only an erase request gets past this point. The kResHandled result
    // is what UpdateCursor reads as failure.
    if (!m_canvas || !m_canvas->GetView() || (m_simpleCursor && !m_record.eraseRequest))
        return kResHandled;
    const bool pen = m_host->IsPenButtonDown();
    // Pen-up forgets the stroke sample; pen-down with a sample stores it; pen-down without one, as
    // on a heartbeat, reuses it.
    if (!pen) {
        m_hasStrokeSample = false;
    } else if (sample) {
        m_strokeSample = *sample;
        m_hasStrokeSample = true;
    } else if (m_hasStrokeSample) {
        sample = &m_strokeSample;
    }
    const OutlineRecord old = m_record;
    // next starts as a copy, so eraseRequest, which MakeRecord does not set, is carried over.
    OutlineRecord next = m_record;
    CToolBase* tool = OutlineTool();
    if (!tool) {
        // With toolId -1, DrawToolOverlay, which needs a positive id, paints nothing.
        m_record.toolId = -1;
        return kResHandled;
    }
    const bool erase = m_record.eraseRequest != 0;
    // Without an erase request, a failed record returns here and leaves m_record as it was;
    // UpdateCursor then removes the outline.
    if (!MakeRecord(tool, sample, pen, &next)) {
        next.toolId = -1;
        if (!erase)
            return kResHandled;
    }
    // A removal leaves nothing drawn, so that the next outline, even in the same place, is
    // invalidated and drawn again.
    if (erase)
        next.toolId = -1;
    const bool changed = !SameRecord(next, old) || erase;
    // Pass 0 takes the previous outline away, pass 1 puts the new one.
    const bool now = next.penDown != 0;
    m_rects.clear();
    // The old pass runs only when an outline was recorded.
    if (old.toolId != -1 && changed)
        InvalidateOutline(old, true, now);
    // m_record is replaced between the passes, while m_penDownMark still holds the previous pen
    // state for both passes; it is updated only at the end.
    m_record = next;
    if (changed) {
        InvalidateOutline(m_record, false, now);
        // Both passes' rectangles go out in one flush, and only when something changed.
        FlushRects();
    }
    // A requested present happens even when the outline did not change.
    if (present)
        m_host->PresentView(m_canvas->GetView());
    m_penDownMark = pen ? 1 : 0;
    m_record.eraseRequest = 0;
    return kResOk;
}

void CKS2CursorManager::InvalidateRing(const OutlineShape& shape, float r)
{
    AddRingArea(m_rects, shape.x, shape.y, r);
}

// This leaves the line's ends in m_points[0] and [1], which DrawToolOverlay paints, so the last
// InvalidateLine of the new pass decides the line shown.
void CKS2CursorManager::InvalidateLine(const OutlineShape& shape, float lengthFactor)
{
    SetLinePoints(shape, lengthFactor, m_points);
    AddSegmentArea(m_rects, m_points[0], m_points[1]);
}

void CKS2CursorManager::InvalidateRoller(const OutlineShape& shape)
{
    SetRollerPoints(shape, m_points);
    for (int i = 0; i < 4; ++i)
        AddSegmentArea(m_rects, m_points[i], m_points[(i + 1) % 4]);
}

void CKS2CursorManager::InvalidateOutline(const OutlineRecord& record, bool oldPass, bool now)
{
    const OutlineShape shape = ShapeOf(record);
    // before is the pen state from the previous DrawToolCursor and now is the new record's.
    // Together they tell whether the pen is held down, lifted, put down, or still up.
    const bool before = m_penDownMark != 0;
    switch (record.toolId) {
    case kCrayon:
    case kChalk:
    case kPen:
    case kEraser:
    case kTube:
        InvalidateRing(shape, 0.9f * shape.radius);
        break;
    case kOilBrush:
        AddOilOvalArea(m_rects, shape, m_points);
        break;
    case kGlitter:
    case kAirbrush:
        AddTiltedEllipseArea(m_rects, shape, m_points);
        break;
    case kPaletteKnife:
        if (now && before) {
            InvalidateLine(shape, 1.0f);
        } else if (!now && before) {
            InvalidateRing(shape, shape.radius);
            InvalidateLine(shape, 1.0f);
            InvalidateLine(shape, 0.6f);
        } else if (now) {
            if (oldPass)
                InvalidateRing(shape, shape.radius);
            InvalidateLine(shape, 1.0f);
        } else {
            InvalidateRing(shape, shape.radius);
            InvalidateLine(shape, 0.6f);
        }
        break;
    case kRoller:
        if (now && before) {
            InvalidateRoller(shape);
        } else if (!now && before) {
            // On lifting the roller, only the old pass covers the rectangle, and the new pass
            // leaves the short line's points for painting.
            if (oldPass)
                InvalidateRoller(shape);
            InvalidateRing(shape, shape.radius);
            InvalidateLine(shape, 0.6f);
        } else if (now) {
            // On putting the roller down, the old pass clears ring and short line, and the new
            // pass leaves the four corners that PaintRectangle uses.
            if (oldPass) {
                InvalidateRing(shape, shape.radius);
                InvalidateLine(shape, 0.6f);
            }
            InvalidateRoller(shape);
        } else {
            InvalidateRing(shape, shape.radius);
            InvalidateLine(shape, 0.6f);
        }
        break;
    default:
        break;
    }
}

void CKS2CursorManager::FlushRects()
{
    CWidget* view = m_canvas->GetView();
    // The rectangles are fitted to the view's own bounds, with origin 0,0, before each one is
    // invalidated.
    CoverForRedraw(m_rects, {0, 0, view->GetRect().Width(), view->GetRect().Height()});
    for (const tCRect& rect : m_rects)
        m_host->InvalidateView(view, rect);
}

void CKS2CursorManager::DrawToolOverlay(const tCRect& clip, CImage* target)
{
    // Reset first, so that any early return reports nothing painted to UpdateCursor.
    m_overlayDrawn = 0;
    if (!m_canvas || !target || m_canvas->GetDragging() || m_simpleCursor || m_record.toolId <= 0 ||
        m_record.eraseRequest)
        return;
    CStandardRenderer* renderer = m_canvas->GetRenderer();
    if (!renderer)
        return;
    // m_angles is kept by the manager, so the angle cache lasts from one redraw to the next.
    COutlinePainter painter(*renderer, target, clip, &m_angles);
    const OutlineShape shape = ShapeOf(m_record);
    const bool down = m_record.penDown != 0;
    switch (m_record.toolId) {
    case kOilBrush:
        painter.PaintOilOval(shape);
        break;
    case kCrayon:
    case kChalk:
    case kPen:
    case kEraser:
    case kTube:
        painter.PaintRoundRing(shape.x, shape.y, 0.9f * shape.radius);
        break;
    case kPaletteKnife:
        if (!down)
            painter.PaintRoundRing(shape.x, shape.y, shape.radius);
        // Both line ends come from m_points as the last invalidation left them.
        painter.PaintLine(m_points[0], m_points[1]);
        break;
    case kGlitter:
    case kAirbrush:
        painter.PaintTiltedEllipse(shape, m_points);
        break;
    case kRoller:
        if (down) {
            painter.PaintRectangle(m_points);
        } else {
            painter.PaintRoundRing(shape.x, shape.y, shape.radius);
            painter.PaintLine(m_points[0], m_points[1]);
        }
        break;
    default:
        // Unknown tools return here, so m_overlayDrawn stays 0.
        return;
    }
    m_overlayDrawn = 1;
}
