/*
 * Drives the colour picker pane CColPick through the ColourPaneTest fixture and its `colours`
 * recorder. Each test opens the pane on a starting colour. It then sends the pane colour, mode,
 * side and tracing messages, or drives pointer drags. Finally it checks the colours recorded on
 * `colours` and the pixels, marker positions and visibility of the pane's widgets. Pixel returns a
 * writable reference, so several tests plant a sentinel value and use its survival to tell whether
 * a message caused a redraw. The popup fixture adds lookups of mode-menu items by their string id.
 * Every test calls Open first, and TearDown unhooks the pane from the recorder before deleting it.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "app/panels/CColPick.h"
#include "app/panels/ColourTestSupport.h"
#include "app/panels/ColourWheel.h"
#include "app/shell/controls/CKS2Button.h"
#include "app/shell/controls/CKS2Checkbox.h"
#include "app/shell/panes/CKS2PopupMenu.h"
#include "toolkit/imaging/CImNav.h"
#include "toolkit/widgets/CCoWidget.h"
#include "toolkit/widgets/CImWidget.h"
#include "toolkit/widgets/CMaskWidget.h"

namespace {

class ColourPickerTest : public ColourPaneTest {
protected:
    // Starts the recorder and sets its current colour before the pane is created, so the build
    // reads that colour (the first test expects GetColour to return it). The pane is hooked in as
    // the recorder's echo target only after Create succeeds. Wheel and strip must both be image
    // widgets for the pixel helpers below.
    void Open(uint32_t colour = 0xFF80A0FF)
    {
        StartColour();
        colours.colour = colour;
        picker = new CColPick;
        ASSERT_EQ(picker->Create(nullptr, nullptr), kResOk);
        colours.echo = picker;
        root = picker->GetRoot();
        wheel = dynamic_cast<CImWidget*>(root->FindWidgetById(CColPick::kWheel));
        strip = dynamic_cast<CImWidget*>(root->FindWidgetById(CColPick::kStrip));
        ASSERT_TRUE(wheel && strip);
    }
    void TearDown() override
    {
        // Cleared before the delete so that `colours` never holds a pointer to the freed pane.
        colours.echo = nullptr;
        delete picker;
        ColourPaneTest::TearDown();
    }
    // Reads the colour a swatch widget currently shows, for comparison with what the pane was
    // sent.
    uint32_t SwatchColour(uint32_t id)
    {
        uint32_t colour = 0;
        dynamic_cast<CCoWidget*>(root->FindWidgetById(id))->GetColour(&colour);
        return colour;
    }
    // Returns the pixel by reference into the widget's image, so a test can either read it or
    // plant a sentinel that only a redraw would overwrite. The row is chosen by y first, then the
    // column by x.
    static CPixel& Pixel(CImWidget* widget, int32_t x, int32_t y)
    {
        CImNav view(widget->GetImage());
        return view.Pixels(y)[x];
    }
    // Tests compare this corner before and after a message to tell whether the wheel marker moved.
    tCPoint MarkerAt() { return root->FindWidgetById(CColPick::kWheelMarker)->GetRect().GetTopLeft(); }
    // Always passes kMsgApply; the one check of kMsgReport calls OnMessage directly.
    tResult Send(uint32_t message, tMsgArg a, tMsgArg b) { return picker->OnMessage(message, a, b, 0, kMsgApply); }

    // Owned by the fixture and deleted in TearDown; root, wheel and strip point into its widget
    // tree and are valid only while it lives.
    CColPick* picker = nullptr;
    CWidget* root = nullptr;
    CImWidget* wheel = nullptr;
    CImWidget* strip = nullptr;
};

TEST_F(ColourPickerTest, BuildShowsTheControllersColour)
{
    Open(0xFF336699);
    EXPECT_EQ(picker->GetColour(), 0xFF336699u);
    // Mode 1 is the pane's starting mode, whatever colour it opens on.
    EXPECT_EQ(picker->GetMode(), 1);
    EXPECT_EQ(SwatchColour(CColPick::kSwatch1), 0xFF336699u);
    EXPECT_EQ(SwatchColour(CColPick::kSwatch2), 0xFF336699u);
    EXPECT_EQ(root->FindWidgetById(CColPick::kSwatch1)->GetOpaqueThreshold(), 250u);
    // The marker must sit exactly where the shared WheelMarkerPlace helper puts it for the pane's
    // own model and the wheel's width.
    EXPECT_EQ(MarkerAt(), WheelMarkerPlace(picker->GetModel(), wheel->GetWidth(), {9, 9}));
    // The wheel's pixels take the mask's alpha: none in the corner inside the ring.
    EXPECT_EQ(AlphaOf(Pixel(wheel, 129, 129)), 0u);
    // Beyond the ring the picture holds nothing.
    EXPECT_EQ(Pixel(wheel, 0, 0), 0u);
    EXPECT_EQ(AlphaOf(Pixel(wheel, 69, 129)), 255u);
    EXPECT_EQ(Pixel(wheel, 69, 129) & 0xFFFFFF, 0xAB5555u);
    // The strip in mode 1 runs from white at the top.
    EXPECT_EQ(Pixel(strip, 5, 0), 0xFFFFFFFFu);
    // Exactly one paint-colour message goes out during the build.
    EXPECT_EQ(colours.Count(kMsgPaintColour), 1);
}

TEST_F(ColourPickerTest, EchoesRedrawWithoutRecomputing)
{
    Open();
    picker->SetMode(CColourModel::kHueLightness);
    // A wheel drag leaves hue and lightness exactly where the pointer put them.
    ASSERT_EQ(HoldStill(wheel, {40, 100}, 1), kResOk);
    ASSERT_EQ(colours.colours.size(), 1u);
    const CColourModel::tHls picked = picker->GetModel().GetHls();
    // This inequality is what gives the checks below their meaning: recomputing the model from the
    // RGB colour would give a different lightness, so finding picked.lightness afterwards proves
    // that the echo was not converted back.
    EXPECT_NE(CColourModel::RgbToHls(picker->GetColour()).lightness, picked.lightness);
    EXPECT_EQ(picker->GetColour(), colours.colours[0]);
    // Its own echo, and the same colour from elsewhere, keep those values.
    EXPECT_EQ(Send(kMsgColourChanged, ToMsgArg(picker), colours.colours[0]), kResOk);
    EXPECT_EQ(picker->GetModel().GetHls().lightness, picked.lightness);
    EXPECT_EQ(Send(kMsgColourChanged, ToMsgArg(&colours), colours.colours[0]), kResOk);
    EXPECT_EQ(picker->GetModel().GetHls().lightness, picked.lightness);
    // A new colour from elsewhere is taken with its own values; without the apply flag nothing.
    EXPECT_EQ(picker->OnMessage(kMsgColourChanged, 0, 0xFF00FF00, 0, kMsgReport), kResOk);
    EXPECT_EQ(picker->GetColour(), colours.colours[0]);
    EXPECT_EQ(Send(kMsgColourChanged, 0, 0xFF00FF00), kResOk);
    EXPECT_EQ(picker->GetColour(), 0xFF00FF00u);
    // Pure green has hue 1/3 on the model's 0-to-1 hue scale, which is 120 of 360 degrees.
    EXPECT_NEAR(picker->GetModel().GetHls().hue, 1.0f / 3.0f, 1e-6f);
    EXPECT_EQ(SwatchColour(CColPick::kSwatch1), 0xFF00FF00u);
    // Mode 0 redraws the strip: saturation from 1 at the top with the new hue and lightness.
    EXPECT_EQ(Pixel(strip, 0, 0) & 0xFFFFFF, 0x00FF00u);
    // A drag held still sends its colour on every heartbeat: the echo of what the pane shows
    // already draws nothing again, and a new colour draws.
    Pixel(strip, 0, 0) = 0x12345678u;
    EXPECT_EQ(Send(kMsgColourChanged, ToMsgArg(picker), 0xFF00FF00), kResOk);
    EXPECT_EQ(Pixel(strip, 0, 0), 0x12345678u);
    EXPECT_EQ(Send(kMsgColourChanged, 0, 0xFF0000FF), kResOk);
    EXPECT_NE(Pixel(strip, 0, 0), 0x12345678u);
}

TEST_F(ColourPickerTest, AtWhiteAndBlackTheWheelPicksAHueThatTheSameColourFromElsewhereKeeps)
{
    Open(0xFFFFFFFF);
    // White and black both have saturation 0, so their hue is free for the wheel drag to choose.
    const std::pair<uint32_t, tCPoint> cases[] = {{0xFFFFFFFFu, {40, 100}}, {0xFF000000u, {100, 40}}};
    for (const auto& [colour, point] : cases) {
        ASSERT_EQ(Send(kMsgColourChanged, ToMsgArg(&colours), colour), kResOk);
        // Saturation 0 is the precondition that the drag must overcome: the picked saturation
        // below must exceed 0.5.
        ASSERT_EQ(picker->GetModel().GetHls().saturation, 0.0f);
        const tCPoint before = MarkerAt();
        // A drag of the wheel picks hue and saturation; the colour stays what it was.
        ASSERT_EQ(HoldStill(wheel, point, 1), kResOk);
        // The colour is unchanged because, at lightness 1 or 0, any hue and saturation still give
        // white or black.
        ASSERT_EQ(picker->GetColour(), colour);
        const CColourModel::tHls picked = picker->GetModel().GetHls();
        EXPECT_GT(picked.saturation, 0.5f);
        EXPECT_NE(MarkerAt(), before) << std::hex << colour;
        // The strip runs through the picked hue: its middle row is no grey.
        const uint32_t middle = Pixel(strip, 5, strip->GetHeight() / 2) & 0xFFFFFF;
        EXPECT_EQ(middle, CColourModel::HlsToRgb({picked.hue, 0.5f, picked.saturation}, 0) & 0xFFFFFF);
        EXPECT_NE(middle >> 16, middle & 0xFF) << std::hex << colour;
        // The same colour from elsewhere (a tool picked, a pane echoing it) changes nothing.
        const tCPoint placed = MarkerAt();
        // A sentinel in the strip's top row shows whether the repeated colour triggers a redraw.
        Pixel(strip, 5, 0) = 0x12345678u;
        EXPECT_EQ(Send(kMsgColourChanged, ToMsgArg(&colours), colour), kResOk);
        // The whole HLS triple must be unchanged, not only the colour.
        EXPECT_EQ(picker->GetModel().GetHls(), picked);
        EXPECT_EQ(MarkerAt(), placed);
        EXPECT_EQ(Pixel(strip, 5, 0), 0x12345678u);
    }
}

TEST_F(ColourPickerTest, RgbModesOnlyMoveTheMarkersAndRecolourTheSwatches)
{
    Open();
    // In each of modes 3 to 5, a colour change must leave the wheel and strip pixels alone while
    // the markers and swatches follow.
    for (int32_t mode : {3, 4, 5}) {
        ASSERT_EQ(picker->SetMode(mode), kResOk);
        // Sentinels are planted at points inside both images; they must survive the message.
        Pixel(wheel, 69, 129) = 0x12345678;
        Pixel(strip, 3, 40) = 0x87654321;
        const tCPoint before = MarkerAt();
        // Gives a distinct opaque colour for each mode: mode 3 gives 0xFF4080C0, mode 4 gives
        // 0xFF50A0F0 and mode 5 gives 0xFF60C120, so the marker always has somewhere new to go.
        const uint32_t colour = 0xFF000000u | uint32_t(0x102030 * (mode + 1));
        ASSERT_EQ(Send(kMsgColourChanged, 0, colour), kResOk);
        EXPECT_EQ(Pixel(wheel, 69, 129), 0x12345678u) << mode;
        EXPECT_EQ(Pixel(strip, 3, 40), 0x87654321u) << mode;
        EXPECT_NE(MarkerAt(), before) << mode;
        EXPECT_EQ(SwatchColour(CColPick::kSwatch2), colour) << mode;
    }
    // Mode 2 redraws the wheel with the new hue, the swatches taking the colour opaque.
    ASSERT_EQ(picker->SetMode(2), kResOk);
    Pixel(wheel, 69, 129) = 0x12345678;
    // The alpha byte 0x40 is not kept: the swatch shows 0xFFFF0000.
    ASSERT_EQ(Send(kMsgColourChanged, 0, 0x40FF0000), kResOk);
    EXPECT_NE(Pixel(wheel, 69, 129), 0x12345678u);
    EXPECT_EQ(SwatchColour(CColPick::kSwatch1), 0xFFFF0000u);
}

TEST_F(ColourPickerTest, SetModeRedrawsAndKeepsToTheTable)
{
    Open();
    EXPECT_EQ(picker->SetMode(3), kResOk);
    // The popup test expects this same pixel after mode 3 is chosen from the menu.
    EXPECT_EQ(Pixel(wheel, 59, 59) & 0xFFFFFF, 0x80B400u);
    EXPECT_EQ(Pixel(strip, 0, 0) & 0xFFFFFF, 0x0000FFu);
    // Out-of-range modes clamp to the ends of the table: 41 becomes 5 and -2 becomes 0.
    EXPECT_EQ(picker->SetMode(41), kResOk);
    EXPECT_EQ(picker->GetMode(), 5);
    EXPECT_EQ(picker->SetMode(-2), kResOk);
    EXPECT_EQ(picker->GetMode(), 0);
    // The marker is hidden by hand so that SetMode(1) has to show it again.
    root->FindWidgetById(CColPick::kWheelMarker)->SetVisible(0, 0);
    EXPECT_EQ(picker->SetMode(1), kResOk);
    EXPECT_EQ(root->FindWidgetById(CColPick::kWheelMarker)->IsVisible(), 1u);
    EXPECT_EQ(MarkerAt(), (tCPoint{53, 17}));
    EXPECT_EQ(root->FindWidgetById(CColPick::kStripMarker)->GetRect().top, 28);
}

TEST_F(ColourPickerTest, WheelDragsSendEveryPass)
{
    Open();
    picker->SetMode(CColourModel::kRedGreen);
    // Four passes held still at one point send four colours, all with the same red and green
    // bytes.
    ASSERT_EQ(HoldStill(wheel, {59, 59}, 4), kResOk);
    ASSERT_EQ(colours.colours.size(), 4u);
    for (uint32_t colour : colours.colours)
        EXPECT_EQ(colour & 0xFFFF00, 0x80B600u);
    // Every colour message names the pane as sender a and carries c = 0.
    for (const tHeard& heard : colours.heard)
        if (heard.message == kMsgColourChanged) {
            EXPECT_EQ(heard.a, ToMsgArg(picker));
            EXPECT_EQ(heard.c, 0u);
        }
    EXPECT_EQ(SwatchColour(CColPick::kSwatch1) & 0xFFFF00, 0x80B600u);
    // Dragged out past the corner, the point is clamped: rho 0 and angle 0.
    colours.colours.clear();
    ASSERT_EQ(PressAndMove(wheel, {100, 100}, {ScreenOf(wheel, {300, 300})}), kResOk);
    EXPECT_EQ(colours.colours.back() & 0xFFFF00, 0u);
}

TEST_F(ColourPickerTest, AWheelClickTakenAfterThePointerWentOnTakesTheColourWhereTheButtonCameUp)
{
    Open();
    picker->SetMode(CColourModel::kRedGreen);
    ShowMainWindow();
    // As the colour panes' end-to-end test clicks the wheel: at its pixel (59, 59), the pointer
    // then on to the painting, all before the program took the click.
    const tCPoint on = ScreenOf(wheel, {59, 59});
    // The button goes down and up at `on`, then the pointer moves to the painting before the
    // queued click is handled. The colour must come from `on`, not from where the pointer ended.
    ClickWhileBusy(on, on, ScreenOf(backdrop, {300, 200}));
    ASSERT_EQ(colours.colours.size(), 1u);
    EXPECT_EQ(colours.colours[0] & 0xFFFF00, 0x80B600u);
    EXPECT_EQ(SwatchColour(CColPick::kSwatch1) & 0xFFFF00, 0x80B600u);
}

TEST_F(ColourPickerTest, StripDragsCoverTheWholeStrip)
{
    Open();
    picker->SetMode(CColourModel::kRedGreen);
    // Dragged 40 pixels above the strip, the value clamps to the top end, 255 in the low byte;
    // dragged far below the strip, it clamps to 0.
    ASSERT_EQ(PressAndMove(strip, {5, 60}, {ScreenOf(strip, {5, -40})}), kResOk);
    EXPECT_EQ(colours.colours.back() & 0xFF, 255u);
    ASSERT_EQ(PressAndMove(strip, {5, 60}, {ScreenOf(strip, {5, 400})}), kResOk);
    EXPECT_EQ(colours.colours.back() & 0xFF, 0u);
    colours.colours.clear();
    // Held still, the same colour goes out on every pass.
    ASSERT_EQ(HoldStill(strip, {5, 64}, 5), kResOk);
    ASSERT_GE(colours.colours.size(), 2u);
    for (uint32_t colour : colours.colours)
        EXPECT_EQ(colour & 0xFF, uint32_t(255 - 64 * 255 / 129));
}

TEST_F(ColourPickerTest, TheTracingStateNeedsATracingImage)
{
    Open();
    CWidget* notice = root->FindWidgetById(CColPick::kNotice);
    CWidget* band = root->FindWidgetById(CColPick::kNoticeMark);
    uint32_t on = 1;
    // Without a tracing image, the request to enter the tracing state changes nothing: the notice
    // stays hidden and the wheel stays shown.
    EXPECT_EQ(Send(kMsgTraceColourPick, 0, ToMsgArg(&on)), kResOk);
    EXPECT_EQ(notice->IsVisible(), 0u);
    EXPECT_EQ(wheel->IsVisible(), 1u);
    // Once the recorder holds an image, the same message shows the notice and its band and hides
    // the wheel and the strip.
    colours.tracing = &tracingImage;
    EXPECT_EQ(Send(kMsgTraceColourPick, 0, ToMsgArg(&on)), kResOk);
    EXPECT_EQ(notice->IsVisible(), 1u);
    EXPECT_EQ(band->IsVisible(), 1u);
    EXPECT_EQ(wheel->IsVisible(), 0u);
    EXPECT_EQ(strip->IsVisible(), 0u);
    // The notice's text is a mask widget inside it.
    ASSERT_EQ(notice->GetChildCount(), 1);
    EXPECT_EQ(notice->GetChild(0)->IsActive(), 0u);
    {
        auto* text = dynamic_cast<CMaskWidget*>(notice->GetChild(0));
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->GetOpacity(), 200u);
        CImNav8 view(text->GetImage());
        // Bytes over 128 count as dark and all others as clear; the top-left corner must be clear.
        int dark = 0, clear = 0;
        for (int32_t y = 0; y < view.GetHeight(); ++y)
            for (int32_t x = 0; x < view.GetWidth(); ++x)
                (view.Bytes(y)[x] > 128 ? dark : clear) += 1;
        // Strokes of text along an arc: a small share of the square.
        EXPECT_GT(dark, 100);
        EXPECT_GT(clear, 10 * dark);
        EXPECT_EQ(view.Bytes(0)[0], 0);
    }
    // Removing the tracing image leaves the tracing state.
    EXPECT_EQ(Send(kMsgRemoveTracingImage, 0, 0), kResOk);
    EXPECT_EQ(notice->IsVisible(), 0u);
    EXPECT_EQ(wheel->IsVisible(), 1u);
    // A new tracing image asks for the switch.
    colours.traceSwitch = 1;
    EXPECT_EQ(Send(kMsgTracingImage, 0, 0), kResOk);
    EXPECT_EQ(notice->IsVisible(), 1u);
    // A click on the notice turns the switch off.
    EXPECT_EQ(ClickOn(notice), kResOk);
    ASSERT_FALSE(colours.switches.empty());
    EXPECT_EQ(colours.switches.back(), 0u);
}

TEST_F(ColourPickerTest, TheNoticeStandsClearOfTheWindowsEdgesOnALightBacking)
{
    Open();
    colours.tracing = &tracingImage;
    uint32_t on = 1;
    ASSERT_EQ(Send(kMsgTraceColourPick, 0, ToMsgArg(&on)), kResOk);
    auto* text = dynamic_cast<CMaskWidget*>(root->FindWidgetById(CColPick::kNotice)->GetChild(0));
    ASSERT_NE(text, nullptr);
    // The strokes of the text, on the screen.
    std::vector<tCPoint> strokes;
    CImNav8 mask(text->GetImage());
    // Mask bytes of 200 or more count as strokes. Each one is converted from the text widget's
    // local coordinates to root coordinates so that it can be looked up on the rendered backdrop.
    for (int32_t y = 0; y < mask.GetHeight(); ++y)
        for (int32_t x = 0; x < mask.GetWidth(); ++x)
            if (mask.Bytes(y)[x] >= 200) {
                strokes.push_back({x, y});
                text->LocalToRootPoint(&strokes.back());
            }
    // Requiring more than 300 points keeps the darkness check from passing on a nearly empty mask.
    ASSERT_GT(strokes.size(), 300u);
    // They keep 16 pixels from the window's right and bottom edges, and stand out dark from what
    // lies under them.
    tCRect pane = root->GetRect();
    // Renders the pane's area with the text shown or hidden and returns the grey level under each
    // stroke, which is the mean of the red, green and blue bytes, from 0 to 255.
    auto greys = [&](uint32_t shown) {
        EXPECT_EQ(text->SetVisible(shown, 0), kResOk);
        EXPECT_EQ(backdrop->RenderRect(&pane), kResOk);
        std::vector<int32_t> made;
        for (tCPoint at : strokes) {
            const uint32_t p = backdrop->GetPixelAt(at);
            made.push_back(int32_t(((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)) / 3);
        }
        return made;
    };
    const std::vector<int32_t> with = greys(1);
    const std::vector<int32_t> without = greys(0);
    size_t nearEdge = 0;
    size_t dark = 0;
    for (size_t i = 0; i < strokes.size(); ++i) {
        // A stroke is near an edge when it lies within 16 pixels of the backdrop's right or bottom
        // edge.
        nearEdge += strokes[i].x > backdrop->GetWidth() - 16 || strokes[i].y > backdrop->GetHeight() - 16 ? 1 : 0;
        // Showing the text must darken the grey under every stroke by at least 120, for example
        // from 200 to 80.
        dark += without[i] - with[i] >= 120 ? 1 : 0;
    }
    EXPECT_EQ(nearEdge, 0u);
    EXPECT_EQ(dark, strokes.size());
}

TEST_F(ColourPickerTest, SidesShowTheWheelOrTheCornerSwatch)
{
    Open();
    CWidget* corner = root->FindWidgetById(CColPick::kSwatch2);
    // Side 1 is checked only after OnSideReached has run.
    ASSERT_EQ(picker->SetSide(1, 0), kResOk);
    EXPECT_EQ(picker->OnSideReached(), kResOk);
    EXPECT_EQ(corner->IsVisible(), 1u);
    EXPECT_EQ(wheel->IsVisible(), 0u);
    // Side 1 leaves the pane's right and bottom edges 133 pixels beyond the backdrop's.
    EXPECT_EQ(root->GetRect().right, backdrop->GetWidth() + 133);
    EXPECT_EQ(root->GetRect().bottom, backdrop->GetHeight() + 133);
    // Leaving the tracing state on side 1 shows the corner swatch, not the wheel.
    picker->ApplyTracingState(0, 0);
    EXPECT_EQ(corner->IsVisible(), 1u);
    EXPECT_EQ(wheel->IsVisible(), 0u);
    EXPECT_EQ(strip->IsVisible(), 1u);
    // SetSide(0, 0) switches the widgets back with no OnSideReached call, and the pane now reaches
    // only 3 pixels past the backdrop.
    ASSERT_EQ(picker->SetSide(0, 0), kResOk);
    EXPECT_EQ(corner->IsVisible(), 0u);
    EXPECT_EQ(wheel->IsVisible(), 1u);
    EXPECT_EQ(root->GetRect().right, backdrop->GetWidth() + 3);
    picker->ApplyTracingState(0, 0);
    EXPECT_EQ(corner->IsVisible(), 0u);
    EXPECT_EQ(wheel->IsVisible(), 1u);
}

TEST_F(ColourPickerTest, TheShineCheckboxAsksTheControllerAndFollowsItsAnswer)
{
    Open();
    CWidget* box = root->FindWidgetById(CColPick::kShine);
    // The click only asks: the controller receives shine 1.0 from the pane, with a = picker and c
    // = 0, while the box stays unchecked.
    EXPECT_EQ(ClickOn(box), kResOk);
    ASSERT_EQ(colours.shines.size(), 1u);
    EXPECT_EQ(colours.shines[0], 1.0f);
    EXPECT_EQ(colours.heard.back().a, ToMsgArg(picker));
    EXPECT_EQ(colours.heard.back().c, 0u);
    EXPECT_EQ(picker->GetShineCheckbox()->IsChecked(), 0u);
    float shine = 1.0f;
    // The box becomes checked only when the controller answers with a channel message holding 1.0.
    EXPECT_EQ(Send(kMsgColourChannel, 0, ToMsgArg(&shine)), kResOk);
    EXPECT_EQ(picker->GetShineCheckbox()->IsChecked(), 1u);
    // Now that it is checked, the box asks for 0.0.
    EXPECT_EQ(ClickOn(box), kResOk);
    EXPECT_EQ(colours.shines.back(), 0.0f);
}

TEST_F(ColourPickerTest, TheFloatingColoursChoiceGoesToTheController)
{
    Open();
    // The choice arrives as a raw message number with 7 as its fourth argument. The colour goes to
    // the controller with the main backdrop as sender, and the 7 is passed on as c.
    EXPECT_EQ(picker->OnMessage(0xFF001032, 0, 0xFF123456, 7, kMsgApply), kResOk);
    ASSERT_FALSE(colours.colours.empty());
    EXPECT_EQ(colours.colours.back(), 0xFF123456u);
    EXPECT_EQ(colours.heard.back().a, ToMsgArg(GetMainBackdropWidget()));
    EXPECT_EQ(colours.heard.back().c, 7u);
}

// Adds helpers for the mode menu that the mode button opens through the popup manager.
class ColourPickerPopupTest : public ColourPickerTest {
protected:
    // Clicks the mode button and expects exactly one open popup; it returns null otherwise, so
    // callers can assert before using the menu.
    CKS2PopupMenu* OpenPopup()
    {
        EXPECT_EQ(ClickOn(root->FindWidgetById(CColPick::kModeButton)), kResOk);
        EXPECT_EQ(popups.GetOpenCount(), 1);
        return popups.GetOpenCount() ? popups.GetOpen(0) : nullptr;
    }
    // Finds an item by the string id stored in its kSlotItemId user-data slot, or returns null
    // when the menu has no such item.
    CWidget* Item(CKS2PopupMenu* menu, uint32_t id)
    {
        for (int32_t i = 0; i < menu->GetItemCount(); ++i)
            if (menu->GetItem(i)->GetWidget()->GetUserData(CKS2PopupMenu::kSlotItemId) == id)
                return menu->GetItem(i)->GetWidget();
        return nullptr;
    }
    // The check mark of an item is shown.
    bool Checked(CKS2PopupMenu* menu, uint32_t id)
    {
        CWidget* item = Item(menu, id);
        // A missing item counts as unchecked.
        return item && item->FindWidgetById(CKS2PopupMenu::kPartCheck)->IsVisible();
    }
};

TEST_F(ColourPickerPopupTest, TheModeMenuChecksTheModeAndOffersTracingOnlyWithAnImage)
{
    Open();
    CKS2PopupMenu* menu = OpenPopup();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(Checked(menu, kStrColourModeFirst + 1));
    EXPECT_FALSE(Checked(menu, kStrColourModeFirst));
    // With no tracing image, the tracing item is present but its label is drawn at the disabled
    // opacity.
    ASSERT_NE(Item(menu, kStrMenuTracingColours), nullptr);
    EXPECT_EQ(Item(menu, kStrMenuTracingColours)->FindWidgetById(CKS2PopupMenu::kPartLabel)->GetOpacity(),
              CKS2PopupMenu::kDisabledOpacity);
    // Choosing the red-green-blue mode.
    EXPECT_EQ(ClickOn(Item(menu, kStrColourModeFirst + 3)), kResOk);
    EXPECT_EQ(picker->GetMode(), 3);
    EXPECT_EQ(popups.GetOpenCount(), 0);
    EXPECT_EQ(Pixel(wheel, 59, 59) & 0xFFFFFF, 0x80B400u);
    menu = OpenPopup();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(Checked(menu, kStrColourModeFirst + 3));
}

TEST_F(ColourPickerPopupTest, ChoosingTracingColoursTwiceRestoresTheSwitch)
{
    Open();
    colours.tracing = &tracingImage;
    CKS2PopupMenu* menu = OpenPopup();
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(Checked(menu, kStrMenuTracingColours));
    // Each choice flips the controller's tracing switch, and the recorder keeps the order: 1, then
    // 0.
    EXPECT_EQ(ClickOn(Item(menu, kStrMenuTracingColours)), kResOk);
    EXPECT_EQ(colours.traceSwitch, 1u);
    menu = OpenPopup();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(Checked(menu, kStrMenuTracingColours));
    EXPECT_EQ(ClickOn(Item(menu, kStrMenuTracingColours)), kResOk);
    EXPECT_EQ(colours.traceSwitch, 0u);
    EXPECT_EQ(colours.switches, (std::vector<uint32_t>{1, 0}));
}

TEST_F(ColourPickerPopupTest, AnswersFromOtherMenusAndNoChoiceAreIgnored)
{
    Open();
    CKS2PopupMenu other;
    other.SetName(u"Layers");
    // The pane recognises its own menu by name, so an answer from a menu with any other name
    // changes nothing.
    EXPECT_EQ(picker->OnMessage(kMsgPopupChoice, ToMsgArg(&other), kStrColourModeFirst + 4, 0, kMsgApply), kResOk);
    EXPECT_EQ(picker->GetMode(), 1);
    CKS2PopupMenu modes;
    modes.SetName(u"Colour Modes");
    // ~0 as the choice means no item was picked, and it is ignored.
    EXPECT_EQ(picker->OnMessage(kMsgPopupChoice, ToMsgArg(&modes), ~tMsgArg(0), 0, kMsgApply), kResOk);
    EXPECT_EQ(picker->GetMode(), 1);
    EXPECT_EQ(picker->OnMessage(kMsgPopupChoice, ToMsgArg(&modes), kStrColourModeFirst + 4, 0, kMsgApply), kResOk);
    EXPECT_EQ(picker->GetMode(), 4);
    // A null sender is ignored too, and the call still returns kResOk.
    EXPECT_EQ(picker->OnMessage(kMsgPopupChoice, 0, kStrColourModeFirst, 0, kMsgApply), kResOk);
    EXPECT_EQ(picker->GetMode(), 4);
}

TEST_F(ColourPickerPopupTest, AnAnswerFromASenderThatIsNoPopupMenuIsRefused)
{
    Open();
    CKS2Button button;
    // A sender of another widget class is refused with kResBadParam, and the mode stays 1.
    EXPECT_EQ(picker->OnMessage(kMsgPopupChoice, ToMsgArg(&button), kStrColourModeFirst + 4, 0, kMsgApply),
              kResBadParam);
    EXPECT_EQ(picker->GetMode(), 1);
}

}  // namespace
