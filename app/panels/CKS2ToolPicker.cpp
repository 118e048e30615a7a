/*
 * Runs the tool-picker pane. It attaches one button per tool place, plus the preview and two size
 * buttons, and forwards the user's choices to the controller instead of acting on them itself. A
 * click on a tool button sends kMsgPickTool to the backbone. Only when a kMsgPickTool message
 * reaches HandleMessage does OnToolPicked retarget the preview canvas, redraw it, enable or
 * disable the size controls, refresh the percent label and move the highlight. Size changes also
 * go out through SendSize and are shown only when a kMsgToolSize message reaches HandleMessage.
 * Build must run before messages arrive, because the handlers rely on the widgets and canvas it
 * finds or makes.
 */
#include "app/panels/CKS2ToolPicker.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <new>

#include "app/panels/CCurrentToolProperties.h"
#include "app/panels/CStringPrompt.h"
#include "app/panels/ToolPaneMessages.h"
#include "app/shell/BackboneMessages.h"
#include "app/shell/CKS2CursorManager.h"
#include "app/shell/ShellResources.h"
#include "app/shell/controls/CKS2Button.h"
#include "app/shell/panes/IPaneHost.h"
#include "paint/engine/CProxyCanvas.h"
#include "paint/engine/ICanvasHost.h"
#include "paint/engine/IShellServices.h"
#include "toolkit/core/CAppBase.h"
#include "toolkit/core/CButtonPress.h"
#include "toolkit/core/CTimeTrack.h"
#include "toolkit/text/CTxWidget.h"
#include "toolkit/widgets/CBackdrop.h"
#include "toolkit/widgets/CUpdateFreezeGuard.h"
#include "toolkit/widgets/IWidgetRoot.h"

namespace {

// The tool of each button place; 0 for a place without a tool.
constexpr int32_t kToolOfPlace[CKS2ToolPicker::kToolButtonCount] = {
    kToolOilBrush, kToolPencil, kToolPaletteKnife, 0, kToolChalk, 0, 0, 0, kToolSampler, kToolPen, kToolCrayon, kToolEraser,
};

// A point of the screen in `widget`'s own coordinates.
tCPoint LocalPoint(CWidget* widget, tCPoint point)
{
    widget->ScreenToLocalPoint(&point);
    return point;
}

// False when there is no application object, which ends a held-button loop at once.
bool PrimaryHeld()
{
    CAppBase* app = GetApplication();
    return app && app->IsPrimaryButtonHeld();
}

// One round of a held button: the heartbeat, then a rest until the button's release or the next
// tick.
void HeartbeatAndRest()
{
    // Without an application object nothing runs and nothing waits, so a caller's loop relies on
    // PrimaryHeld, which is then false.
    if (CAppBase* app = GetApplication()) {
        (void)app->RunHeartbeat();
        app->WaitForInputOrTick(false);
    }
}

// Holds `widget` on the backdrop's modal stack while it lives.
class CModalHold {
public:
    // Pushes on construction and pops on destruction, so every way out of the holding scope leaves
    // the modal stack as it found it. With no backdrop, both steps do nothing.
    explicit CModalHold(CWidget* widget) : m_backdrop(GetMainBackdrop())
    {
        if (m_backdrop)
            m_backdrop->PushModal(widget);
    }
    ~CModalHold()
    {
        if (m_backdrop)
            m_backdrop->PopModal();
    }
    // A copy would pop the stack a second time for a single push.
    CModalHold(const CModalHold&) = delete;
    CModalHold& operator=(const CModalHold&) = delete;

private:
    CBackdrop* m_backdrop;
};

}  // namespace

CKS2ToolPicker::CKS2ToolPicker()
{
    m_rootId = int32_t(kRoot);
    m_handleId = int32_t(kHandle);
    m_side0Pos = {-3.0f, -3.0f};
    m_side1Pos = {-133.0f, -133.0f};
}

// The picker owns every button it attached and the preview canvas. The layout's widgets are not
// deleted here.
CKS2ToolPicker::~CKS2ToolPicker()
{
    for (CKS2Button* button : m_buttons)
        delete button;
    for (CKS2Button* button : m_previewButtons)
        delete button;
    delete m_previewCanvas;
}

// Maps a place to its tool through kToolOfPlace. Place 0 gives kToolOilBrush, while place 3 (an
// empty place) and place 12 (past the end) both give -1.
int32_t CKS2ToolPicker::ToolIdForButton(int32_t index)
{
    if (index < 0 || index >= kToolButtonCount || kToolOfPlace[index] == 0)
        return -1;
    return kToolOfPlace[index];
}

// Linear search over the places that returns the first match. An id of 0 never matches, because
// empty places are skipped, so it gives -1 like any tool that has no button.
int32_t CKS2ToolPicker::ButtonForToolId(int32_t toolId)
{
    for (int32_t index = 0; index < kToolButtonCount; ++index)
        if (kToolOfPlace[index] != 0 && kToolOfPlace[index] == toolId)
            return index;
    return -1;
}

// Wraps the layout widget with `id` in a new button and appends it to `list`. A missing widget, a
// failed allocation or a failed append is always an error, and a button that was made but not
// appended is deleted. A failed Attach is returned only with keepFailure; otherwise the place is
// left without a button and the caller goes on.
tResult CKS2ToolPicker::AttachButton(uint32_t id, tCArray<CKS2Button*>* list, bool keepFailure)
{
    CWidget* widget = m_root->FindWidgetById(id);
    if (!widget)
        return kResResourceNotFound;
    auto* button = new (std::nothrow) CKS2Button;
    if (!button)
        return kResCreateFailed;
    if (const tResult attached = button->Attach(widget, this, 0, -1); attached != kResOk) {
        delete button;
        return keepFailure ? attached : kResOk;
    }
    if (list->Add(button) != kResOk) {
        delete button;
        return kResCreateFailed;
    }
    return kResOk;
}

// Order matters here. The tool buttons go first, in place order, so GetButtons lists them before
// size up and size down. m_previewWidget must also be found before MakePreviewCanvas attaches the
// canvas view to it.
tResult CKS2ToolPicker::Build()
{
    for (int32_t index = 0; index < kToolButtonCount; ++index)
        TK_TRY(AttachButton(kFirstToolButton + uint32_t(index), &m_buttons, false));
    m_previewWidget = m_root->FindWidgetById(kPreview);
    // Unlike the other buttons, a preview that cannot be attached stops the build.
    TK_TRY(AttachButton(kPreview, &m_previewButtons, true));
    // The label must be a text widget, since ShowSize sets its text.
    m_sizeLabel = dynamic_cast<CTxWidget*>(m_root->FindWidgetById(kSizeLabel));
    if (!m_sizeLabel)
        return kResResourceNotFound;
    TK_TRY(MakePreviewCanvas());
    TK_TRY(AttachButton(kSizeUp, &m_buttons, false));
    return AttachButton(kSizeDown, &m_buttons, false);
}

tResult CKS2ToolPicker::MakePreviewCanvas()
{
    // Any earlier canvas is replaced, so calling this twice leaves only one canvas.
    delete m_previewCanvas;
    m_previewCanvas = new (std::nothrow) CProxyCanvas;
    if (!m_previewCanvas)
        return kResCreateFailed;
    // The preview paints with the controller's tools and renderer, under the shell's services.
    tCCmdTarget* controller = GetBackboneTarget();
    m_previewCanvas->SetHost(dynamic_cast<ICanvasHost*>(controller));
    auto* services = dynamic_cast<IShellServices*>(GetBackdropTarget());
    // Services come from the backdrop target when it offers IShellServices, and otherwise from the
    // controller.
    m_previewCanvas->SetShellServices(services ? services : dynamic_cast<IShellServices*>(controller));
    TK_TRY(m_previewCanvas->Initialise());
    return m_previewCanvas->AttachView(m_previewWidget);
}

// True only for a button this picker put in m_buttons whose id is size up or size down. A null or
// foreign button gives false.
bool CKS2ToolPicker::IsSizeButton(const CKS2Button* button) const
{
    if (!button)
        return false;
    for (CKS2Button* own : m_buttons)
        if (own == button)
            return own->GetControlId() == int32_t(kSizeUp) || own->GetControlId() == int32_t(kSizeDown);
    return false;
}

// A button counts as a tool button when it is in m_buttons and its id lies within the twelve tool
// places, empty places included. OnToolButtonClicked later maps empty places to no tool.
bool CKS2ToolPicker::IsToolButton(const CKS2Button* button) const
{
    for (CKS2Button* own : m_buttons)
        if (own == button)
            return own->GetControlId() >= int32_t(kFirstToolButton) &&
                   own->GetControlId() < int32_t(kFirstToolButton) + kToolButtonCount;
    return false;
}

// With apply zero, the property and size messages are acknowledged without drawing. sender is read
// as a button only for the press and click cases; for a cursor query it is compared with the
// preview widget instead.
tResult CKS2ToolPicker::HandleMessage(uint32_t message, tMsgArg sender, tMsgArg b, tMsgArg c, uint32_t apply)
{
    const auto* control = FromMsgArg<const CKS2Button>(sender);
    switch (message) {
    case kMsgPressureResponse:
    case kMsgCommonProperty:
    case kMsgToolPropertyChanged:
        return apply ? RedrawPreview(1) : kResOk;
    case kMsgToolSize:
        if (!apply)
            return kResOk;
        (void)RedrawPreview(1);
        // The size message may carry no value. The preview is still drawn again, but the label
        // keeps its text.
        if (const float* size = FromMsgArg<const float>(b))
            return ShowSize(*size, 1);
        return kResOk;
    case kMsgPickTool:
        return OnToolPicked(message, sender, b, c, apply);
    case kMsgControlPressed:
        return OnButtonPressed(control);
    case kMsgControlClicked:
        return IsToolButton(control) ? OnToolButtonClicked(control) : kResOk;
    case kMsgCursorQuery:
        // Over the preview the pointer shows the size-drag cursor, matching the drag that
        // TrackPreviewPress handles.
        if (m_previewWidget && sender == ToMsgArg(m_previewWidget))
            if (uint32_t* cursor = FromMsgArg<uint32_t>(b))
                *cursor = kCursorSizeDrag;
        return kResOk;
    case kMsgTextEntered:
        if (const tCString* text = FromMsgArg<const tCString>(b))
            return TakeTypedSize(*text);
        return kResOk;
    default:
        return kResOk;
    }
}

// The canvas gets the pick first, so the sample stroke is drawn with the new tool. Only the last
// step presents, so the preview, label and highlight reach the screen together.
tResult CKS2ToolPicker::OnToolPicked(uint32_t message, tMsgArg sender, tMsgArg b, tMsgArg c, uint32_t apply)
{
    if (m_previewCanvas)
        (void)m_previewCanvas->OnMessage(message, sender, b, c, apply);
    (void)RedrawPreview(0);
    (void)UpdateSizeControls();
    (void)ShowSize(-1.0f, 0);
    // b carries the tool id, in the form OnToolButtonClicked sends it.
    return ShowCurrentTool(int32_t(b), 1);
}

// Highlights nothing itself; the highlight moves only when a kMsgPickTool message reaches
// HandleMessage.
tResult CKS2ToolPicker::OnToolButtonClicked(const CKS2Button* sender)
{
    const int32_t toolId = ToolIdForButton(sender->GetControlId() - int32_t(kFirstToolButton));
    if (toolId == -1)
        return kResOk;
    return SendToBackbone(kMsgPickTool, ToMsgArg(this), tMsgArg(intptr_t(toolId)), 0);
}

// Highlights the place of toolId and clears every other button, size buttons included. A tool
// without a button (-1) clears them all.
tResult CKS2ToolPicker::ShowCurrentTool(int32_t toolId, uint32_t present)
{
    const int32_t chosen = ButtonForToolId(toolId);
    for (int32_t i = 0; i < m_buttons.GetCount(); ++i) {
        if (i == chosen)
            (void)m_buttons[i]->SetHighlight(1, present ? 0 : 1, 0);
        else
            (void)m_buttons[i]->ClearHighlight();
    }
    if (present && m_root)
        return m_root->PresentDirtyRects();
    return kResOk;
}

// The sample stroke is drawn with the root's updates frozen. The guard ends with the inner scope,
// so the freeze is lifted before the preview's dirty rectangles are presented.
tResult CKS2ToolPicker::RedrawPreview(uint32_t present)
{
    if (!m_previewCanvas || !m_previewWidget)
        return kResResourceNotFound;
    CWidget* top = m_previewWidget->GetRoot();
    {
        CUpdateFreezeGuard freeze(top ? top->AsWidgetRoot() : nullptr);
        TK_TRY(m_previewCanvas->DrawSampleStroke());
    }
    if (present)
        return m_previewWidget->PresentDirtyRects();
    return kResOk;
}

tResult CKS2ToolPicker::QuerySize(float* size)
{
    return QueryBackbone(kMsgToolSize, ToMsgArg(this), ToMsgArg(size), 0);
}

tResult CKS2ToolPicker::SendSize(float size)
{
    return SendToBackbone(kMsgToolSize, ToMsgArg(this), ToMsgArg(&size), 0);
}

tResult CKS2ToolPicker::ShowSize(float size, uint32_t redraw)
{
    // -1 marks an unknown size, so QuerySize fills it in from the controller.
    if (size == -1.0f)
        TK_TRY(QuerySize(&size));
    // The size is rounded to a whole percent and never shown below 1%. For example, 0.5 gives
    // "50%", 0.004 rounds to 0 and shows "1%", and 2.0 gives "200%".
    const int32_t percent = std::max(int32_t(std::lround(size * 100.0f)), 1);
    char text[16];
    std::snprintf(text, sizeof text, "%d%%", percent);
    if (!m_sizeLabel)
        return kResResourceNotFound;
    return m_sizeLabel->SetText(tCString::FromAnsi(text), 1, redraw);
}

// The size label is shown and the size buttons are enabled only when the current tool reports at
// least one property.
tResult CKS2ToolPicker::UpdateSizeControls()
{
    CCurrentToolProperties properties;
    (void)properties.Query(this);
    const uint32_t sized = properties.GetList().IsEmpty() ? 0 : 1;
    if (m_sizeLabel)
        (void)m_sizeLabel->SetVisible(sized, 0);
    for (CKS2Button* button : m_buttons)
        if (IsSizeButton(button))
            (void)button->SetEnabled(sized, 0, 1);
    return kResOk;
}

// A preview press is reported as handled whatever tracking returns. A press on anything that is
// neither the preview nor a size button is passed over.
tResult CKS2ToolPicker::OnButtonPressed(const CKS2Button* sender)
{
    if (!sender)
        return kResOk;
    if (GetPreviewButton() == sender) {
        (void)TrackPreviewPress();
        return kResHandled;
    }
    if (!IsSizeButton(sender))
        return kResOk;
    // Size up steps by +0.01 and size down by -0.01.
    const float step = sender->GetControlId() == int32_t(kSizeUp) ? kButtonStep : -kButtonStep;
    (void)StepSizeWhileHeld(step, sender->GetWidget());
    return kResHandled;
}

// A press on the preview either drags the size or, if it never leaves the slack, opens the
// typed-size prompt with the size it started from.
tResult CKS2ToolPicker::TrackPreviewPress()
{
    float start = 0.0f;
    TK_TRY(QuerySize(&start));
    // The last round reads where the button came up, not where the pointer went after.
    CButtonPress press;
    const tCPoint p0 = LocalPoint(m_previewWidget, press.Start());
    bool dragging = false;
    // anchor is where the drag began, not where the press began, so the slack already travelled
    // never counts as steps.
    int32_t anchor = 0;
    int32_t last = p0.x;
    {
        // The hold is scoped so that the modal stack is popped before the prompt opens.
        CModalHold hold(m_previewWidget);
        tCPoint pointer;
        while (press.NextRound(&pointer)) {
            const tCPoint p = LocalPoint(m_previewWidget, pointer);
            const int32_t x = p.x;
            if (!dragging) {
                // A press moving up or down is a drag too, though only the move across sizes.
                if (std::abs(x - p0.x) > kDragSlack || std::abs(p.y - p0.y) > kDragSlack) {
                    dragging = true;
                    anchor = x;
                    last = x;
                }
                continue;
            }
            // Rounds without horizontal movement send nothing.
            if (x == last)
                continue;
            last = x;
            // Integer division truncates toward zero: 5 px right gives 2 steps (+0.08) and 3 px
            // left gives -1 step (-0.04). Each result is taken from the starting size and clamped
            // to 0..1.
            const int32_t steps = (x - anchor) / kDragPixelsPerStep;
            // A refused size ends the drag.
            if (SendSize(std::clamp(start + float(steps) * kDragStep, 0.0f, 1.0f)) != kResOk)
                break;
        }
    }
    if (dragging)
        return kResOk;
    return OpenSizePrompt(start);
}

tResult CKS2ToolPicker::OpenSizePrompt(float size)
{
    CStringPrompt* prompt = GetHostTextPrompt();
    if (!prompt)
        return kResResourceNotFound;
    const tCRect& rect = m_previewWidget->GetRect();
    tCPoint centre{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    if (CWidget* parent = m_previewWidget->GetParent())
        parent->LocalToRootPoint(&centre);
    char text[16];
    std::snprintf(text, sizeof text, "%d", int32_t(std::lround(size * 100.0f)));
    const tCString initial = tCString::FromAnsi(text);
    const CStringPrompt::CStringPromptSetup setup(int32_t(kStrSizePromptTitle), centre.x, centre.y,
                                                  initial.GetTextOrEmpty(), 1, u"");
    return prompt->Show(1, 1, ToMsgArg(&setup), 0, this);
}

// Steps once on the first round in which the button is seen held, then each time the track reaches
// 1. The first wait is kFirstDelay; from the third step on, the interval is shortened before each
// restart. The waits are therefore 340 ms, then 240, 220 and so on down to 20 ms, which stays.
tResult CKS2ToolPicker::StepSizeWhileHeld(float step, CWidget* widget)
{
    float size = 0.0f;
    TK_TRY(QuerySize(&size));
    CTimeTrack track(0.0f, 1.0f, kFirstDelay, 0.0f, CTimeTrack::kOnce, false);
    float interval = kSecondInterval;
    bool first = true;
    CModalHold hold(widget);
    while (PrimaryHeld()) {
        HeartbeatAndRest();
        if (!first && track.GetValue() != 1.0f)
            continue;
        // At either end the step changes nothing: nothing is sent, so nothing is drawn again.
        const float next = std::clamp(size + step, 0.0f, 1.0f);
        // A refused size is not kept and the track is not restarted, so the same step is tried
        // again on the next round. The refusal also counts as the first step, so no extra step
        // follows the release.
        if (next != size && SendSize(next) != kResOk) {
            first = false;
            continue;
        }
        // At either end, the unchanged size still restarts the track and still shortens the
        // interval.
        size = next;
        if (!first) {
            interval = std::max(interval - kDelayDrop, kShortestInterval);
            track.SetDuration(interval);
        }
        first = false;
        track.Restart();
    }
    // A click whose release came before the loop saw the button held still takes its one step.
    const float next = std::clamp(size + step, 0.0f, 1.0f);
    if (first && next != size)
        (void)SendSize(next);
    return kResOk;
}

// Text that is not an integer is ignored. The percent is clamped to 0..500, so "150" sends 1.5,
// "-7" sends 0 and "900" sends 5.0.
tResult CKS2ToolPicker::TakeTypedSize(const tCString& text)
{
    if (!text.IsInteger())
        return kResOk;
    const int32_t percent = std::clamp(text.ToSaturatedInteger(), 0, kMaxTypedPercent);
    return SendSize(float(percent) / 100.0f);
}
