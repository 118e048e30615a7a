/*
 * Routes what panes ask of the main window's backdrop. Each free function finds the backdrop
 * through the main window's root widget, casts it to IPaneHost and forwards the call, or returns a
 * fixed default when there is no window, root or host. Two helpers work on the backdrop itself:
 * one presents changes while presents are held, and one keeps a widget the top modal for the whole
 * of a button press.
 */
#include "app/shell/panes/IPaneHost.h"

#include "app/shell/panes/CKS2Pane.h"
#include "toolkit/core/CAppBase.h"
#include "toolkit/core/CButtonPress.h"
#include "toolkit/core/CWindowBase.h"
#include "toolkit/widgets/CBackdrop.h"

CWidget* GetMainBackdropWidget()
{
    CWindowBase* window = GetMainWindow();
    IRootWidget* root = window ? window->GetRootWidget() : nullptr;
    return root ? root->AsWidget() : nullptr;
}

CBackdrop* GetMainBackdrop()
{
    CWidget* root = GetMainBackdropWidget();
    return root ? root->AsBackdrop() : nullptr;
}

tResult PresentProgressPane(CWidget* root)
{
    CBackdrop* backdrop = GetMainBackdrop();
    if (!backdrop)
        return root->PresentDirtyRects();
    // The held state is saved and put back as it was, not set to a fixed value, so whoever held
    // presents still holds them after this present.
    const uint32_t held = backdrop->GetPresentFrozen();
    backdrop->SetPresentFrozen(0);
    const tResult presented = backdrop->PresentDirtyRects();
    backdrop->SetPresentFrozen(held);
    return presented;
}

CWidget* FollowPressOn(CWidget* widget, int32_t secondary, tCPoint* release)
{
    CBackdrop* backdrop = GetMainBackdrop();
    // The widget is pushed before the wait begins, so it is the top modal for the whole press, and
    // it is popped again before the result is returned.
    if (backdrop)
        (void)backdrop->PushModal(widget);
    const tCPoint at = CButtonPress(secondary).WaitForRelease();
    // Found while the widget is still the top modal, as the rollover found it during the press.
    CWidget* under = backdrop ? backdrop->FindRolloverAt(at) : nullptr;
    if (backdrop)
        backdrop->PopModal();
    if (release)
        *release = at;
    return under;
}

IPaneHost* GetPaneHost()
{
    // dynamic_cast of a null widget gives null, so a missing window or root and a backdrop without
    // IPaneHost both lead every wrapper below to its default.
    return dynamic_cast<IPaneHost*>(GetMainBackdropWidget());
}

uint32_t PaneTransitionsOn()
{
    IPaneHost* host = GetPaneHost();
    // Without a host, transitions count as on.
    return host ? host->GetPaneTransitions() : 1;
}

void UpdatePaneCursor(CWidget* widget)
{
    if (IPaneHost* host = GetPaneHost())
        host->UpdatePaneCursor(widget);
}

CStringPrompt* GetHostTextPrompt()
{
    IPaneHost* host = GetPaneHost();
    return host ? host->GetTextPrompt() : nullptr;
}

int32_t FindMenuTitleAt(tCPoint point)
{
    IPaneHost* host = GetPaneHost();
    return host ? host->FindMenuTitleAt(point) : -1;
}

tResult ShowHostNumberPrompt(tCCmdTarget* owner, tCPoint point, const tCString& initialText, const tCString& title)
{
    IPaneHost* host = GetPaneHost();
    return host ? host->ShowNumberPrompt(owner, point, initialText, title) : kResResourceNotFound;
}

CKS2Pane* FindHostPane(uint32_t rootId)
{
    IPaneHost* host = GetPaneHost();
    return host ? host->FindPane(rootId) : nullptr;
}

CKS2PopupManager* GetHostPopupManager()
{
    IPaneHost* host = GetPaneHost();
    return host ? host->GetPopupManager() : nullptr;
}

tResult ShowHostFloatingColour(CWidget* anchor, uint32_t colour, tCCmdTarget* owner)
{
    IPaneHost* host = GetPaneHost();
    return host ? host->ShowFloatingColour(anchor, colour, owner) : kResResourceNotFound;
}

tResult HandOffHostColour(tCCmdTarget* owner, tCPoint point, uint32_t reserved, uint32_t colour)
{
    IPaneHost* host = GetPaneHost();
    // Without a host, the colour hand-off and the tracing image succeed and do nothing, while the
    // prompt and the floating colour return kResResourceNotFound.
    return host ? host->HandOffColour(owner, point, reserved, colour) : kResOk;
}

tResult LoadHostTracingImage()
{
    IPaneHost* host = GetPaneHost();
    return host ? host->LoadTracingImage() : kResOk;
}

namespace {

tResult ShowRootOf(CKS2Pane* pane)
{
    CWidget* root = pane ? pane->GetRoot() : nullptr;
    // A null pane, or a pane without a root, returns kResOk with nothing shown.
    return root ? root->SetVisible(1, 0) : kResOk;
}

}  // namespace

tResult IPaneHost::RevealPaneRoot(CKS2Pane* pane) { return ShowRootOf(pane); }

tResult RevealHostPaneRoot(CKS2Pane* pane)
{
    IPaneHost* host = GetPaneHost();
    // Both branches end in the same plain show unless a host overrides RevealPaneRoot.
    return host ? host->RevealPaneRoot(pane) : ShowRootOf(pane);
}
