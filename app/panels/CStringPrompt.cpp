/*
 * A modal prompt that asks for one line of text. Build hooks the Enter and Escape keys on the root
 * and the OK and cancel buttons, then attaches a CKS2TextEdit to the field and takes focus from
 * every other widget. OnShow then takes a CStringPromptSetup, and LayOut sets the title, places
 * and sizes the root, redraws its frame, and sets the field's mode and start text. OnShown focuses
 * the field. OnDismissed sends the text to the owner only when the prompt closed with the OK id.
 * Build must run first: it creates m_edit and stores the layout that PlacePromptRoot restores.
 */
#include "app/panels/CStringPrompt.h"

#include <algorithm>
#include <new>

#include "app/panels/PromptButtons.h"
#include "app/shell/ShellResources.h"
#include "app/shell/controls/CKS2TextEdit.h"
#include "toolkit/core/CAppBase.h"
#include "toolkit/core/CWindowBase.h"
#include "toolkit/imaging/PixelTile.h"
#include "toolkit/imaging/ResourceImages.h"
#include "toolkit/text/CTxEdWidget.h"
#include "toolkit/text/CTxWidget.h"
#include "toolkit/widgets/CImWidget.h"

namespace {

// The sizes take effect through the LayoutFromParent calls that LayOut makes after setting them.
void SetSize(CWidget* widget, int32_t width, int32_t height)
{
    widget->GetLayout()->width = float(width);
    widget->GetLayout()->height = float(height);
}

// Leaves the keys with `taker` whatever else of `widget`'s tree a press lands on: the prompt's
// ground, title, field frame and buttons take no focus.
void KeepKeysWith(CWidget* widget, const CWidget* taker)
{
    // Recurses depth-first through every descendant. If taker is null, as when GetEditWidget finds
    // no edit, every widget in the tree loses focus.
    if (widget != taker)
        widget->SetCanGetFocus(0);
    for (int32_t i = 0; i < widget->GetChildCount(); ++i)
        KeepKeysWith(widget->GetChild(i), taker);
}

}  // namespace

// A titleId of -1 with an empty titleText gives no title (see TitleOf). An x or y of -1 keeps the
// resource layout's own place (see PlacePromptRoot).
CStringPrompt::CStringPromptSetup::CStringPromptSetup(int32_t titleId, int32_t x, int32_t y,
                                                      const char16_t* initialText, uint32_t numericOnly,
                                                      const char16_t* titleText)
    : titleId(titleId), x(x), y(y), initialText(initialText), numericOnly(numericOnly), titleText(titleText)
{
}

CStringPrompt::CStringPrompt()
{
    m_rootId = int32_t(kRoot);
    m_rootKind = kRootImage;
    m_isModal = 1;
}

// m_edit belongs to the prompt. A failed attach in Build deletes it and sets it to null, so this
// delete never frees it twice.
CStringPrompt::~CStringPrompt()
{
    delete m_edit;
}

// Null until Build has attached the edit.
CTxEdWidget* CStringPrompt::GetEditWidget() const
{
    return m_edit ? m_edit->GetEditWidget() : nullptr;
}

tResult CStringPrompt::Build()
{
    // Kept from before any placing, so that a later setup with x or y at -1 can restore it.
    m_layoutPlace = *m_root->GetLayout();
    m_root->SetKeyDownProc(OnRootKey, ToMsgArg(this));
    // Both buttons share the same heartbeat and press procs, with this prompt as their context. A
    // missing button makes Build fail.
    TK_TRY(HookPromptButtons(m_root, {kOkButton, kCancelButton}, OnButtonHeartbeat, PromptButtonPress, ToMsgArg(this)));
    CWidget* field = m_root->FindWidgetById(kField);
    if (!field)
        return kResResourceNotFound;
    m_edit = new (std::nothrow) CKS2TextEdit;
    if (!m_edit)
        return kResCreateFailed;
    if (const tResult attached = m_edit->Attach(field, this, 0, -1); attached != kResOk) {
        delete m_edit;
        m_edit = nullptr;
        return attached;
    }
    CTxEdWidget* edit = GetEditWidget();
    if (edit)
        edit->SetKeyDownProc(OnEditKey, ToMsgArg(this));
    KeepKeysWith(m_root, edit);
    return kResOk;
}

// An explicit titleText wins. Otherwise the title comes from the string table by id; an id of -1
// or no application gives an empty title.
tCString CStringPrompt::TitleOf(const CStringPromptSetup& setup)
{
    if (!setup.titleText.IsEmpty())
        return setup.titleText;
    CAppBase* app = GetApplication();
    if (setup.titleId == -1 || !app)
        return {};
    tCString text;
    app->GetString(text, uint32_t(setup.titleId), 0);
    // The string table answers a missing id with a text beginning with "%".
    if (!text.IsEmpty() && text.GetAt(0) == u'%')
        return {};
    return text;
}

tResult CStringPrompt::OnShow(uint32_t, uint32_t, tMsgArg setup, tMsgArg)
{
    if (!m_root->FindWidgetById(kTitle))
        return kResResourceNotFound;
    // The title widget is checked before the setup, so a missing title is reported ahead of a null
    // setup.
    if (!setup)
        return kResBadParam;
    return LayOut(*FromMsgArg<const CStringPromptSetup>(setup));
}

tResult CStringPrompt::LayOut(const CStringPromptSetup& setup)
{
    auto* title = dynamic_cast<CTxWidget*>(m_root->FindWidgetById(kTitle));
    if (!title)
        return kResResourceNotFound;
    ResetGlows();
    const tCString text = TitleOf(setup);
    (void)title->SetText(text, 1, 0);
    PlacePromptRoot(m_root, m_layoutPlace, setup.x, setup.y);

    CWidget* parent = m_root->GetParent();
    // The parent's width less the margin, capped at kMaxWidth; with no parent the limit is
    // kMaxWidth.
    const int32_t limit = std::min(parent ? parent->GetWidth() - kMargin : kMaxWidth, kMaxWidth);
    CTextRenderer* renderer = title->GetTextRenderer();
    const int32_t textWidth = renderer->GetTextWidth(text.GetText());
    // The three cases follow the title's width w. When w + kMargin fits kShortWidth, the root
    // keeps that fixed width. When it fits the limit, the root grows to w + kMargin. Otherwise the
    // title wraps at limit - kMargin, and the root's height grows to the title's top plus the
    // wrapped height plus kBelowTitle.
    if (textWidth + kMargin <= kShortWidth) {
        SetSize(m_root, kShortWidth, kHeight);
        SetSize(title, kShortWidth - kMargin, renderer->GetTextHeight(text.GetText(), textWidth));
    } else if (textWidth + kMargin <= limit) {
        SetSize(m_root, textWidth + kMargin, kHeight);
        SetSize(title, textWidth + kMargin, renderer->GetTextHeight(text.GetText(), textWidth));
    } else {
        const int32_t titleHeight = renderer->GetTextHeight(text.GetText(), limit - kMargin);
        SetSize(m_root, limit, title->GetRect().top + titleHeight + kBelowTitle);
        SetSize(title, limit - kMargin, titleHeight);
    }
    // The root is laid out before the frame is drawn, because the drawing needs the root's final
    // size.
    TK_TRY(m_root->LayoutFromParent(0));

    auto* root = dynamic_cast<CImWidget*>(m_root);
    CImage* frame = GetPooledImage(kImgPanelFrame, nullptr, nullptr);
    if (!root || !frame)
        return kResCreateFailed;
    // The image is compressed again even when the nine-slice draw fails; only after that is the
    // failure returned.
    TK_TRY(root->DecompressImage());
    const tResult drawn = NineSliceBlit(root->GetImage(), frame, 1);
    root->CompressImage();
    TK_TRY(drawn);
    TK_TRY(root->RefreshEffects(0));
    // Clipping comes after layout, because it reads the buttons' final rects.
    ClipGlows();
    TK_TRY(title->RefreshEffects(0));

    CTxEdWidget* edit = GetEditWidget();
    if (!edit)
        return kResCreateFailed;
    m_edit->SetNumericInput(setup.numericOnly ? 1 : 0, 1);
    CWidget* field = m_edit->GetWidget();
    // The field spans the root's width less the margin, so it follows the width chosen above.
    field->GetLayout()->width = float(m_root->GetWidth() - kMargin);
    TK_TRY(field->LayoutFromParent(0));
    TK_TRY(m_edit->BuildLook(0));
    // A start text the field's mode refuses would leave the last request's text standing.
    if (edit->SetText(setup.initialText, 1, 0) == kResHandled) {
        m_edit->SetNumericInput(0, 0);
        (void)edit->SetText(tCString(), 1, 0);
        m_edit->SetNumericInput(1, 1);
    }
    // The sound plays only after every earlier step has succeeded, since each failure returns
    // before this point.
    PlayPromptSound(ToMsgArg(this), kSndPromptShown);
    return kResOk;
}

// Each showing starts with both glows dark.
void CStringPrompt::ResetGlows()
{
    ResetPromptGlow(m_root->FindWidgetById(kOkButton), m_root, kOkGlow);
    ResetPromptGlow(m_root->FindWidgetById(kCancelButton), m_root, kCancelGlow);
}

// The OK glow is kept from its button's top-left corner to the root's bottom-right corner. The
// cancel glow runs from the root's left edge to its button's right edge, below the button's top.
void CStringPrompt::ClipGlows()
{
    const int32_t width = m_root->GetWidth();
    const int32_t height = m_root->GetHeight();
    // The buttons are children of the root, so their rects are in the root's coordinates.
    if (CWidget* ok = m_root->FindWidgetById(kOkButton)) {
        const tCRect& rect = ok->GetRect();
        ClipPromptGlow(m_root, kOkGlow, {rect.left, rect.top, width, height}, 0);
    }
    if (CWidget* cancel = m_root->FindWidgetById(kCancelButton)) {
        const tCRect& rect = cancel->GetRect();
        ClipPromptGlow(m_root, kCancelGlow, {0, rect.top, rect.right, height}, 0);
    }
}

tResult CStringPrompt::OnShown()
{
    if (CTxEdWidget* edit = GetEditWidget())
        edit->SetFocus(1);
    return kResOk;
}

// A copy of the text is taken before the message is sent. Escape hides with result 0 and the
// cancel button with its own id, so only OK or Enter reports text.
tResult CStringPrompt::OnDismissed(tMsgArg result, tMsgArg)
{
    CTxEdWidget* edit = GetEditWidget();
    if (!edit)
        return kResOk;
    tCString text = edit->GetText();
    if (result == kOkButton && m_owner)
        m_owner->OnMessage(kMsgTextEntered, ToMsgArg(this), ToMsgArg(&text), 0, kMsgApply);
    return kResOk;
}

// The key is always claimed for the root. Enter hides with kOkButton, so OnDismissed reports the
// text.
tResult CStringPrompt::OnRootKey(tMsgArg context, CWidget* widget, CWidget** takenBy, uint32_t key)
{
    *takenBy = widget;
    auto* prompt = FromMsgArg<CStringPrompt>(context);
    if (key == kKeyEnter)
        return prompt->Hide(1, 1, kOkButton, 0);
    if (key == kKeyEscape)
        return prompt->Hide(1, 1, 0, 0);
    return kResOk;
}

// Any other key clears takenBy and goes to the edit widget's own key handling, so typing reaches
// the field.
tResult CStringPrompt::OnEditKey(tMsgArg context, CWidget* widget, CWidget** takenBy, uint32_t key)
{
    if (key == kKeyEnter || key == kKeyEscape)
        return OnRootKey(context, widget, takenBy, key);
    *takenBy = nullptr;
    return widget->OnKeyDown(takenBy, key);
}

// The glow is chosen by button id: any button other than OK drives the cancel glow.
tResult CStringPrompt::OnButtonHeartbeat(tMsgArg context, CWidget* widget)
{
    CWidget* root = FromMsgArg<CStringPrompt>(context)->m_root;
    StepPromptGlow(widget, root, widget->GetId() == kOkButton ? kOkGlow : kCancelGlow, kGlowLit);
    return kResOk;
}
