#include <gtest/gtest.h>

#include "app/panels/CConfirmBar.h"
#include "app/panels/ProgramStartSupport.h"
#include "app/shell/BackboneMessages.h"
#include "app/shell/CClickThroughGuard.h"
#include "app/shell/panes/PaneTestSupport.h"
#include "platform/headless/Headless.h"
#include "toolkit/core/CTabletInput.h"

namespace {

class ClickThroughTest : public ProgramStartTest {
protected:
    void SetUp() override
    {
        ProgramStartTest::SetUp();
        StartOnBuiltResources();
        ASSERT_EQ(app->SetUpApplication(tCString(u"")), kResOk);
        // The pen input that strokes read, as the program makes it.
        app->SetTabletInputFactory(MakeTabletInput);
        ASSERT_EQ(app->CreateTabletInput(), kResOk);
        app->Activate();
        ShowMainWindow();
        paper = Backdrop()->FindPane(kPanePaper);
        ASSERT_NE(paper, nullptr);
    }
    // Opens the paper controls on the current layer and answers the screen point of Apply.
    tCPoint OpenPaperControls()
    {
        EXPECT_EQ(paper->Show(0, 1, ~tMsgArg(0), ~tMsgArg(0), nullptr), kResOk);
        EXPECT_TRUE(paper->IsShown());
        CWidget* bar = paper->GetRoot()->FindWidgetById(CConfirmBar::kWidgetId);
        EXPECT_NE(bar, nullptr);
        tCPoint apply{bar->GetWidth() * 3 / 4, bar->GetHeight() / 2};
        bar->LocalToScreenPoint(&apply);
        return apply;
    }
    bool CanUndo() const
    {
        uint32_t can = 0;
        EXPECT_EQ(tCCmdTarget::QueryBackbone(kMsgCanUndo, 0, ToMsgArg(&can), 0), kResOk);
        return can != 0;
    }
    static void Click(tCPoint at) { ClickWhileBusy(at, at, at); }
    // Two clicks at one point, both waiting in the queue when the program takes the first.
    static void DoubleClick(tCPoint at)
    {
        w32::headless::MoveMouse(at.x, at.y);
        for (int click = 0; click < 2; ++click) {
            w32::headless::PressButton(w32::VK_LBUTTON);
            w32::headless::ReleaseButton(w32::VK_LBUTTON);
        }
        DispatchQueuedMessages();
    }

    CKS2Pane* paper = nullptr;
};

// A hand's double click on Apply: the first click applies the paper and takes the pane away, the
// second lands on the painting where Apply stood and paints nothing, whether it waited in the
// queue behind the first or comes within the double-click time. A click there once that time has
// passed paints.
TEST_F(ClickThroughTest, TheSecondClickOfADoubleClickOnApplyPaintsNothing)
{
    const tCPoint apply = OpenPaperControls();
    DoubleClick(apply);
    EXPECT_FALSE(paper->IsShown());
    EXPECT_FALSE(CanUndo()) << "the press queued behind Apply painted";
    w32::headless::AdvanceClock(CClickThroughGuard::kDoubleClickMs - 20);
    Click(apply);
    EXPECT_FALSE(CanUndo()) << "a press within the double-click time painted";
    w32::headless::AdvanceClock(20);
    Click(apply);
    EXPECT_TRUE(CanUndo()) << "a click after the double-click time painted nothing";
}

}  // namespace
