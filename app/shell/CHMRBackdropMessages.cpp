/*
 * Routes each message the backdrop receives. Save-prompt messages are answered first and go no
 * further. Sound requests go to the sound member, and pane-related messages go to
 * AnswerPaneMessage. Everything else is offered to each root in kPassOnOrder and then to the
 * cursor manager. An action that would drop a modified painting records itself in m_pendingFile
 * and m_pendingCommand and asks first; the answer comes back as a message that either runs the
 * action through FollowUp or clears the record.
 */
#include "app/shell/BackboneMessages.h"
#include "app/shell/CHMRBackdrop.h"
#include "app/shell/IPanelMaker.h"
#include "app/shell/panes/CKS2Pane.h"
#include "app/shell/panes/CKS2PopupManager.h"
#include "toolkit/core/CAppBase.h"
#include "toolkit/core/CWindowBase.h"

namespace {

constexpr int32_t kKeyCtrlQ = 17;
constexpr int32_t kKeyF4 = kKeyF1 + 3;

void QuitApplication()
{
    if (CAppBase* app = GetApplication())
        app->Quit();
}

}  // namespace

tResult CHMRBackdrop::OnMessage(uint32_t message, tMsgArg a, tMsgArg b, tMsgArg c, uint32_t apply)
{
    bool handled = false;
    // AnswerSavePrompt leaves handled false for any message outside its four cases, so only those
    // four stop here.
    const tResult answer = AnswerSavePrompt(message, b, c, &handled);
    if (handled)
        return answer;
    if (message == CHMRSound::kMsgPlaySound)
        return m_sounds.OnMessage(message, a, b, c, apply);
    // The title is refreshed, but the message still falls through, so panes also learn of the
    // change.
    if (message == kMsgProjectChanged)
        (void)UpdateWindowTitle();
    bool passOn = true;
    // passOn stays true unless AnswerPaneMessage consumed the message, so answered messages such
    // as stroke samples still reach the panes.
    const tResult paneAnswer = AnswerPaneMessage(message, a, b, apply, &passOn);
    if (!passOn)
        return paneAnswer;
    PassOn(message, a, b, c, apply);
    return kResOk;
}

tResult CHMRBackdrop::AnswerSavePrompt(uint32_t message, tMsgArg b, tMsgArg c, bool* handled)
{
    *handled = true;
    switch (message) {
    case kMsgAskToSave:
        return AskToSave(b, c);
    case kMsgSaveThenAct:
        return SaveThenFollowUp(uint32_t(b));
    case kMsgDiscardThenAct:
        if (b == kFollowQuit) {
            uint32_t notModified = 0;
            // Before quitting, the modified word is sent as zero, so the painting no longer counts
            // as modified.
            TK_TRY(SendToBackbone(kMsgModifiedWord, ToMsgArg(this), ToMsgArg(&notModified), 0));
        }
        // discard is true, so OpenProject and the other actions skip their own modified check and
        // do not ask again.
        return FollowUp(uint32_t(b), true);
    case kMsgSaveCancelled:
        DropPendingAction();
        return kResOk;
    default:
        *handled = false;
        return kResOk;
    }
}

tResult CHMRBackdrop::AskToSave(tMsgArg action, tMsgArg c)
{
    uint32_t modified = 0;
    TK_TRY(QueryModified(&modified));
    CKS2Pane* prompt = FindPane(kPaneSavePrompt);
    const tResult shown = prompt ? prompt->Show(1, 1, action, c, nullptr) : kResResourceNotFound;
    // Without the question nothing may wait for its answer.
    if (shown != kResOk)
        DropPendingAction();
    return shown;
}

tResult CHMRBackdrop::SaveThenFollowUp(uint32_t action)
{
    const tResult saved = SaveProject(false);
    // Ending the wait here clears m_pendingFile, so a later OpenProject without a path cannot pick
    // up a stale file.
    if (saved != kResOk) {
        DropPendingAction();
        return saved;
    }
    uint32_t modified = 0;
    TK_TRY(QueryModified(&modified));
    // A cancelled save dialog still gives kResOk from SaveProject but leaves the painting
    // modified, so the question is asked again instead of running the action.
    if (modified)
        return AskToSave(action, 0);
    // The painting is saved now, so the action's own modified check finds nothing and proceeds.
    return FollowUp(action, false);
}

void CHMRBackdrop::DropPendingAction()
{
    m_pendingFile.Clear();
    m_pendingCommand = 0;
}

tResult CHMRBackdrop::QueryModified(uint32_t* modified)
{
    return QueryBackbone(kMsgModifiedWord, ToMsgArg(this), ToMsgArg(modified), 0);
}

tResult CHMRBackdrop::FollowUp(uint32_t action, bool discard)
{
    switch (action) {
    case kFollowQuit:
        QuitApplication();
        return kResOk;
    case kFollowOpen:
        return OpenProject(nullptr, discard);
    case kFollowNewPainting:
        return NewPainting(discard ? 1 : 0);
    case kFollowNewFromImage:
        return NewPaintingFromImage(discard);
    // An unknown action does nothing and reports success.
    default:
        return kResOk;
    }
}

void CHMRBackdrop::PassOn(uint32_t message, tMsgArg a, tMsgArg b, tMsgArg c, uint32_t apply)
{
    // The popup slot goes to the popup manager when one exists, and otherwise to a pane of that
    // id. Results are ignored, so no receiver can stop the others.
    for (uint32_t rootId : kPassOnOrder) {
        if (rootId == kPanePopups && m_popupManager)
            (void)m_popupManager->OnMessage(message, a, b, c, apply);
        else if (CKS2Pane* pane = FindPane(rootId))
            (void)pane->OnMessage(message, a, b, c, apply);
    }
    (void)m_cursorManager.OnMessage(message, a, b, c, apply);
}

tResult CHMRBackdrop::OnKeyDown(CWidget** takenBy, uint32_t key)
{
    *takenBy = this;
    CAppBase* app = GetApplication();
    const int32_t code = int32_t(key);
    // Ctrl+Q quits only without Alt, while Alt+F4 quits whatever the state of Control.
    if (app && code == kKeyCtrlQ && app->IsControlDown() && !app->IsAltDown()) {
        app->Quit();
        return kResOk;
    }
    if (app && code == kKeyF4 && app->IsAltDown()) {
        app->Quit();
        return kResOk;
    }
    return OnShortcutKey(takenBy, code);
}
