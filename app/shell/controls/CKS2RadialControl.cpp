/*
 * Implements a percentage dial. A CKS2PieWidget child shows a value from 0 to 1, a text part shows
 * it as a whole percent, and a value box can be dragged or clicked. Init creates the pie with its
 * hover CTimeStep, its cutout effect and its handlers. A press on the dial runs a CButtonPress
 * loop through CDialDrag. A press on the value box either drags vertically or opens a number
 * prompt, whose text returns as kMsgTextEntered. ApplyValue is the shared path that updates the
 * pie and the text and, when asked, reports kMsgControlValueChanged.
 */
#include "app/shell/controls/CKS2RadialControl.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>

#include "app/shell/ShellResources.h"
#include "app/shell/controls/CKS2PieWidget.h"
#include "app/shell/panes/IPaneHost.h"
#include "toolkit/core/CAppBase.h"
#include "toolkit/core/CButtonPress.h"
#include "toolkit/core/CTimeStep.h"
#include "toolkit/text/CTxWidget.h"
#include "toolkit/widgets/CBackdrop.h"
#include "toolkit/widgets/CWidgetEffectCutout.h"

namespace {

// Whole percent, halves to the even neighbour.
int32_t Percent(float value)
{
    // For example 0.42 becomes 42.
    return int32_t(std::lrint(value * 100.0f));
}

tCString PercentText(float value)
{
    return tCString::FromAnsi(std::to_string(Percent(value)));
}

}  // namespace

// Stops the dial from jumping across the seam where 1 meets 0. Each sample stamps its quarter with
// a rising counter. Reaching quarter 0 when quarter 3 was visited more recently than quarter 1
// means the pointer crossed the seam going forwards, so the value is held at 1. Reaching quarter 3
// more recently from 0 than from 2 holds it at 0. Example: stamps[1]=4, stamps[3]=6, and the next
// sample lands in quarter 0; since 4 < 6 the result is 1.0.
float CDialDrag::Next(float value)
{
    int32_t quarter = int32_t(value * kQuarters);
    // The first sample has no history to compare, so it is taken as it comes.
    if (!m_first) {
        if (quarter == 3 && m_stamps[2] < m_stamps[0]) {
            value = 0.0f;
            quarter = 0;
        } else if (quarter == 0 && m_stamps[1] < m_stamps[3]) {
            value = 1.0f;
            quarter = 3;
        }
    }
    m_stamps[quarter] = m_counter++;
    m_first = false;
    return value;
}

// Only integer text is accepted, clamped to 0..100. "120" gives 1.0, "-5" gives 0.0, and "12.5" is
// refused, leaving *value untouched.
bool ReadTypedPercent(const tCString& text, float* value)
{
    if (!text.IsInteger())
        return false;
    *value = float(std::clamp(text.ToSaturatedInteger(), 0, 100)) / 100.0f;
    return true;
}

tResult CKS2RadialControl::Init(tMsgArg initArg)
{
    m_pie = new (std::nothrow) CKS2PieWidget;
    if (!m_pie)
        return kResCreateFailed;
    m_pie->SetSize(kPieSize, kPieSize, 0);
    m_pie->GetLayout()->xCentred = 1;
    m_pie->SetVisible(1, 0);
    // If the control refuses the pie, the pie is deleted here and m_pie is cleared, so later
    // handlers see no dial.
    if (const tResult added = m_widget->AddChild(m_pie, 0); added != kResOk) {
        delete m_pie;
        m_pie = nullptr;
        return added;
    }
    // The vertical offset is set after the pie is added, so LayoutFromParent places it against the
    // control's size.
    m_pie->GetLayout()->y = kPieTop;
    m_pie->LayoutFromParent(0);
    // Sending the pie to the back keeps the label and value parts drawn above it.
    m_pie->SendToBack(0);
    m_pie->SetLButtonDownProc(DialPressProc, ToMsgArg(this));
    m_pie->SetHeartbeatProc(DialHoverHeartbeatProc, ToMsgArg(this));
    // The hover animator runs from 0 to 255 and is used as the blend weight between kHoverFrom and
    // kHoverTo. If it cannot be made, OnHoverTick does nothing.
    if (auto* hover = new (std::nothrow) CTimeStep(0.0f, 0.0f, 1.0f, 1.0f, false))
        m_pie->SetUserObject(0, hover);
    auto* cutout = new (std::nothrow) CWidgetEffectCutout;
    if (!cutout)
        return kResCreateFailed;
    cutout->SetColour(0xFF000000, 0);
    cutout->SetOffset({1, 1}, 0);
    cutout->SetRadius(2.0f, 0);
    cutout->SetOpacity(128, 0);
    // A cutout that the pie refuses is deleted here.
    if (m_pie->SetFrontEffect(cutout, 0, 0) != kResOk) {
        delete cutout;
        return kResCreateFailed;
    }
    if (CWidget* box = m_widget->FindWidgetById(kPartValueBox))
        box->SetLButtonDownProc(ValueBoxPressProc, ToMsgArg(this));
    CWidget* label = m_widget->FindWidgetById(kPartLabel);
    // initArg, when given, points at a string table id; zero keeps the label from the layout.
    if (initArg && *FromMsgArg<uint32_t>(initArg) != 0) {
        m_labelTextId = *FromMsgArg<uint32_t>(initArg);
        SetLabelFromTable(label, m_labelTextId);
    }
    FitWidth(label);
    return kResOk;
}

void CKS2RadialControl::FitWidth(CWidget* label)
{
    // The control is as wide as its label but never narrower than kMinWidth.
    m_widget->SetWidth(std::max(label ? label->GetWidth() : 0, kMinWidth), 0);
}

tResult CKS2RadialControl::SetLabel(const tCString& text, uint32_t redraw)
{
    auto* label = dynamic_cast<CTxWidget*>(m_widget ? m_widget->FindWidgetById(kPartLabel) : nullptr);
    if (!label)
        return kResOk;
    label->SetText(text, 1, 0);
    FitWidth(label);
    return redraw ? m_widget->Invalidate(1) : kResOk;
}

// Writes the percent followed only by the first character of the unit string.
tResult CKS2RadialControl::ShowValueText(float value, uint32_t redraw)
{
    auto* text = dynamic_cast<CTxWidget*>(m_widget ? m_widget->FindWidgetById(kPartValueText) : nullptr);
    if (!text)
        return kResOk;
    tCString shown = PercentText(value);
    if (CAppBase* app = GetApplication()) {
        tCString unit;
        app->GetString(unit, kStrPercentUnit, 0);
        shown = shown.Concat(unit.Left(1));
    }
    return text->SetText(shown, 1, redraw);
}

uint32_t CKS2RadialControl::IsEnabled()
{
    return m_widget ? m_widget->IsActive() : 0;
}

tResult CKS2RadialControl::SetEnabled(uint32_t enable, uint32_t, uint32_t redraw)
{
    if (!m_widget)
        return kResOk;
    m_widget->SetActive(enable);
    return redraw ? m_widget->Invalidate(1) : kResOk;
}

void CKS2RadialControl::ApplyValue(float value, bool report)
{
    m_pie->SetValue(value, 0);
    ShowValueText(value, 1);
    if (report)
        Report(kMsgControlValueChanged, ToMsgArg(&value));
}

// For kMsgControlValue, b points at a float. A nonzero apply sets the dial silently, with no
// report and no redraw; otherwise the current value is written back through the pointer.
tResult CKS2RadialControl::HandleMessage(uint32_t message, tMsgArg, tMsgArg b, tMsgArg, uint32_t apply)
{
    if (message == kMsgControlValue) {
        if (!m_pie)
            return kResHandled;
        if (!b)
            return kResBadParam;
        float* value = FromMsgArg<float>(b);
        if (apply) {
            m_pie->SetValue(*value, 0);
            ShowValueText(*value, 0);
        } else {
            *value = m_pie->GetValue();
        }
        return kResOk;
    }
    if (message == kMsgTextEntered && b && m_pie)
        return TakeTypedEntry(*FromMsgArg<tCString>(b));
    return kResOk;
}

tResult CKS2RadialControl::TakeTypedEntry(const tCString& text)
{
    float value = 0.0f;
    if (ReadTypedPercent(text, &value))
        ApplyValue(value, m_pane != nullptr);
    return kResOk;
}

tResult CKS2RadialControl::DialHoverHeartbeatProc(tMsgArg context, CWidget*)
{
    return FromMsgArg<CKS2RadialControl>(context)->OnHoverTick();
}

tResult CKS2RadialControl::OnHoverTick()
{
    auto* hover = m_pie ? CTimeStep::Of(m_pie->GetUserObject(0)) : nullptr;
    if (!hover)
        return kResOk;
    CBackdrop* backdrop = GetMainBackdrop();
    // The fill eases towards the hover colour while the pointer is over the pie and back when it
    // leaves; the colour is resent only when the blend result changes.
    const float target = backdrop && backdrop->GetRolloverWidget() == m_pie ? 255.0f : 0.0f;
    if (hover->GetTarget() != target)
        hover->SetTarget(target);
    const uint32_t amount = uint32_t(std::lround(hover->GetValue()));
    const uint32_t colour = BlendPackedColour(kHoverFrom, kHoverTo, amount);
    if (colour != m_pie->GetFillColour())
        return m_pie->SetFillColour(colour, 1);
    return kResOk;
}

tResult CKS2RadialControl::DialPressProc(tMsgArg context, CWidget* widget, CWidget** takenBy, tCPoint*)
{
    *takenBy = widget;
    return FromMsgArg<CKS2RadialControl>(context)->OnDialPress();
}

tResult CKS2RadialControl::OnDialPress()
{
    CBackdrop* backdrop = GetMainBackdrop();
    if (backdrop)
        backdrop->PushModal(m_pie);
    // This start point lies far from any point on the pie, so the first round is not skipped as
    // unchanged.
    tCPoint previous{-100, -100};
    CDialDrag drag;
    float value = m_pie->GetValue();
    // The pump may take in the release and moves after it: the drag ends where the button came
    // up, not where the pointer went after.
    CButtonPress press;
    tCPoint point;
    while (press.NextRound(&point)) {
        m_pie->ScreenToLocalPoint(&point);
        if (point == previous)
            continue;
        value = drag.Next(m_pie->ValueFromPoint(&point));
        // With m_liveReport at 1 every step is reported; at 0 only the final value is reported
        // after release; any other value reports neither.
        ApplyValue(value, m_pane && m_liveReport == 1);
        previous = point;
    }
    if (backdrop)
        backdrop->PopModal();
    if (m_pane && m_liveReport == 0)
        Report(kMsgControlValueChanged, ToMsgArg(&value));
    return kResOk;
}

tResult CKS2RadialControl::ValueBoxPressProc(tMsgArg context, CWidget* widget, CWidget** takenBy, tCPoint*)
{
    *takenBy = widget;
    return FromMsgArg<CKS2RadialControl>(context)->OnValueBoxPress(widget);
}

tResult CKS2RadialControl::OnValueBoxPress(CWidget* box)
{
    if (!m_pie)
        return kResOk;
    CBackdrop* backdrop = GetMainBackdrop();
    const float start = m_pie->GetValue();
    if (backdrop)
        backdrop->PushModalSharedHeartbeat(box);
    // As the dial's drag: the last round reads where the button came up.
    CButtonPress press;
    const tCPoint first = press.Start();
    tCPoint last = first;
    bool dragging = false;
    int32_t anchor = 0;
    tCPoint point;
    while (press.NextRound(&point)) {
        if (point == last)
            continue;
        if (!dragging) {
            // Movement within kDragSlack pixels up or down is treated as a click; crossing it
            // starts the drag and sets its anchor.
            if (point.y < first.y - kDragSlack || point.y > first.y + kDragSlack) {
                dragging = true;
                anchor = point.y;
            }
            continue;
        }
        // Upward motion raises the value. With anchor 200 and the pointer at 180 the value is
        // start + 20 × kDragPerPixel, kept within 0..1.
        const float value = std::clamp(start + float(anchor - point.y) * kDragPerPixel, 0.0f, 1.0f);
        ApplyValue(value, m_pane != nullptr);
        last = point;
    }
    if (backdrop)
        backdrop->PopModal();
    // A press that never became a drag opens the typed entry, seeded with the value from before
    // the press.
    return dragging ? kResOk : OpenTypedEntry(box, start);
}

tResult CKS2RadialControl::OpenTypedEntry(CWidget* box, float start)
{
    const tCRect rect = box->GetRect();
    // The prompt is placed at the box's centre, converted from the parent's coordinates to root
    // coordinates.
    tCPoint point{(rect.left + rect.right) >> 1, (rect.top + rect.bottom) >> 1};
    if (CWidget* parent = box->GetParent())
        parent->LocalToRootPoint(&point);
    tCString title;
    if (CAppBase* app = GetApplication()) {
        tCString unit;
        app->GetString(title, m_labelTextId, 0);
        // A dial without a label of the table asks without one.
        if (title.GetLength() >= 2 && title.GetAt(0) == u'%' && title.GetAt(1) == u'%')
            title = tCString();
        app->GetString(unit, kStrPercentUnit, 0);
        title = title.Concat(u" ").Concat(unit);
    }
    // The prompt's answer comes back through HandleMessage as kMsgTextEntered.
    ShowHostNumberPrompt(this, point, PercentText(start), title);
    return kResOk;
}
