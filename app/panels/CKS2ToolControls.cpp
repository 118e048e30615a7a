/*
 * Builds and maintains the current tool's settings pane. RebuildControls clears the old controls,
 * asks CCurrentToolProperties for the tool's properties and makes one control per property from
 * the kKindRules table. It then stacks the controls and evens their widths; FitPaneToControls
 * sizes the root and RenderBackground repaints its image from the cap and base. Control messages
 * become ToolPropertyValue records sent to the backbone, and values sent by others are shown
 * through ShowPropertyValue. m_sizedTop and m_sizedHeight, written by KeepRelativeHeight and kept
 * by FitPaneToControls, tell whether the pane still stands where the last window size put it,
 * which decides whether the height share is taken anew.
 */
#include "app/panels/CKS2ToolControls.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "app/panels/CCurrentToolProperties.h"
#include "app/panels/ToolPaneMessages.h"
#include "app/shell/BackboneMessages.h"
#include "app/shell/BackdropMessages.h"
#include "app/shell/controls/CKS2FreeButton.h"
#include "app/shell/controls/CKS2RadialControl.h"
#include "app/shell/controls/CKS2ToggleControl.h"
#include "app/shell/panes/IPaneHost.h"
#include "paint/tools/CToolProperty.h"
#include "toolkit/core/CAppBase.h"
#include "toolkit/core/CButtonPress.h"
#include "toolkit/core/CTimeStep.h"
#include "toolkit/imaging/CImNav.h"
#include "toolkit/imaging/CImage.h"
#include "toolkit/imaging/PixelCopy.h"
#include "toolkit/imaging/ResourceImages.h"
#include "toolkit/widgets/CBackdrop.h"
#include "toolkit/widgets/CImWidget.h"
#include "toolkit/widgets/WidgetFactory.h"

namespace {

// For each property kind, the widget template and the distance of the control's right edge from
// the pane's right edge.
struct tKindRule {
    uint32_t kind;
    uint32_t templateId;
    float right;
};
constexpr tKindRule kKindRules[] = {
    {CKS2ToolControls::kKindValue, CKS2ToolControls::kDialTemplate, CKS2ToolControls::kControlRight},
    {CKS2ToolControls::kKindSwitch, CKS2ToolControls::kSwitchTemplate, CKS2ToolControls::kControlRight},
    {CKS2ToolControls::kKindAction, CKS2ToolControls::kButtonTemplate, CKS2ToolControls::kActionRight},
};

// A linear search; a kind missing from kKindRules, such as 1, gives null, and no control is made
// for it.
const tKindRule* RuleFor(uint32_t kind)
{
    for (const tKindRule& rule : kKindRules)
        if (rule.kind == kind)
            return &rule;
    return nullptr;
}

CWidget* MakeTemplateWidget(uint32_t kind, uint32_t templateId)
{
    // Dials and switches come from the general factory; only action buttons are made as CImWidget
    // so their layout width can be set.
    if (kind != CKS2ToolControls::kKindAction)
        return CreateWidgetFromRes(templateId, nullptr, nullptr);
    CImWidget* button = CImWidget::CreateFromResourceId(templateId, nullptr, nullptr);
    // The button widens itself to its label.
    if (button)
        button->GetLayout()->width = 10.0f;
    return button;
}

// Only called with kinds that RuleFor accepted, so the default branch serves kKindAction.
CKS2Control* MakeControl(uint32_t kind)
{
    switch (kind) {
    case CKS2ToolControls::kKindValue:
        return new (std::nothrow) CKS2RadialControl;
    case CKS2ToolControls::kKindSwitch:
        return new (std::nothrow) CKS2ToggleControl;
    default:
        return new (std::nothrow) CKS2FreeButton;
    }
}

bool IsAction(const CWidget* widget)
{
    // Slot 0 holds the kind that CreatePropertyControl stored there.
    return widget->GetUserData(0) == CKS2ToolControls::kKindAction;
}

// Fills every pixel of `rect` (inside the image) from `pick(x, y)`, row by row.
template <typename Pick>
tResult FillFrom(CImage* image, const tCRect& rect, Pick pick)
{
    CImNav nav(image);
    // Needs a locked 32-bit image; the rectangle is cut to the image, so a rect partly outside is
    // drawn only where it overlaps.
    if (!(nav.IsLocked() && nav.GetBytesPerPixel() == 4))
        return kResCreateFailed;
    const tCRect area = rect.Intersect({0, 0, nav.GetWidth(), nav.GetHeight()});
    for (int32_t y = area.top; y < area.bottom; ++y) {
        CPixel* row = nav.Pixels(y);
        for (int32_t x = area.left; x < area.right; ++x)
            row[x] = pick(row, x, y);
    }
    return kResOk;
}

// Copies `source` whole into `dest` with its top-left corner at (left, top).
tResult CopyImageAt(CImage* dest, CImage* source, int32_t left, int32_t top)
{
    CImNav from(source);
    // The source must also be locked and 32-bit; the clipping in FillFrom keeps y - top and x -
    // left inside the source.
    if (!(from.IsLocked() && from.GetBytesPerPixel() == 4))
        return kResCreateFailed;
    return FillFrom(dest, {left, top, left + from.GetWidth(), top + from.GetHeight()},
                    [&](const CPixel*, int32_t x, int32_t y) { return from.Pixels(y - top)[x - left]; });
}

}  // namespace

int32_t ToolPickerHeight()
{
    CWidget* backdrop = GetMainBackdropWidget();
    CWidget* picker = backdrop ? backdrop->FindWidgetById(kWgtToolPicker) : nullptr;
    return picker ? picker->GetHeight() : 0;
}

CKS2ToolControls::CKS2ToolControls()
{
    m_rootId = int32_t(kRoot);
    m_handleId = int32_t(kHandle);
    m_rootKind = kRootImage;
    m_side0Pos = {-6.0f, 0.0f};
    // FitPaneToControls replaces m_side1Pos from the pane's fitted width.
    m_side1Pos = {-29.0f, 0.0f};
}

CKS2ToolControls::~CKS2ToolControls()
{
    // Only the control objects are deleted; their widgets are not.
    for (CKS2Control* control : m_controls)
        delete control;
}

tResult CKS2ToolControls::Build()
{
    // The pooled images are fetched once and kept for later Build calls.
    if (!m_capImage)
        m_capImage = GetPooledImage(kCapImage, nullptr, nullptr);
    if (!m_baseImage)
        m_baseImage = GetPooledImage(kBaseImage, nullptr, nullptr);
    if (!m_capImage || !m_baseImage)
        return kResCreateFailed;
    m_handle->SetLButtonDownProc(OnHandlePressed, ToMsgArg(this));
    const int32_t parentHeight = m_root->GetParent() ? m_root->GetParent()->GetHeight() : 0;
    return m_root->SetYPosition(parentHeight / 2 - m_root->GetHeight() / 2, 0);
}

tResult CKS2ToolControls::HandleMessage(uint32_t message, tMsgArg sender, tMsgArg b, tMsgArg, uint32_t)
{
    switch (message) {
    case kMsgControlValueChanged: {
        // The sender must be one of this pane's controls and `b` must point to the new value;
        // anything else is ignored with kResOk.
        const float* value = FromMsgArg<const float>(b);
        const CKS2Control* control = FindControl(sender);
        if (!value || !control)
            return kResOk;
        ToolPropertyValue record{uint32_t(control->GetControlId()), *value};
        // The value goes to the tool first and a bare change notice follows; a failed value send
        // skips the notice.
        TK_TRY(SendToBackbone(kMsgToolPropertyValue, ToMsgArg(this), ToMsgArg(&record), 0));
        return SendToBackbone(kMsgToolPropertyChanged, 0, 0, 0);
    }
    case kMsgControlClicked: {
        const CKS2Control* control = FindControl(sender);
        // The reset rebuilds this pane, deleting the control: nothing of it is read after.
        if (control && uint32_t(control->GetControlId()) == kPropertyReset)
            (void)SendToBackbone(kMsgToolReset, ToMsgArg(this), 0, 0);
        // Every click message, from a known control or not, ends in kMsgToolPropertyChanged.
        return SendToBackbone(kMsgToolPropertyChanged, 0, 0, 0);
    }
    case kMsgBackdropResized:
        if (const int32_t* previous = FromMsgArg<const int32_t>(b))
            (void)KeepRelativeHeight(previous[0], previous[1]);
        return kResOk;
    case kMsgPickTool:
    case kMsgToolReset:
        return RebuildControls();
    case kMsgToolPropertyValue:
        // Values sent with this pane as sender are skipped; only values from elsewhere are shown.
        if (sender != ToMsgArg(this))
            if (const auto* value = FromMsgArg<const ToolPropertyValue>(b))
                return ShowPropertyValue(*value);
        return kResOk;
    default:
        return kResOk;
    }
}

const CKS2Control* CKS2ToolControls::FindControl(tMsgArg sender) const
{
    for (const CKS2Control* control : m_controls)
        if (ToMsgArg(control) == sender)
            return control;
    return nullptr;
}

void CKS2ToolControls::ReportFailure(tResult code)
{
    CAppBase* app = GetApplication();
    if (!app)
        return;
    tCString text;
    (void)app->ReportError(code, app->GetString(text, kStrErrToolSettings, 0));
}

tResult CKS2ToolControls::ClearControls()
{
    // Every control is deleted even after a failure; only the first failing DeleteChild result is
    // returned.
    tResult first = kResOk;
    for (CKS2Control* control : m_controls) {
        // The widget and its parent are read before the control is deleted, and only widgets with
        // a parent are removed.
        CWidget* widget = control->GetWidget();
        CWidget* parent = widget ? widget->GetParent() : nullptr;
        delete control;
        if (!parent)
            continue;
        const tResult removed = parent->DeleteChild(widget, 0);
        if (first == kResOk)
            first = removed;
    }
    m_controls.SetCount(0);
    return first;
}

CWidget* CKS2ToolControls::CreatePropertyControl(uint32_t kind, uint32_t textId)
{
    const tKindRule* rule = RuleFor(kind);
    if (!rule)
        return nullptr;
    CWidget* widget = MakeTemplateWidget(kind, rule->templateId);
    if (!widget)
        return nullptr;
    CWidgetLayout* layout = widget->GetLayout();
    // The widget is placed by its right edge, rule->right from the pane's right edge, and is
    // neither centred nor relative.
    layout->x = rule->right;
    layout->xFromRight = 1;
    layout->xIsRightEdge = 1;
    layout->xCentred = 0;
    layout->xRelative = 0;
    // The kind in slot 0 lets IsAction tell action buttons apart later; the text id serves as both
    // widget id and control id.
    widget->SetUserData(0, kind);
    widget->SetId(textId);
    CKS2Control* control = MakeControl(kind);
    uint32_t labelId = textId;
    // made holds only if the attach and the add to the root both succeed; Attach is given the
    // address of a copy of the text id.
    const bool made = control && control->Attach(widget, this, ToMsgArg(&labelId), int32_t(textId)) == kResOk &&
                      m_root->AddChild(widget, 0) == kResOk;
    // On any failure the control is deleted, and the widget is removed from the root if it got
    // there or deleted otherwise.
    if (!made || m_controls.Add(control) != kResOk) {
        delete control;
        if (widget->GetParent())
            (void)widget->GetParent()->DeleteChild(widget, 0);
        else
            delete widget;
        return nullptr;
    }
    // Dials and switches take the tool's current value with kMsgApply; if the query fails the
    // control is left as attached.
    if (kind != kKindAction) {
        ToolPropertyValue value{textId, 0.0f};
        if (QueryBackbone(kMsgToolPropertyValue, ToMsgArg(this), ToMsgArg(&value), 0) == kResOk)
            (void)control->OnMessage(kMsgControlValue, ToMsgArg(this), ToMsgArg(&value.value), 0, kMsgApply);
    }
    return widget;
}

tResult CKS2ToolControls::RebuildControls()
{
    // Failures in clearing and in the property query are reported but do not stop the rebuild.
    if (const tResult cleared = ClearControls(); cleared != kResOk)
        ReportFailure(cleared);
    CCurrentToolProperties properties;
    if (const tResult asked = properties.Query(this); asked != kResOk)
        ReportFailure(asked);
    // A tool without properties hides the pane and leaves it empty, so CanRestore returns 0.
    if (properties.GetList().IsEmpty())
        return m_root->SetVisible(0, 0);
    TK_TRY(RevealHostPaneRoot(this));
    // Controls stack from kTop with kGap between them and an extra kGap above an action button;
    // width tracks the widest, counting an action kActionInset wider.
    int32_t y = kTop;
    int32_t width = 0;
    for (const CToolProperty* property : properties.GetList()) {
        CWidget* widget = CreatePropertyControl(property->GetKind(), property->GetTextId());
        // A property with no rule, or whose control failed, leaves no gap in the stack.
        if (!widget)
            continue;
        const bool action = IsAction(widget);
        if (action)
            y += kGap;
        (void)widget->SetYPosition(y, 0);
        y += widget->GetHeight() + kGap;
        width = std::max(width, widget->GetWidth() + (action ? kActionInset : 0));
    }
    for (CKS2Control* control : m_controls) {
        CWidget* widget = control->GetWidget();
        // With a dial 60 wide and an action 45 wide, width is max(60, 55) = 60, so the action is
        // widened to 50 and the dial stays at 60.
        const int32_t wanted = IsAction(widget) ? width - kActionInset : width;
        if (widget->GetWidth() >= width)
            continue;
        (void)widget->SetWidth(wanted, 0);
        (void)control->Relayout(0);
    }
    // Sizing must follow the stacking and widening, because FitPaneToControls measures the last
    // control.
    TK_TRY(FitPaneToControls());
    return RenderBackground();
}

tResult CKS2ToolControls::FitPaneToControls()
{
    int32_t width = kMinWidth;
    int32_t height = kMinHeight;
    // The last control with a widget is the lowest, so its bottom sets the height and its width
    // sets the pane's width; with none, the minimum sizes stay.
    for (int32_t i = m_controls.GetCount() - 1; i >= 0; --i) {
        const CWidget* last = m_controls[i]->GetWidget();
        if (!last)
            continue;
        height = std::max(last->GetRect().bottom + kBottomMargin, kMinHeight);
        width = std::max(last->GetWidth() + kSideMargin + (IsAction(last) ? kActionInset : 0), kMinWidth);
        break;
    }
    // Taken before SetSize changes the height: true only while the pane is at the top and height
    // that KeepRelativeHeight last recorded.
    const bool kept = m_root->GetRect().top == m_sizedTop && m_root->GetHeight() == m_sizedHeight;
    TK_TRY(m_root->SetSize(width, height, 0));
    m_side1Pos = {-float(width - kTuckedShow), 0.0f};
    // When tucked, the animator is pinned to the new tucked x and the root is moved there at once,
    // so the tucked position follows the new width.
    if (m_side == 1) {
        if (auto* animator = CTimeStep::Of(m_root->GetUserObject(0))) {
            animator->SetTarget(m_side1Pos.x);
            animator->SetValue(m_side1Pos.x);
        }
        TK_TRY(m_root->SetXPosition(int32_t(m_side1Pos.x), 0));
    }
    const int32_t top = m_root->GetRect().top;
    // A taller pane may now reach below the tool picker, so its top is clamped again.
    const int32_t reachable = ReachableTop(top);
    if (reachable != top)
        TK_TRY(m_root->SetYPosition(reachable, 0));
    // A pane that stands where the last window size put it keeps the place that size kept, a
    // window too low having pushed it up or not: another tool's number of settings does not make
    // its place anew.
    if (kept) {
        m_sizedTop = m_root->GetRect().top;
        m_sizedHeight = m_root->GetHeight();
    }
    return kResOk;
}

int32_t CKS2ToolControls::ReachableTop(int32_t top) const
{
    const CWidget* parent = m_root ? m_root->GetParent() : nullptr;
    if (!parent)
        return top;
    // With parent 700, picker 200 and pane 150, lowest is 350 and a top of 400 becomes 350; for a
    // pane taller than 500 the top becomes 0.
    const int32_t lowest = parent->GetHeight() - ToolPickerHeight() - m_root->GetHeight();
    return std::max(std::min(top, lowest), 0);
}

tResult CKS2ToolControls::RenderBackground()
{
    auto* root = dynamic_cast<CImWidget*>(m_root);
    if (!root || !m_capImage || !m_baseImage)
        return kResResourceNotFound;
    TK_TRY(root->DecompressImage());
    CImage* image = root->GetImage();
    if (!image)
        return kResCreateFailed;
    const int32_t width = image->GetWidth();
    const int32_t height = image->GetHeight();
    const int32_t capWidth = m_capImage->GetWidth();
    const int32_t capHeight = m_capImage->GetHeight();
    const int32_t baseWidth = m_baseImage->GetWidth();
    const int32_t baseHeight = m_baseImage->GetHeight();
    // The image is cleared to 0, then the cap and base are drawn right-aligned, the middle is
    // filled and the left strip is extended.
    const auto clear = [](const CPixel*, int32_t, int32_t) { return CPixel{0}; };
    tResult drawn = FillFrom(image, {0, 0, width, height}, clear);
    if (drawn == kResOk)
        drawn = CopyImageAt(image, m_capImage, width - capWidth, 0);
    if (drawn == kResOk)
        drawn = CopyImageAt(image, m_baseImage, width - baseWidth, height - baseHeight);
    // Between cap and base, the base's columns repeat the base's top row.
    if (drawn == kResOk && height > capHeight + baseHeight) {
        CImNav base(m_baseImage);
        if (!(base.IsLocked() && base.GetBytesPerPixel() == 4))
            drawn = kResCreateFailed;
        else
            drawn = FillFrom(image, {width - baseWidth, capHeight, width, height - baseHeight},
                             [&](const CPixel*, int32_t x, int32_t) { return base.Pixels(0)[x - (width - baseWidth)]; });
    }
    const int32_t edge = width - capWidth;
    // Columns left of the cap repeat each row's pixel at column `edge`, where the cap begins.
    if (drawn == kResOk && edge > 0)
        drawn = FillFrom(image, {0, 0, edge, height}, [edge](const CPixel* row, int32_t, int32_t) { return row[edge]; });
    TK_TRY(drawn);
    TK_TRY(root->RefreshEffects(0));
    return root->CompressImage();
}

tResult CKS2ToolControls::KeepRelativeHeight(int32_t previousWidth, int32_t previousHeight)
{
    (void)previousWidth;
    CWidget* parent = m_root->GetParent();
    // Before the first sizing there is no height to keep a fraction of.
    if (!parent || previousHeight <= 0)
        return kResOk;
    // The share the last size kept holds while the pane stands where that size put it: a window
    // too low for the pane pushes it up, and the place it had comes back with the height. A
    // pane moved since (its drag, the preferences) starts from where it stands.
    const tCRect& rect = m_root->GetRect();
    // m_sizedTop starts at INT32_MIN, so the first call always takes the share from where the pane
    // stands.
    if (rect.top != m_sizedTop || rect.Height() != m_sizedHeight) {
        // With top 100, bottom 180 and previous height 600, the share is 140/600 and m_shareHeight
        // is 80.
        m_heightShare = (rect.top + rect.bottom) / 2.0 / previousHeight;
        m_shareHeight = rect.Height();
    }
    // The place's top: that of the pane as tall as when the share was taken, so that a tool
    // change since moves nothing; rounded once, so that the height the share was taken at gives
    // the top it was taken from.
    const auto top = int32_t(std::lround(m_heightShare * parent->GetHeight() - m_shareHeight / 2.0));
    TK_TRY(m_root->SetYPosition(ReachableTop(top), 0));
    // Recording the outcome lets the next resize and FitPaneToControls see the pane as unmoved.
    m_sizedTop = m_root->GetRect().top;
    m_sizedHeight = m_root->GetHeight();
    return kResOk;
}

tResult CKS2ToolControls::ShowPropertyValue(const ToolPropertyValue& value)
{
    // Every control whose id equals the text id is set, each through the address of a local copy
    // of the value.
    for (CKS2Control* control : m_controls) {
        if (uint32_t(control->GetControlId()) != value.textId)
            continue;
        float shown = value.value;
        (void)control->OnMessage(kMsgControlValue, ToMsgArg(this), ToMsgArg(&shown), 0, kMsgApply);
    }
    return kResOk;
}

tResult CKS2ToolControls::OnHandlePressed(tMsgArg context, CWidget* widget, CWidget** takenBy, tCPoint*)
{
    *takenBy = widget;
    // The press is claimed by the handle, then TrackHandle runs the whole drag.
    return FromMsgArg<CKS2ToolControls>(context)->TrackHandle(widget);
}

tResult CKS2ToolControls::TrackHandle(CWidget* handle)
{
    (void)MoveToSideInset();
    CBackdrop* backdrop = GetMainBackdrop();
    // Without a backdrop the drag still runs, only without the modal hold.
    if (backdrop)
        backdrop->PushModal(handle);
    // The pointer of each round, and after them where the button came up: the drag ends there
    // and the click counts there, not where the pointer went after.
    CButtonPress press;
    const int32_t y0 = press.Start().y;
    int32_t last = y0;
    bool dragging = false;
    tCPoint pointer;
    while (press.NextRound(&pointer)) {
        const int32_t y = pointer.y;
        // The drag starts once the pointer is more than kDragSlack above or below its starting y.
        if (!dragging && (y < y0 - kDragSlack || y > y0 + kDragSlack))
            dragging = true;
        if (!dragging || y == last)
            continue;
        const int32_t dy = y - last;
        last = y;
        (void)m_root->SetYPosition(ReachableTop(m_root->GetRect().top + dy), 1);
    }
    if (backdrop)
        backdrop->PopModal();
    tCPoint point = pointer;
    if (CWidget* parent = handle->GetParent())
        parent->ScreenToLocalPoint(&point);
    const tCRect& rect = handle->GetRect();
    // The release point, in the handle's parent's coordinates, counts as over the handle within
    // kDragSlack on every side, edges included.
    const bool over = point.x >= rect.left - kDragSlack && point.x <= rect.right + kDragSlack &&
                      point.y >= rect.top - kDragSlack && point.y <= rect.bottom + kDragSlack;
    // Only a release over the handle without a drag toggles the side; every other release settles
    // on the current side.
    if (!dragging && over)
        return SetSide(m_side ? 0 : 1, 1);
    return MoveToSide();
}
