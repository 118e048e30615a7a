/*
 * Tests the pane that builds one control for each property of the picked tool, checking its
 * layout, the messages it exchanges with a recording controller, and where it stands as the handle
 * is dragged and the window resized. Open creates the panes, makes the controller the backbone
 * target and links the controller back to the pane. Pick then hands the controller a list of
 * (property id, kind) pairs and sends kMsgPickTool, which makes the pane rebuild its controls from
 * that list. Tests then read the controls' rectangles and values, the controller's heard log, or
 * the pane root's position.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/panels/CKS2ToolControls.h"
#include "app/panels/CKS2ToolPicker.h"
#include "app/panels/ToolPaneMessages.h"
#include "app/panels/ToolPaneTestSupport.h"
#include "app/shell/BackdropMessages.h"
#include "app/shell/controls/CKS2RadialControl.h"
#include "toolkit/imaging/CImNav.h"
#include "toolkit/imaging/CImage.h"
#include "toolkit/imaging/ResourceImages.h"
#include "toolkit/widgets/CImWidget.h"

namespace {

// A controller whose reset hands itself on to the pane, as the real one does through the
// backdrop, and puts the values back to their defaults first.
class ResettingController : public ToolController {
public:
    // The base class records the message and chooses the answer first. On a reset with a pane
    // attached, the values are put back to the defaults before the pane hears the same message, so
    // the pane's rebuild reads the defaults. The answer returned is always the base's, never the
    // pane's.
    tResult OnMessage(uint32_t message, tMsgArg a, tMsgArg b, tMsgArg c, uint32_t apply) override
    {
        const tResult answer = ToolController::OnMessage(message, a, b, c, apply);
        if (message == kMsgToolReset && pane) {
            values = defaults;
            (void)pane->OnMessage(message, a, b, c, apply);
        }
        return answer;
    }
    // Stays null until Open sets it, so a reset sent earlier is only recorded.
    CKS2Pane* pane = nullptr;
    // Copied whole over values on reset, so any property missing here is also gone from values
    // afterwards.
    std::map<uint32_t, float> defaults;
};

class ToolSettingsTest : public ToolPaneTest {
protected:
    // The picker, when asked for, exists before the pane; the handle and resize tests need its
    // height as the lower bound for the pane.
    void Open(bool withPicker = false)
    {
        StartPanes();
        tCCmdTarget::SetBackboneTarget(&controller);
        if (withPicker) {
            picker = new CKS2ToolPicker;
            ASSERT_EQ(picker->Create(nullptr, nullptr), kResOk);
        }
        pane = new CKS2ToolControls;
        ASSERT_EQ(pane->Create(nullptr, nullptr), kResOk);
        // Without this link the reset test's click would not reach back into the pane.
        controller.pane = pane;
        root = pane->GetRoot();
    }
    void TearDown() override
    {
        delete pane;
        delete picker;
        ToolPaneTest::TearDown();
    }
    // Arg b is always kToolOilBrush; only the property list differs between tools here, and it
    // alone drives what the pane builds.
    void Pick(std::vector<std::pair<uint32_t, uint32_t>> properties)
    {
        controller.properties = std::move(properties);
        (void)pane->OnMessage(kMsgPickTool, ToMsgArg(&controller), kToolOilBrush, 0, kMsgApply);
    }
    CWidget* ControlWidget(int32_t index) { return pane->GetControls()[index]->GetWidget(); }
    float DialValue(int32_t index)
    {
        // Stays -1 if the control does not answer the report query, which no expected value in
        // these tests matches.
        float value = -1.0f;
        (void)pane->GetControls()[index]->OnMessage(kMsgControlValue, 0, ToMsgArg(&value), 0, kMsgReport);
        return value;
    }
    // Presses the handle and moves the pointer by `dy` a pass, `passes` times.
    void DragHandle(int32_t dy, int passes)
    {
        // Each pass moves to the press point plus dy times the pass number, not by a further dy.
        // So DragHandle(-10, 5) ends 50 pixels above the press.
        CWidget* handle = pane->GetHandle();
        const tCPoint start = ScreenOf(handle, {handle->GetWidth() / 2, 20});
        Hold(handle, {handle->GetWidth() / 2, 20}, [&](int pass) {
            w32::headless::MoveMouse(start.x, start.y + dy * pass);
            return pass < passes;
        });
    }

    ResettingController controller;
    CKS2ToolPicker* picker = nullptr;
    CKS2ToolControls* pane = nullptr;
    CWidget* root = nullptr;
};

TEST_F(ToolSettingsTest, AToolWithoutPropertiesHidesThePaneUntilOneWithPropertiesComes)
{
    Open();
    // Built in the middle of the window's height, before any tool came.
    EXPECT_EQ(root->GetRect().top, 700 / 2 - 92 / 2);
    // Nothing to restore before any tool with properties has come; from then on it follows whether
    // the pane is shown.
    EXPECT_EQ(pane->CanRestore(), 0u);
    Pick({});
    EXPECT_FALSE(root->IsVisible());
    EXPECT_EQ(pane->CanRestore(), 0u);
    Pick({{kPropertyPressure, 0}});
    EXPECT_TRUE(root->IsVisible());
    EXPECT_EQ(pane->CanRestore(), 1u);
    // One dial: the pane reaches 8 below it.
    EXPECT_EQ(root->GetHeight(), ControlWidget(0)->GetRect().bottom + 8);
    EXPECT_GT(root->GetHeight(), 92);
    Pick({});
    EXPECT_FALSE(root->IsVisible());
    EXPECT_EQ(pane->CanRestore(), 0u);
}

TEST_F(ToolSettingsTest, ADialAndTheResetButtonStackWithTheirRightEdgesInset)
{
    Open();
    Pick({{kPropertyPressure, 0}, {kPropertyReset, 3}});
    // Kind 0 gives a dial and kind 3 the reset button, built in list order.
    ASSERT_EQ(pane->GetControls().GetCount(), 2);
    EXPECT_NE(dynamic_cast<CKS2RadialControl*>(pane->GetControls()[0]), nullptr);
    CWidget* dial = ControlWidget(0);
    CWidget* reset = ControlWidget(1);
    EXPECT_EQ(dial->GetRect().top, 4);
    EXPECT_EQ(reset->GetRect().top, dial->GetRect().bottom + 10);
    // Together with the two checks after it, this holds only when the dial is exactly 10 pixels
    // wider than the reset button.
    const int32_t w = std::max(dial->GetWidth(), reset->GetWidth() + 10);
    EXPECT_EQ(dial->GetWidth(), w);
    EXPECT_EQ(reset->GetWidth(), w - 10);
    // With widths 10 apart, insets of 19 and 24 put the reset button's left edge 5 pixels right of
    // the dial's.
    EXPECT_EQ(root->GetWidth() - dial->GetRect().right, 19);
    EXPECT_EQ(root->GetWidth() - reset->GetRect().right, 24);
    // The pane fits the last control: 8 below it and 25 beside it, 10 more for an action.
    EXPECT_EQ(root->GetHeight(), std::max(reset->GetRect().bottom + 8, 92));
    EXPECT_EQ(root->GetWidth(), std::max(reset->GetWidth() + 35, 82));
    // Tucked, only the pane's rightmost 12 pixels stay on screen.
    EXPECT_EQ(pane->GetTuckedPosition().x, -float(root->GetWidth() - 12));
    EXPECT_EQ(dial->GetId(), kPropertyPressure);
    EXPECT_EQ(reset->GetId(), kPropertyReset);
}

TEST_F(ToolSettingsTest, ASingleSmallControlStillGivesTheSmallestPane)
{
    Open();
    // A switch without a text of its own keeps the layout's short title.
    Pick({{0xB2D05EA8, 2}});
    ASSERT_EQ(pane->GetControls().GetCount(), 1);
    ASSERT_LT(ControlWidget(0)->GetWidth(), 82 - 25);
    // 82 by 92 is the floor even when the control needs less.
    EXPECT_EQ(root->GetWidth(), 82);
    EXPECT_EQ(root->GetHeight(), 92);
    // A kind without a control is left out.
    Pick({{kPropertyPressure, 1}, {kPropertySoftness, 0}});
    // Kind 1 builds nothing, so the softness dial takes the first place, at top 4.
    ASSERT_EQ(pane->GetControls().GetCount(), 1);
    EXPECT_EQ(ControlWidget(0)->GetRect().top, 4);
}

TEST_F(ToolSettingsTest, AChangedValueGoesToTheToolAndTheOthersHearIt)
{
    Open();
    controller.values[kPropertyPressure] = 0.3f;
    Pick({{kPropertyPressure, 0}});
    EXPECT_FLOAT_EQ(DialValue(0), 0.3f);
    controller.heard.clear();
    float value = 0.75f;
    // The new value goes to the tool first; the changed notice follows only if the tool accepts
    // it.
    EXPECT_EQ(pane->OnMessage(kMsgControlValueChanged, ToMsgArg(pane->GetControls()[0]), ToMsgArg(&value), 0, kMsgApply),
              kResOk);
    ASSERT_EQ(controller.heard.size(), 2u);
    EXPECT_EQ(controller.heard[0].message, kMsgToolPropertyValue);
    EXPECT_EQ(controller.heard[1].message, kMsgToolPropertyChanged);
    EXPECT_EQ(controller.heard[1].a, 0u);
    EXPECT_FLOAT_EQ(controller.values[kPropertyPressure], 0.75f);
    // Refused: the notice does not follow, the refusal is the answer.
    controller.heard.clear();
    controller.answers[kMsgToolPropertyValue] = kResBadParam;
    // The tool's refusal becomes the pane's own answer.
    EXPECT_EQ(pane->OnMessage(kMsgControlValueChanged, ToMsgArg(pane->GetControls()[0]), ToMsgArg(&value), 0, kMsgApply),
              kResBadParam);
    EXPECT_EQ(controller.Count(kMsgToolPropertyChanged), 0);
    // A value from a stranger is no control's: nothing goes to the tool.
    controller.heard.clear();
    RecordingTarget stranger;
    // The pane looks for the sender among its own controls and does nothing when it is not one of
    // them.
    EXPECT_EQ(pane->OnMessage(kMsgControlValueChanged, ToMsgArg(&stranger), ToMsgArg(&value), 0, kMsgApply), kResOk);
    EXPECT_EQ(controller.heard.size(), 0u);
}

TEST_F(ToolSettingsTest, ResetRebuildsWithTheDefaultsFromInsideTheButtonsClick)
{
    Open();
    controller.defaults = {{kPropertyPressure, 0.5f}, {kPropertyCleanBrush, 0.0f}};
    controller.values = {{kPropertyPressure, 0.9f}, {kPropertyCleanBrush, 1.0f}};
    Pick({{kPropertyPressure, 0}, {kPropertyCleanBrush, 2}, {kPropertyReset, 3}});
    ASSERT_EQ(pane->GetControls().GetCount(), 3);
    EXPECT_FLOAT_EQ(DialValue(0), 0.9f);
    controller.heard.clear();
    // Index 2 is the reset button; the controller's forwarded reset rebuilds the pane while this
    // click is still being handled.
    ClickOn(ControlWidget(2));
    std::vector<uint32_t> sent;
    // Only reset and change notices are kept; the value messages sent during the rebuild are not
    // part of the check.
    for (const tHeard& heard : controller.heard) {
        if (heard.message == kMsgToolReset || heard.message == kMsgToolPropertyChanged)
            sent.push_back(heard.message);
        if (heard.message == kMsgToolPropertyChanged) {
            EXPECT_EQ(heard.a, 0u);
        }
    }
    EXPECT_EQ(sent, (std::vector<uint32_t>{kMsgToolReset, kMsgToolPropertyChanged}));
    ASSERT_EQ(pane->GetControls().GetCount(), 3);
    EXPECT_FLOAT_EQ(DialValue(0), 0.5f);
    EXPECT_FLOAT_EQ(DialValue(1), 0.0f);
    RunFor(20);
}

TEST_F(ToolSettingsTest, AValueSetElsewhereMovesTheControlButNotTheOwnEcho)
{
    Open();
    Pick({{kPropertyPressure, 0}, {kPropertySoftness, 0}});
    ToolPropertyValue record{kPropertySoftness, 0.62f};
    // The last Echo argument is the sender: a value from the backdrop moves the matching control,
    // one the pane sent itself is ignored.
    Echo(pane, kMsgToolPropertyValue, ToMsgArg(&record), kMsgApply, ToMsgArg(&backdropTarget));
    EXPECT_FLOAT_EQ(DialValue(1), 0.62f);
    EXPECT_FLOAT_EQ(DialValue(0), 0.0f);
    record.value = 0.1f;
    Echo(pane, kMsgToolPropertyValue, ToMsgArg(&record), kMsgApply, ToMsgArg(pane));
    EXPECT_FLOAT_EQ(DialValue(1), 0.62f);
}

TEST_F(ToolSettingsTest, TheHandleDragStaysBetweenTheWindowTopAndTheToolPicker)
{
    Open(true);
    Pick({{kPropertyPressure, 0}});
    const int32_t pickerHeight = picker->GetRoot()->GetHeight();
    ASSERT_GT(pickerHeight, 100);
    // 30 passes of 40 pixels would go far above the window, so this checks the clamp at top 0.
    DragHandle(-40, 30);
    EXPECT_EQ(root->GetRect().top, 0);
    // Likewise clamped below, so that the pane's bottom meets the picker's top.
    DragHandle(40, 40);
    EXPECT_EQ(root->GetRect().bottom, 700 - pickerHeight);
    EXPECT_EQ(pane->GetSide(), 0u);
    // In between, the pane follows the pointer.
    const int32_t low = root->GetRect().top;
    DragHandle(-10, 5);
    EXPECT_EQ(root->GetRect().top, low - 50);
    // Two passes of 7 bring the pane 14 pixels back down from the 50 it went up.
    DragHandle(7, 2);
    EXPECT_EQ(root->GetRect().top, low - 36);
    EXPECT_EQ(pane->GetSide(), 0u);
    // A release over the handle without a move toggles the side.
    DragHandle(0, 3);
    EXPECT_EQ(pane->GetSide(), 1u);
}

TEST_F(ToolSettingsTest, OnTheTuckedSideARebuildKeepsTwelvePixelsInSight)
{
    Open();
    Pick({{kPropertyPressure, 0}});
    ASSERT_EQ(pane->SetSide(1, 0), kResOk);
    EXPECT_EQ(root->GetRect().right, 12);
    // The rebuilt pane is wider, and its left edge moves at once so that 12 pixels still show.
    Pick({{kPropertyPressure, 0}, {kPropertyEdgeMode, 2}, {kPropertyReset, 3}});
    EXPECT_EQ(root->GetRect().left, -(root->GetWidth() - 12));
    // After 100 ms the pane is still at that place.
    RunFor(100);
    EXPECT_EQ(root->GetRect().right, 12);
}

TEST_F(ToolSettingsTest, AfterAResizeTheCentreKeepsItsFractionOfTheHeight)
{
    Open(true);
    Pick({{kPropertyPressure, 0}});
    ASSERT_EQ(root->SetYPosition(100, 0), kResOk);
    const int32_t centre = (root->GetRect().top + root->GetRect().bottom) / 2;
    // The first sizing knows no previous height: the pane stays.
    int32_t none[2] = {0, 0};
    // The message carries the previous window size; a height of zero counts as no previous size.
    Echo(pane, kMsgBackdropResized, ToMsgArg(none));
    EXPECT_EQ(root->GetRect().top, 100);
    ASSERT_EQ(backdrop->SetSize(1000, 1400, 0), kResOk);
    int32_t previous[2] = {1000, 700};
    Echo(pane, kMsgBackdropResized, ToMsgArg(previous));
    // The centre keeps its fraction of the height: a pane 120 high at top 100 has centre 160,
    // which becomes 320 at height 1400, so its top goes to 260.
    EXPECT_EQ(root->GetRect().top, int32_t(std::lround(centre / 700.0 * 1400)) - root->GetHeight() / 2);
    // A window too small for the pane above the picker puts it at the top.
    ASSERT_EQ(root->SetYPosition(500, 0), kResOk);
    ASSERT_EQ(backdrop->SetSize(1000, 200, 0), kResOk);
    int32_t tall[2] = {1000, 1400};
    // At height 200 there is no room above the picker, so the pane goes to top 0.
    Echo(pane, kMsgBackdropResized, ToMsgArg(tall));
    EXPECT_EQ(root->GetRect().top, 0);
}

TEST_F(ToolSettingsTest, AWindowTooLowForThePaneAndBackLeavesThePaneWhereItStood)
{
    Open(true);
    Pick({{kPropertyPressure, 0}, {kPropertyEdgeMode, 2}, {kPropertyReset, 3}});
    const int32_t top = root->GetRect().top;
    // The height at which pane and picker just fit one above the other.
    const int32_t room = picker->GetRoot()->GetHeight() + root->GetHeight();
    // Two heights that push the pane up against the picker, then the first height again.
    int32_t previous[2] = {1000, 700};
    for (int32_t height : {room + 20, room + 5, 700}) {
        ASSERT_EQ(backdrop->SetSize(1000, height, 0), kResOk);
        Echo(pane, kMsgBackdropResized, ToMsgArg(previous));
        // Updated after each message, so each resize reports the height it came from.
        previous[1] = height;
        if (height < 700) {
            // A low window pushes the pane up until its bottom meets the picker.
            EXPECT_EQ(root->GetRect().bottom, height - picker->GetRoot()->GetHeight()) << height;
        }
    }
    // The pushes do not change the remembered place: back at 700 the pane's top is where it stood
    // before.
    EXPECT_EQ(root->GetRect().top, top);
    // A drag in the low window is the place the next height starts from.
    ASSERT_EQ(backdrop->SetSize(1000, room + 40, 0), kResOk);
    Echo(pane, kMsgBackdropResized, ToMsgArg(previous));
    // A drag made while the window is low sets a new place, and the next resize scales from it.
    DragHandle(-10, 2);
    const double centre = (root->GetRect().top + root->GetRect().bottom) / 2.0;
    previous[1] = room + 40;
    ASSERT_EQ(backdrop->SetSize(1000, 700, 0), kResOk);
    Echo(pane, kMsgBackdropResized, ToMsgArg(previous));
    EXPECT_EQ(root->GetRect().top, int32_t(std::lround(centre / (room + 40) * 700)) - root->GetHeight() / 2);
}

// A tool with fewer settings picked while a window too low pushes the pane up, and one with more
// picked at the first height: each time the window is large again the pane's top is where it
// stood before the low window.
TEST_F(ToolSettingsTest, AToolPickedBetweenTheSizesLeavesThePaneItsPlace)
{
    Open(true);
    const std::vector<std::pair<uint32_t, uint32_t>> three = {{kPropertyPressure, 0}, {kPropertyEdgeMode, 2},
                                                              {kPropertyReset, 3}};
    Pick(three);
    const int32_t top = root->GetRect().top;
    // Ten pixels more than pane and picker need, which still pushes the pane up.
    const int32_t low = picker->GetRoot()->GetHeight() + root->GetHeight() + 10;
    int32_t previous[2] = {1000, 700};
    const auto resize = [&](int32_t height) {
        ASSERT_EQ(backdrop->SetSize(1000, height, 0), kResOk);
        Echo(pane, kMsgBackdropResized, ToMsgArg(previous));
        previous[1] = height;
    };
    resize(low);
    ASSERT_LT(root->GetRect().top, top);
    // The picked tool has fewer settings, so the rebuilt pane is shorter.
    Pick({{kPropertyPressure, 0}});
    resize(700);
    EXPECT_EQ(root->GetRect().top, top);
    Pick(three);
    EXPECT_EQ(root->GetRect().top, top);
    resize(low);
    resize(700);
    EXPECT_EQ(root->GetRect().top, top);
}

// The pixel at (x, y) of a 32-bit image.
uint32_t LockedPixelAt(CImage* image, int32_t x, int32_t y)
{
    // Locking gives access to the image's pixel rows; the pixel is read as row y, column x, and an
    // image that cannot be locked reads as 0.
    CImNav nav(image);
    return nav.IsLocked() ? nav.Pixels(y)[x] : 0;
}

TEST_F(ToolSettingsTest, TheBackgroundIsTheCornersWithTheirEdgesRepeated)
{
    Open();
    Pick({{kPropertyPressure, 0}, {kPropertySoftness, 0}, {kPropertyReset, 3}});
    auto* image = dynamic_cast<CImWidget*>(root);
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->DecompressImage(), kResOk);
    CImage* picture = image->GetImage();
    // The cap image sits at the picture's top right and the base image at its bottom right.
    CImage* cap = GetPooledImage(CKS2ToolControls::kCapImage, nullptr, nullptr);
    CImage* base = GetPooledImage(CKS2ToolControls::kBaseImage, nullptr, nullptr);
    ASSERT_TRUE(picture && cap && base);
    const int32_t w = picture->GetWidth(), h = picture->GetHeight();
    const int32_t cw = cap->GetWidth(), ch = cap->GetHeight(), bw = base->GetWidth(), bh = base->GetHeight();
    ASSERT_GT(h, ch + bh);
    ASSERT_GT(w, cw);
    for (auto [x, y] : {std::pair{0, 0}, {cw - 1, ch - 1}, {cw / 2, 5}, {cw - 1, 0}})
        EXPECT_EQ(LockedPixelAt(picture, w - cw + x, y), LockedPixelAt(cap, x, y)) << x << "," << y;
    for (auto [x, y] : {std::pair{0, 0}, {bw - 1, bh - 1}, {bw / 2, bh - 2}})
        EXPECT_EQ(LockedPixelAt(picture, w - bw + x, h - bh + y), LockedPixelAt(base, x, y)) << x << "," << y;
    // Rows between the cap and the base repeat the base's first row.
    for (int32_t y : {ch, (ch + h - bh) / 2, h - bh - 1})
        for (int32_t x : {0, bw / 2, bw - 1})
            EXPECT_EQ(LockedPixelAt(picture, w - bw + x, y), LockedPixelAt(base, x, 0)) << x << "," << y;
    // Every column left of the cap repeats column w - cw of the same row.
    for (int32_t y : {0, ch / 2, h / 2, h - 1})
        for (int32_t x : {0, (w - cw) / 2, w - cw - 1})
            EXPECT_EQ(LockedPixelAt(picture, x, y), LockedPixelAt(picture, w - cw, y)) << x << "," << y;
    // The panel is opaque inside, clear beyond its rounded corner.
    EXPECT_EQ(LockedPixelAt(picture, 2, h / 2) >> 24, 0xFFu);
    EXPECT_EQ(LockedPixelAt(picture, w - 1, 0) >> 24, 0u);
}

}  // namespace
