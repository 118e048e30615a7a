/*
 * Drives the menu bar's zoom readout and its numeric zoom entry field. Zoom is a scale factor in
 * which 1.0 shows as 100 percent. ShowZoom writes the canvas zoom into the readout, and
 * OpenZoomEntry fills the entry with the bare percentage, makes it modal and focuses it.
 * CloseZoomEntry parses and clamps the typed value, optionally sends it to the canvas through the
 * backbone, and hides the entry. The key proc closes the entry on Tab, Enter or Escape, and the
 * message proc closes it without applying on a press outside.
 */
#include <cmath>
#include <cstdlib>
#include <string>

#include "app/shell/TextVariant.h"
#include "app/shell/panes/CKS2MenuBar.h"
#include "app/shell/ShellResources.h"
#include "app/shell/panes/IPaneHost.h"
#include "paint/engine/CCanvas.h"
#include "toolkit/core/CAppBase.h"
#include "toolkit/core/CWindowBase.h"
#include "toolkit/text/CTxEdWidget.h"
#include "toolkit/text/CTxWidget.h"
#include "toolkit/widgets/CBackdrop.h"

namespace {

constexpr uint32_t kKeyTab = 9;
// The backdrop's messages to its top modal widget for a press outside it.
constexpr uint32_t kMsgPressOutsideFirst = 0xF0000005;
constexpr uint32_t kMsgPressOutsideLast = 0xF0000007;
constexpr int32_t kCentred = 2;
// In this text variant the field's text sits 8 pixels lower.
constexpr uint32_t kVariantLoweredField = 0xB2D05E38u;
constexpr float kLoweredFieldOffset = 8.0f;

// Rounds to a whole percent, e.g. 1.25 gives "125" and 0.333 gives "33". The result has no percent
// sign, so the entry holds a plain number.
tCString Percentage(float zoom)
{
    return tCString::FromAnsi(std::to_string(std::lround(zoom * 100.0f)));
}

float AskZoom(tMsgArg self, tResult* result)
{
    // Stays 1.0 when the query does not write a value; the query result goes back through
    // `result`.
    float zoom = 1.0f;
    *result = tCCmdTarget::QueryBackbone(kMsgCanvasZoom, self, ToMsgArg(&zoom), 0);
    return zoom;
}

}  // namespace

tResult CKS2MenuBar::PrepareZoomEntry()
{
    // BuildZoomGroup guarantees the entry is non-null before this runs.
    m_zoomEntry->SetNumericOnly(1, 0);
    m_zoomEntry->SetMessageProc(ZoomEntryMessageProc, ToMsgArg(this));
    m_zoomEntry->SetKeyDownProc(ZoomEntryKeyDownProc, ToMsgArg(this));
    TK_TRY(m_zoomEntry->SetJustification(kCentred, 0, 0));
    if (GetTextVariant() == kVariantLoweredField)
        m_zoomEntry->GetTextWidget()->GetTextRenderer()->SetOffset({0.0f, kLoweredFieldOffset});
    return kResOk;
}

tResult CKS2MenuBar::ShowZoom(uint32_t present, float zoom)
{
    // kZoomUnknown asks the canvas first; a failed query returns before the text is touched.
    if (zoom == kZoomUnknown) {
        tResult asked = kResOk;
        zoom = AskZoom(ToMsgArg(this), &asked);
        TK_TRY(asked);
    }
    if (!m_zoomText)
        return kResOk;
    TK_TRY(m_zoomText->SetText(Percentage(zoom).Concat(u"%"), 1, 0));
    return m_zoomText->RefreshEffects(present);
}

tResult CKS2MenuBar::OpenZoomEntry()
{
    if (!m_zoomEntry)
        return kResOk;
    tResult asked = kResOk;
    // The query result is ignored, so the entry falls back to "100".
    const float zoom = AskZoom(ToMsgArg(this), &asked);
    (void)m_zoomEntry->SetText(Percentage(zoom), 1, 0);
    m_zoomEntry->SetVisible(1, 0);
    m_zoomEntry->BringToFront(0);
    m_zoomEntry->SetVisible(1, 0);
    if (auto* backdrop = GetMainBackdrop())
        (void)backdrop->PushModalSharedHeartbeat(m_zoomEntry);
    (void)m_zoomEntry->SelectAll(1);
    m_zoomEntry->SetFocus(0);
    return kResOk;
}

tResult CKS2MenuBar::CloseZoomEntry(uint32_t apply)
{
    if (!m_zoomEntry)
        return kResOk;
    const tCString text = m_zoomEntry->GetText();
    float zoom = 1.0f;
    if (!text.IsEmpty() && (text.IsInteger() || text.IsNumber())) {
        // A percentage becomes a factor, e.g. "150" gives 1.5, and is clamped to [kZoomLowest,
        // kZoomHighest]. Empty or non-numeric text turns off apply, so the canvas keeps its zoom.
        zoom = float(std::strtod(text.ToAnsi().c_str(), nullptr) / 100.0);
        zoom = std::fmin(std::fmax(zoom, kZoomLowest), kZoomHighest);
    } else {
        apply = 0;
    }
    auto* backdrop = GetMainBackdrop();
    const uint32_t frozen = backdrop ? backdrop->GetPresentFrozen() : 0;
    if (backdrop) {
        // Presenting stays frozen across the hide, the focus change and the zoom message, and
        // PresentDirtyRects shows the result at the end; the earlier freeze state is restored only
        // while a main window exists.
        backdrop->SetPresentFrozen(1);
        // Pops only while the entry is still the top modal, so a second close cannot pop another
        // widget.
        if (backdrop->GetTopModal() == m_zoomEntry)
            backdrop->PopModal();
    }
    m_zoomEntry->SetVisible(0, 0);
    if (backdrop)
        backdrop->SetFocus(0);
    if (apply)
        (void)SendToBackbone(kMsgCanvasZoom, ToMsgArg(this), ToMsgArg(&zoom), 0);
    if (backdrop && GetMainWindow())
        backdrop->SetPresentFrozen(frozen);
    return m_root->PresentDirtyRects();
}

tResult CKS2MenuBar::ZoomEntryKeyDownProc(tMsgArg context, CWidget* widget, CWidget** takenBy, uint32_t key)
{
    auto* bar = FromMsgArg<CKS2MenuBar>(context);
    // Escape closes without applying, while Tab and Enter apply. Every other key goes to the
    // entry's own OnKeyDown.
    if (key == kKeyTab || key == kKeyEnter || key == uint32_t(kKeyEscape)) {
        *takenBy = widget;
        (void)bar->CloseZoomEntry(key != uint32_t(kKeyEscape));
        return kResOk;
    }
    return widget->OnKeyDown(takenBy, key);
}

tResult CKS2MenuBar::ZoomEntryMessageProc(tMsgArg context, CWidget* widget, uint32_t message, tMsgArg, tMsgArg)
{
    auto* bar = FromMsgArg<CKS2MenuBar>(context);
    // Acts only on messages addressed to the entry itself.
    if (message >= kMsgPressOutsideFirst && message <= kMsgPressOutsideLast && widget == bar->m_zoomEntry)
        (void)bar->CloseZoomEntry(0);
    return kResOk;
}
