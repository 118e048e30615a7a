/*
 * Hides and restores the backdrop's panes around painting in three ways, and opens the program's
 * documents, web page and extra panes. The clean view hides every shown main pane behind a restore
 * widget. kMsgPanesShown slides the main panes out and back. A stroke hides any pane that the pen
 * comes near. Each way keeps its own list of what it hid, so only those panes come back, and
 * RevealPaneRoot defers a returning pane to whichever list is active. Stroke avoidance needs its
 * calls in order: BuildAvoidanceRects at stroke start, AvoidPoint for each sample,
 * RestoreStrokeHiddenPanes at stroke end.
 */
#include <algorithm>
#include <cmath>
#include <new>

#include "app/shell/BackdropMessages.h"
#include "app/shell/CFloatPoint.h"
#include "app/shell/CHMRBackdrop.h"
#include "app/shell/IPanelMaker.h"
#include "app/shell/ShellResources.h"
#include "app/shell/panes/CKS2About.h"
#include "app/shell/panes/CKS2Pane.h"
#include "app/shell/ReportText.h"
#include "toolkit/core/CAppBase.h"
#include "toolkit/core/CWindowBase.h"
#include "toolkit/core/FileOperations.h"
#include "paint/engine/CanvasMessages.h"
#include "platform/Kernel.h"
#include "toolkit/core/tCFRelative.h"

namespace {

// Message codes answered in AnswerPaneMessage.
constexpr uint32_t kMsgCleanViewBegin = 0xFF000019u;
constexpr uint32_t kMsgCleanViewEnd = 0xFF00001Au;
constexpr uint32_t kMsgShowAbout = 0xFF00001Bu;
// Through b = uint32_t*: whether the main panes are shown (1) or slid out (0).
constexpr uint32_t kMsgPanesShown = 0xFF00102Cu;

// The canvas navigation pane's root steps aside only near its child, grown by the margin.
constexpr uint32_t kNavigationRoot = 7000;
constexpr uint32_t kNavigationChild = 7001;
constexpr int32_t kNavigationMargin = 10;

// The windowed size after full screen.
constexpr int32_t kWindowedWidth = 1024;
constexpr int32_t kWindowedHeight = 768;
// Lower bounds for the shrunken windowed size.
constexpr int32_t kSmallestWidth = 640;
constexpr int32_t kSmallestHeight = 480;
constexpr float kWindowedShare = 0.9f;

// The right and bottom edges count as inside, so a pen lying exactly on an edge still hides the
// pane.
bool ContainsWithEdges(const tCRect& rect, int32_t x, int32_t y)
{
    return x >= rect.left && x <= rect.right && y >= rect.top && y <= rect.bottom;
}

// Opens a document of the program's folder named by a text with ':' separators.
void OpenProgramFile(uint32_t textId)
{
    CAppBase* app = GetApplication();
    // Without an application nothing is opened and nothing is reported.
    if (!app)
        return;
    tCString relative;
    (void)app->GetString(relative, textId, 0);
    const tCFRelative path(relative, 0);
    const tResult result = ShellOpenPathFile(path, ApplicationTextOrEmpty(kStrErrDocument));
    // A failure is reported with the same document text that the open call was given.
    if (result != kResOk)
        ReportWithText(result, kStrErrDocument);
}

}  // namespace

tResult CHMRBackdrop::AnswerPaneMessage(uint32_t message, tMsgArg a, tMsgArg b, uint32_t apply, bool* passOn)
{
    *passOn = true;
    switch (message) {
    case kMsgPaneClosing:
        // The backdrop's own use of the code (the painting moved under the pointer) closes nothing.
        if (a != ToMsgArg(this))
            m_clickThrough.NoteClosed(w32::timeGetTime());
        return kResOk;
    case kMsgStrokeSample:
        // lround rounds halves away from zero, so 12.5 becomes 13 and -2.5 becomes -3.
        if (const CFloatPoint* pen = FromMsgArg<const CFloatPoint>(b))
            (void)AvoidPoint(int32_t(std::lround(pen->x)), int32_t(std::lround(pen->y)));
        return kResOk;
    case kMsgStrokeStarting:
        return BuildAvoidanceRects();
    case kMsgStrokeEnded:
        return RestoreStrokeHiddenPanes();
    case kMsgViewClicked:
        return m_cleanView ? EndCleanView(1) : BeginCleanView(1);
    case kMsgCleanViewBegin:
        return BeginCleanView(1);
    case kMsgCleanViewEnd:
        return EndCleanView(1);
    case kMsgPanesShown:
        // A null b is refused in both directions.
        if (!b)
            return kResBadParam;
        // A nonzero apply sets the state from the value in b and stops the message. Otherwise the
        // current state is written into b and the message is still passed on.
        if (apply) {
            *passOn = false;
            return SetPanesShown(*FromMsgArg<uint32_t>(b), 1);
        }
        *FromMsgArg<uint32_t>(b) = ArePanesSlidOut();
        return kResOk;
    case kMsgOpenHelp:
        *passOn = false;
        return OpenHelpDocument();
    case kMsgOpenWebPage:
        *passOn = false;
        return OpenWebPage();
    case kMsgOpenProgramDocument:
        *passOn = false;
        return OpenProgramDocument();
    case kMsgShowAbout:
        return ShowAboutPane();
    default:
        return kResOk;
    }
}

tResult CHMRBackdrop::BeginCleanView(uint32_t present)
{
    // A repeated begin returns early, so m_cleanViewPanes is never filled twice.
    if (m_cleanView)
        return kResOk;
    m_cleanView = 1;
    for (int32_t i = 0; i < m_mainPanes.GetCount(); ++i) {
        CKS2Pane* pane = m_mainPanes[i];
        // Only panes shown now are hidden and recorded, so panes that were already hidden stay
        // hidden when the clean view ends.
        if (!pane || !pane->IsShown())
            continue;
        (void)pane->GetRoot()->SetVisible(0, 0);
        (void)m_cleanViewPanes.Add(pane);
    }
    // The restore widget is shown only during the clean view.
    if (m_restoreWidget)
        (void)m_restoreWidget->SetVisible(1, 0);
    // A zero present leaves the redraw to the caller.
    if (present)
        (void)PresentDirtyRects();
    return kResOk;
}

tResult CHMRBackdrop::EndCleanView(uint32_t present)
{
    if (!m_cleanView)
        return kResOk;
    m_cleanView = 0;
    for (int32_t i = 0; i < m_cleanViewPanes.GetCount(); ++i) {
        CKS2Pane* pane = m_cleanViewPanes[i];
        if (pane->CanRestore() && pane->GetRoot())
            (void)pane->GetRoot()->SetVisible(1, 0);
    }
    if (m_restoreWidget)
        (void)m_restoreWidget->SetVisible(0, 0);
    // Emptying the list lets the next clean view start afresh.
    m_cleanViewPanes.RemoveAll();
    if (present)
        (void)PresentDirtyRects();
    return kResOk;
}

tResult CHMRBackdrop::SetPanesShown(uint32_t shown, uint32_t present)
{
    if (!shown) {
        for (int32_t i = 0; i < m_mainPanes.GetCount(); ++i) {
            CKS2Pane* pane = m_mainPanes[i];
            // Only panes whose Hide succeeded are recorded. Sliding out returns without
            // presenting, whatever present says.
            if (pane && pane->IsShown() && pane->Hide(1, 0, 0, 0) == kResOk)
                (void)m_slidOutPanes.Add(pane);
        }
        return kResOk;
    }
    // The same rule as the clean view's end: a pane with nothing to show stays hidden.
    for (int32_t i = 0; i < m_slidOutPanes.GetCount(); ++i)
        if (m_slidOutPanes[i]->CanRestore())
            (void)m_slidOutPanes[i]->Show(1, 0, 0, 0, nullptr);
    m_slidOutPanes.RemoveAll();
    if (present)
        (void)PresentDirtyRects();
    return kResOk;
}

tResult CHMRBackdrop::RevealPaneRoot(CKS2Pane* pane)
{
    if (!pane || !pane->GetRoot())
        return kResOk;
    // A pane that has something to show again while the panes are hidden comes back with
    // them, not alone.
    tCArray<CKS2Pane*>* hidden = nullptr;
    // The clean view takes precedence. The slid-out list is used only when it is non-empty and the
    // pane is a main pane.
    if (m_cleanView)
        hidden = &m_cleanViewPanes;
    else if (!m_slidOutPanes.IsEmpty() && m_mainPanes.IndexOf(pane) >= 0)
        hidden = &m_slidOutPanes;
    if (!hidden)
        return pane->GetRoot()->SetVisible(1, 0);
    // A pane already in the list is not added again, so it is shown once when the list is
    // restored.
    return hidden->IndexOf(pane) >= 0 ? kResOk : hidden->Add(pane);
}

tResult CHMRBackdrop::DispatchLButtonDown(CWidget** takenBy, tCPoint* point)
{
    // Press begins and ends bracket the base dispatch, and the end is timed after the dispatch
    // returns.
    m_clickThrough.PressBegins();
    const tResult result = CBackdrop::DispatchLButtonDown(takenBy, point);
    m_clickThrough.PressEnds(w32::timeGetTime());
    return result;
}

bool CHMRBackdrop::AdmitsPress() { return m_clickThrough.LetsPressThrough(w32::timeGetTime()); }

uint32_t CHMRBackdrop::ArePanesSlidOut() const { return m_slidOutPanes.IsEmpty() ? 0 : 1; }

tResult CHMRBackdrop::BuildAvoidanceRects()
{
    if (!m_paintingView)
        return kResOk;
    m_avoidanceRects.RemoveAll();
    const tCRect& view = m_paintingView->GetRect();
    // Each root gets one rect, and a null root gets an empty one, so indices match m_mainPaneRoots
    // for HidePaneForStroke.
    for (int32_t i = 0; i < m_mainPaneRoots.GetCount(); ++i) {
        CWidget* root = m_mainPaneRoots[i];
        tCRect rect;
        if (root) {
            rect = root->GetRect();
            CWidget* child = root->GetId() == kNavigationRoot ? root->FindWidgetById(kNavigationChild) : nullptr;
            if (child) {
                const tCRect& inner = child->GetRect();
                // Example: a root at (100,200) with a child at (5,5)-(45,45) and a margin of 10
                // gives (95,195)-(155,255).
                rect = {rect.left + inner.left - kNavigationMargin, rect.top + inner.top - kNavigationMargin,
                        rect.left + inner.right + kNavigationMargin, rect.top + inner.bottom + kNavigationMargin};
            }
            // The rect is clipped to the painting view, then turned into the view's local
            // coordinates.
            rect.left = std::max(rect.left, view.left);
            rect.top = std::max(rect.top, view.top);
            rect.right = std::min(rect.right, view.right);
            rect.bottom = std::min(rect.bottom, view.bottom);
            m_paintingView->ParentToLocalRect(&rect);
        }
        // If an Add fails, the build stops with rects for the earlier roots only.
        TK_TRY(m_avoidanceRects.Add(rect));
    }
    return kResOk;
}

tResult CHMRBackdrop::AvoidPoint(int32_t x, int32_t y)
{
    // The clean view already hides the panes.
    if (m_cleanView)
        return kResOk;
    // Every rect that holds the point hides its pane, so one sample can hide several panes.
    for (int32_t i = m_avoidanceRects.GetCount() - 1; i >= 0; --i) {
        if (ContainsWithEdges(m_avoidanceRects[i], x, y))
            (void)HidePaneForStroke(i);
    }
    return kResOk;
}

tResult CHMRBackdrop::HidePaneForStroke(int32_t index)
{
    CWidget* root = m_mainPaneRoots.GetAt(index);
    // A root that is already hidden is not recorded, so the stroke's end shows only the roots this
    // stroke hid.
    if (!root || !root->IsVisible())
        return kResOk;
    (void)root->SetVisible(0, 0);
    return m_strokeHiddenRoots.Add(root);
}

tResult CHMRBackdrop::RestoreStrokeHiddenPanes()
{
    for (int32_t i = 0; i < m_strokeHiddenRoots.GetCount(); ++i)
        (void)m_strokeHiddenRoots[i]->SetVisible(1, 0);
    m_strokeHiddenRoots.RemoveAll();
    (void)PresentDirtyRects();
    return kResOk;
}

tResult CHMRBackdrop::ToggleFullScreen()
{
    CWindowBase* window = GetMainWindow();
    if (!window)
        return kResOk;
    if (!window->IsFullScreen()) {
        (void)window->Relayout(kPlaceFullScreen, {-1.0f, -1.0f}, {-1.0f, -1.0f}, 1);
        return kResOk;
    }
    // Leaving full screen sizes the window from the backdrop's current size.
    const tCPoint size = WindowedSize(GetWidth(), GetHeight());
    (void)window->Relayout(kPlaceCentreX | kPlaceCentreY, {float(size.x), float(size.y)}, {-1.0f, -1.0f}, 1);
    return kResOk;
}

tCPoint CHMRBackdrop::WindowedSize(int32_t width, int32_t height)
{
    // Example: a width of 1920 gives 1024x768 whatever the height. 1000x700 gives 900x630. 600x400
    // gives 540 and 360, raised to 640x480.
    if (width > kWindowedWidth)
        return {kWindowedWidth, kWindowedHeight};
    return {std::max(int32_t(std::lround(float(width) * kWindowedShare)), kSmallestWidth),
            std::max(int32_t(std::lround(float(height) * kWindowedShare)), kSmallestHeight)};
}

tResult CHMRBackdrop::OpenHelpDocument()
{
    OpenProgramFile(kStrHelpDocument);
    return kResOk;
}

tResult CHMRBackdrop::OpenProgramDocument()
{
    OpenProgramFile(kStrProgramDocument);
    return kResOk;
}

tResult CHMRBackdrop::ShowFloatingColour(CWidget* anchor, uint32_t colour, tCCmdTarget* owner)
{
    // The pane is made once and kept. A failed Create deletes it, so the next call tries again.
    if (!m_floatingColour) {
        CKS2Pane* pane = nullptr;
        if (!m_panelMaker || m_panelMaker->MakePane(kPaneFloatingColour, &pane) != kResOk || !pane) {
            ReportWithText(kResCreateFailed, kStrErrFloatingColour);
            return kResOk;
        }
        if (const tResult created = pane->Create(nullptr, nullptr); created != kResOk) {
            delete pane;
            return created;
        }
        m_floatingColour = pane;
    }
    // The pane is centred on the backdrop, or on the anchor's middle moved into root coordinates
    // through its parent.
    tCPoint centre{GetWidth() / 2, GetHeight() / 2};
    if (anchor) {
        const tCRect& rect = anchor->GetRect();
        centre = {rect.left + rect.Width() / 2, rect.top + rect.Height() / 2};
        if (CWidget* parent = anchor->GetParent())
            parent->LocalToRootPoint(&centre);
    }
    CWidget* root = m_floatingColour->GetRoot();
    // Example: a centre at (400,300) and a pane of 200x100 place the pane at (300,250).
    TK_TRY(root->SetPosition(centre.x - root->GetWidth() / 2, centre.y - root->GetHeight() / 2, 0));
    TK_TRY(m_floatingColour->Show(1, 1, colour, 0, owner));
    (void)m_panelMaker->TrackColourDrag(m_floatingColour);
    return kResOk;
}

// A handed-off colour is accepted and ignored.
tResult CHMRBackdrop::HandOffColour(tCCmdTarget*, tCPoint, uint32_t, uint32_t)
{
    return kResOk;
}

tResult CHMRBackdrop::ShowUpdatePane()
{
    CKS2Pane* pane = FindPane(kPaneUpdate);
    // A missing pane and a failed Show are both reported as a creation failure.
    if (!pane || pane->Show(1, 1, 0, 0, this) != kResOk)
        ReportWithText(kResCreateFailed, kStrErrUpdatePane);
    return kResOk;
}

tResult CHMRBackdrop::ShowAboutPane()
{
    if (!m_aboutPane) {
        m_aboutPane = new (std::nothrow) CKS2About;
        // A pane that cannot be made goes again, so that the next request tries afresh.
        if (!m_aboutPane || m_aboutPane->Create(nullptr, this) != kResOk) {
            delete m_aboutPane;
            m_aboutPane = nullptr;
            ReportWithText(kResCreateFailed, kStrErrAbout);
            return kResOk;
        }
    }
    // The pane is kept between calls and shown again each time.
    if (m_aboutPane->Show(1, 1, 0, 0, nullptr) != kResOk)
        ReportWithText(kResCreateFailed, kStrErrAbout);
    return kResOk;
}

tResult CHMRBackdrop::OpenWebPage()
{
    CAppBase* app = GetApplication();
    if (!app)
        return kResOk;
    tCString address;
    (void)app->GetString(address, kStrWebAddress, 0);
    const tResult result = ShellOpenNamedFile(address.GetText(), ApplicationTextOrEmpty(kStrErrWeb));
    if (result != kResOk)
        ReportWithText(result, kStrErrWeb);
    return kResOk;
}

bool CHMRBackdrop::HoldsInterface()
{
    // A key hold holds the interface whatever is modal.
    if (m_keyHold)
        return true;
    CWidget* modal = GetTopModal();
    const CKS2Pane* tracing = FindPane(kPaneTracing);
    // A modal root holds the interface unless it is the tracing pane's root.
    return modal && !(tracing && modal == tracing->GetRoot());
}
