#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "app/panels/CKS2PaperControls.h"
#include "app/panels/CNewFile.h"
#include "app/panels/CNumericEntry.h"
#include "app/panels/CPresetGrid.h"
#include "app/panels/CStringPrompt.h"
#include "app/panels/PanelResources.h"
#include "app/panels/ProgramStartSupport.h"
#include "app/shell/BackboneMessages.h"
#include "app/shell/ShellResources.h"
#include "app/shell/panes/CKS2About.h"
#include "app/shell/panes/CKS2MenuBar.h"
#include "app/shell/panes/CKS2PopupManager.h"
#include "app/shell/panes/CKS2Update.h"
#include "paint/engine/CCanvasInfo.h"
#include "paint/engine/CanvasMessages.h"
#include "paint/engine/PaperTestSupport.h"
#include "paint/engine/TracingPlacement.h"
#include "paint/tools/CToolBase.h"
#include "toolkit/core/FileOperations.h"
#include "toolkit/core/tCFRelative.h"
#include "toolkit/text/CTableWidget.h"
#include "toolkit/text/CTxEdWidget.h"

namespace {

// An event kind: its mask bit and the callback pairs that answer it (-1 for none).
struct tReachKind {
    const char* name;
    uint32_t bit;
    int32_t pairs[2];
};

constexpr tReachKind kReachKinds[] = {
    {"keys", eKeyEvent, {kProcKeyDown, kProcKeyUp}},
    {"timer", eTimerEvent, {kProcTimer, -1}},
    {"heartbeat", eHeartbeatEvent, {kProcHeartbeat, -1}},
    {"mouse move", eMouseMoveEvent, {kProcMouseMove, -1}},
    {"left button", eLButtonEvent, {kProcLButtonDown, kProcLButtonUp}},
    {"middle button", eMButtonEvent, {kProcMButtonDown, kProcMButtonUp}},
    {"right button", eRButtonEvent, {kProcRButtonDown, kProcRButtonUp}},
    {"messages", eMessageEvent, {kProcMessage, -1}},
    {"wheel", eMouseWheelEvent, {kProcMouseWheel, -1}},
};

// The kinds a widget answers itself: those of its callbacks and of the handlers its class
// overrides.
uint32_t AnsweredKinds(CWidget* widget)
{
    uint32_t kinds = 0;
    for (const tReachKind& kind : kReachKinds)
        for (int32_t pair : kind.pairs)
            if (pair >= 0 && widget->GetEventProc(pair))
                kinds |= kind.bit;
    if (dynamic_cast<CTxEdWidget*>(widget))
        kinds |= eKeyEvent | eHeartbeatEvent | eLButtonEvent;
    if (dynamic_cast<CTableWidget*>(widget))
        kinds |= eHeartbeatEvent | eLButtonEvent | eMouseWheelEvent;
    return kinds;
}

// What the walks found: callbacks that a mask stops, and the callbacks each walk found reached or
// not (with why), by their place in the tree.
struct tReachRecord {
    std::set<std::string> findings;
    // The reason found deepest down the way, which a walk that showed more of it found.
    std::map<std::string, std::pair<size_t, std::string>> unreached;
    std::set<std::string> reached;
};

std::string ReachLabel(CWidget* widget)
{
    if (!widget->GetName().IsEmpty())
        return widget->GetName().ToAnsi();
    return std::string("an unnamed ") + typeid(*widget).name();
}

// Widgets the program never shows: the tool picker's places that hold no tool keep the button
// every place has.
const std::set<std::string> kNeverShown = {"tools.place3", "tools.place5", "tools.place6", "tools.place7"};

// Pointer events go to the first widget under the pointer that takes them, front (first) child
// first; keys follow the focus and the others reach every widget that takes them.
constexpr uint32_t kPointerKinds = eMouseMoveEvent | eLButtonEvent | eMButtonEvent | eRButtonEvent | eMouseWheelEvent;

// The widget's place in the tree, the same from one walk to the next.
std::string ReachPath(const std::vector<CWidget*>& chain)
{
    std::string path;
    for (size_t i = 1; i < chain.size(); ++i) {
        const CWidget* widget = chain[i];
        path += "/" + (widget->GetName().IsEmpty() ? "#" + std::to_string(chain[i - 1]->IndexOfChild(widget))
                                                   : widget->GetName().ToAnsi());
    }
    return path;
}

// Why `kind` cannot reach the last widget of `chain` though every mask lets it: a widget on the
// way hidden or inactive, or one of their siblings before them that takes the kind over the
// whole of the widget. Empty where it is reached; `depth` tells where on the way it stops.
std::string Unreached(const std::vector<CWidget*>& chain, const tReachKind& kind, size_t* depth)
{
    for (*depth = 0; *depth < chain.size(); ++*depth) {
        CWidget* link = chain[*depth];
        if (!link->IsVisible() || !link->IsActive())
            return std::string(link->IsVisible() ? "inactive" : "hidden") + " at " + ReachLabel(link);
    }
    if (!(kind.bit & kPointerKinds))
        return {};
    tCRect area = chain.back()->GetRect();
    for (*depth = chain.size() - 1; *depth > 0; --*depth) {
        CWidget* parent = chain[*depth - 1];
        for (int32_t i = 0; i < parent->IndexOfChild(chain[*depth]); ++i) {
            CWidget* sibling = parent->GetChild(i);
            const tCRect& over = sibling->GetRect();
            tCPoint middle{(area.left + area.right) / 2 - over.left, (area.top + area.bottom) / 2 - over.top};
            if (sibling->IsVisible() && sibling->IsActive() && (sibling->GetEventMask() & kind.bit) &&
                (AnsweredKinds(sibling) & kind.bit) && over.left <= area.left && over.top <= area.top &&
                over.right >= area.right && over.bottom >= area.bottom && sibling->HitTest(&middle))
                return "covered by " + ReachLabel(sibling);
        }
        area = area.Offset(parent->GetRect().GetTopLeft());
    }
    return {};
}

// Walks a tree from its root: an event kind reaches a widget only when every widget on the way
// down, the widget too, takes that kind. Each callback nothing can reach is a finding, named by
// the kind, the widget and the first widget on the way that stops it. Whether it is shown, active
// and uncovered is noted for each walk: a pane hidden in one walk is shown in another.
void WalkForReach(CWidget* widget, std::vector<CWidget*>* chain, tReachRecord* record)
{
    chain->push_back(widget);
    const uint32_t answered = AnsweredKinds(widget);
    for (const tReachKind& kind : kReachKinds) {
        if (!(answered & kind.bit))
            continue;
        bool masked = false;
        for (CWidget* link : *chain)
            if (!(link->GetEventMask() & kind.bit)) {
                record->findings.insert(std::string(kind.name) + " to " + ReachLabel(widget) + " stops at " +
                                        ReachLabel(link));
                masked = true;
                break;
            }
        if (masked || kNeverShown.count(ReachLabel(widget)))
            continue;
        const std::string key = std::string(kind.name) + " to " + ReachPath(*chain);
        size_t depth = 0;
        if (const std::string why = Unreached(*chain, kind, &depth); why.empty()) {
            record->reached.insert(key);
        } else if (auto [at, added] = record->unreached.try_emplace(key, depth, why); !added && at->second.first < depth) {
            at->second = {depth, why};
        }
    }
    for (int32_t i = 0; i < widget->GetChildCount(); ++i)
        WalkForReach(widget->GetChild(i), chain, record);
    chain->pop_back();
}

class CallbackReachTest : public ProgramStartTest {
protected:
    void Walk() { WalkForReach(Backdrop(), &chain, &record); }
    tResult Escape()
    {
        CWidget* takenBy = nullptr;
        return Backdrop()->DispatchKeyDown(&takenBy, 27u);
    }

    // Shows the pane at once, walks it shown and hides it again, letting the main panes that it
    // slides out and back in end their moves.
    void ShowAndWalk(uint32_t id, tMsgArg a, tMsgArg b)
    {
        CKS2Pane* pane = Backdrop()->FindPane(id);
        ASSERT_NE(pane, nullptr) << id;
        ASSERT_EQ(pane->Show(0, 1, a, b, Backdrop()), kResOk) << id;
        Beat(1500);
        Walk();
        ASSERT_EQ(pane->Hide(0, 1, 0, 0), kResOk) << id;
        Beat(1500);
    }
    // Escape takes the top pane away.
    void Dismiss()
    {
        ASSERT_EQ(Escape(), kResOk);
        Beat(1500);
    }
    // Heartbeats 5 ms apart for `milliseconds`.
    void Beat(uint32_t milliseconds)
    {
        for (uint32_t i = 0; i < milliseconds; i += 5) {
            w32::headless::AdvanceClock(5);
            (void)app->RunHeartbeat();
        }
    }
    // A press and release of the middle of `widget`, the pointer resting there.
    void Press(CWidget* widget)
    {
        ASSERT_NE(widget, nullptr);
        tCPoint point{widget->GetWidth() / 2, widget->GetHeight() / 2};
        tCPoint screen = point;
        widget->LocalToScreenPoint(&screen);
        w32::headless::MoveMouse(screen.x, screen.y);
        widget->LocalToRootPoint(&point);
        CWidget* takenBy = nullptr;
        ASSERT_EQ(Backdrop()->DispatchLButtonDown(&takenBy, &point), kResOk);
        takenBy = nullptr;
        ASSERT_EQ(Backdrop()->DispatchLButtonUp(&takenBy, &point), kResOk);
    }
    // Presets of the canvas as it is, in the folder the preset grids list.
    void SavePresets(int count)
    {
        ASSERT_EQ(CreateFolderPath(ApplicationText(kStrPresetsFolder), CPresetGrid::kFolderBase), kResOk);
        const CCanvasInfo info;
        for (int i = 0; i < count; ++i) {
            const tCString name =
                tCString::FromAnsi("Walk" + std::to_string(i)).Concat(ApplicationText(kStrPresetExtension));
            tCFRef path(
                tCFRelative(ApplicationText(kStrPresetsFolder).Concat(name), CPresetGrid::kFolderBase).GetPathText());
            ASSERT_EQ(info.SavePresetFile(path), kResOk);
        }
    }
    // Walks a preset grid's first page, then its second.
    void WalkPages(CKS2Pane* pane, const CPresetGrid& grid)
    {
        ASSERT_LT(grid.GetCellCount(), kPresets);
        Walk();
        Press(pane->GetRoot()->FindWidgetById(CPresetGrid::kNextButton));
        Walk();
    }

    static constexpr int kPresets = 40;
    std::vector<CWidget*> chain;
    tReachRecord record;
};

// Every pane the program builds, the settings of every tool, every menu, the update notes, the
// floating colour and the about pane, and the panes and controls that show or wake for a while:
// each callback is reached in the state in which the program shows its widget.
TEST_F(CallbackReachTest, EveryCallbackOfTheInterfaceCanBeReachedFromTheBackdrop)
{
    StartOnBuiltResources();
    ASSERT_EQ(app->SetUpApplication(tCString(u"")), kResOk);
    ASSERT_EQ(Backdrop()->SetSize(1280, 800, 0), kResOk);
    Walk();
    const tCArray<CToolBase*>& tools = app->controller->GetTools();
    ASSERT_GT(tools.GetCount(), 10);
    for (int32_t i = 0; i < tools.GetCount(); ++i) {
        ASSERT_EQ(tCCmdTarget::SendToBackbone(kMsgPickTool, 0, tools[i]->GetToolId(), 0), kResOk);
        Walk();
    }
    CKS2PopupManager* popups = Backdrop()->GetPopupManager();
    CKS2Pane* owner = Backdrop()->FindPane(kPaneMenuBar);
    ASSERT_TRUE(popups && owner);
    for (uint32_t menu : {kTxlMenuFile, kTxlMenuEdit, kTxlMenuView, kTxlMenuHelp, kMenuColourModes, kMenuNavigation,
                          kMenuTracingPlacement, CPresetGrid::kMenu}) {
        ASSERT_EQ(popups->ShowPopup(owner, menu, 0, tCPoint{300, 300}, 0, nullptr, nullptr), kResOk);
        ASSERT_GT(popups->GetPopupCount(), 0) << menu;
        Walk();
        ASSERT_EQ(Escape(), kResOk);
        ASSERT_EQ(popups->GetOpenCount(), 0) << menu;
    }
    auto* update = dynamic_cast<CKS2Update*>(Backdrop()->FindPane(kPaneUpdate));
    ASSERT_NE(update, nullptr);
    tCStringArray report;
    for (const char16_t* text : {u"2.1", u"https://kostrel.example.org/", u"A note{https://kostrel.example.org/n}"})
        ASSERT_EQ(report.Add(tCString(text)), kResOk);
    ASSERT_EQ(update->BuildText(&report, 1, 0), kResOk);
    ASSERT_EQ(update->GetNoteWidgets().size(), 1u);
    ASSERT_EQ(Backdrop()->ShowFloatingColour(nullptr, 0xFF336699, owner), kResOk);
    ASSERT_NE(Backdrop()->GetFloatingColour(), nullptr);
    Settle(Backdrop()->GetFloatingColour());
    ASSERT_EQ(Backdrop()->ShowAboutPane(), kResOk);
    ASSERT_NE(Backdrop()->GetAboutPane(), nullptr);
    Settle(Backdrop()->GetAboutPane());
    Walk();
    Dismiss();
    ASSERT_EQ(Backdrop()->GetFloatingColour()->Hide(0, 1, 0, 0), kResOk);
    Beat(1500);
    // The preset grids make their cells when their panes show, a cell's press over a preset, and
    // page through the presets, more than a page of them here.
    SavePresets(kPresets);
    auto* paper = dynamic_cast<CKS2PaperControls*>(Backdrop()->FindPane(kPanePaper));
    ASSERT_NE(paper, nullptr);
    ASSERT_EQ(paper->Show(1, 1, 0xFFFFFFFFu, 0xFFFFFFFFu, nullptr), kResOk);
    Settle(paper);
    WalkPages(paper, paper->GetPresetGrid());
    Dismiss();
    // The new painting's size from its tracing image, once one is chosen.
    auto* newPainting = dynamic_cast<CNewFile*>(Backdrop()->FindPane(kPaneNewPainting));
    ASSERT_NE(newPainting, nullptr);
    ASSERT_EQ(Backdrop()->NewPainting(1), kResOk);
    Settle(newPainting);
    WalkPages(newPainting, newPainting->GetPresetGrid());
    const std::string tracing = files.File("tracing.png");
    WriteGreyPng(tracing, 16, 16, DefaultGrainValue);
    Answer(tracing);
    Press(newPainting->GetRoot()->FindWidgetById(CNewFile::kTracingButton));
    Walk();
    Dismiss();
    // A traced painting: the colour notice over the wheel while the colours come from the
    // tracing image, the tracing controls' drag choice.
    Answer(tracing);
    ASSERT_EQ(Backdrop()->LoadTracingImage(), kResOk);
    Beat(1500);
    uint32_t traceColours = 1;
    ASSERT_EQ(tCCmdTarget::SendToBackbone(kMsgTraceColourPick, 0, ToMsgArg(&traceColours), 0), kResOk);
    Walk();
    uint32_t zoomed = kTracingZoomed;
    ASSERT_EQ(tCCmdTarget::SendToBackbone(kMsgTracingMode, 0, ToMsgArg(&zoomed), 0), kResOk);
    ShowAndWalk(kPaneTracing, 0, 0);
    // A step to undo, then one to redo; the zoom's entry open.
    ASSERT_EQ(tCCmdTarget::SendToBackbone(kMsgPaintTracingImage, 0, 0, 0), kResOk);
    Walk();
    ASSERT_EQ(tCCmdTarget::SendToBackbone(kMsgUndo, 0, 0, 0), kResOk);
    Walk();
    auto* menuBar = dynamic_cast<CKS2MenuBar*>(owner);
    ASSERT_NE(menuBar, nullptr);
    ASSERT_EQ(menuBar->OpenZoomEntry(), kResOk);
    Walk();
    ASSERT_EQ(menuBar->CloseZoomEntry(0), kResOk);
    // The panes the program shows for a while, each as it shows.
    ShowAndWalk(kPaneUpdate, ToMsgArg(&report), 0);
    for (uint32_t pane : {kPaneBusy, kPaneProgress})
        ShowAndWalk(pane, 0, 0);
    ShowAndWalk(kPaneSavePrompt, 1, 0);
    const tNumericEntrySetup number{-1, 40, 50, 150};
    ShowAndWalk(kPaneNumericEntry, ToMsgArg(&number), 0);
    const CStringPrompt::CStringPromptSetup text(-1, -1, -1, u"", 0, u"Name");
    ShowAndWalk(kPaneTextPrompt, ToMsgArg(&text), 0);
    const tCPoint grainsAt{300, 300};
    ShowAndWalk(kPaneGrainPicker, ToMsgArg(&grainsAt), 0);
    for (const Box& box : Boxes())
        ADD_FAILURE() << tCString(std::u16string_view(box.caption)).ToAnsi() << ": "
                      << tCString(std::u16string_view(box.text)).ToAnsi();
    for (const std::string& finding : record.findings)
        ADD_FAILURE() << finding;
    for (const auto& [callback, why] : record.unreached)
        if (!record.reached.count(callback))
            ADD_FAILURE() << callback << " is " << why.second;
}

}  // namespace
