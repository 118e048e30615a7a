/*
 * Runs a modal colour pane that opens with a colour passed to OnShow and reports each picked
 * colour to its owner as kMsgColourChosen. Pressing a colour area reports that area's colour, then
 * follows the held button and reports the back-buffer pixel under the pointer while it stays over
 * a colour area. A comparison bar with two glowing halves, driven by two CTimeStep animators on
 * its user slots, closes the pane with kAccept on the right half and kCancel on the left, and keys
 * do the same. A cancelled dismissal reports the start colour again. The hand-off button or a drop
 * on the drop target passes the current colour to HandOffHostColour.
 */
#include "app/panels/CKS2FloatingColour.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

#include "app/shell/ShellResources.h"
#include "app/shell/controls/CKS2Button.h"
#include "app/shell/panes/IPaneHost.h"
#include "toolkit/core/CAppBase.h"
#include "toolkit/core/CButtonPress.h"
#include "toolkit/core/CTimeStep.h"
#include "toolkit/core/CWindowBase.h"
#include "toolkit/imaging/CImNav.h"
#include "toolkit/imaging/PixelTile.h"
#include "toolkit/imaging/ResourceImages.h"
#include "toolkit/widgets/CBackdrop.h"
#include "toolkit/widgets/CImWidget.h"
#include "toolkit/widgets/CMaskWidget.h"
#include "toolkit/widgets/CUpdateFreezeGuard.h"
#include "toolkit/widgets/CWidgetEffectGradient.h"

namespace {

constexpr uint32_t kKeyEsc = 27;
constexpr uint32_t kOpaque = 0xFF000000u;
// The comparison bar's right half lights through effect 1 and animator 0, its left half
// through effect 2 and animator 1.
constexpr int32_t kRightGlow = 1;
constexpr int32_t kLeftGlow = 2;

bool IsColourArea(const CWidget* widget)
{
    // Area ids form a half-open range: from kAreaFirst up to, but not including, kAreaFirst +
    // kAreaCount.
    return widget && widget->GetId() >= CKS2FloatingColour::kAreaFirst &&
           widget->GetId() < CKS2FloatingColour::kAreaFirst + CKS2FloatingColour::kAreaCount;
}

CTimeStep* Animator(CWidget* widget, int32_t index)
{
    return CTimeStep::Of(widget->GetUserObject(index));
}

CWidgetEffectGradient* Glow(CWidget* widget, int32_t index)
{
    return dynamic_cast<CWidgetEffectGradient*>(widget->GetFrontEffect(index));
}

// A point of the screen in the backdrop's coordinates.
tCPoint PointerInBackdrop(tCPoint point, CWidget* backdrop)
{
    if (backdrop)
        backdrop->ScreenToLocalPoint(&point);
    return point;
}

// The centre of `widget` in root coordinates.
tCPoint RootCentre(CWidget* widget)
{
    tCPoint centre{widget->GetWidth() / 2, widget->GetHeight() / 2};
    widget->LocalToRootPoint(&centre);
    return centre;
}

// The pixel of an image widget's picture at a local point, clamped to the picture.
uint32_t PicturePixel(CImWidget* widget, tCPoint point)
{
    // A compressed picture is decompressed so it can be read. A failed decompression, a missing or
    // invalid image, or a non-ARGB view all give 0.
    if (widget->IsImageCompressed() && widget->DecompressImage() != kResOk)
        return 0;
    CImage* image = widget->GetImage();
    if (!image || !image->IsValid())
        return 0;
    CImNav view(image);
    if (!view.HoldsArgb())
        return 0;
    // Points off the picture are clamped to its edge: x -3 reads column 0, and x 40 on a 32-wide
    // picture reads column 31.
    const int32_t x = std::clamp(point.x, 0, view.GetWidth() - 1);
    const int32_t y = std::clamp(point.y, 0, view.GetHeight() - 1);
    return view.Pixels(y)[x];
}

void SetTargetOnce(CTimeStep* step, float target)
{
    if (step && step->GetTarget() != target)
        step->SetTarget(target);
}

}  // namespace

CKS2FloatingColour::CKS2FloatingColour()
{
    m_rootId = int32_t(kRoot);
    m_rootKind = kRootPlain;
    m_isModal = 1;
}

// The pane owns the hand-off button.
CKS2FloatingColour::~CKS2FloatingColour() { delete m_handOffButton; }

tResult CKS2FloatingColour::Build()
{
    m_root->SetKeyDownProc(OnKey, ToMsgArg(this));
    // Each area id in the range gets the press handler; ids without a widget are passed over.
    for (uint32_t id = kAreaFirst; id < kAreaFirst + kAreaCount; ++id)
        if (CWidget* area = m_root->FindWidgetById(id))
            area->SetLButtonDownProc(OnColourAreaPressed, ToMsgArg(this));
    CWidget* comparison = m_root->FindWidgetById(kComparison);
    // Both glows are checked here because BuildComparison uses them without checking.
    if (!comparison || !Glow(comparison, kRightGlow) || !Glow(comparison, kLeftGlow))
        return kResResourceNotFound;
    TK_TRY(BuildComparison(comparison));
    // The hand-off button is optional; a pane without its widget has none.
    if (CWidget* handOff = m_root->FindWidgetById(kHandOff)) {
        m_handOffButton = new (std::nothrow) CKS2Button;
        if (!m_handOffButton)
            return kResCreateFailed;
        TK_TRY(m_handOffButton->Attach(handOff, this, 0, -1));
    }
    return kResOk;
}

tResult CKS2FloatingColour::BuildComparison(CWidget* comparison)
{
    auto* bar = dynamic_cast<CImWidget*>(comparison);
    CImage* frame = GetPooledImage(kImgPanelFrame, nullptr, nullptr);
    if (!bar || !frame)
        return kResCreateFailed;
    TK_TRY(bar->DecompressImage());
    TK_TRY(NineSliceBlit(bar->GetImage(), frame, 1));
    // Only empty slots get a new animator, so a second build keeps the existing ones.
    for (int32_t index = 0; index < 2; ++index) {
        if (Animator(comparison, index))
            continue;
        auto* step = new (std::nothrow) CTimeStep(0.0f, 0.0f, kComparisonStepTime, 1.0f, false);
        if (!step)
            return kResCreateFailed;
        comparison->SetUserObject(index, step);
    }
    const int32_t w = comparison->GetWidth();
    const int32_t h = comparison->GetHeight();
    Glow(comparison, kRightGlow)->SetBlendMode(1, 0);
    Glow(comparison, kLeftGlow)->SetBlendMode(1, 0);
    // The right glow shows only x from w/2 to w, and the left glow only 0 to w/2.
    Glow(comparison, kRightGlow)->ExcludeRect({0, 0, w / 2, h}, 0);
    Glow(comparison, kLeftGlow)->ExcludeRect({w / 2, 0, w, h}, 0);
    comparison->SetHeartbeatProc(OnComparisonHeartbeat, ToMsgArg(this));
    comparison->SetLButtonDownProc(OnComparisonPressed, ToMsgArg(this));
    return bar->RefreshEffects(0);
}

void CKS2FloatingColour::ResetComparison()
{
    // Both animators and both glows are set to 0 at once, so the pane opens with no half lit.
    if (CWidget* comparison = m_root ? m_root->FindWidgetById(kComparison) : nullptr) {
        for (int32_t index = 0; index < 2; ++index)
            if (CTimeStep* step = Animator(comparison, index)) {
                step->SetTarget(0.0f);
                step->SetValue(0.0f);
            }
        for (int32_t effect : {kRightGlow, kLeftGlow})
            if (CWidgetEffectGradient* glow = Glow(comparison, effect))
                glow->SetOpacity(0, 0);
    }
    if (m_handOffButton)
        m_handOffButton->ResetHighlight();
}

tResult CKS2FloatingColour::OnShow(uint32_t, uint32_t, tMsgArg param1, tMsgArg)
{
    ResetComparison();
    // The colour arrives in param1. It becomes both the start colour that a cancel brings back and
    // the first current colour.
    m_startColour = m_currentColour = uint32_t(param1);
    return kResOk;
}

tResult CKS2FloatingColour::OnShown()
{
    // The comparison bar is shown only when the pane was opened by a click.
    if (m_openedByClick)
        if (CWidget* comparison = m_root->FindWidgetById(kComparison))
            comparison->SetVisible(1, 1);
    return kResOk;
}

tResult CKS2FloatingColour::OnDismissed(tMsgArg result, tMsgArg flag)
{
    // A cancel with flag 0 reports the start colour again, undoing the colours reported while the
    // pane was open; the backdrop's updates are frozen during that report.
    if (result == kCancel && flag == 0) {
        CBackdrop* backdrop = GetMainBackdrop();
        CUpdateFreezeGuard frozen(backdrop ? backdrop->AsWidgetRoot() : nullptr);
        Report(m_startColour);
    }
    // The flag and the bar's visibility are cleared for the next opening.
    m_openedByClick = 0;
    if (CWidget* comparison = m_root ? m_root->FindWidgetById(kComparison) : nullptr)
        comparison->SetVisible(0, 0);
    return kResOk;
}

tResult CKS2FloatingColour::HandleMessage(uint32_t message, tMsgArg a, tMsgArg b, tMsgArg c, uint32_t)
{
    if (message == kMsgColourChosen) {
        // The owner hears the chosen colour first; then b becomes the current colour for later
        // hand-offs.
        if (m_owner)
            m_owner->OnMessage(kMsgColourChosen, a, b, c, kMsgApply);
        m_currentColour = uint32_t(b);
    } else if (message == kMsgControlClicked && m_handOffButton && a == ToMsgArg(m_handOffButton)) {
        // The hand-off starts from the button's centre in root coordinates.
        HandOffHostColour(this, RootCentre(m_handOffButton->GetWidget()), 0, m_currentColour);
    }
    return kResOk;
}

tResult CKS2FloatingColour::Report(uint32_t colour)
{
    // The current colour changes even when there is no owner to tell.
    m_currentColour = colour;
    if (!m_owner)
        return kResOk;
    return m_owner->OnMessage(kMsgColourChosen, ToMsgArg(this), colour, 0, kMsgApply);
}

uint32_t CKS2FloatingColour::ColourAt(tCPoint point) const
{
    CBackdrop* backdrop = GetMainBackdrop();
    // Outside a colour area, the start colour is returned instead of whatever lies under the
    // pointer.
    if (!backdrop || !IsColourArea(backdrop->GetRolloverWidget()))
        return m_startColour;
    CImage* buffer = backdrop->GetBackBufferImage();
    if (!buffer || !buffer->IsValid())
        return m_startColour;
    CImNav view(buffer);
    if (!view.HoldsArgb())
        return m_startColour;
    // The pointer may lie outside the window while the button is held.
    const int32_t x = std::clamp(point.x, 0, view.GetWidth() - 1);
    const int32_t y = std::clamp(point.y, 0, view.GetHeight() - 1);
    // The back buffer's pixel is made fully opaque before it is returned.
    return view.Pixels(y)[x] | kOpaque;
}

bool CKS2FloatingColour::FollowPointer(bool threshold, tCPoint* release)
{
    CAppBase* app = GetApplication();
    CBackdrop* backdrop = GetMainBackdrop();
    if (!app)
        return false;
    // The last round reads where the button came up, not where the pointer went after.
    CButtonPress press;
    const tCPoint start = PointerInBackdrop(press.Start(), backdrop);
    tCPoint last = start;
    // Without a threshold, every move counts from the start. With one, moves count only once the
    // pointer has gone more than kDragThreshold from the start on either axis; if that were 4, a
    // 3-pixel move would report nothing and a 5-pixel move would start reporting.
    bool dragged = !threshold;
    tCPoint pointer;
    while (press.NextRound(&pointer)) {
        const tCPoint point = PointerInBackdrop(pointer, backdrop);
        if (!dragged && (std::abs(point.x - start.x) > kDragThreshold || std::abs(point.y - start.y) > kDragThreshold))
            dragged = true;
        // Only a changed point is reported, so a still pointer does not repeat the same colour.
        if (dragged && point != last) {
            last = point;
            Report(ColourAt(point));
        }
    }
    // The release point is passed back as NextRound gave it, without conversion to backdrop
    // coordinates.
    if (release)
        *release = pointer;
    // Returns true only for a drag past the threshold; the no-threshold form always returns false.
    return dragged && threshold;
}

tResult CKS2FloatingColour::TrackColourDrag()
{
    tCPoint release;
    const bool dragged = FollowPointer(true, &release);
    CBackdrop* backdrop = GetMainBackdrop();
    CWidget* drop = m_root ? m_root->FindWidgetById(kDropTarget) : nullptr;
    // The colour is dropped where the button came up.
    CWidget* under = backdrop ? backdrop->FindRolloverAt(release) : nullptr;
    // A release on the drop target, or on its first child, hides the pane and then hands the
    // current colour to the owner at the target's centre. The owner and the centre are taken
    // before Hide runs.
    if (drop && m_owner && under && (under == drop || (drop->GetChildCount() > 0 && under == drop->GetChild(0)))) {
        tCCmdTarget* owner = m_owner;
        const tCPoint centre = RootCentre(drop);
        TK_TRY(Hide(0, 0, 0, 0));
        return HandOffHostColour(owner, centre, 0, m_currentColour);
    }
    // A drag hides the pane at once. A plain click leaves the pane open with the comparison bar
    // shown and sets the flag that OnShown reads.
    m_openedByClick = dragged ? 0 : 1;
    if (dragged)
        return Hide(1, 1, 0, 0);
    CWidget* comparison = m_root ? m_root->FindWidgetById(kComparison) : nullptr;
    if (comparison && !comparison->IsVisible())
        comparison->SetVisible(1, 1);
    return kResOk;
}

tResult CKS2FloatingColour::OnColourAreaPressed(tMsgArg context, CWidget* widget, CWidget** takenBy, tCPoint* point)
{
    *takenBy = widget;
    auto* pane = FromMsgArg<CKS2FloatingColour>(context);
    if (!pane->m_owner)
        return kResOk;
    // The start colour stays the choice when the widget is neither a mask widget nor an image
    // widget.
    uint32_t colour = pane->m_startColour;
    if (auto* mask = dynamic_cast<CMaskWidget*>(widget)) {
        mask->GetColour(&colour);
    } else if (auto* image = dynamic_cast<CImWidget*>(widget)) {
        // Without a press point, the picture's top-left pixel is read.
        colour = PicturePixel(image, point ? *point : tCPoint{}) | kOpaque;
    }
    TK_TRY(pane->Report(colour));
    // Follows the pointer with no threshold, so every later move over a colour area reports its
    // colour.
    pane->FollowPointer(false);
    return kResOk;
}

tResult CKS2FloatingColour::OnComparisonPressed(tMsgArg context, CWidget* widget, CWidget** takenBy, tCPoint*)
{
    *takenBy = widget;
    auto* pane = FromMsgArg<CKS2FloatingColour>(context);
    CAppBase* app = GetApplication();
    CBackdrop* backdrop = GetMainBackdrop();
    if (!app || !backdrop)
        return kResOk;
    tCPoint release;
    // A release off the bar leaves the pane open.
    if (FollowPressOn(widget, 0, &release) != widget)
        return kResOk;
    widget->ScreenToLocalPoint(&release);
    // A release right of the middle accepts (for example x 61 on a 120-wide bar); x 60 or less
    // cancels.
    return pane->Hide(1, 1, release.x > widget->GetWidth() / 2 ? kAccept : kCancel, 0);
}

tResult CKS2FloatingColour::OnComparisonHeartbeat(tMsgArg, CWidget* widget)
{
    CBackdrop* backdrop = GetMainBackdrop();
    CAppBase* app = GetApplication();
    // The context is not used. Everything is read from the widget, whose slot 0 animator lights
    // the right glow and whose slot 1 animator lights the left.
    const bool over = backdrop && app && backdrop->GetRolloverWidget() == widget;
    bool right = false;
    if (over) {
        tCPoint pointer = app->GetCursorPosition();
        widget->ScreenToLocalPoint(&pointer);
        right = pointer.x > widget->GetWidth() / 2;
    }
    SetTargetOnce(Animator(widget, 0), over && right ? kComparisonLit : 0.0f);
    SetTargetOnce(Animator(widget, 1), over && !right ? kComparisonLit : 0.0f);
    bool changed = false;
    for (int32_t index = 0; index < 2; ++index) {
        CTimeStep* step = Animator(widget, index);
        CWidgetEffectGradient* glow = Glow(widget, index == 0 ? kRightGlow : kLeftGlow);
        if (!step || !glow)
            continue;
        const auto opacity = uint32_t(std::lround(step->GetValue()));
        if (glow->GetOpacity() != opacity) {
            glow->SetOpacity(opacity, 0);
            changed = true;
        }
    }
    // The bar is repainted only when an opacity changed.
    if (changed)
        widget->PresentDirtyRects();
    return kResOk;
}

tResult CKS2FloatingColour::OnKey(tMsgArg context, CWidget* widget, CWidget** takenBy, uint32_t key)
{
    *takenBy = widget;
    auto* pane = FromMsgArg<CKS2FloatingColour>(context);
    switch (key) {
    // Enter, O and Y accept; Esc, C and N cancel, in either case. Other keys are still taken but
    // do nothing.
    case kKeyEnter:
    case 'O':
    case 'o':
    case 'Y':
    case 'y': return pane->Hide(1, 1, kAccept, 0);
    case kKeyEsc:
    case 'C':
    case 'c':
    case 'N':
    case 'n': return pane->Hide(1, 1, kCancel, 0);
    default: return kResOk;
    }
}
