/*
 * Runs the clean-brush pane at the bottom edge. It stores the tool's answers about the clean-brush
 * option and switch, and it slides the root up or down with a CTimeStep animator held in the
 * root's user-object slot. It also repaints the brush picture in the current colour. Build must
 * run first, because it creates the animator and finds the brush widget and images that the
 * heartbeat, PlaceAt and DrawBrush depend on. Each heartbeat moves the root toward TargetDistance,
 * while the first answer AskTool gets jumps it there at once.
 */
#include "app/panels/CCleanBrush.h"

#include <cmath>
#include <new>

#include "app/shell/BackboneMessages.h"
#include "app/shell/CHMRSound.h"
#include "app/shell/panes/IPaneHost.h"
#include "toolkit/core/CAppBase.h"
#include "toolkit/core/CTimeStep.h"
#include "toolkit/imaging/CImNav.h"
#include "toolkit/imaging/PixelBlend.h"
#include "toolkit/imaging/ResourceImages.h"
#include "toolkit/widgets/CBackdrop.h"
#include "toolkit/widgets/CImWidget.h"

CCleanBrush::CCleanBrush()
{
    m_rootId = int32_t(kRoot);
    m_rootKind = kRootImage;
}

CTimeStep* CCleanBrush::GetAnimator() const
{
    // Returns null before the root exists or when its slot holds no animator; every caller here
    // checks for that.
    return m_root ? CTimeStep::Of(m_root->GetUserObject(kAnimatorSlot)) : nullptr;
}

tResult CCleanBrush::Build()
{
    uint32_t flag = 0;
    TK_TRY(QueryBackbone(kMsgCleanBrush, ToMsgArg(this), ToMsgArg(&flag), 0));
    // The answer is inverted: a flag of 0 makes m_wanted 1, and any other value makes it 0.
    // HandleMessage and AskTool invert it the same way.
    m_wanted = flag == 0 ? 1 : 0;
    float start = kStartHidden;
    // A wanted button starts at the shown distance with its layout y at kStartShown, so it appears
    // without sliding in; otherwise the animator starts at kStartHidden, below the edge.
    if (m_wanted) {
        m_root->GetLayout()->y = float(kStartShown);
        start = kShownDistance;
    }
    auto* animator = new (std::nothrow) CTimeStep(start, start, kStepTime, 1.0f, true);
    if (!animator)
        return kResCreateFailed;
    // Any animator left by an earlier build is deleted, so the slot holds only the new one.
    delete m_root->GetUserObject(kAnimatorSlot);
    m_root->SetUserObject(kAnimatorSlot, animator);
    m_root->SetHeartbeatProc(HeartbeatProc, ToMsgArg(this));
    m_root->SetLButtonDownProc(PressProc, ToMsgArg(this));
    m_brush = dynamic_cast<CImWidget*>(m_root->FindWidgetById(kBrush));
    if (!m_brush)
        return kResResourceNotFound;
    m_picture = GetPooledImage(kPicture, nullptr, nullptr);
    m_mask = GetPooledImage(kMask, nullptr, nullptr);
    if (!m_picture || !m_mask)
        return kResCreateFailed;
    // Paints the start colour without a redraw. m_shownColour is still 0 here, so nothing is
    // blended.
    return DrawBrush(kStartColour, 0);
}

void CCleanBrush::AskTool()
{
    (void)QueryBackbone(kMsgUsesCleanBrush, ToMsgArg(this), ToMsgArg(&m_toolHasOption), 0);
    (void)QueryBackbone(kMsgCleanBrush, ToMsgArg(this), ToMsgArg(&m_wanted), 0);
    // The query writes the raw flag into m_wanted, and it is inverted here as in Build.
    m_wanted = m_wanted == 0 ? 1 : 0;
    // The build comes before the preferences and the start's tool, and guessed from no tool at
    // all: the first tool's answer puts the button where it belongs at once, so that the start
    // does not wait for the pointer to come over the window to take it away.
    if (!m_placedForTool) {
        m_placedForTool = true;
        (void)PlaceAt(TargetDistance());
    }
}

float CCleanBrush::TargetDistance() const
{
    // The button is hidden unless all three hold: side 0, a tool that offers the option, and
    // m_wanted set. Any nonzero side from OnSetSide keeps it hidden.
    return m_cleanSide == 0 && m_toolHasOption && m_wanted ? kShownDistance : kHiddenDistance;
}

tResult CCleanBrush::PlaceAt(float distance)
{
    CTimeStep* animator = GetAnimator();
    // Without an animator, before Build, nothing moves and the call still succeeds.
    if (!animator)
        return kResOk;
    // Setting both target and value ends any slide at `distance`, and the root is then placed at
    // the rounded distance.
    animator->SetTarget(distance);
    animator->SetValue(distance);
    return m_root->SetYPosition(int32_t(std::lround(distance)), 0);
}

tResult CCleanBrush::HandleMessage(uint32_t message, tMsgArg, tMsgArg b, tMsgArg, uint32_t)
{
    switch (message) {
    case kMsgCleanBrush:
        if (const uint32_t* flag = FromMsgArg<const uint32_t>(b))
            m_wanted = *flag == 0 ? 1 : 0;
        break;
    case kMsgToolPropertyValue:
        if (const auto* value = FromMsgArg<const ToolPropertyValue>(b); value && value->textId == kPropertyCleanBrush)
            m_wanted = value->value != 1.0f ? 1 : 0;
        break;
    case kMsgPickTool:
    case kMsgToolReset:
        AskTool();
        break;
    default:
        break;
    }
    return kResOk;
}

tResult CCleanBrush::OnSetSide(uint32_t side, uint32_t)
{
    // The root is not moved here; the next heartbeat slides it if the target changed.
    m_cleanSide = side;
    m_side = side;
    return kHookHandled;
}

tResult CCleanBrush::HeartbeatProc(tMsgArg context, CWidget*)
{
    return FromMsgArg<CCleanBrush>(context)->OnHeartbeat();
}

tResult CCleanBrush::OnHeartbeat()
{
    CBackdrop* backdrop = GetMainBackdrop();
    CTimeStep* animator = GetAnimator();
    // The root is moved only while the pointer is over some widget of the window.
    if (!backdrop || !backdrop->GetRolloverWidget() || !animator)
        return kResOk;
    const float target = TargetDistance();
    if (animator->GetTarget() != target)
        animator->SetTarget(target);
    // The root's current height above the parent's bottom is the parent height minus the rect
    // bottom. For example, a parent 600 high and a bottom at 595 give 5, which equals a settled
    // shown distance of 5, so nothing is sent.
    const auto distance = int32_t(std::lround(animator->GetValue()));
    CWidget* parent = m_root->GetParent();
    if (!parent || parent->GetHeight() - m_root->GetRect().bottom == distance)
        return kResOk;
    return m_root->SetYPosition(distance, 1);
}

tResult CCleanBrush::PressProc(tMsgArg context, CWidget* widget, CWidget** takenBy, tCPoint*)
{
    *takenBy = widget;
    return FromMsgArg<CCleanBrush>(context)->OnPress();
}

tResult CCleanBrush::OnPress()
{
    // A release off the root cancels the press.
    if (FollowPressOn(m_root) != m_root)
        return kResOk;
    // The colour reload is sent before the paint colour is queried, and a failed reload stops the
    // press.
    TK_TRY(SendToBackbone(kMsgReloadColour, ToMsgArg(this), 0, 0));
    (void)SendToBackdrop(CHMRSound::kMsgPlaySound, ToMsgArg(this), tMsgArg(kPressSound), 0);
    uint32_t colour = 0;
    TK_TRY(QueryBackbone(kMsgPaintColour, ToMsgArg(this), ToMsgArg(&colour), 0));
    return DrawBrush(colour, 1);
}

tResult CCleanBrush::DrawBrush(uint32_t colour, uint32_t redraw)
{
    if (!m_brush || !m_mask || !m_picture)
        return kResResourceNotFound;
    CPixel shown = colour;
    // After the first successful draw m_shownColour is nonzero, so each later press moves the
    // shown colour kColourShare/256 (about 31%) of the way toward `colour` rather than jumping to
    // it.
    if (m_shownColour != 0) {
        shown = m_shownColour;
        BlendColourOver(&shown, kColourShare, colour);
    }
    shown |= 0xFF000000u;
    {
        CImNav mask(m_mask);
        if (!(mask.IsLocked() && mask.GetBytesPerPixel() == 4))
            return kResBadParam;
        // Every mask pixel keeps its own top byte and takes the low three bytes of `shown`.
        for (int32_t y = 0; y < mask.GetHeight(); ++y) {
            CPixel* row = mask.Pixels(y);
            for (int32_t x = 0; x < mask.GetWidth(); ++x)
                row[x] = (row[x] & 0xFF000000u) | (shown & 0x00FFFFFFu);
        }
    }
    // The brush image is decompressed for the multiply blend and compressed again before the
    // blend's result is checked. A failed blend therefore does not leave the image decompressed.
    TK_TRY(m_brush->DecompressImage());
    const tResult blended = BlendImagesMultiply(m_brush->GetImage(), m_mask, m_picture);
    (void)m_brush->CompressImage();
    TK_TRY(blended);
    TK_TRY(m_brush->Invalidate(redraw));
    // The colour is stored only after every step has succeeded, so a failed draw leaves the
    // previous colour as the base for the next blend.
    m_shownColour = shown;
    return kResOk;
}
