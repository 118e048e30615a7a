/*
 * Tests the floating colour pane CKS2FloatingColour, which is shown with a start colour and an
 * owner. It then either follows the opening drag inside TrackColourDrag or stays open for clicks
 * and keys, and it sends each chosen colour to the owner as kMsgColourChosen. Track fakes the
 * mouse through the headless layer and advances the clock one millisecond per heartbeat. Sent
 * collects the colours the owner heard. Closing takes time, so tests run the clock 400 ms before
 * checking that the pane is gone.
 */
#include <gtest/gtest.h>

#include "app/panels/CKS2FloatingColour.h"
#include "app/panels/ColourTestSupport.h"
#include "toolkit/imaging/CImNav.h"
#include "toolkit/widgets/CImWidget.h"
#include "toolkit/widgets/CWidgetEffectBase.h"

namespace {

class FloatingColourTest : public ColourPaneTest {
protected:
    // Places the pane's root at (100, 80) and requires both the comparison bar and the first
    // colour area, the spectrum image.
    void Open()
    {
        StartColour();
        pane = new CKS2FloatingColour;
        ASSERT_EQ(pane->Create(nullptr, nullptr), kResOk);
        root = pane->GetRoot();
        root->SetPosition(100, 80, 0);
        comparison = root->FindWidgetById(CKS2FloatingColour::kComparison);
        spectrum = dynamic_cast<CImWidget*>(root->FindWidgetById(CKS2FloatingColour::kAreaFirst));
        ASSERT_TRUE(comparison && spectrum);
    }
    void TearDown() override
    {
        delete pane;
        ColourPaneTest::TearDown();
    }
    void ShowWith(uint32_t colour)
    {
        // Clears what the owner heard before each show, so that Sent reports only this show's
        // colours.
        owner.heard.clear();
        ASSERT_EQ(pane->Show(1, 1, colour, 0, &owner), kResOk);
        ASSERT_EQ(pane->IsShown(), 1u);
    }
    // Runs the opening drag: the button is down at `start` (screen) and the pointer passes
    // through `moves`, one a heartbeat, before the button goes up.
    tResult Track(tCPoint start, const std::vector<tCPoint>& moves)
    {
        // The pointer reaches `start` one heartbeat before the button goes down.
        w32::headless::MoveMouse(start.x, start.y);
        Tick(1);
        size_t next = 0;
        w32::headless::SetKeyState(w32::VK_LBUTTON, true);
        // Runs on each heartbeat inside TrackColourDrag: one millisecond passes, then the next
        // move is made, or the button is released once the moves run out.
        script = [&] {
            w32::headless::AdvanceClock(1);
            if (next < moves.size()) {
                w32::headless::MoveMouse(moves[next].x, moves[next].y);
                ++next;
            } else {
                w32::headless::SetKeyState(w32::VK_LBUTTON, false);
            }
            return kResOk;
        };
        const tResult answer = pane->TrackColourDrag();
        // The script captures `next` and `moves` by reference, so it is cleared before they go out
        // of scope. The button is released again in case the track returned while it was still
        // down.
        script = nullptr;
        w32::headless::SetKeyState(w32::VK_LBUTTON, false);
        return answer;
    }
    // Collects the b argument of every kMsgColourChosen the owner heard, and checks that each came
    // from the pane with c = 0.
    std::vector<uint32_t> Sent() const
    {
        std::vector<uint32_t> sent;
        for (const tHeard& heard : owner.heard)
            if (heard.message == CKS2FloatingColour::kMsgColourChosen) {
                EXPECT_EQ(heard.a, ToMsgArg(pane));
                EXPECT_EQ(heard.c, 0u);
                sent.push_back(uint32_t(heard.b));
            }
        return sent;
    }
    // Reads the raw spectrum pixel; the tests OR in 0xFF000000 before comparing it with a sent
    // colour.
    uint32_t SpectrumPixel(tCPoint local)
    {
        CImNav view(spectrum->GetImage());
        return view.Pixels(local.y)[local.x];
    }
    // Returns the opacity of one of the comparison bar's front effects. In the glow test, effect 1
    // lights with the pointer over the right half and effect 2 with it over the left half.
    float GlowOpacity(int32_t effect)
    {
        return float(dynamic_cast<CWidgetEffectBase*>(comparison->GetFrontEffect(effect))->GetOpacity());
    }

    CKS2FloatingColour* pane = nullptr;
    CWidget* root = nullptr;
    CWidget* comparison = nullptr;
    CImWidget* spectrum = nullptr;
    RecordingTarget owner;
};

TEST_F(FloatingColourTest, APressWithoutADragLeavesItOpenAndEscapeGivesBackTheStart)
{
    Open();
    ShowWith(0xFF112233);
    const tCPoint at = ScreenOf(spectrum, {50, 30});
    // Moves of at most 10 pixels from the press count as no drag: the pane stays open as if opened
    // by a click and sends nothing.
    ASSERT_EQ(Track(at, {{at.x + 6, at.y - 10}, {at.x + 10, at.y}}), kResOk);
    EXPECT_EQ(pane->IsShown(), 1u);
    EXPECT_EQ(pane->IsOpenedByClick(), 1u);
    EXPECT_EQ(comparison->IsVisible(), 1u);
    EXPECT_TRUE(Sent().empty());
    // Escape (27) cancels by sending the start colour back.
    EXPECT_EQ(Key(27), kResOk);
    EXPECT_EQ(Sent(), std::vector<uint32_t>{0xFF112233});
    // 400 ms lets the closing run out before the pane reports itself hidden.
    RunFor(400);
    EXPECT_EQ(pane->IsShown(), 0u);
    EXPECT_EQ(comparison->IsVisible(), 0u);
    EXPECT_EQ(pane->IsOpenedByClick(), 0u);
}

TEST_F(FloatingColourTest, DraggingAcrossAreasSendsTheirPixelsAndTheStartElsewhere)
{
    Open();
    ShowWith(0xFF445566);
    const tCPoint at = ScreenOf(spectrum, {20, 10});
    const tCPoint over = ScreenOf(spectrum, {150, 40});
    const tCPoint outside = ScreenOf(root, {-60, 50});
    // The second move leaves the root 60 pixels to its left, and there the start colour is sent
    // instead of a pixel.
    ASSERT_EQ(Track(at, {over, outside, over, {over.x + 1, over.y}}), kResOk);
    const std::vector<uint32_t> sent = Sent();
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[0], SpectrumPixel({150, 40}) | 0xFF000000u);
    EXPECT_EQ(sent[1], 0xFF445566u);
    EXPECT_EQ(sent[2], sent[0]);
    EXPECT_EQ(sent[3], SpectrumPixel({151, 40}) | 0xFF000000u);
    // Released after a drag: closed, and the owner keeps the last colour.
    EXPECT_EQ(pane->IsShown(), 0u);
    // Nothing more is sent while the close runs out.
    RunFor(400);
    EXPECT_EQ(Sent().size(), 4u);
    EXPECT_EQ(pane->GetCurrentColour(), sent[3]);
}

TEST_F(FloatingColourTest, ThePanelLiesBehindTheColourAreas)
{
    Open();
    ShowWith(0xFF445566);
    RunFor(400);
    tCRect all = root->GetRect();
    ASSERT_EQ(backdrop->RenderRect(&all), kResOk);
    // Between the spectrum and the greys, between the chips and right of them: the panel's face.
    for (tCPoint at : {tCPoint{100, 85}, tCPoint{41, 118}, tCPoint{67, 118}, tCPoint{150, 118}, tCPoint{14, 50}}) {
        root->LocalToRootPoint(&at);
        EXPECT_EQ(backdrop->GetPixelAt(at), 0xFF404064u) << at.x << "," << at.y;
    }
}

TEST_F(FloatingColourTest, KeysAcceptOrCancelInEitherCase)
{
    Open();
    // The keys y, Y, Enter (13) and o accept: the pane closes without sending anything.
    for (uint32_t key : {uint32_t('y'), uint32_t('Y'), 13u, uint32_t('o')}) {
        ShowWith(0xFF000001);
        EXPECT_EQ(Key(key), kResOk);
        RunFor(400);
        EXPECT_EQ(pane->IsShown(), 0u) << key;
        EXPECT_TRUE(Sent().empty()) << key;
    }
    // The keys n, N and c cancel and send the start colour.
    for (uint32_t key : {uint32_t('n'), uint32_t('N'), uint32_t('c')}) {
        ShowWith(0xFF000002);
        EXPECT_EQ(Key(key), kResOk);
        RunFor(400);
        EXPECT_EQ(pane->IsShown(), 0u) << key;
        EXPECT_EQ(Sent(), std::vector<uint32_t>{0xFF000002}) << key;
    }
    ShowWith(0xFF000003);
    // Any other key, here x, leaves the pane open.
    EXPECT_EQ(Key('x'), kResOk);
    EXPECT_EQ(pane->IsShown(), 1u);
}

TEST_F(FloatingColourTest, TheOpenDialogTakesAreasByPressing)
{
    Open();
    ShowWith(0xFF010101);
    const tCPoint at = ScreenOf(spectrum, {30, 30});
    // A track with no moves opens the pane for clicking.
    ASSERT_EQ(Track(at, {}), kResOk);
    ASSERT_EQ(pane->IsShown(), 1u);
    // A chip gives its colour, the spectrum its pixel.
    CWidget* chip = root->FindWidgetById(CKS2FloatingColour::kAreaFirst + 3);
    // The fourth area is a chip with a fixed colour.
    ASSERT_EQ(ClickOn(chip), kResOk);
    EXPECT_EQ(Sent().at(0), 0xFFF4EEDCu);
    owner.heard.clear();
    ASSERT_EQ(PressAndMove(spectrum, {120, 20}, {}), kResOk);
    EXPECT_EQ(Sent().at(0), SpectrumPixel({120, 20}) | 0xFF000000u);
    // Accepting through the comparison bar's right half sends nothing more.
    owner.heard.clear();
    // The pointer is placed over the right half first, then clicked there; accepting closes the
    // pane and sends nothing.
    PointAt(comparison, {comparison->GetWidth() - 40, comparison->GetHeight() / 2});
    ASSERT_EQ(Click(comparison, ScreenOf(comparison, {comparison->GetWidth() - 40, comparison->GetHeight() / 2})),
              kResOk);
    EXPECT_EQ(pane->IsShown(), 0u);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(FloatingColourTest, TheComparisonLightsTheHalfUnderThePointer)
{
    Open();
    ShowWith(0xFF010101);
    ASSERT_EQ(Track(ScreenOf(spectrum, {30, 30}), {}), kResOk);
    PointAt(comparison, {comparison->GetWidth() - 30, 45});
    // At one step of 1 every 2 ms, 60 ms gives about 30; the range from 25 to 31 allows for
    // heartbeat timing.
    RunFor(60);
    // One step of 1 every 2 ms.
    EXPECT_GE(GlowOpacity(1), 25.0f);
    EXPECT_LE(GlowOpacity(1), 31.0f);
    EXPECT_EQ(GlowOpacity(2), 0.0f);
    RunFor(200);
    // The glow stops at 80.
    EXPECT_EQ(GlowOpacity(1), 80.0f);
    PointAt(comparison, {30, 45});
    RunFor(400);
    // Moving to the left half fades the right half's glow to 0 and raises the left half's to 80.
    EXPECT_EQ(GlowOpacity(1), 0.0f);
    EXPECT_EQ(GlowOpacity(2), 80.0f);
    // A release over the left half cancels.
    owner.heard.clear();
    ASSERT_EQ(Click(comparison, ScreenOf(comparison, {30, 45})), kResOk);
    EXPECT_EQ(Sent(), std::vector<uint32_t>{0xFF010101});
}

TEST_F(FloatingColourTest, ChoicesFromTheHandOffReachTheOwner)
{
    Open();
    ShowWith(0xFF010101);
    // A choice delivered to the pane itself, here with a = 9, is passed on to the owner and
    // becomes the current colour.
    EXPECT_EQ(pane->OnMessage(CKS2FloatingColour::kMsgColourChosen, 9, 0xFF0A0B0C, 0, kMsgApply), kResOk);
    ASSERT_EQ(owner.heard.size(), 1u);
    EXPECT_EQ(owner.heard[0].b, 0xFF0A0B0Cu);
    EXPECT_EQ(pane->GetCurrentColour(), 0xFF0A0B0Cu);
}

TEST_F(FloatingColourTest, ADropOnTheDropTargetClosesThePaneAtOnce)
{
    Open();
    // A widget with the drop-target id is added to the root at (190, 105), 30 by 30 pixels.
    auto* drop = new CWidget;
    drop->SetId(CKS2FloatingColour::kDropTarget);
    drop->SetSize(30, 30, 0);
    drop->SetPosition(190, 105, 0);
    drop->SetOpaqueThreshold(1);
    drop->SetVisible(1, 0);
    ASSERT_EQ(root->AddChild(drop, 0), kResOk);
    ShowWith(0xFF334455);
    const tCPoint at = ScreenOf(spectrum, {20, 10});
    // The drag ends over the drop target's centre, (15, 15).
    ASSERT_EQ(Track(at, {ScreenOf(spectrum, {150, 40}), ScreenOf(drop, {15, 15})}), kResOk);
    // Over the drop target the start colour goes out; the pane closes without a transition.
    EXPECT_EQ(Sent().back(), 0xFF334455u);
    EXPECT_EQ(pane->IsShown(), 0u);
    EXPECT_EQ(pane->GetTransition(), nullptr);
    // The owner, the drop target's centre in root coordinates and the colour are handed off.
    ASSERT_EQ(host->handOffs.size(), 1u);
    EXPECT_EQ(host->handOffs[0].owner, &owner);
    tCPoint centre{15, 15};
    drop->LocalToRootPoint(&centre);
    // The hand-off point is the target's centre converted to root coordinates.
    EXPECT_EQ(host->handOffs[0].point, centre);
    EXPECT_EQ(host->handOffs[0].colour, 0xFF334455u);
    // A release elsewhere after a drag hands nothing off.
    ShowWith(0xFF334455);
    // A second drag, ending over the spectrum, adds no hand-off.
    ASSERT_EQ(Track(at, {ScreenOf(spectrum, {150, 40})}), kResOk);
    EXPECT_EQ(host->handOffs.size(), 1u);
}

TEST_F(FloatingColourTest, WithoutAnOwnerNothingIsSent)
{
    Open();
    // Shown with a null owner, the pane still tracks the drag and keeps the last pixel as its
    // current colour.
    ASSERT_EQ(pane->Show(1, 1, 0xFF222222, 0, nullptr), kResOk);
    const tCPoint at = ScreenOf(spectrum, {20, 10});
    ASSERT_EQ(Track(at, {ScreenOf(spectrum, {150, 40})}), kResOk);
    EXPECT_EQ(pane->GetCurrentColour(), SpectrumPixel({150, 40}) | 0xFF000000u);
    EXPECT_TRUE(owner.heard.empty());
}

}  // namespace
