/*
 * Answers the cursor manager's questions and carries out its requests by passing each one to the
 * application object, the main window's root widget, the tablet input or the main backdrop. Most
 * methods fetch their target afresh on every call and answer false, or do nothing, when it is
 * missing. The class keeps no state of its own, so calls may come in any order.
 */
#include "app/shell/CAppCursorHost.h"

#include "app/shell/CKS2CursorManager.h"
#include "app/shell/panes/IPaneHost.h"
#include "platform/VirtualKeys.h"
#include "toolkit/core/CAppBase.h"
#include "toolkit/core/CTabletInput.h"
#include "toolkit/core/CWindowBase.h"
#include "toolkit/core/IRootWidget.h"
#include "toolkit/widgets/CBackdrop.h"

bool CAppCursorHost::HasMainRoot()
{
    CWindowBase* window = GetMainWindow();
    return window && window->GetRootWidget();
}

bool CAppCursorHost::IsPenButtonDown()
{
    CTabletInput* tablet = ApplicationTabletInput();
    return tablet && tablet->IsButtonDown();
}

// The leading scope operator picks the free function rather than this member, and its integer
// answer becomes a bool.
bool CAppCursorHost::IsPenEraser() { return ::IsPenEraser() != 0; }

bool CAppCursorHost::IsSecondaryButtonDown()
{
    CAppBase* application = GetApplication();
    return application && application->IsSecondaryButtonDown();
}

// The cursor follows Alt as it is held now, also during a stroke or drag.
bool CAppCursorHost::IsAltDown()
{
    CAppBase* application = GetApplication();
    return application && application->IsKeyDown(w32::VK_MENU);
}

// Writes through `at` only on success, so on false the caller's point is left as it was.
bool CAppCursorHost::GetPointer(tCPoint* at)
{
    CAppBase* application = GetApplication();
    CWindowBase* window = GetMainWindow();
    IRootWidget* root = window ? window->GetRootWidget() : nullptr;
    if (!application || !root)
        return false;
    *at = application->GetCursorPosition();
    // The cursor position arrives in screen coordinates and is turned into the root widget's local
    // coordinates here.
    root->ScreenToLocalPoint(at);
    return true;
}

void CAppCursorHost::TrackBackdropCursor()
{
    if (CAppBase* application = GetApplication())
        application->TrackBackdropCursor();
}

bool CAppCursorHost::IsBackdropCursorShown()
{
    CAppBase* application = GetApplication();
    return application && application->IsBackdropCursorShown();
}

void CAppCursorHost::HideBackdropCursor()
{
    if (CAppBase* application = GetApplication())
        application->HideBackdropCursor();
}

bool CAppCursorHost::IsSystemCursorShown()
{
    CAppBase* application = GetApplication();
    return application && application->IsSystemCursorShown();
}

void CAppCursorHost::ShowSystemCursor()
{
    if (CAppBase* application = GetApplication())
        application->ShowSystemCursor();
}

void CAppCursorHost::HideSystemCursor()
{
    if (CAppBase* application = GetApplication())
        application->HideSystemCursor();
}

void CAppCursorHost::DropCursorWidget()
{
    if (CBackdrop* backdrop = GetMainBackdrop())
        backdrop->SetCursorWidget(nullptr, tCPoint{0, 0});
}

void CAppCursorHost::SelectCursorById(int32_t id)
{
    // A negative id becomes a large unsigned value, and the backdrop's answer is discarded.
    if (CBackdrop* backdrop = GetMainBackdrop())
        (void)backdrop->SelectCursorById(uint32_t(id));
}

void CAppCursorHost::ShowCursor()
{
    if (CBackdrop* backdrop = GetMainBackdrop())
        backdrop->ShowCursor();
}

void CAppCursorHost::HideCursor()
{
    if (CBackdrop* backdrop = GetMainBackdrop())
        backdrop->HideCursor();
}

int32_t CAppCursorHost::QueryCursor(CWidget* widget)
{
    // The answer stays kCursorNone when no handler writes an id through the second argument.
    int32_t id = kCursorNone;
    (void)tCCmdTarget::QueryBackdrop(kMsgCursorQuery, ToMsgArg(widget), ToMsgArg(&id), 0);
    return id;
}

// The painting view is a plain widget, whose own invalidation reaches only its children: the
// rectangle is invalidated in its parent, within the view.
void CAppCursorHost::InvalidateView(CWidget* view, const tCRect& rect)
{
    if (!view)
        return;
    // The rectangle is moved from the view's coordinates into its parent's, then clipped to the
    // view. For a view at (100, 50) sized 200 by 100, the local rectangle (10, 10)–(30, 30)
    // becomes (110, 60)–(130, 80) and stays whole, while a rectangle reaching past x = 200 is cut
    // at the view's right edge.
    const tCRect inParent = rect.Offset(view->GetRect().GetTopLeft()).Intersect(view->GetRect());
    // A rectangle lying wholly outside the view clips to empty, and no invalidation is sent.
    if (!inParent.IsEmpty())
        (void)view->InvalidateRectInParent(&inParent, 0);
}

void CAppCursorHost::PresentView(CWidget* view)
{
    if (view)
        (void)view->PresentDirtyRects();
}
