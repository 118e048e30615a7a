/*
 * Tests the about pane built from the shipped resources: its six framed panels and their texts,
 * how showing it covers the window with a blurred picture of the backdrop and centres a panel
 * column, how keys, clicks and hovering close it, open its link or light its glows, and the
 * RollExtras step. AboutPaneTest creates the pane once per test after the shared setup, then
 * drives it through the backdrop, the headless mouse and clock. The headless queues of shell opens
 * and message boxes are drained around each test so a test sees only what it caused.
 * AboutLayoutTest instead builds the pane from small resource scripts of its own.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "PaneTestSupport.h"
#include "ShippedPaneTest.h"
#include "app/shell/ShellResources.h"
#include "app/shell/panes/BlurredSnapshot.h"
#include "app/shell/panes/CKS2About.h"
#include "platform/headless/ScriptedDesktop.h"
#include "toolkit/core/CTimeStep.h"
#include "toolkit/imaging/CImNav.h"
#include "toolkit/imaging/CImage.h"
#include "toolkit/text/CTxWidget.h"
#include "toolkit/widgets/CImWidget.h"
#include "toolkit/widgets/CWidgetEffectGradient.h"

namespace {

class AboutPaneTest : public ShippedPaneTest {
protected:
    // The base setup must run first because Create reads the shipped resources; opens it left
    // behind are dropped so the web link test counts only its own.
    void SetUp() override
    {
        ShippedPaneTest::SetUp();
        (void)w32::headless::TakeShellOpens();
        ASSERT_EQ(pane.Create(nullptr, nullptr), kResOk);
        root = pane.GetRoot();
    }
    void TearDown() override
    {
        (void)w32::headless::TakeShellOpens();
        (void)w32::headless::TakeMessageBoxes();
        ShippedPaneTest::TearDown();
    }
    // Valid only after SetUp has stored the root.
    CWidget* Find(uint32_t id) const { return root->FindWidgetById(id); }
    // Keys go to the backdrop, not the pane, so they reach whichever widget is modal; the widget
    // that took the key is not checked.
    tResult Key(uint32_t key)
    {
        CWidget* takenBy = nullptr;
        return backdrop->DispatchKeyDown(&takenBy, key);
    }

    CKS2About pane;
    CWidget* root = nullptr;
};

TEST_F(AboutPaneTest, BuildFramesTheSixPanelsAndFillsTheirTexts)
{
    const uint32_t panels[] = {kWgtAboutTitle, kWgtAboutFacts, kWgtAboutNote,
                               kWgtAboutWeb,   kWgtAboutStory, kWgtAboutClose};
    ASSERT_EQ(pane.GetPanelCount(), 6);
    for (int32_t i = 0; i < 6; ++i) {
        ASSERT_NE(pane.GetPanel(i), nullptr);
        EXPECT_EQ(pane.GetPanel(i)->GetId(), panels[i]);
        // The frame's middle is the opaque face of the panel.
        auto* panel = static_cast<CImWidget*>(pane.GetPanel(i));
        // Samples the single pixel at (60, 20); the top byte of the 32-bit pixel is its alpha,
        // which must be fully opaque.
        CImNav nav(panel->GetImage(), tCRect{60, 20, 61, 21});
        EXPECT_EQ(*reinterpret_cast<const uint32_t*>(nav.Row(0)) >> 24, 0xFFu) << panels[i];
    }
    EXPECT_EQ(TextOf(Find(kWgtAboutTitleText)), u"Kostrel " + Text(kStrVersion));
    // The values stand 10 pixels in from the panel's right edge, as wide as the widest, their
    // marks 10 pixels further left.
    const int32_t width = Find(kWgtAboutFacts)->GetWidth();
    // The column of values is as wide as its widest value; with a 300-pixel panel and a widest
    // value of 100, values start at 190 and marks at 180.
    int32_t widest = 0;
    for (uint32_t k = 0; k < kAboutFactCount; ++k)
        widest = std::max(widest, Find(kWgtAboutFactFirst + k)->GetWidth());
    for (uint32_t k = 0; k < kAboutFactCount; ++k) {
        EXPECT_EQ(Find(kWgtAboutFactFirst + k)->GetRect().left, width - 10 - widest);
        EXPECT_EQ(Find(kWgtAboutFactMarkFirst + k)->GetRect().left, width - 20 - widest);
    }
    // The column ends as far in from its panel's right edge as the title begins from the left.
    CWidget* fact = Find(kWgtAboutFactFirst);
    // The fact's left in the panel is its parent's left plus its own, so the right margin of the
    // column equals the title's left margin.
    EXPECT_EQ(width - (fact->GetParent()->GetRect().left + fact->GetRect().left + widest),
              Find(kWgtAboutTitleText)->GetRect().left);
    auto* story = dynamic_cast<CTxWidget*>(Find(kWgtAboutStoryText));
    ASSERT_NE(story, nullptr);
    // The story text is wrapped at 380 pixels and sized to the renderer's height for that width;
    // the lower bound only rules out an empty text.
    EXPECT_EQ(story->GetWidth(), 380);
    EXPECT_EQ(story->GetHeight(), story->GetTextRenderer()->GetTextHeight(story->GetText().GetTextOrEmpty(), 380));
    EXPECT_GT(story->GetHeight(), 20);
    // Only the web and close panels act as buttons: each carries a gradient glow in front slot 1
    // and a CTimeStep as user object 0.
    for (uint32_t id : {kWgtAboutWeb, kWgtAboutClose}) {
        auto* glow = dynamic_cast<CWidgetEffectGradient*>(Find(id)->GetFrontEffect(1));
        ASSERT_NE(glow, nullptr);
        EXPECT_EQ(glow->GetBlendMode(), 1);
        EXPECT_NE(dynamic_cast<CTimeStep*>(Find(id)->GetUserObject(0)), nullptr);
    }
}

TEST_F(AboutPaneTest, OnShowCoversTheWindowWithTheBlurredPictureAndLaysOutTheColumn)
{
    // The backdrop is painted first so its back buffer holds a picture; blurring it the same way
    // gives the expected pixels, compared at the corners, the centre and one other point.
    ASSERT_EQ(backdrop->Invalidate(1), kResOk);
    CImage expected(800, 600);
    ASSERT_EQ(TakeBlurredSnapshot(backdrop->GetBackBufferImage(), &expected), kResOk);
    ASSERT_EQ(pane.Show(1, 1, 0, 0, nullptr), kResOk);
    EXPECT_TRUE(root->IsVisible());
    EXPECT_EQ(root->GetWidth(), 800);
    EXPECT_EQ(root->GetHeight(), 600);
    CImage* image = static_cast<CImWidget*>(root)->GetImage();
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->Decompress(), kResOk);
    for (const tCPoint at : {tCPoint{0, 0}, tCPoint{399, 299}, tCPoint{799, 599}, tCPoint{123, 456}}) {
        CImNav got(image, tCRect{at.x, at.y, at.x + 1, at.y + 1});
        CImNav want(&expected, tCRect{at.x, at.y, at.x + 1, at.y + 1});
        EXPECT_EQ(*reinterpret_cast<const uint32_t*>(got.Row(0)), *reinterpret_cast<const uint32_t*>(want.Row(0)));
    }
    CWidget* picture = Find(kWgtAboutPicture);
    // On an 800 by 600 window the picture ends 40 pixels left of the centre and the panels start
    // 40 to its right; 50 is the five 10-pixel gaps between six panels, and the column is centred
    // vertically.
    EXPECT_EQ(picture->GetRect().right, 400 - 40);
    int32_t total = 50;
    for (int32_t i = 0; i < 6; ++i)
        total += pane.GetPanel(i)->GetHeight();
    int32_t y = 300 - total / 2;
    for (int32_t i = 0; i < 6; ++i) {
        EXPECT_EQ(pane.GetPanel(i)->GetRect().left, 440);
        EXPECT_EQ(pane.GetPanel(i)->GetRect().top, y);
        y += pane.GetPanel(i)->GetHeight() + 10;
    }
    // The shown root becomes the top modal and the backdrop's first child.
    EXPECT_EQ(backdrop->GetTopModal(), root);
    EXPECT_EQ(backdrop->GetChild(0), root);
}

TEST_F(AboutPaneTest, ShownAfterAResizeItHasTheNewSize)
{
    ASSERT_EQ(pane.Show(1, 1, 0, 0, nullptr), kResOk);
    // Closing leaves the root at 1 by 1, so the next Show must size it from the backdrop again;
    // after the resize 540 and 460 are 500 plus and minus 40.
    ASSERT_EQ(Key(27), kResOk);
    EXPECT_EQ(root->GetWidth(), 1);
    EXPECT_EQ(root->GetHeight(), 1);
    ASSERT_EQ(backdrop->SetSize(1000, 700, 0), kResOk);
    ASSERT_EQ(pane.Show(1, 1, 0, 0, nullptr), kResOk);
    EXPECT_EQ(root->GetWidth(), 1000);
    EXPECT_EQ(root->GetHeight(), 700);
    EXPECT_EQ(static_cast<CImWidget*>(root)->GetImage()->GetWidth(), 1000);
    EXPECT_EQ(pane.GetPanel(0)->GetRect().left, 540);
    EXPECT_EQ(Find(kWgtAboutPicture)->GetRect().right, 460);
}

TEST_F(AboutPaneTest, EnterAndEscapeCloseItAndOtherKeysDoNothing)
{
    // Enter (13) and Escape (27) each close the pane and clear the top modal; a letter, tab and
    // space leave it shown.
    for (uint32_t key : {13u, 27u}) {
        ASSERT_EQ(pane.Show(1, 1, 0, 0, nullptr), kResOk);
        for (uint32_t other : {uint32_t('a'), 9u, 32u, uint32_t(' ')}) {
            ASSERT_EQ(Key(other), kResOk);
            EXPECT_TRUE(root->IsVisible());
        }
        ASSERT_EQ(Key(key), kResOk);
        EXPECT_FALSE(root->IsVisible());
        EXPECT_EQ(backdrop->GetTopModal(), nullptr);
    }
}

TEST_F(AboutPaneTest, TheRollIsOneMultiplyWithCarryStepOfEachWord)
{
    // (6, 0): 36969 x 6 + 214013 = 435827, whose low bits 0011 against 1001 of 0x9E3779B9 give 10.
    uint32_t state[2] = {6, 0};
    EXPECT_TRUE(CKS2About::RollExtras(state));
    EXPECT_EQ(state[0], 435827u);
    EXPECT_EQ(state[1], 0x9E3779B9u);
    uint32_t zero[2] = {0, 0};
    EXPECT_FALSE(CKS2About::RollExtras(zero));
    EXPECT_EQ(zero[0], 214013u);
    // The high half is the carry: 0x00010000 adds 1; the low half of the second word is
    // multiplied by 18000.
    uint32_t carry[2] = {0x00010000u, 0x00020001u};
    (void)CKS2About::RollExtras(carry);
    // The first word's low half 0 times 36969, plus its high half 1, plus 214013 gives 214014; the
    // second word's low half 1 times 18000, plus its high half 2, plus 0x9E3779B9 gives the next
    // check.
    EXPECT_EQ(carry[0], 214014u);
    EXPECT_EQ(carry[1], 18000u + 2u + 0x9E3779B9u);
}

TEST_F(AboutPaneTest, TheExtrasAppearTogetherBesideTheFirstPanel)
{
    CWidget* extra = Find(kWgtAboutExtra);
    CWidget* line = Find(kWgtAboutExtraText);
    ASSERT_TRUE(extra && line);
    for (int i = 0; i < 8; ++i) {
        ASSERT_EQ(pane.Show(1, 1, 0, 0, nullptr), kResOk);
        EXPECT_EQ(extra->IsVisible(), line->IsVisible());
        const tCRect& first = pane.GetPanel(0)->GetRect();
        EXPECT_EQ(extra->GetRect().left, first.right - 54);
        EXPECT_EQ(extra->GetRect().top, first.top - 67);
        EXPECT_EQ(line->GetRect().left, extra->GetRect().left + 37);
        EXPECT_EQ(line->GetRect().top, extra->GetRect().top + 61);
        ASSERT_EQ(Key(27), kResOk);
        w32::headless::AdvanceClock(1000);
    }
}

TEST_F(AboutPaneTest, TheWebLinkOpensOnlyForAReleaseOverIt)
{
    ASSERT_EQ(pane.Show(1, 1, 0, 0, nullptr), kResOk);
    CWidget* web = Find(kWgtAboutWeb);
    const tCPoint inside{web->GetWidth() / 2, web->GetHeight() / 2};
    // The press is inside the web panel but the release is 40 pixels below it, so no shell open
    // may follow; the second click releases inside and opens exactly one address while the pane
    // stays shown.
    Click(web, inside, ScreenOf(web, {inside.x, web->GetHeight() + 40}));
    EXPECT_TRUE(w32::headless::TakeShellOpens().empty());
    Click(web, inside, ScreenOf(web, inside));
    const std::vector<std::u16string> opened = w32::headless::TakeShellOpens();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], Text(kStrAboutWebAddress));
    EXPECT_TRUE(root->IsVisible());
}

TEST_F(AboutPaneTest, TheClosePanelHidesThePaneAndItsGlowFollowsThePointer)
{
    ASSERT_EQ(pane.Show(1, 1, 0, 0, nullptr), kResOk);
    CWidget* close = Find(kWgtAboutClose);
    auto* glow = dynamic_cast<CWidgetEffectBase*>(close->GetFrontEffect(1));
    ASSERT_NE(glow, nullptr);
    const tCPoint inside{close->GetWidth() / 2, close->GetHeight() / 2};
    w32::headless::MoveMouse(ScreenOf(close, inside).x, ScreenOf(close, inside).y);
    // Forty 10-millisecond ticks with the pointer over the close panel bring its glow to 80;
    // moving the pointer to (2, 2) fades it back to 0 in the same time.
    for (int i = 0; i < 40; ++i)
        Tick(10);
    EXPECT_EQ(glow->GetOpacity(), 80u);
    w32::headless::MoveMouse(2, 2);
    for (int i = 0; i < 40; ++i)
        Tick(10);
    EXPECT_EQ(glow->GetOpacity(), 0u);
    Click(close, inside, ScreenOf(close, inside));
    EXPECT_FALSE(root->IsVisible());
}

// Layouts of the test's own, without the shipped texts.
class AboutLayoutTest : public PaneTest {
protected:
    // The script loads a cleared 120 by 120 image as the panel frame, declares the hidden about
    // root 1100 and appends the given panels as its children, in a 400 by 300 window.
    void Start(const std::string& panels)
    {
        CImage frame(120, 120);
        frame.Clear();
        pictures.Add("frame.png", &frame);
        StartWith("imag 4151 \"panel.frame\" png \"frame.png\"\nimwg 1100 \"about\"\n  xsiz 100\n  ysiz 100\n  vsbl 0\n" +
                      panels,
                  400, 300);
    }
    // Each panel is 200 pixels wide and visible; a glow adds a gradient in slot 1 with opacity 0,
    // which the build expects on button panels.
    static std::string Panel(uint32_t id, int32_t height, bool glow)
    {
        std::string text = "  + imwg " + std::to_string(id) + " \"panel" + std::to_string(id) +
                           "\"\n    xsiz 200\n    ysiz " + std::to_string(height) + "\n    vsbl 1\n";
        if (glow)
            text += "    grdf slot=1 angle=0 blend=0 type=0 cx=0.5 cy=0.5 points=[#FFFFFFFF@0 #FFFFFFFF@1] opacity=0 "
                    "overlay=1\n";
        return text;
    }
};

TEST_F(AboutLayoutTest, AMissingPanelStillCountsItsGapInTheColumn)
{
    // Panel 1130 is left out, so slot 2 stays empty while the count is still 6.
    Start(Panel(1110, 50, false) + Panel(1120, 60, false) + Panel(1140, 40, true) + Panel(1150, 70, false) +
          Panel(1160, 30, true));
    CKS2About pane;
    ASSERT_EQ(pane.Create(nullptr, nullptr), kResOk);
    ASSERT_EQ(pane.GetPanelCount(), 6);
    EXPECT_EQ(pane.GetPanel(2), nullptr);
    ASSERT_EQ(pane.Show(1, 1, 0, 0, nullptr), kResOk);
    // 250 pixels of panels and 50 of gaps: the column fills the 300-pixel window from the top.
    const int32_t tops[] = {0, 60, -1, 130, 180, 260};
    for (int32_t i = 0; i < 6; ++i) {
        if (i == 2)
            continue;
        EXPECT_EQ(pane.GetPanel(i)->GetRect().top, tops[i]) << i;
        EXPECT_EQ(pane.GetPanel(i)->GetRect().left, 240);
    }
}

TEST_F(AboutLayoutTest, AButtonPanelWithoutItsGlowOrAMissingFrameFailsTheBuild)
{
    // Panel 1140 is declared without its glow, so Create fails with kResResourceNotFound and
    // leaves no root.
    Start(Panel(1110, 50, false) + Panel(1140, 40, false) + Panel(1160, 30, true));
    CKS2About withoutGlow;
    EXPECT_EQ(withoutGlow.Create(nullptr, nullptr), kResResourceNotFound);
    EXPECT_EQ(withoutGlow.GetRoot(), nullptr);
}

TEST_F(AboutLayoutTest, WithoutTheFrameTheBuildAnswers24)
{
    // With no panel frame image in the script, Create fails with kResCreateFailed.
    StartWith("imwg 1100 \"about\"\n  xsiz 100\n  ysiz 100\n  vsbl 0\n", 400, 300);
    CKS2About pane;
    EXPECT_EQ(pane.Create(nullptr, nullptr), kResCreateFailed);
}

}  // namespace
