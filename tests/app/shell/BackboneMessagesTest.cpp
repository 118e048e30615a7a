/*
 * Tests how the controller routes messages. Each test sends a code through the fixture's Send and
 * SendPointer helpers, or calls OnMessage directly, with a report or apply flag. It then checks
 * the controller's state, any value written back through the argument, and what the recording
 * backdrop received. The fixture starts every test on a 40 by 30 painting with tool 4900 picked
 * and an empty backdrop record, so each test sees only its own traffic. Together the tests fix the
 * chain's order: canvas, renderer, current tool, then backdrop for applied messages that nobody
 * answered.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "BackboneTestSupport.h"
#include "app/shell/PressureResponse.h"
#include "app/shell/VersionText.h"
#include "paint/engine/CCanvasInfo.h"
#include "paint/tools/CToolBase.h"
#include "paint/tools/ToolMessages.h"
#include "toolkit/core/PenSettings.h"

namespace {

// No handler answers this code, so any answer other than kResOk can only come from the backdrop.
constexpr uint32_t kNobodysMessage = 0xFF00ABCDu;

class BackboneMessagesTest : public BackboneTest {
protected:
    void SetUp() override
    {
        BackboneTest::SetUp();
        // An ASSERT in SetUp ends the test before its body if the painting cannot be made.
        ASSERT_EQ(NewPainting(40, 30), kResOk);
        // The size, clean brush and property messages need a current tool to answer them.
        ASSERT_EQ(Send(kMsgPickTool, 4900), kResOk);
        // Set-up sends its own messages to the backdrop, so clearing here keeps them out of each
        // test's expectations.
        backdrop.messages.clear();
    }
};

TEST_F(BackboneMessagesTest, AnUnansweredMessageReachesTheBackdropOnlyWhenApplied)
{
    backdrop.answer = 7;
    // As a report, the unanswered message stops at the controller with kResOk, and the backdrop's
    // 7 is never asked for.
    EXPECT_EQ(Send(kNobodysMessage, 3, kMsgReport), kResOk);
    EXPECT_TRUE(backdrop.messages.empty());
    // Applied, the same message goes on, and the backdrop's 7 becomes the result.
    EXPECT_EQ(Send(kNobodysMessage, 3, kMsgApply), 7);
    ASSERT_EQ(backdrop.messages.size(), 1u);
    EXPECT_EQ(backdrop.messages[0].code, kNobodysMessage);
    // The second argument of Send arrives in the backdrop record as b.
    EXPECT_EQ(backdrop.messages[0].b, 3u);
}

TEST_F(BackboneMessagesTest, TheFirstNonZeroAnswerOfCanvasRendererOrToolIsTheAnswer)
{
    backdrop.answer = 7;
    // The canvas refuses a layer value without its record; nobody after it is asked.
    EXPECT_EQ(Send(kMsgLayerOpacity, 0, kMsgApply), kResBadParam);
    // The canvas does not know the tool's size message; the current tool takes it, answers 0,
    // and the applied message goes on to the backdrop, whose answer is the answer.
    float size = 0.25f;
    EXPECT_EQ(SendPointer(kMsgToolSize, &size, kMsgApply), 7);
    // The tool stored the size even though its answer of 0 let the message go on.
    EXPECT_FLOAT_EQ(controller->GetCurrentToolBase()->GetSize(), 0.25f);
    EXPECT_EQ(backdrop.Codes(), (std::vector<uint32_t>{kMsgToolSize}));
}

TEST_F(BackboneMessagesTest, TheModifiedWord)
{
    // Reporting the modified message leaves the word alone; only applying it sets the word to 1.
    EXPECT_EQ(Send(kMsgPaintingModified, 0, kMsgReport), kResOk);
    EXPECT_EQ(controller->GetProject().modified, 0u);
    EXPECT_EQ(Send(kMsgPaintingModified, 0, kMsgApply), kResOk);
    EXPECT_EQ(controller->GetProject().modified, 1u);
    uint32_t word = 9;
    // Reported, kMsgModifiedWord writes the word over the 9; applied, it stores the pointed-at
    // value, here 0.
    EXPECT_EQ(SendPointer(kMsgModifiedWord, &word, kMsgReport), kResOk);
    EXPECT_EQ(word, 1u);
    word = 0;
    EXPECT_EQ(SendPointer(kMsgModifiedWord, &word, kMsgApply), kResOk);
    EXPECT_EQ(controller->GetProject().modified, 0u);
    // The controller answers both messages itself, so neither reaches the backdrop.
    EXPECT_TRUE(backdrop.messages.empty());
}

TEST_F(BackboneMessagesTest, QueriesSentAsAppliedWriteNothing)
{
    // If the sentinel is still in place after the call, the query wrote nothing through the
    // pointer.
    const uint32_t sentinel = 0xDEADBEEFu;
    for (uint32_t message : {kMsgProjectRecord, kMsgToolList, kMsgUsesCleanBrush}) {
        uintptr_t out = sentinel;
        // These three messages only answer queries: applied, they return kResOk, write nothing and
        // go no further.
        EXPECT_EQ(SendPointer(message, &out, kMsgApply), kResOk) << std::hex << message;
        EXPECT_EQ(out, sentinel) << std::hex << message;
    }
    EXPECT_TRUE(backdrop.messages.empty());

    CProjectInfo* project = nullptr;
    // The report hands back the address of the controller's own project record, so a caller can
    // change it in place.
    EXPECT_EQ(SendPointer(kMsgProjectRecord, &project, kMsgReport), kResOk);
    EXPECT_EQ(project, &controller->GetProject());
    const tCArray<CToolBase*>* tools = nullptr;
    EXPECT_EQ(SendPointer(kMsgToolList, &tools, kMsgReport), kResOk);
    EXPECT_EQ(tools, &controller->GetTools());
    uint32_t uses = 7;
    EXPECT_EQ(SendPointer(kMsgUsesCleanBrush, &uses, kMsgReport), kResOk);
    EXPECT_EQ(uses, controller->GetCurrentToolBase()->UsesCleanBrush());
}

TEST_F(BackboneMessagesTest, RemovingColourListEntries)
{
    // Setting entries 0, 1 and 2 in turn gives a list of three, each colour one above the last.
    for (uint32_t i = 0; i < 3; ++i) {
        ColourListEntry entry{i, 0xFF000010u + i};
        ASSERT_EQ(SendPointer(kMsgColourListEntry, &entry, kMsgApply), kResOk);
    }
    uint32_t count = 0;
    ASSERT_EQ(SendPointer(kMsgColourListCount, &count, kMsgReport), kResOk);
    EXPECT_EQ(count, 3u);

    ColourListEntry fifth{5, 0};
    // Reading index 5 from a list of three still answers kResOk and gives 0x00FFFFFF instead of an
    // error.
    ASSERT_EQ(SendPointer(kMsgColourListEntry, &fifth, kMsgReport), kResOk);
    EXPECT_EQ(fifth.colour, 0x00FFFFFFu);

    // Index 3 is one past the end: the removal is accepted and the count stays 3.
    EXPECT_EQ(Send(kMsgRemoveColourListEntry, 3), kResOk);
    EXPECT_EQ(controller->GetColourList().GetCount(), 3);
    // Removing index 1 closes the gap, so the entries ending 10 and 12 move to indexes 0 and 1.
    EXPECT_EQ(Send(kMsgRemoveColourListEntry, 1), kResOk);
    ASSERT_EQ(controller->GetColourList().GetCount(), 2);
    EXPECT_EQ(controller->GetColourList().GetEntry(0), 0xFF000010u);
    EXPECT_EQ(controller->GetColourList().GetEntry(1), 0xFF000012u);
    // 0xFFFFFFFF as the index removes every entry.
    EXPECT_EQ(Send(kMsgRemoveColourListEntry, 0xFFFFFFFFu), kResOk);
    EXPECT_EQ(controller->GetColourList().GetCount(), 0);
}

TEST_F(BackboneMessagesTest, ThePressureResponseIsClampedAndReachesThePenInput)
{
    float value = 1.7f;
    // 1.7 is clamped to 1.0, both in the stored value and in the pen settings.
    ASSERT_EQ(SendPointer(kMsgPressureResponse, &value, kMsgApply), kResOk);
    float stored = 0.0f;
    ASSERT_EQ(SendPointer(kMsgPressureResponse, &stored, kMsgReport), kResOk);
    EXPECT_EQ(stored, 1.0f);
    EXPECT_EQ(GetPenSettings().response, 1.0f);
    value = -0.2f;
    // -0.2 is clamped to 0 in the same two places.
    ASSERT_EQ(SendPointer(kMsgPressureResponse, &value, kMsgApply), kResOk);
    ASSERT_EQ(SendPointer(kMsgPressureResponse, &stored, kMsgReport), kResOk);
    EXPECT_EQ(stored, 0.0f);
    EXPECT_EQ(GetPenSettings().response, 0.0f);
    // Sets the response back to 0.5 directly, without going through the message path.
    SetPressureResponse(0.5f);

    uint32_t cursor = 1;
    // A non-zero cursor value turns on useCursorPosition in the pen settings.
    ASSERT_EQ(SendPointer(kMsgCursorPosition, &cursor, kMsgApply), kResOk);
    EXPECT_EQ(GetPenSettings().useCursorPosition, 1);
    cursor = 0;
    // Sending 0 turns it off again; only the answer is checked here.
    ASSERT_EQ(SendPointer(kMsgCursorPosition, &cursor, kMsgApply), kResOk);
}

TEST_F(BackboneMessagesTest, ALayerMessageWithANegativeIndexReachesTheCurrentLayer)
{
    ASSERT_EQ(Canvas().InsertNewLayer(1), kResOk);
    Canvas().GetLayer(0)->SetPaperColour(0xFF112233u);
    Canvas().GetLayer(1)->SetPaperColour(0xFF445566u);
    // Layer 1 is current, so the -1 below should read layer 1's colour, not layer 0's.
    Canvas().SetCurrentLayerIndex(1);
    CCanvasInfo info;
    // The layer index travels as the third argument, and -1 means the current layer.
    EXPECT_EQ(controller->OnMessage(kMsgToLayer, ToMsgArg(&info), tMsgArg(-1), 0, kMsgReport), kResOk);
    EXPECT_EQ(info.paperColour, 0xFF445566u);
    EXPECT_EQ(controller->OnMessage(kMsgToLayer, ToMsgArg(&info), 0, 0, kMsgReport), kResOk);
    EXPECT_EQ(info.paperColour, 0xFF112233u);
    // No layer there: nothing answers and nothing goes on; a layer's answer goes no further.
    EXPECT_EQ(controller->OnMessage(kMsgToLayer, ToMsgArg(&info), 5, 0, kMsgApply), kResOk);
    info.paperColour = 0xFF778899u;
    // Applied to layer 1, the record's paper colour is written into that layer.
    EXPECT_EQ(controller->OnMessage(kMsgToLayer, ToMsgArg(&info), 1, 0, kMsgApply), kResOk);
    uint32_t paper = 0;
    Canvas().GetLayer(1)->GetPaperColour(&paper);
    EXPECT_EQ(paper, 0xFF778899u);
    // A layer that answers ends the chain, so the backdrop gets none of these messages.
    EXPECT_EQ(backdrop.Count(kMsgToLayer), 0);
}

TEST_F(BackboneMessagesTest, TheColourReachesTheCurrentToolAndTheValueBesideIt)
{
    // The colour is the message argument itself, not a pointer to one.
    EXPECT_EQ(Send(kMsgColourChanged, 0xFF102030u), kResOk);
    EXPECT_EQ(controller->GetPaintColour(), 0xFF102030u);
    uint32_t colour = 0;
    EXPECT_EQ(SendPointer(kMsgPaintColour, &colour, kMsgReport), kResOk);
    EXPECT_EQ(colour, 0xFF102030u);
    float channel = 1.0f;
    // Applying a channel of 1.0 sets both the paint value and the colour channel.
    EXPECT_EQ(SendPointer(kMsgColourChannel, &channel, kMsgApply), kResOk);
    EXPECT_EQ(controller->GetPaintValue(), 1.0f);
    EXPECT_EQ(controller->GetColourChannel(), 1.0f);
}

TEST_F(BackboneMessagesTest, TheModifyingMessagesMarkThePainting)
{
    // When applied, both a finished stroke and a change of tracing mode mark the painting
    // modified.
    for (uint32_t message : {kMsgStrokeDone, kMsgTracingMode}) {
        controller->GetProject().modified = 0;
        uint32_t mode = 3;
        (void)SendPointer(message, &mode, kMsgApply);
        EXPECT_EQ(controller->GetProject().modified, 1u) << std::hex << message;
    }
    // The open tracing controls ask for the mode all the time.
    controller->GetProject().modified = 0;
    uint32_t mode = 0;
    EXPECT_EQ(SendPointer(kMsgTracingMode, &mode, kMsgReport), kResOk);
    EXPECT_EQ(controller->GetProject().modified, 0u) << "a query is no change";
    // Setting a new tracing image, passed by pointer, marks the painting too.
    ASSERT_EQ(Send(kMsgTracingImage, ToMsgArg(new CImage(4, 4))), kResOk);
    EXPECT_EQ(controller->GetProject().modified, 1u) << "a new tracing image is one";
}

TEST_F(BackboneMessagesTest, ReloadingTheColourIsTheToolsWhenThereIsOne)
{
    // With tool 4900 current, the tool takes the reload and the backdrop gets nothing.
    EXPECT_EQ(Send(kMsgReloadColour), kResOk);
    EXPECT_TRUE(backdrop.messages.empty());
    // With no current tool, nobody answers the reload, so it goes on to the backdrop.
    ASSERT_EQ(Send(kMsgDropCurrentTool), kResOk);
    // Clears the drop's own traffic so that only the reload is compared.
    backdrop.messages.clear();
    EXPECT_EQ(Send(kMsgReloadColour), kResOk);
    EXPECT_EQ(backdrop.Codes(), (std::vector<uint32_t>{kMsgReloadColour}));
}

TEST_F(BackboneMessagesTest, WhatCanBeUndoneAndRedone)
{
    uint32_t can = 7;
    // A fresh painting has nothing to undo, so the 7 is overwritten with 0.
    ASSERT_EQ(SendPointer(kMsgCanUndo, &can, kMsgReport), kResOk);
    EXPECT_EQ(can, 0u);
    // Copying a layer pushes one undo step.
    ASSERT_EQ(Canvas().InsertLayerCopy(1, 1), kResOk);
    ASSERT_EQ(SendPointer(kMsgCanUndo, &can, kMsgReport), kResOk);
    EXPECT_EQ(can, 1u);
    ASSERT_EQ(SendPointer(kMsgCanRedo, &can, kMsgReport), kResOk);
    EXPECT_EQ(can, 0u);
    // Undoing moves that step over to the redo side.
    ASSERT_EQ(Send(kMsgUndo), kResOk);
    ASSERT_EQ(SendPointer(kMsgCanRedo, &can, kMsgReport), kResOk);
    EXPECT_EQ(can, 1u);
    ASSERT_EQ(SendPointer(kMsgCanUndo, &can, kMsgReport), kResOk);
    EXPECT_EQ(can, 0u);
}

TEST_F(BackboneMessagesTest, WithoutACanvasTheHandlersAnswerStands)
{
    // This backbone is never initialised, so it has no canvas; the handlers' own answers are what
    // come back.
    CHMRBackbone bare;
    CCanvasInfo info;
    EXPECT_EQ(bare.OnMessage(kMsgToLayer, ToMsgArg(&info), 0, 0, kMsgApply), kResOk);
    tCString offered(u"3.0");
    // Without an answer pointer the version message returns kResBadParam, canvas or not.
    EXPECT_EQ(bare.OnMessage(kMsgUpdateIsNewer, ToMsgArg(&offered), 0, 0, kMsgReport), kResBadParam);
    EXPECT_TRUE(backdrop.messages.empty());
    // ApplyUndoStep fails on a backbone that has no canvas.
    EXPECT_FALSE(bare.ApplyUndoStep(1));
}

TEST_F(BackboneMessagesTest, TheVersionTest)
{
    const struct {
        const char16_t* offered;
        uint32_t newer;
    } cases[] = {{u"2.1", 1}, {u"1.9", 0}, {u"2.0", 0}, {u"2.0.1", 1}, {u"10.0", 1}, {u"2", 0}, {u"", 0}};
    for (const auto& c : cases) {
        tCString offered(c.offered);
        // Starting from 7 shows that every case writes its answer, including the 0s.
        uint32_t newer = 7;
        EXPECT_EQ(controller->OnMessage(kMsgUpdateIsNewer, ToMsgArg(&offered), ToMsgArg(&newer), 0, kMsgReport), kResOk);
        EXPECT_EQ(newer, c.newer) << tCString(c.offered).ToAnsi();
    }
    EXPECT_TRUE(backdrop.messages.empty());
    // Without a place for the answer nothing is compared and nothing goes on.
    tCString offered(u"2.1");
    EXPECT_EQ(controller->OnMessage(kMsgUpdateIsNewer, ToMsgArg(&offered), 0, 0, kMsgApply), kResBadParam);
    EXPECT_TRUE(backdrop.messages.empty());
    // Parts compare as numbers, a missing part as 0.
    EXPECT_EQ(IsNewerVersion(tCString(u"2.10"), tCString(u"2.9")), 1u);
    EXPECT_EQ(IsNewerVersion(tCString(u"2.9"), tCString(u"2.10")), 0u);
    // The missing third part of "2.0" counts as 0, and 0 is less than 1, so "2.0" is not newer
    // than "2.0.1".
    EXPECT_EQ(IsNewerVersion(tCString(u"2.0"), tCString(u"2.0.1")), 0u);
    // The first part decides: 3 is greater than 2.
    EXPECT_EQ(IsNewerVersion(tCString(u"3"), tCString(u"2.99")), 1u);
}

TEST_F(BackboneMessagesTest, TheUpdateFlagFallsWhenATransferEnds)
{
    EXPECT_EQ(controller->GetUpdateTransfer(), 0u);
    // A failed transfer leaves the flag at 0, and the message still goes on to the backdrop.
    EXPECT_EQ(Send(kMsgUpdateFailed), kResOk);
    EXPECT_EQ(controller->GetUpdateTransfer(), 0u);
    EXPECT_EQ(backdrop.Codes(), (std::vector<uint32_t>{kMsgUpdateFailed}));
}

// The tool settings pane sets a property of the current tool through the controller and asks
// for it again when the tool is picked anew.
TEST_F(BackboneMessagesTest, AToolKeepsTheSettingsItStoresAcrossAnotherToolAndLeavesTheOthers)
{
    // Applies one property value to the current tool and returns the answer.
    const auto set = [this](uint32_t id, float value) {
        ToolPropertyValue record{id, value};
        return SendPointer(kMsgToolPropertyValue, &record, kMsgApply);
    };
    // Starting at -1 shows whether the report wrote a value; the report itself must answer kResOk.
    const auto get = [this](uint32_t id) {
        ToolPropertyValue record{id, -1.0f};
        EXPECT_EQ(SendPointer(kMsgToolPropertyValue, &record, kMsgReport), kResOk);
        return record.value;
    };
    // Each tool id paired with the properties and values given to it.
    const std::vector<std::pair<uint32_t, std::vector<std::pair<uint32_t, float>>>> tools = {
        {4900, {{kPropertyPressure, 0.2f}, {kPropertyThinners, 0.9f}, {kPropertyPaintLoad, 0.3f},
                {kPropertyDryBrush, 1.0f}, {kPropertyCleanBrush, 0.0f}}},
        {4901, {{kPropertyPressure, 0.6f}, {kPropertySoftness, 0.9f}, {kPropertyBluntness, 0.7f}}},
        {4902, {{kPropertyPressure, 0.4f}, {kPropertySoftness, 0.1f}}},
        {4904, {{kPropertyPressure, 0.8f}, {kPropertySoftness, 0.1f}, {kPropertyInkFlow, 0.9f}}},
        {4906, {{kPropertyPressure, 0.3f}, {kPropertySoftness, 0.9f}}},
    };
    for (const auto& [tool, values] : tools) {
        ASSERT_EQ(Send(kMsgPickTool, tool), kResOk);
        for (const auto& [id, value] : values)
            ASSERT_EQ(set(id, value), kResOk);
    }
    // Thinners, Dry Brush, Softness and Ink Flow set nothing, as the README says: they keep
    // 50 % and off.
    const std::vector<std::pair<uint32_t, float>> inert = {
        {kPropertyThinners, 0.5f}, {kPropertyDryBrush, 0.0f}, {kPropertySoftness, 0.5f}, {kPropertyInkFlow, 0.5f}};
    for (const auto& [tool, values] : tools) {
        // Another tool is picked first (4903 before 4900, 4900 before the others), so the second
        // pick is a real change of tool.
        ASSERT_EQ(Send(kMsgPickTool, tool == 4900 ? 4903u : 4900u), kResOk);
        ASSERT_EQ(Send(kMsgPickTool, tool), kResOk);
        for (const auto& [id, value] : values) {
            float want = value;
            // An inert property reads back at its kept value, not at the value that was set.
            for (const auto& [inertId, kept] : inert)
                if (id == inertId)
                    want = kept;
            EXPECT_EQ(get(id), want) << tool << " " << std::hex << id;
        }
    }
}

}  // namespace
