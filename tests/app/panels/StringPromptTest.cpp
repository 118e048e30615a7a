/*
 * Exercises the string prompt panel through the PromptTest harness: how its root and title size
 * themselves to the title text, where it sits on the backdrop, and what it reports to its owner on
 * Enter, OK, Esc and Cancel. Each test calls Open first, which builds the prompt over a backdrop
 * of the given size. It then shows the prompt by passing the address of a CStringPromptSetup as a
 * message argument, and hides it before showing it again. TextOwner records the entered texts, and
 * the glow tests read the opacity and clip of the two button glows on the root.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "app/panels/CStringPrompt.h"
#include "app/panels/PromptTestSupport.h"
#include "app/shell/ShellResources.h"
#include "app/shell/controls/CKS2TextEdit.h"
#include "toolkit/core/CTimeStep.h"
#include "toolkit/imaging/CImNav.h"
#include "toolkit/text/CTxEdWidget.h"
#include "toolkit/text/CTxWidget.h"
#include "toolkit/widgets/CImWidget.h"
#include "toolkit/widgets/CTransitionWidget.h"
#include "toolkit/widgets/CWidgetEffectGradient.h"

namespace {

using PromptSetup = CStringPrompt::CStringPromptSetup;

// Fixture that owns one CStringPrompt per test, and finds texts of chosen pixel widths in the
// title's font so the sizing bounds can be hit exactly.
class StringPromptTest : public PromptTest {
protected:
    // Passes the size to Start, so the placement tests' arithmetic assumes the default 1000 by 700
    // backdrop; the fixture members are usable only after this succeeds.
    void Open(int32_t width = 1000, int32_t height = 700)
    {
        Start(width, height);
        prompt = new CStringPrompt;
        ASSERT_EQ(prompt->Create(nullptr, nullptr), kResOk);
        root = prompt->GetRoot();
        title = dynamic_cast<CTxWidget*>(root->FindWidgetById(CStringPrompt::kTitle));
        ASSERT_NE(title, nullptr);
        ASSERT_NE(prompt->GetEditWidget(), nullptr);
    }
    // The prompt is deleted before the base class tears down; if Open was never reached, prompt is
    // still null and the delete does nothing.
    void TearDown() override
    {
        delete prompt;
        PromptTest::TearDown();
    }
    // Shows the prompt at once for `owner`.
    tResult ShowNow(const PromptSetup& setup, tCCmdTarget* owner = nullptr)
    {
        // A first argument of 0 shows the prompt without a transition, unlike the transition test
        // which passes 1. The setup is passed by address, and the caller's temporary lives until
        // the call returns.
        return prompt->Show(0, 1, ToMsgArg(&setup), 0, owner);
    }
    // The width of a text in the title's font, and a text at least `width` pixels wide.
    int32_t Measure(const std::u16string& text) { return title->GetTextRenderer()->GetTextWidth(text.c_str()); }
    // A text exactly `width` pixels wide, or "" when none of those tried is.
    std::u16string TextOfExactWidth(int32_t width)
    {
        // Pads "Size" with 'a' until adding "WW" reaches the width, then appends one to three more
        // characters to land exactly on it. Only the first of these may be a wide letter; the
        // second and third come from the narrow set, so each step in width stays small.
        const std::u16string narrow = u"il.,' tjfr";
        std::u16string base = u"Size";
        // When width is no more than the width of "SizeWW", no padding is added and base stays
        // "Size".
        while (Measure(base + u"WW") < width)
            base += u'a';
        // Texts are tried in the order base+a, base+a+b, base+a+b+c for each a, and the first
        // exact match is returned; the letters string leaves out those already in the narrow set.
        for (char16_t a : narrow + u"abcdeghkmnopqsuvwxyz")
            for (char16_t b : narrow)
                for (char16_t c : narrow)
                    for (const std::u16string& text : {base + a, base + a + b, base + a + b + c})
                        if (Measure(text) == width)
                            return text;
        // Callers assert on an empty result, so a font with no exact match fails the test with its
        // own message rather than measuring a wrong text.
        return {};
    }
    // Returns the shortest prefix of the repeated phrase that reaches the width, so it overshoots
    // by less than one character. For 300, the first test asserts the result lies above 220 and at
    // most 380.
    std::u16string TextOfWidth(int32_t width)
    {
        const std::u16string words = u"Size of the brush in percent ";
        std::u16string text;
        while (Measure(text) < width)
            text += words[text.size() % words.size()];
        return text;
    }
    // Finds the widget among the root's descendants by its id.
    CWidget* Button(uint32_t id) { return root->FindWidgetById(id); }

    // Owned by the fixture and deleted in TearDown; root and title belong to the prompt and are
    // set by Open.
    CStringPrompt* prompt = nullptr;
    CWidget* root = nullptr;
    CTxWidget* title = nullptr;
};

// Keeps the text of every 0xFF001030, which lives only through the call.
class TextOwner : public RecordingTarget {
public:
    // Pushes exactly one entry per message, with an empty string for any message other than a text
    // entry, and then lets the base class record the message too.
    tResult OnMessage(uint32_t message, tMsgArg a, tMsgArg b, tMsgArg c, uint32_t apply) override
    {
        texts.push_back(message == kMsgTextEntered ? FromMsgArg<tCString>(b)->ToAnsi() : std::string());
        return RecordingTarget::OnMessage(message, a, b, c, apply);
    }
    std::vector<std::string> texts;
};

// Three regimes: a short title keeps the 240-pixel minimum root, a middle one makes the root
// follow the text, and a 500-pixel one caps the root at 400 and wraps the title to two lines.
TEST_F(StringPromptTest, TheRootFollowsTheTitlesWidthUpToFourHundredAndThenBreaksIt)
{
    Open();
    ASSERT_GT(Measure(u"Size"), 0) << "the shipped fonts measure texts";
    ASSERT_EQ(ShowNow(PromptSetup(-1, -1, -1, u"", 0, u"Size")), kResOk);
    EXPECT_EQ(root->GetWidth(), 240);
    EXPECT_EQ(root->GetHeight(), 96);
    EXPECT_EQ(title->GetWidth(), 220);
    prompt->Hide(0, 0, 0, 0);

    // Hiding between shows matters here, because each show lays the panel out again from the new
    // title.
    const std::u16string middle = TextOfWidth(300);
    const int32_t width = Measure(middle);
    ASSERT_GT(width, 220);
    ASSERT_LE(width, 380);
    ASSERT_EQ(ShowNow(PromptSetup(-1, -1, -1, u"", 0, middle.c_str())), kResOk);
    // Past the minimum, root and title both come to the text's width plus 20.
    EXPECT_EQ(root->GetWidth(), width + 20);
    EXPECT_EQ(root->GetHeight(), 96);
    EXPECT_EQ(title->GetWidth(), width + 20);
    prompt->Hide(0, 0, 0, 0);

    const std::u16string wide = TextOfWidth(500);
    const int32_t lineHeight = title->GetTextRenderer()->GetTextHeight(u"Size", 380);
    const int32_t brokenHeight = title->GetTextRenderer()->GetTextHeight(wide.c_str(), 380);
    // The 2-pixel slack allows a wrapped height a little under two full line heights.
    ASSERT_GE(brokenHeight, 2 * lineHeight - 2) << "a 500-pixel title takes two lines at 380";
    ASSERT_EQ(ShowNow(PromptSetup(-1, -1, -1, u"", 0, wide.c_str())), kResOk);
    EXPECT_EQ(root->GetWidth(), 400);
    EXPECT_EQ(title->GetWidth(), 380);
    EXPECT_EQ(title->GetHeight(), brokenHeight);
    // Below the wrapped title the field, buttons and margins take a fixed 76 pixels, so the root
    // grows by exactly the title's extra height.
    EXPECT_EQ(root->GetHeight(), title->GetRect().top + brokenHeight + 76);
    // The edit field spans the root but for 10 pixels each side; the buttons keep to the bottom.
    CWidget* field = prompt->GetEditControl()->GetWidget();
    EXPECT_EQ(field->GetWidth(), 380);
    // The panel's shape is the glows' shape: nothing lights the shadow margin.
    CImage* prepared = dynamic_cast<CWidgetEffectGradient*>(Glow(root, 1))->GetPreparedImage();
    ASSERT_NE(prepared, nullptr);
    // The top byte is alpha: 3 pixels in from the bottom-right corner the glow image is clear,
    // while 20 up and 30 in it is lit.
    EXPECT_EQ(CImNav(prepared).Pixels(root->GetHeight() - 3)[root->GetWidth() - 3] >> 24, 0u);
    EXPECT_GT(CImNav(prepared).Pixels(root->GetHeight() - 20)[root->GetWidth() - 30] >> 24, 0u);
    // A short title afterwards gives the title its short width again.
    prompt->Hide(0, 0, 0, 0);
    ASSERT_EQ(ShowNow(PromptSetup(-1, -1, -1, u"", 0, u"Size")), kResOk);
    EXPECT_EQ(title->GetWidth(), 220);
    EXPECT_EQ(root->GetWidth(), 240);
    prompt->Hide(0, 0, 0, 0);
    // Showing the wide title after the short one makes the field change width a second time, so
    // its image must be redrawn rather than kept from the short layout.
    ASSERT_EQ(ShowNow(PromptSetup(-1, -1, -1, u"", 0, wide.c_str())), kResOk);
    // The frame is drawn again at the field's new width: clear at its ends, its fill inside.
    auto* image = static_cast<CImWidget*>(field);
    ASSERT_EQ(image->DecompressImage(), kResOk);
    CImNav pixels(image->GetImage());
    ASSERT_EQ(pixels.GetWidth(), 380);
    // Row 12, columns 2 and 377, are 2 pixels in from each end of the 380-pixel field; column 190
    // is its middle.
    EXPECT_EQ(pixels.Pixels(12)[2] >> 24, 0u);
    EXPECT_EQ(pixels.Pixels(12)[377] >> 24, 0u);
    EXPECT_EQ(pixels.Pixels(12)[190], 0xFF2E2E48u);
    image->CompressImage();
    EXPECT_EQ(prompt->GetEditControl()->GetControlId(), int32_t(CStringPrompt::kField));
    // The OK button ends 17 pixels above the bottom of the root at any root height.
    EXPECT_EQ(Button(CStringPrompt::kOkButton)->GetRect().bottom, root->GetHeight() - 17);
}

// A title of exactly 220 pixels is the boundary between the minimum size and the following size,
// and it takes the minimum one.
TEST_F(StringPromptTest, TheBoundsOfTheThreeSizesBelongToTheSmallerSize)
{
    Open();
    // A title of 220 pixels still fits the 240-pixel root; one of 230 widens it to 250.
    const std::u16string exact = TextOfExactWidth(220);
    ASSERT_FALSE(exact.empty()) << "no text of exactly 220 pixels";
    ASSERT_EQ(ShowNow(PromptSetup(-1, -1, -1, u"", 0, exact.c_str())), kResOk);
    EXPECT_EQ(root->GetWidth(), 240);
    EXPECT_EQ(title->GetWidth(), 220);
    prompt->Hide(0, 0, 0, 0);
    const std::u16string wider = TextOfExactWidth(230);
    ASSERT_FALSE(wider.empty()) << "no text of exactly 230 pixels";
    ASSERT_EQ(ShowNow(PromptSetup(-1, -1, -1, u"", 0, wider.c_str())), kResOk);
    EXPECT_EQ(root->GetWidth(), 250);
    EXPECT_EQ(root->GetHeight(), 96);
}

// The cap on the root's width is the backdrop width less 20, and it decides whether a title of
// width T fits on one line.
TEST_F(StringPromptTest, ATitleAsWideAsTheLimitAllowsStaysOnOneLine)
{
    Open();
    const char16_t* text = u"Size of the brush in percent of the picture";
    const int32_t width = Measure(text);
    ASSERT_GT(width, 240);
    // A backdrop of T + 40 pixels: the limit is exactly T + 20.
    ASSERT_EQ(backdrop->SetSize(width + 40, 400, 0u), kResOk);
    ASSERT_EQ(ShowNow(PromptSetup(-1, -1, -1, u"", 0, text)), kResOk);
    EXPECT_EQ(root->GetWidth(), width + 20);
    EXPECT_EQ(root->GetHeight(), 96);
    prompt->Hide(0, 0, 0, 0);
    // One pixel narrower makes the cap T+19, below the T+20 the title needs, so the root takes the
    // cap and the title wraps, adding height.
    ASSERT_EQ(backdrop->SetSize(width + 39, 400, 0u), kResOk);
    ASSERT_EQ(ShowNow(PromptSetup(-1, -1, -1, u"", 0, text)), kResOk);
    EXPECT_EQ(root->GetWidth(), width + 19);
    EXPECT_GT(root->GetHeight(), 96);
}

// With a 300-pixel backdrop the cap is 280, below the 400 maximum, so the title gets 260 and
// wraps.
TEST_F(StringPromptTest, ANarrowBackdropLimitsTheRootToItsWidthLessTwenty)
{
    Open(300, 400);
    const std::u16string middle = TextOfWidth(300);
    ASSERT_EQ(ShowNow(PromptSetup(-1, -1, -1, u"", 0, middle.c_str())), kResOk);
    EXPECT_EQ(root->GetWidth(), 280);
    EXPECT_EQ(title->GetWidth(), 260);
    EXPECT_GT(root->GetHeight(), 96);
}

// A setup's own text wins over its string id; the string table is used only when the text pointer
// is null.
TEST_F(StringPromptTest, TheTitleComesFromTheTextOrTheStringTableAndMissingTextsShowNothing)
{
    Open();
    tCString sizeTitle;
    m_app->GetString(sizeTitle, kStrSizePromptTitle, 0);
    ASSERT_FALSE(sizeTitle.IsEmpty());
    ASSERT_EQ(ShowNow(PromptSetup(int32_t(kStrSizePromptTitle), -1, -1, u"", 0, nullptr)), kResOk);
    EXPECT_EQ(title->GetText().ToAnsi(), sizeTitle.ToAnsi());
    prompt->Hide(0, 0, 0, 0);
    ASSERT_EQ(ShowNow(PromptSetup(int32_t(kStrSizePromptTitle), -1, -1, u"", 0, u"Own title")), kResOk);
    EXPECT_EQ(title->GetText().ToAnsi(), "Own title");
    prompt->Hide(0, 0, 0, 0);
    // An empty own text with no id gives an empty title rather than a fallback.
    ASSERT_EQ(ShowNow(PromptSetup(-1, -1, -1, u"", 0, u"")), kResOk);
    EXPECT_EQ(title->GetText().ToAnsi(), "");
    prompt->Hide(0, 0, 0, 0);
    // An id the table lacks answers "%%String Table Error".
    ASSERT_EQ(ShowNow(PromptSetup(int32_t(0xB2D05FFF), -1, -1, u"", 0, nullptr)), kResOk);
    EXPECT_EQ(title->GetText().ToAnsi(), "");
}

// The second and third setup values are the position; the root is placed there only when neither
// is -1, and otherwise it is centred.
TEST_F(StringPromptTest, APlaceIsTakenOnlyWhenBothCoordinatesAreGiven)
{
    Open();
    ASSERT_EQ(ShowNow(PromptSetup(-1, -1, 50, u"", 0, u"Size")), kResOk);
    // The layout centres the root on the backdrop.
    EXPECT_EQ(root->GetRect().left, (1000 - 240) / 2);
    EXPECT_EQ(root->GetRect().top, (700 - 96) / 2);
    prompt->Hide(0, 0, 0, 0);
    ASSERT_EQ(ShowNow(PromptSetup(-1, 30, 40, u"", 0, u"Size")), kResOk);
    EXPECT_EQ(root->GetRect().left, 30);
    EXPECT_EQ(root->GetRect().top, 40);
    prompt->Hide(0, 0, 0, 0);
    ASSERT_EQ(ShowNow(PromptSetup(-1, 60, -1, u"", 0, u"Size")), kResOk);
    EXPECT_EQ(root->GetRect().left, (1000 - 240) / 2);
}

// Keys 13 and 27 are Enter and Esc. Each report carries the prompt in its first argument, the text
// in its second and 0 in its third.
TEST_F(StringPromptTest, EnterAndOkReportTheTextEscAndCancelReportNothing)
{
    Open();
    TextOwner owner;
    ASSERT_EQ(ShowNow(PromptSetup(-1, -1, -1, u"12", 0, u"Size"), &owner), kResOk);
    ASSERT_EQ(prompt->GetEditWidget()->GetText().ToAnsi(), "12");
    // The field has the focus and its whole text selected: typing replaces it.
    Type(u"abc");
    EXPECT_EQ(Key(13), kResOk);
    EXPECT_EQ(prompt->IsShown(), 0u);
    ASSERT_EQ(owner.Count(kMsgTextEntered), 1);
    EXPECT_EQ(owner.texts[0], "abc");
    EXPECT_EQ(owner.heard[0].a, ToMsgArg(prompt));
    EXPECT_EQ(owner.heard[0].c, 0u);

    // No Hide is needed before this show, because Enter already hid the prompt.
    ASSERT_EQ(ShowNow(PromptSetup(-1, -1, -1, u"kept", 0, u"Size"), &owner), kResOk);
    Key(27);
    EXPECT_EQ(prompt->IsShown(), 0u);
    ASSERT_EQ(ShowNow(PromptSetup(-1, -1, -1, u"kept", 0, u"Size"), &owner), kResOk);
    ClickOn(Button(CStringPrompt::kCancelButton));
    EXPECT_EQ(prompt->IsShown(), 0u);
    // Neither Esc nor Cancel sent a message, so the count is still the one from the first Enter.
    EXPECT_EQ(owner.Count(kMsgTextEntered), 1);

    ASSERT_EQ(ShowNow(PromptSetup(-1, -1, -1, u"by button", 0, u"Size"), &owner), kResOk);
    ClickOn(Button(CStringPrompt::kOkButton));
    EXPECT_EQ(prompt->IsShown(), 0u);
    ASSERT_EQ(owner.Count(kMsgTextEntered), 2);
    EXPECT_EQ(owner.texts.back(), "by button");
}

// After the root takes the focus, typed characters no longer reach the field, yet Enter still
// reports the field's unchanged text and Esc still closes the prompt.
TEST_F(StringPromptTest, EnterAndEscWorkAlsoWhenTheFieldHasLostTheFocus)
{
    Open();
    TextOwner owner;
    ASSERT_EQ(ShowNow(PromptSetup(-1, -1, -1, u"kept", 0, u"Size"), &owner), kResOk);
    root->SetFocus(1);
    ASSERT_NE(root->GetFocusChild(), prompt->GetEditControl()->GetWidget());
    EXPECT_EQ(Key('x'), kResOk);
    EXPECT_EQ(prompt->IsShown(), 1u);
    EXPECT_EQ(Key(13), kResOk);
    EXPECT_EQ(prompt->IsShown(), 0u);
    ASSERT_EQ(owner.texts.size(), 1u);
    EXPECT_EQ(owner.texts[0], "kept");
    ASSERT_EQ(ShowNow(PromptSetup(-1, -1, -1, u"", 0, u"Size"), &owner), kResOk);
    root->SetFocus(1);
    EXPECT_EQ(Key(27), kResOk);
    EXPECT_EQ(prompt->IsShown(), 0u);
    EXPECT_EQ(owner.texts.size(), 1u);
}

TEST_F(StringPromptTest, AButtonReleasedOutsideLeavesThePromptUp)
{
    Open();
    RecordingTarget owner;
    ASSERT_EQ(ShowNow(PromptSetup(-1, -1, -1, u"x", 0, u"Size"), &owner), kResOk);
    CWidget* ok = Button(CStringPrompt::kOkButton);
    // The press starts on OK and the release lands 30 pixels above and to the left of it, so no
    // click completes.
    EXPECT_EQ(Click(ok, ScreenOf(ok, {-30, -30})), kResOk);
    EXPECT_EQ(prompt->IsShown(), 1u);
    EXPECT_EQ(backdrop->GetTopModal(), root) << "the button left the modal stack";
    EXPECT_EQ(owner.Count(kMsgTextEntered), 0);
    // The aborted press records one sound; the completed click later records a second, different
    // one.
    EXPECT_EQ(Sounds(), (std::vector<tMsgArg>{2}));
    // The keys stay with the field after that press, and after one on the title.
    Type(u"yz");
    // A press on the title must not take the focus from the field, or "w" would not be typed into
    // it.
    Click(title, ScreenOf(title, {4, 4}));
    Type(u"w");
    EXPECT_EQ(prompt->GetEditWidget()->GetText().ToAnsi(), "yzw");
    ClickOn(ok);
    EXPECT_EQ(Sounds(), (std::vector<tMsgArg>{2, 0}));
}

// The fifth setup value turns numeric mode on: "1a2.5-" loses its letter, dot and minus and leaves
// "125".
TEST_F(StringPromptTest, ANumericSetupTakesDigitsOnly)
{
    Open();
    TextOwner owner;
    ASSERT_EQ(ShowNow(PromptSetup(-1, -1, -1, u"", 1, u"Size"), &owner), kResOk);
    Type(u"1a2.5-");
    Key(13);
    ASSERT_EQ(owner.texts.size(), 1u);
    EXPECT_EQ(owner.texts[0], "125");
    // A start text that numeric mode refuses leaves the field empty, not the last text.
    ASSERT_EQ(ShowNow(PromptSetup(-1, -1, -1, u"abc", 1, u"Size"), &owner), kResOk);
    EXPECT_EQ(prompt->GetEditWidget()->GetText().ToAnsi(), "");
    prompt->Hide(0, 0, 0, 0);
    // Mode 0 accepts any character, so the same kind of input comes back unchanged.
    ASSERT_EQ(ShowNow(PromptSetup(-1, -1, -1, u"", 0, u"Size"), &owner), kResOk);
    Type(u"2.5a");
    Key(13);
    EXPECT_EQ(owner.texts.back(), "2.5a");
}

// A first argument of 1 makes Show start a transition; IsShown reads 0 until the 420 ms have run
// and the transition is gone.
TEST_F(StringPromptTest, ItOpensThroughATransitionAndTakesTypedTextAfterIt)
{
    Open();
    TextOwner owner;
    const PromptSetup setup(-1, -1, -1, u"", 0, u"Name");
    ASSERT_EQ(prompt->Show(1, 1, ToMsgArg(&setup), 0, &owner), kResOk);
    ASSERT_NE(prompt->GetTransition(), nullptr);
    EXPECT_EQ(prompt->IsShown(), 0u);
    RunFor(420);
    EXPECT_EQ(prompt->GetTransition(), nullptr);
    EXPECT_EQ(prompt->IsShown(), 1u);
    Type(u"Blue");
    Key(13);
    // The text is reported when Enter is pressed, before the closing transition ends; only
    // afterwards does the prompt leave the modal stack.
    ASSERT_NE(prompt->GetTransition(), nullptr) << "Enter hides through a transition";
    ASSERT_EQ(owner.texts.size(), 1u);
    EXPECT_EQ(owner.texts[0], "Blue");
    RunFor(300);
    EXPECT_EQ(prompt->GetTransition(), nullptr);
    EXPECT_EQ(backdrop->GetTopModal(), nullptr);
}

// A null setup argument is refused before anything is shown, and no sound is recorded.
TEST_F(StringPromptTest, ANullSetupIsRefusedAndThePromptStaysHidden)
{
    Open();
    EXPECT_EQ(prompt->Show(0, 1, 0, 0, nullptr), kResBadParam);
    EXPECT_EQ(prompt->IsShown(), 0u);
    EXPECT_EQ(Sounds(), std::vector<tMsgArg>{});
}

// ForgetOwner is called before the delete, so Enter still closes the prompt but sends nothing to
// the freed owner.
TEST_F(StringPromptTest, AnOwnerThatGoesAwayHearsNothing)
{
    Open();
    auto* owner = new TextOwner;
    ASSERT_EQ(ShowNow(PromptSetup(-1, -1, -1, u"x", 0, u"Size"), owner), kResOk);
    prompt->ForgetOwner(owner);
    delete owner;
    EXPECT_EQ(Key(13), kResOk);
    EXPECT_EQ(prompt->IsShown(), 0u);
}

// Glow 1 belongs to OK and glow 2 to Cancel; each glow follows the time step held as its button's
// first user object.
TEST_F(StringPromptTest, TheGlowRisesToEightyOverAButtonAndFallsSlowerWhenThePointerLeaves)
{
    Open();
    ASSERT_EQ(ShowNow(PromptSetup(-1, -1, -1, u"", 0, u"Size")), kResOk);
    CWidget* ok = Button(CStringPrompt::kOkButton);
    PointAt(ok, {10, 10});
    ASSERT_EQ(backdrop->GetRolloverWidget(), ok);
    // One unit per 2.6 ms rising: 80 after 208 ms, eased on the way.
    RunFor(100);
    EXPECT_GT(Glow(root, 1)->GetOpacity(), 0u);
    EXPECT_LT(Glow(root, 1)->GetOpacity(), 80u);
    RunFor(120);
    EXPECT_EQ(Glow(root, 1)->GetOpacity(), 80u);
    EXPECT_EQ(Glow(root, 2)->GetOpacity(), 0u);
    PointAt(root, {5, 5});
    // Falling at 3.6 ms a unit: 288 ms.
    RunFor(240);
    EXPECT_GT(Glow(root, 1)->GetOpacity(), 0u);
    RunFor(60);
    EXPECT_EQ(Glow(root, 1)->GetOpacity(), 0u);
    // The cancel button lights the second glow.
    PointAt(Button(CStringPrompt::kCancelButton), {10, 10});
    // 220 ms is past the 208 ms rise, so the Cancel glow is at full height while the OK glow is
    // back to 0.
    RunFor(220);
    EXPECT_EQ(Glow(root, 2)->GetOpacity(), 80u);
    EXPECT_EQ(Glow(root, 1)->GetOpacity(), 0u);
    // A new show starts both glows from nothing, aiming at nothing.
    PointAt(Button(CStringPrompt::kOkButton), {10, 10});
    RunFor(100);
    ASSERT_GT(Glow(root, 1)->GetOpacity(), 0u);
    prompt->Hide(0, 0, 0, 0);
    ASSERT_EQ(ShowNow(PromptSetup(-1, -1, -1, u"", 0, u"Size")), kResOk);
    // Each show resets both target and value of every button's time step to 0, so no glow carries
    // over from a pointer left over a button.
    for (const auto& [button, glow] : {std::pair{CStringPrompt::kOkButton, 1}, std::pair{CStringPrompt::kCancelButton, 2}}) {
        EXPECT_EQ(Glow(root, glow)->GetOpacity(), 0u) << glow;
        auto* step = dynamic_cast<CTimeStep*>(Button(button)->GetUserObject(0));
        ASSERT_NE(step, nullptr);
        EXPECT_EQ(step->GetTarget(), 0.0f) << glow;
        EXPECT_EQ(step->GetValue(), 0.0f) << glow;
    }
}

// Glow 1 covers the area from OK's top-left corner to the root's bottom-right corner, and glow 2
// the area from the left edge at Cancel's top to Cancel's right edge; a point one pixel outside
// either area is excluded.
TEST_F(StringPromptTest, EachGlowKeepsToTheCornerOfItsButton)
{
    Open();
    // The blend mode is the prompt's, whatever the layout says.
    dynamic_cast<CWidgetEffectGradient*>(Glow(root, 1))->SetBlendMode(0, 0);
    ASSERT_EQ(ShowNow(PromptSetup(-1, -1, -1, u"", 0, TextOfWidth(500).c_str())), kResOk);
    const tCRect ok = Button(CStringPrompt::kOkButton)->GetRect();
    const tCRect cancel = Button(CStringPrompt::kCancelButton)->GetRect();
    const int32_t width = root->GetWidth();
    const int32_t height = root->GetHeight();
    EXPECT_EQ(Glow(root, 1)->GetOpacity(), 0u);
    for (const tCPoint& p : {tCPoint{ok.left, ok.top}, tCPoint{width - 1, height - 1}, tCPoint{ok.left, height - 1}})
        EXPECT_FALSE(Excluded(root, 1, p)) << p.x << "," << p.y;
    for (const tCPoint& p : {tCPoint{ok.left - 1, ok.top}, tCPoint{width - 1, ok.top - 1}, tCPoint{0, 0}})
        EXPECT_TRUE(Excluded(root, 1, p)) << p.x << "," << p.y;
    for (const tCPoint& p : {tCPoint{0, cancel.top}, tCPoint{cancel.right - 1, height - 1}})
        EXPECT_FALSE(Excluded(root, 2, p)) << p.x << "," << p.y;
    for (const tCPoint& p : {tCPoint{cancel.right, cancel.top}, tCPoint{0, cancel.top - 1}})
        EXPECT_TRUE(Excluded(root, 2, p)) << p.x << "," << p.y;
    auto* gradient = dynamic_cast<CWidgetEffectGradient*>(Glow(root, 1));
    ASSERT_NE(gradient, nullptr);
    EXPECT_EQ(gradient->GetBlendMode(), 1);
    // A shorter title later moves the buttons; the clips follow them.
    prompt->Hide(0, 0, 0, 0);
    ASSERT_EQ(ShowNow(PromptSetup(-1, -1, -1, u"", 0, u"Size")), kResOk);
    const tCRect okNow = Button(CStringPrompt::kOkButton)->GetRect();
    EXPECT_FALSE(Excluded(root, 1, {okNow.left, okNow.top}));
    EXPECT_TRUE(Excluded(root, 1, {okNow.left - 1, okNow.top}));
}

}  // namespace
