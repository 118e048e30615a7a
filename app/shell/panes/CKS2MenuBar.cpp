/*
 * Builds a horizontal menu bar pane and handles presses on its drag handle. The bar holds menu
 * titles loaded from a text list, window buttons, a zoom group and an undo group, drawn over a
 * background composed from three pooled images. BuildParts keeps a strict order: titles first,
 * because their width fixes the root width in SizeToTitles, then separators and right-hand
 * controls placed against that width, then the background, and last the centring in the parent.
 * Title faces, window button faces, zoom steps, the zoom display and the undo and redo faces are
 * each wrapped in a CKS2Button held in m_titleButtons or m_otherButtons, which DropButtons frees.
 * A press on the handle either drags the bar sideways or, without a drag, toggles its side.
 */
#include "app/shell/panes/CKS2MenuBar.h"
#include "app/shell/ShellResources.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "app/shell/controls/CKS2Button.h"
#include "app/shell/panes/IPaneHost.h"
#include "toolkit/core/CAppBase.h"
#include "toolkit/core/CButtonPress.h"
#include "toolkit/core/CTimeStep.h"
#include "toolkit/core/CTextList.h"
#include "toolkit/imaging/CImNav.h"
#include "toolkit/imaging/PixelCopy.h"
#include "toolkit/imaging/PixelTile.h"
#include "toolkit/imaging/ResourceImages.h"
#include "toolkit/text/CTxEdWidget.h"
#include "toolkit/text/CTxWidget.h"
#include "toolkit/widgets/CBackdrop.h"
#include "toolkit/widgets/CCoWidget.h"
#include "toolkit/widgets/CImWidget.h"
#include "toolkit/widgets/WidgetFactory.h"

namespace {

// A copy of `from` (a part of `source`) into `to` of `target`; 24 when a view cannot be made.
tResult CopyPart(CImage* target, const tCRect& to, CImage* source, const tCRect& from)
{
    // Each CImNav locks a rectangle of its image, and the copy runs only when both views are
    // locked.
    CImNav dest(target, to);
    CImNav part(source, from);
    if (!dest.IsLocked() || !part.IsLocked())
        return kResCreateFailed;
    return CopyNavPixels(&dest, &part);
}

// Fills `to` from `from` with TileBlit anchored at kTileTopLeft; BuildBackground uses it for the
// stretches between the end pieces and the centre piece.
tResult TilePart(CImage* target, const tCRect& to, CImage* source, const tCRect& from)
{
    // A tiled stretch of no width (a bar no wider than its ends) draws nothing.
    if (to.Width() <= 0 || to.Height() <= 0)
        return kResOk;
    CImNav dest(target, to);
    CImNav part(source, from);
    if (!dest.IsLocked() || !part.IsLocked())
        return kResCreateFailed;
    return TileBlit(&dest, &part, kTileTopLeft);
}

}  // namespace

// Both side positions share x 0 and differ only in y (-6 and -29), so CKS2Pane::Create gives the
// root an animator on axis 1 alone.
CKS2MenuBar::CKS2MenuBar()
{
    m_rootId = int32_t(kWgtMenuBar);
    m_handleId = int32_t(kWgtMenuBarHandle);
    m_rootKind = kRootImage;
    m_side0Pos = {0.0f, -6.0f};
    m_side1Pos = {0.0f, -29.0f};
}

CKS2MenuBar::~CKS2MenuBar()
{
    // The title list is created in BuildTitles and owned here; the buttons are freed through
    // DropButtons.
    delete m_titleList;
    DropButtons();
}

tResult CKS2MenuBar::Build()
{
    // CKS2Pane::Create calls Build once the root and handle exist, and detaches the root with
    // DropRoot on any result other than kResOk.
    const tResult built = BuildParts();
    // A failed build takes the root's tree away: the buttons let go of its widgets first.
    if (built != kResOk)
        DropButtons();
    return built;
}

void CKS2MenuBar::DropButtons()
{
    for (CKS2Button* button : m_titleButtons)
        delete button;
    for (CKS2Button* button : m_otherButtons)
        delete button;
    m_titleButtons.RemoveAll();
    m_otherButtons.RemoveAll();
    // These point into the root's widget tree, so they are cleared along with the buttons;
    // ShowZoom and the zoom entry methods check them for null.
    m_zoomText = nullptr;
    m_zoomEntry = nullptr;
}

tResult CKS2MenuBar::BuildParts()
{
    // The images are fetched only while null, so a rebuild reuses them.
    if (!m_leftEnd)
        m_leftEnd = GetPooledImage(kImgMenuBarLeft, nullptr, nullptr);
    if (!m_rightEnd)
        m_rightEnd = GetPooledImage(kImgMenuBarRight, nullptr, nullptr);
    if (!m_centre)
        m_centre = GetPooledImage(kImgMenuBarCentre, nullptr, nullptr);
    if (!m_leftEnd || !m_rightEnd || !m_centre)
        return kResCreateFailed;
    TK_TRY(BuildTitles());
    TK_TRY(SizeToTitles());
    // Taken after SizeToTitles, so the two outer separators sit 10 pixels from the left edge and
    // 12 from the right edge of the final width.
    const int32_t width = m_root->GetWidth();
    TK_TRY(AddSeparator(10));
    TK_TRY(AddSeparator(width - 12));
    TK_TRY(BuildRightControls());
    (void)ShowZoom(0, kZoomUnknown);
    TK_TRY(BuildBackground());
    // Replaces the handle proc installed by CKS2Pane::Create with this class's version, which
    // supports dragging.
    m_handle->SetLButtonDownProc(HandlePressProc, ToMsgArg(this));
    // Centres the bar, e.g. parent 1024 and bar 600 give x = 512 - 300 = 212.
    if (CWidget* parent = m_root->GetParent())
        TK_TRY(m_root->SetXPosition(parent->GetWidth() / 2 - width / 2, 0));
    return kResOk;
}

// Creates one title widget per text list entry, stores the entry id in user data slot 0 and as the
// button's control id, and records the widest text; all titles then get one shared width and are
// laid out left to right.
tResult CKS2MenuBar::BuildTitles()
{
    m_titleList = CTextList::NewFromResourceId(kTxlMenuTitles, nullptr, nullptr);
    if (!m_titleList)
        return kResResourceNotFound;
    int32_t widest = 0;
    for (int32_t i = 0; i < m_titleList->GetCount(); ++i) {
        CCoWidget* title = CCoWidget::NewFromResourceId(kWgtMenuTitle, nullptr, nullptr);
        if (!title)
            return kResCreateFailed;
        // The title is not yet owned by the root when AddChild fails, so it is deleted here.
        if (m_root->AddChild(title, 0) != kResOk) {
            delete title;
            return kResCreateFailed;
        }
        const int32_t id = m_titleList->GetEntryId(i);
        title->SetUserData(0, uint32_t(id));
        if (auto* text = dynamic_cast<CTxWidget*>(title->FindWidgetById(kWgtMenuTitleText))) {
            TK_TRY(text->SetText(m_titleList->GetEntryText(i), 1, 0));
            widest = std::max(widest, text->GetWidth());
        }
        auto* button = new (std::nothrow) CKS2Button;
        if (!button)
            return kResCreateFailed;
        // On a failed Attach only the button is freed; the title stays in the root.
        if (const tResult attached = button->Attach(title, this, 0, id); attached != kResOk) {
            delete button;
            return attached;
        }
        if (m_titleButtons.Add(button) != kResOk) {
            delete button;
            return kResCreateFailed;
        }
        button->SetHighlightLevel(kStepHighlight);
    }
    // A shared width keeps every title cell equal; when widest + kTitlePadding is below
    // kTitleMinWidth, the minimum is used.
    const int32_t titleWidth = std::max(widest + kTitlePadding, kTitleMinWidth);
    int32_t x = kEdge;
    for (CKS2Button* button : m_titleButtons) {
        CWidget* title = button->GetWidget();
        TK_TRY(title->SetWidth(titleWidth, 0));
        TK_TRY(title->SetXPosition(x, 0));
        x += titleWidth + kTitleGap;
        TK_TRY(AddSeparator(title->GetRect().right));
    }
    return kResOk;
}

// The titles occupy the left part, and an equal span is reserved on the right so the centre image
// stays in the middle. For example, with 3 titles 80 wide, a gap of 4, kEdge 10 and a centre 200
// wide: half = 10 + 3 * 84 = 262 and width = 200 + 524 = 724.
tResult CKS2MenuBar::SizeToTitles()
{
    int32_t half = kEdge;
    if (!m_titleButtons.IsEmpty())
        half += m_titleButtons.GetCount() * (m_titleButtons[0]->GetWidget()->GetWidth() + kTitleGap);
    return m_root->SetWidth(m_centre->GetWidth() + 2 * half, 0);
}

// Adds one separator widget at root-local x.
tResult CKS2MenuBar::AddSeparator(int32_t x)
{
    CWidget* separator = CreateWidgetFromRes(kWgtMenuBarSeparator, nullptr, nullptr);
    if (!separator)
        return kResCreateFailed;
    if (m_root->AddChild(separator, 0) != kResOk) {
        delete separator;
        return kResCreateFailed;
    }
    // Sent to the back so it draws behind the controls it divides.
    TK_TRY(separator->SendToBack(0));
    return separator->SetXPosition(x, 0);
}

// Non-title buttons get control id -1; FindTitleAt scans only m_titleButtons, so these never
// answer as titles.
tResult CKS2MenuBar::AddOtherButton(CWidget* widget, CKS2Button** made)
{
    auto* button = new (std::nothrow) CKS2Button;
    if (!button)
        return kResCreateFailed;
    if (button->Attach(widget, this, 0, -1) != kResOk || m_otherButtons.Add(button) != kResOk) {
        delete button;
        return kResCreateFailed;
    }
    if (made)
        *made = button;
    return kResOk;
}

tResult CKS2MenuBar::BuildRightControls()
{
    const int32_t width = m_root->GetWidth();
    const int32_t centreWidth = m_centre->GetWidth();
    // Marks the right edge of the centre image, e.g. (724 - 200) / 2 + 200 = 462.
    TK_TRY(AddSeparator((width - centreWidth) / 2 + centreWidth));
    TK_TRY(BuildWindowButtons());
    TK_TRY(BuildZoomGroup());
    // The undo group is centred between the zoom group and the minimise holder, so both must be
    // placed first.
    TK_TRY(BuildUndoGroup());
    return UpdateUndoRedoButtons(0);
}

// Places close, maximise and minimise from right to left. Each holder ends kEdge plus the earlier
// holders' widths and gaps from the right edge, and its first child is the face wrapped as a
// button.
tResult CKS2MenuBar::BuildWindowButtons()
{
    const int32_t width = m_root->GetWidth();
    int32_t offset = kEdge;
    for (uint32_t id : {kWgtHolderClose, kWgtHolderMaximise, kWgtHolderMinimise}) {
        CWidget* holder = m_root->FindWidgetById(id);
        CWidget* face = holder ? holder->GetChild(0) : nullptr;
        if (!face)
            return kResCreateFailed;
        TK_TRY(holder->SetXPosition(width - offset - holder->GetWidth(), 0));
        offset += holder->GetWidth() + kTitleGap;
        TK_TRY(AddOtherButton(face, nullptr));
        // Each window button gets a separator 2 pixels left of its holder.
        TK_TRY(AddSeparator(holder->GetRect().left - 2));
    }
    return kResOk;
}

tResult CKS2MenuBar::BuildZoomGroup()
{
    CWidget* group = m_root->FindWidgetById(kWgtZoomGroup);
    if (!group)
        return kResCreateFailed;
    const int32_t centreWidth = m_centre->GetWidth();
    // The group starts at the right edge of the centre image, the same x as the separator added in
    // BuildRightControls.
    TK_TRY(group->SetXPosition((m_root->GetWidth() - centreWidth) / 2 + centreWidth, 0));
    for (uint32_t id : {kWgtZoomOut, kWgtZoomIn}) {
        CWidget* step = group->FindWidgetById(id);
        if (!step)
            return kResCreateFailed;
        CKS2Button* button = nullptr;
        TK_TRY(AddOtherButton(step, &button));
        button->SetHighlightLevel(kStepHighlight);
    }
    TK_TRY(AddSeparator(group->GetRect().right));
    CWidget* display = group->FindWidgetById(kWgtZoomDisplay);
    if (!display)
        return kResCreateFailed;
    TK_TRY(AddOtherButton(display, nullptr));
    // Null when the display's first child is not a CTxWidget; ShowZoom then shows nothing. The
    // entry, by contrast, is required.
    m_zoomText = dynamic_cast<CTxWidget*>(display->GetChild(0));
    m_zoomEntry = dynamic_cast<CTxEdWidget*>(group->FindWidgetById(kWgtZoomEntry));
    if (!m_zoomEntry)
        return kResCreateFailed;
    return PrepareZoomEntry();
}

tResult CKS2MenuBar::BuildUndoGroup()
{
    CWidget* group = m_root->FindWidgetById(kWgtUndoGroup);
    CWidget* zoomGroup = m_root->FindWidgetById(kWgtZoomGroup);
    CWidget* minimise = m_root->FindWidgetById(kWgtHolderMinimise);
    if (!group || !zoomGroup || !minimise)
        return kResCreateFailed;
    // The group is centred in the span, e.g. start 500, end 640 and group width 60 give 500 + 70 -
    // 30 = 540.
    const int32_t start = zoomGroup->GetRect().right + 2;
    const int32_t end = minimise->GetRect().left;
    TK_TRY(group->SetXPosition(start + (end - start) / 2 - group->GetWidth() / 2, 0));
    for (uint32_t id : {kWgtUndoHolder, kWgtRedoHolder}) {
        CWidget* holder = group->FindWidgetById(id);
        CWidget* face = holder ? holder->GetChild(0) : nullptr;
        if (!face)
            return kResCreateFailed;
        TK_TRY(AddOtherButton(face, nullptr));
    }
    const tCRect& rect = group->GetRect();
    TK_TRY(AddSeparator(rect.left - 2));
    TK_TRY(AddSeparator(rect.right));
    return AddSeparator(rect.left + 20);
}

// The root was created as a CImWidget because the constructor sets kRootImage, and the static_cast
// relies on that.
tResult CKS2MenuBar::BuildBackground()
{
    auto* root = static_cast<CImWidget*>(m_root);
    CImage* image = root->GetImage();
    if (!image)
        return kResCreateFailed;
    image->Clear();
    const int32_t width = m_root->GetWidth();
    const int32_t middle = width / 2;
    const int32_t centreHalf = m_centre->GetWidth() / 2;
    CImage* left = m_leftEnd;
    CImage* right = m_rightEnd;
    const int32_t leftHalf = left->GetWidth() / 2;
    const int32_t rightHalf = right->GetWidth() / 2;
    // The centre piece is copied whole around the middle. The left piece's left half goes to x 0,
    // its right half is tiled up to the centre, and the right piece is laid out the same way
    // mirrored. Every source is drawn from y 0 at its own height.
    TK_TRY(CopyPart(image, {middle - centreHalf, 0, middle + centreHalf, m_centre->GetHeight()}, m_centre,
                    {0, 0, m_centre->GetWidth(), m_centre->GetHeight()}));
    TK_TRY(CopyPart(image, {0, 0, leftHalf, left->GetHeight()}, left, {0, 0, leftHalf, left->GetHeight()}));
    TK_TRY(TilePart(image, {leftHalf, 0, middle - centreHalf, left->GetHeight()}, left,
                    {leftHalf, 0, left->GetWidth(), left->GetHeight()}));
    TK_TRY(CopyPart(image, {width - rightHalf, 0, width, right->GetHeight()}, right,
                    {rightHalf, 0, right->GetWidth(), right->GetHeight()}));
    TK_TRY(TilePart(image, {middle + centreHalf, 0, width - rightHalf, right->GetHeight()}, right,
                    {0, 0, rightHalf, right->GetHeight()}));
    // Effects are refreshed and the image is compressed only after all the drawing is done.
    TK_TRY(root->RefreshEffects(0));
    return image->Compress();
}

// This is the hook behind CKS2Pane::SetSide. An animated change returns kResOk so the base class
// slides the bar. An immediate change sets the y animator's target and value together, so the next
// slide tick does not move the bar, and it returns kHookHandled so SetSide skips its own
// placement.
tResult CKS2MenuBar::OnSetSide(uint32_t side, uint32_t animate)
{
    if (animate || !m_root)
        return kResOk;
    const float y = side ? m_side1Pos.y : m_side0Pos.y;
    if (auto* animator = CTimeStep::Of(m_root->GetUserObject(1))) {
        animator->SetTarget(y);
        animator->SetValue(y);
    }
    m_root->GetLayout()->y = y;
    TK_TRY(m_root->LayoutFromParent(0));
    return kHookHandled;
}

// Takes a point in root coordinates and maps each title's parent-local rect into root coordinates;
// edges count as inside. Returns the title's text list entry id, or -1 when no title holds the
// point.
int32_t CKS2MenuBar::FindTitleAt(tCPoint point) const
{
    for (CKS2Button* button : m_titleButtons) {
        CWidget* title = button->GetWidget();
        if (!title)
            continue;
        tCRect rect = title->GetRect();
        if (CWidget* parent = title->GetParent())
            parent->LocalToRootRect(&rect);
        if (point.x >= rect.left && point.x <= rect.right && point.y >= rect.top && point.y <= rect.bottom)
            return button->GetControlId();
    }
    return -1;
}

// Keeps the bar's centre at the same fraction of the parent width after a resize. For example, a
// centre at 400 in a previous width of 800, with the parent now 1200 and the bar 600, gives
// lround(0.5 * 1200) - 300 = 300. A previous width of zero or less is skipped so the division
// cannot fail.
tResult CKS2MenuBar::KeepRelativePosition(int32_t previousWidth, int32_t, uint32_t present)
{
    CWidget* parent = m_root ? m_root->GetParent() : nullptr;
    if (!parent || previousWidth <= 0)
        return kResOk;
    const tCRect& rect = m_root->GetRect();
    const int32_t centre = (rect.left + rect.right) >> 1;
    const int32_t width = m_root->GetWidth();
    const int32_t parentWidth = parent->GetWidth();
    int32_t x = int32_t(std::lround(double(centre) / double(previousWidth) * double(parentWidth))) - width / 2;
    // Clamped into the parent; when the bar is wider than the parent, the max yields 0.
    x = std::max(std::min(x, parentWidth - width), 0);
    return m_root->SetXPosition(x, present);
}

// Claims the press before the loop runs; the loop's result is dropped and the proc always reports
// kResOk.
tResult CKS2MenuBar::HandlePressProc(tMsgArg context, CWidget* widget, CWidget** takenBy, tCPoint*)
{
    *takenBy = widget;
    (void)FromMsgArg<CKS2MenuBar>(context)->OnHandlePress(widget);
    return kResOk;
}

tResult CKS2MenuBar::OnHandlePress(CWidget* handle)
{
    // Nudges the bar by the inset at once as feedback for the press. Without an application object
    // it returns here, before the loop.
    MoveToSideInset();
    CAppBase* app = GetApplication();
    auto* backdrop = GetMainBackdrop();
    if (!app)
        return kResOk;
    // While pushed, the handle is the top modal widget for the length of the loop.
    if (backdrop)
        backdrop->PushModal(handle);
    // The pointer of each round, and after them where the button came up: the drag ends there
    // and the click counts there, not where the pointer went after.
    CButtonPress press;
    const int32_t start = press.Start().x;
    int32_t last = start;
    bool dragging = false;
    tCPoint pointer;
    while (press.NextRound(&pointer)) {
        const int32_t x = pointer.x;
        if (!dragging) {
            // Motion of kDragThreshold or less either way still counts as a click; past it, the
            // drag starts from the current x so the bar does not jump.
            if (x < start - kDragThreshold || x > start + kDragThreshold) {
                dragging = true;
                last = x;
            }
            continue;
        }
        if (x == last || !m_root)
            continue;
        const int32_t delta = x - last;
        CWidget* parent = m_root->GetParent();
        int32_t left = m_root->GetRect().left + delta;
        // A leftward move stops at 0 and a rightward move stops where the bar's right edge meets
        // the parent's.
        if (delta < 0)
            left = std::max(left, 0);
        else if (parent)
            left = std::min(left, parent->GetWidth() - m_root->GetWidth());
        (void)m_root->SetXPosition(left, 1);
        last = x;
    }
    if (backdrop)
        backdrop->PopModal();
    // Only y is animated, so MoveToSide returns the bar from the inset to its side and keeps the
    // dragged x.
    if (dragging)
        return MoveToSide();
    // The release point is in screen coordinates and is mapped into the handle's parent so it can
    // be compared with the handle's rect, enlarged by kDragThreshold on each side.
    tCPoint point = pointer;
    if (CWidget* parent = handle->GetParent())
        parent->ScreenToLocalPoint(&point);
    const tCRect& rect = handle->GetRect();
    if (point.x >= rect.left - kDragThreshold && point.x <= rect.right + kDragThreshold &&
        point.y >= rect.top - kDragThreshold && point.y <= rect.bottom + kDragThreshold)
        return SetSide(m_side ? 0 : 1, 1);
    return MoveToSide();
}
