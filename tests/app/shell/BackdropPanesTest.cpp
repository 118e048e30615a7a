/*
 * Tests the backdrop's handling of its main panes, using a pane maker that builds recording panes
 * for three root ids. The fixture starts the application with an extra navigation layout and
 * prompt texts, installs the maker, and then runs SetUpApplication, so the backdrop's three main
 * panes are ManagedPane objects the tests can reach. Each test sends or queries backdrop messages
 * and checks pane visibility, the backdrop's hidden-root and avoidance lists, and what each pane
 * heard. Shell-open tests script the headless shell's answers, and the hold-key test drives one
 * pump step through afterDispatch. One standalone test checks WindowedSize.
 */
#include <chrono>
#include <thread>

#include "app/shell/AppTestSupport.h"
#include "app/shell/CFloatPoint.h"
#include "paint/engine/CanvasMessages.h"
#include "platform/Kernel.h"
#include "platform/Messages.h"
#include "platform/Queue.h"
#include "platform/Shell.h"
#include "platform/VirtualKeys.h"

namespace {

// Message ids sent to the backdrop directly; kMsgPanesShown is both sent, with a slide flag, and
// queried, with an out-parameter.
constexpr uint32_t kMsgCleanViewBegin = 0xFF000019u;
constexpr uint32_t kMsgCleanViewEnd = 0xFF00001Au;
constexpr uint32_t kMsgPanesShown = 0xFF00102Cu;

// A main pane of the test layouts: shows and hides at once, and says whether it may come back
// after the clean view.
class ManagedPane : public CKS2Pane {
public:
    // The root id is stored as the pane's m_rootId, cast to signed; the maker passes only the
    // three ids it accepts.
    explicit ManagedPane(uint32_t rootId) { m_rootId = int32_t(rootId); }
    uint32_t CanRestore() override { return canRestore; }
    // Counts and records the transition before showing, so shows and hides share one transition
    // sequence; the result is the root's SetVisible result.
    tResult Show(uint32_t transition, uint32_t, tMsgArg, tMsgArg, tCCmdTarget*) override
    {
        ++shows;
        transitions.push_back(transition);
        return GetRoot()->SetVisible(1, 0);
    }
    tResult Hide(uint32_t transition, uint32_t, tMsgArg, tMsgArg) override
    {
        ++hides;
        transitions.push_back(transition);
        // A non-Ok hideAnswer makes Hide report failure without hiding the root: the hide is
        // counted but the pane stays visible.
        if (hideAnswer != kResOk)
            return hideAnswer;
        return GetRoot()->SetVisible(0, 0);
    }
    // Records every message passed on to the pane; tests count entries to tell which backdrop
    // messages reach panes and how often.
    tResult OnMessage(uint32_t message, tMsgArg, tMsgArg, tMsgArg, uint32_t) override
    {
        heard.push_back(message);
        return kResOk;
    }

    // CanRestore's answer; 0 keeps the pane hidden when the clean view ends or slid-out panes come
    // back.
    uint32_t canRestore = 1;
    tResult hideAnswer = kResOk;
    int shows = 0;
    int hides = 0;
    std::vector<uint32_t> heard;
    // The transition switch of every show and hide asked for.
    std::vector<uint32_t> transitions;
};

class ManagedPanes : public IPanelMaker {
public:
    // Any id other than the three pane roots gets kResNotImplemented and no pane. Each pane made
    // is kept in panes by root id, a later request for the same id overwriting the entry.
    tResult MakePane(uint32_t rootId, CKS2Pane** pane) override
    {
        if (rootId != kPaneCleanBrush && rootId != kPaneColourPicker && rootId != kPaneNavigation)
            return kResNotImplemented;
        auto* made = new ManagedPane(rootId);
        panes[rootId] = made;
        *pane = made;
        return kResOk;
    }
    CStringPrompt* AsTextPrompt(CKS2Pane*) override { return nullptr; }
    std::map<uint32_t, ManagedPane*> panes;
};

// The navigation pane's root, with its child 7001 well inside it.
constexpr char kNavigationLayout[] = "wdgt 7000 \"navigation\"\n  xpos 60\n  ypos 12\n  xsiz 50\n  ysiz 40\n  vsbl 1\n"
                                     "  + wdgt 7001 \"navigation.view\"\n    xpos 25\n    ypos 15\n    xsiz 10\n"
                                     "    ysiz 10\n    vsbl 1\n";

class BackdropPanesTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        AppLayouts layouts;
        layouts.extra = kNavigationLayout;
        std::map<uint32_t, std::u16string> texts = AppTexts();
        texts[kStrHelpDocument] = u"Docs:Help.html";
        texts[kStrErrDocument] = u"no document";
        texts[kStrWebAddress] = u"https://example.org/kostrel";
        texts[kStrErrWeb] = u"no web page";
        Start(layouts, texts);
        // The maker must be in place before SetUpApplication, so the main panes built there are
        // ManagedPanes; the count of 3 confirms each accepted id produced one.
        app->SetPanelMaker(&maker);
        ASSERT_EQ(app->SetUpApplication(tCString()), kResOk);
        ASSERT_EQ(Backdrop()->GetMainPanes().GetCount(), 3);
    }
    // maker.panes.at throws for a root id the maker never built.
    ManagedPane* Pane(uint32_t rootId) { return maker.panes.at(rootId); }
    bool Shown(uint32_t rootId) { return Pane(rootId)->GetRoot()->IsVisible() != 0; }
    // A root's rectangle in the painting view's coordinates.
    tCRect InView(const tCRect& rect) const
    {
        // Subtracts the painting view's top-left from every edge: a root at left 60 in a view
        // whose left is 10 comes out at 50.
        const tCRect& view = Backdrop()->GetPaintingView()->GetRect();
        return {rect.left - view.left, rect.top - view.top, rect.right - view.left, rect.bottom - view.top};
    }
    void Pen(float x, float y)
    {
        // The backdrop reads the point through the pointer, so the local must live until the send
        // returns.
        CFloatPoint pen{x, y};
        ASSERT_EQ(tCCmdTarget::SendToBackdrop(kMsgStrokeSample, 0, ToMsgArg(&pen), 0), kResOk);
    }

    ManagedPanes maker;
};

TEST_F(BackdropPanesTest, APenOverTwoPanesHidesBothOnceAndTheStrokeEndBringsThemBack)
{
    ASSERT_EQ(tCCmdTarget::SendToBackdrop(kMsgStrokeStarting, 0, 0, 0), kResOk);
    const tCRect brush = InView(Pane(kPaneCleanBrush)->GetRoot()->GetRect());
    const tCRect picker = InView(Pane(kPaneColourPicker)->GetRoot()->GetRect());
    // Top-left of the overlap of the two panes, clamped to the view's origin; the assert
    // guarantees the overlap is not empty, so a pen there lies over both panes.
    const int32_t x = std::max({brush.left, picker.left, 0});
    const int32_t y = std::max({brush.top, picker.top, 0});
    ASSERT_TRUE(x <= std::min(brush.right, picker.right) && y <= std::min(brush.bottom, picker.bottom));
    // A pen far from every pane hides nothing.
    Pen(99.0f, 49.0f);
    EXPECT_TRUE(Shown(kPaneCleanBrush) && Shown(kPaneColourPicker) && Shown(kPaneNavigation));
    // The top-left corner of the overlap, reached at x - 0.4: edges count and positions round.
    Pen(float(x) - 0.4f, float(y) + 0.4f);
    EXPECT_FALSE(Shown(kPaneCleanBrush));
    EXPECT_FALSE(Shown(kPaneColourPicker));
    EXPECT_TRUE(Shown(kPaneNavigation));
    // A second sample over the same panes must not hide them again; the count of 2 hidden roots
    // checks this.
    Pen(float(x), float(y));
    // The rectangles are tried from the last to the first.
    ASSERT_EQ(Backdrop()->GetStrokeHiddenRoots().GetCount(), 2);
    EXPECT_EQ(Backdrop()->GetStrokeHiddenRoots()[0], Pane(kPaneColourPicker)->GetRoot());
    EXPECT_EQ(Backdrop()->GetStrokeHiddenRoots()[1], Pane(kPaneCleanBrush)->GetRoot());
    // Ending the stroke shows every stroke-hidden root again and empties the list.
    ASSERT_EQ(tCCmdTarget::SendToBackdrop(kMsgStrokeEnded, 0, 0, 0), kResOk);
    EXPECT_TRUE(Shown(kPaneCleanBrush) && Shown(kPaneColourPicker) && Shown(kPaneNavigation));
    EXPECT_EQ(Backdrop()->GetStrokeHiddenRoots().GetCount(), 0);
    // The panes heard every message after the backdrop's own action.
    const std::vector<uint32_t>& heard = Pane(kPaneCleanBrush)->heard;
    // Three samples were sent, and each one reached the pane, including those that hid it.
    EXPECT_EQ(std::count(heard.begin(), heard.end(), kMsgStrokeSample), 3);
    EXPECT_EQ(std::count(heard.begin(), heard.end(), kMsgStrokeEnded), 1);
}

TEST_F(BackdropPanesTest, TheNavigationPaneStepsAsideOnlyNearItsChild)
{
    CWidget* root = Pane(kPaneNavigation)->GetRoot();
    CWidget* child = root->FindWidgetById(7001);
    ASSERT_NE(child, nullptr);
    const tCRect& outer = root->GetRect();
    // The child's rectangle, relative to the root, is moved by the root's top-left, grown by 10 on
    // every side and put into view coordinates. With the layout's values (root at 60,12, child at
    // 25,15, size 10) that is left 75, top 17, right 105, bottom 47 before the view shift.
    const tCRect near = InView({outer.left + child->GetRect().left - 10, outer.top + child->GetRect().top - 10,
                                outer.left + child->GetRect().right + 10, outer.top + child->GetRect().bottom + 10});
    ASSERT_EQ(tCCmdTarget::SendToBackdrop(kMsgStrokeStarting, 0, 0, 0), kResOk);
    // Entry 2 is the navigation pane's rectangle, built when the stroke starts.
    const tCRect& built = Backdrop()->GetAvoidanceRects()[2];
    EXPECT_EQ(built.left, near.left);
    EXPECT_EQ(built.top, near.top);
    EXPECT_EQ(built.right, near.right);
    EXPECT_EQ(built.bottom, near.bottom);
    // Inside the root, eleven pixels left of the child: the pane stays.
    const tCRect whole = InView(outer);
    ASSERT_GT(near.left - 1, whole.left);
    // One pixel left of the grown rectangle but still inside the root: the avoidance rectangle
    // decides, not the whole root.
    Pen(float(near.left - 1), float(near.top + 2));
    EXPECT_TRUE(Shown(kPaneNavigation));
    Pen(float(near.left), float(near.top + 2));
    EXPECT_FALSE(Shown(kPaneNavigation));
}

TEST_F(BackdropPanesTest, TheCleanViewBegunTwiceEndsAsOnceAndKeepsPanesThatMayNotReturn)
{
    // With canRestore 0 the colour picker is hidden by the clean view but stays hidden when the
    // view ends.
    Pane(kPaneColourPicker)->canRestore = 0;
    ASSERT_EQ(tCCmdTarget::SendToBackdrop(kMsgCleanViewBegin, 0, 0, 0), kResOk);
    // A second begin while the clean view is on changes nothing; the single end below still
    // restores the panes.
    ASSERT_EQ(tCCmdTarget::SendToBackdrop(kMsgCleanViewBegin, 0, 0, 0), kResOk);
    EXPECT_TRUE(Backdrop()->GetRestoreWidget()->IsVisible());
    EXPECT_FALSE(Shown(kPaneCleanBrush) || Shown(kPaneColourPicker) || Shown(kPaneNavigation));
    // Pen positions hide nothing while the clean view is on.
    ASSERT_EQ(tCCmdTarget::SendToBackdrop(kMsgStrokeStarting, 0, 0, 0), kResOk);
    Pen(0.0f, 0.0f);
    EXPECT_EQ(Backdrop()->GetStrokeHiddenRoots().GetCount(), 0);
    ASSERT_EQ(tCCmdTarget::SendToBackdrop(kMsgCleanViewEnd, 0, 0, 0), kResOk);
    EXPECT_FALSE(Backdrop()->GetRestoreWidget()->IsVisible());
    EXPECT_TRUE(Shown(kPaneCleanBrush));
    EXPECT_TRUE(Shown(kPaneNavigation));
    EXPECT_FALSE(Shown(kPaneColourPicker));
    // Ended twice: nothing more; a hidden pane is not hidden again by the next clean view.
    ASSERT_EQ(tCCmdTarget::SendToBackdrop(kMsgCleanViewEnd, 0, 0, 0), kResOk);
    EXPECT_FALSE(Shown(kPaneColourPicker));
    // A click toggles the clean view on again; the picker, already hidden, is not recorded among
    // the panes to restore.
    ASSERT_EQ(tCCmdTarget::SendToBackdrop(kMsgViewClicked, 0, 0, 0), kResOk);
    EXPECT_EQ(Backdrop()->IsCleanView(), 1u);
    // Allowing restore now does not bring the picker back, because this clean view did not hide
    // it.
    Pane(kPaneColourPicker)->canRestore = 1;
    ASSERT_EQ(tCCmdTarget::SendToBackdrop(kMsgViewClicked, 0, 0, 0), kResOk);
    EXPECT_FALSE(Shown(kPaneColourPicker));
    EXPECT_TRUE(Shown(kPaneCleanBrush));
}

TEST_F(BackdropPanesTest, SlidOutPanesAreReportedAndComeBack)
{
    // Seeded with 7 so the query must write its answer: 0 before any slide, 1 after the panes slid
    // out.
    uint32_t shown = 7;
    ASSERT_EQ(tCCmdTarget::QueryBackdrop(kMsgPanesShown, 0, ToMsgArg(&shown), 0), kResOk);
    EXPECT_EQ(shown, 0u);
    // The navigation pane's hide fails: it is asked once and stays visible, yet the panes still
    // count as slid out.
    Pane(kPaneNavigation)->hideAnswer = kResFailure;
    uint32_t slide = 0;
    // Slide 0 sends the panes out; slide 1, below, brings them back.
    ASSERT_EQ(tCCmdTarget::SendToBackdrop(kMsgPanesShown, 0, ToMsgArg(&slide), 0), kResOk);
    EXPECT_FALSE(Shown(kPaneCleanBrush) || Shown(kPaneColourPicker));
    EXPECT_EQ(Pane(kPaneNavigation)->hides, 1);
    ASSERT_EQ(tCCmdTarget::QueryBackdrop(kMsgPanesShown, 0, ToMsgArg(&shown), 0), kResOk);
    EXPECT_EQ(shown, 1u);
    // The apply does not reach the panes; the report does.
    const std::vector<uint32_t>& heard = Pane(kPaneCleanBrush)->heard;
    // Two entries, one for each query sent so far.
    EXPECT_EQ(std::count(heard.begin(), heard.end(), kMsgPanesShown), 2);
    slide = 1;
    ASSERT_EQ(tCCmdTarget::SendToBackdrop(kMsgPanesShown, 0, ToMsgArg(&slide), 0), kResOk);
    EXPECT_TRUE(Shown(kPaneCleanBrush) && Shown(kPaneColourPicker));
    // Navigation never hid, so it is not shown on return.
    EXPECT_EQ(Pane(kPaneNavigation)->shows, 0);
    ASSERT_EQ(tCCmdTarget::QueryBackdrop(kMsgPanesShown, 0, ToMsgArg(&shown), 0), kResOk);
    EXPECT_EQ(shown, 0u);
    // Sliding is animated both ways.
    EXPECT_EQ(Pane(kPaneCleanBrush)->transitions, (std::vector<uint32_t>{1, 1}));
    EXPECT_EQ(Pane(kPaneNavigation)->transitions, std::vector<uint32_t>{1});
    // A pane that has nothing to show by the time the panes come back stays out, as after the
    // clean view.
    slide = 0;
    ASSERT_EQ(tCCmdTarget::SendToBackdrop(kMsgPanesShown, 0, ToMsgArg(&slide), 0), kResOk);
    // canRestore set to 0 while the panes are out keeps the picker hidden when they return.
    Pane(kPaneColourPicker)->canRestore = 0;
    slide = 1;
    ASSERT_EQ(tCCmdTarget::SendToBackdrop(kMsgPanesShown, 0, ToMsgArg(&slide), 0), kResOk);
    EXPECT_TRUE(Shown(kPaneCleanBrush));
    EXPECT_FALSE(Shown(kPaneColourPicker));
}

TEST_F(BackdropPanesTest, TabMovesOnlyThePanesOnTheFlagsSide)
{
    // Only the colour picker starts on side 1; Tab (key 9) moves the other two to its side and
    // sets panes aside to 1.
    ASSERT_EQ(Pane(kPaneColourPicker)->SetSide(1, 0), kResOk);
    CWidget* taken = nullptr;
    ASSERT_EQ(Backdrop()->OnKeyDown(&taken, 9), kResOk);
    EXPECT_EQ(Backdrop()->GetPanesAside(), 1u);
    for (uint32_t id : {kPaneCleanBrush, kPaneColourPicker, kPaneNavigation})
        EXPECT_EQ(Pane(id)->GetSide(), 1u) << id;
    ASSERT_EQ(Pane(kPaneNavigation)->SetSide(0, 0), kResOk);
    // 'i' switches back as Tab did: navigation, already on side 0, stays there, and the other two
    // move.
    ASSERT_EQ(Backdrop()->OnKeyDown(&taken, 'i'), kResOk);
    EXPECT_EQ(Backdrop()->GetPanesAside(), 0u);
    EXPECT_EQ(Pane(kPaneCleanBrush)->GetSide(), 0u);
    EXPECT_EQ(Pane(kPaneColourPicker)->GetSide(), 0u);
    EXPECT_EQ(Pane(kPaneNavigation)->GetSide(), 0u);
}

TEST(BackdropWindowedSize, ComesFromTheBackdropsSize)
{
    // The two middle cases give nine tenths of each side, rounded (1024 x 0.9 = 921.6 gives 922).
    // 600x400 gives 640x480, larger than the backdrop. Widths of 1025 and up give 1024x768 even at
    // height 300.
    EXPECT_EQ(CHMRBackdrop::WindowedSize(1280, 1000), (tCPoint{1024, 768}));
    EXPECT_EQ(CHMRBackdrop::WindowedSize(800, 600), (tCPoint{720, 540}));
    EXPECT_EQ(CHMRBackdrop::WindowedSize(600, 400), (tCPoint{640, 480}));
    EXPECT_EQ(CHMRBackdrop::WindowedSize(1024, 1000), (tCPoint{922, 900}));
    EXPECT_EQ(CHMRBackdrop::WindowedSize(1025, 300), (tCPoint{1024, 768}));
}

TEST_F(BackdropPanesTest, AMissingHelpDocumentIsReported)
{
    (void)Boxes();
    // The help text Docs:Help.html is opened as a path ending in /Docs/Help.html; the scripted
    // file-not-found failure is reported at once.
    w32::headless::ScriptShellOpen(w32::SE_ERR_FNF);
    ASSERT_EQ(tCCmdTarget::SendToBackdrop(kMsgOpenHelp, 0, 0, 0), kResOk);
    const auto opened = w32::headless::TakeShellOpens();
    ASSERT_EQ(opened.size(), 1u);
    const std::string path = tCString(std::u16string_view(opened[0])).ToAnsi();
    EXPECT_NE(path.find("/Docs/Help.html"), std::string::npos) << path;
    const std::vector<Box> boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    // The caption is the report caption at offset 9; the text is kStrErrDocument's.
    EXPECT_EQ(boxes[0].caption, TextOf(kStrReportCaptionFirst + 9));
    EXPECT_EQ(boxes[0].text, u"no document");
    // The message ends at the backdrop.
    const std::vector<uint32_t>& heard = Pane(kPaneCleanBrush)->heard;
    EXPECT_EQ(std::count(heard.begin(), heard.end(), kMsgOpenHelp), 0);

    // An opener that fails after the answer is reported as the pump hands its failure on; the
    // failure of an open nobody asked for is not.
    w32::headless::ScriptShellOpen(40);
    ASSERT_EQ(tCCmdTarget::SendToBackdrop(kMsgOpenHelp, 0, 0, 0), kResOk);
    EXPECT_TRUE(Boxes().empty());
    for (const w32::LPARAM opened : {41, 40})
        ASSERT_TRUE(w32::PostThreadMessageW(w32::GetCurrentThreadId(), w32::kMsgShellOpenFailed, w32::SE_ERR_NOASSOC,
                                            opened));
    ASSERT_EQ(app->PumpStep(), kResOk);
    const std::vector<Box> late = Boxes();
    ASSERT_EQ(late.size(), 1u);
    EXPECT_EQ(late[0].text, u"no document");

    // Of seventeen opens still running, the latest sixteen are told when they fail.
    for (w32::LPARAM answer = 50; answer <= 66; ++answer) {
        w32::headless::ScriptShellOpen(answer);
        ASSERT_EQ(tCCmdTarget::SendToBackdrop(kMsgOpenHelp, 0, 0, 0), kResOk);
    }
    for (const w32::LPARAM opened : {50, 66, 51}) {
        ASSERT_TRUE(w32::PostThreadMessageW(w32::GetCurrentThreadId(), w32::kMsgShellOpenFailed, w32::SE_ERR_NOASSOC,
                                            opened));
        ASSERT_EQ(app->PumpStep(), kResOk);
        EXPECT_EQ(Boxes().size(), opened == 50 ? 0u : 1u) << "the failure of open " << opened;
    }
}

TEST_F(BackdropPanesTest, TheAboutCommandIsPassedOnToThePanes)
{
    (void)Boxes();
    ASSERT_EQ(tCCmdTarget::SendToBackdrop(0xFF00001Bu, 0, 0, 0), kResOk);
    // The test's resources hold no about layout: the failure is reported, and the panes still
    // hear the command.
    EXPECT_EQ(Boxes().size(), 1u);
    const std::vector<uint32_t>& heard = Pane(kPaneCleanBrush)->heard;
    // One entry: the command passes to the panes once, even though its own step failed.
    EXPECT_EQ(std::count(heard.begin(), heard.end(), 0xFF00001Bu), 1);
}

TEST_F(BackdropPanesTest, TheWebPageGoesToTheDesktopAndAFailureIsReported)
{
    (void)Boxes();
    (void)w32::headless::TakeShellOpens();
    ASSERT_EQ(tCCmdTarget::SendToBackdrop(0xFF001054u, 0, 0, 0), kResOk);
    // A successful open passes kStrWebAddress's text to the shell unchanged and shows no box.
    EXPECT_EQ(w32::headless::TakeShellOpens(), std::vector<std::u16string>{u"https://example.org/kostrel"});
    EXPECT_TRUE(Boxes().empty());
    w32::headless::ScriptShellOpen(w32::SE_ERR_NOASSOC);
    ASSERT_EQ(tCCmdTarget::SendToBackdrop(0xFF001054u, 0, 0, 0), kResOk);
    const std::vector<Box> boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    // A failed web open is reported with the caption at offset 6 and kStrErrWeb's text.
    EXPECT_EQ(boxes[0].caption, TextOf(kStrReportCaptionFirst + 6));
    EXPECT_EQ(boxes[0].text, u"no web page");
}

// While a hold key is down the colour picker's root is the modal widget; afterwards none is.
TEST_F(BackdropPanesTest, AHoldKeyKeepsTheRestOfTheInterfaceOutOfReach)
{
    const w32::DWORD mainThread = w32::GetCurrentThreadId();
    CWidget* modalDuringHold = nullptr;
    std::thread lateMessage;
    // WM_APP + 8 posts WM_APP + 9 and then presses 'h' while H reads as down. When WM_APP + 9 is
    // dispatched, the modal widget is sampled and H is released.
    app->afterDispatch = [&](const w32::MSG& message) {
        if (message.message == w32::WM_APP + 8) {
            ASSERT_TRUE(w32::PostThreadMessageW(mainThread, w32::WM_APP + 9, 0, 0));
            CWidget* taken = nullptr;
            EXPECT_EQ(Backdrop()->OnKeyDown(&taken, 'h'), kResOk);
        } else if (message.message == w32::WM_APP + 9) {
            modalDuringHold = Backdrop()->GetTopModal();
            w32::headless::SetKeyState('H', false);
            // The step after the release waits for a message, as the heartbeat would post one.
            lateMessage = std::thread([mainThread] {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                (void)w32::PostThreadMessageW(mainThread, w32::WM_NULL, 0, 0);
            });
        }
    };
    w32::headless::SetKeyState('H', true);
    ASSERT_TRUE(w32::PostThreadMessageW(mainThread, w32::WM_APP + 8, 0, 0));
    ASSERT_EQ(app->PumpStep(), kResOk);
    // Joined before the checks, so the thread never outlives this test's locals.
    if (lateMessage.joinable())
        lateMessage.join();
    EXPECT_EQ(modalDuringHold, Pane(kPaneColourPicker)->GetRoot());
    EXPECT_EQ(Backdrop()->GetTopModal(), nullptr);
}

}  // namespace
