/*
 * Replays one recorded input of two strokes through dry tools on a headless platform and checks
 * what the strokes leave in the canvas cells. The replay is checked four ways: it changes cells
 * and undoes back to the starting cells bit for bit, and two replays from fresh tools paint the
 * same cells. Each fast nib kernel must paint the reference kernel's cells, and the reference
 * cells must hash to pinned values. An eraser run over an oil replay may only thin and clear what
 * the oil laid, and every pencil stroke begins with its tool flag cleared.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ReplayTestSupport.h"
#include "paint/tools/CPencilNew.h"
#include "paint/tools/ToolMessages.h"
#include "platform/Platform.h"

namespace {

// One parameterised case: the tool the replay builds and the size it paints at. The test name and
// picture name use the size in hundredths.
struct DryReplay {
    uint32_t toolId;
    float size;
};

class DryToolReplayTest : public ::testing::TestWithParam<DryReplay> {
protected:
    // The platform starts before each test and stops after it. A failed start ends the test before
    // any replay is built.
    void SetUp() override { ASSERT_TRUE(w32::StartPlatform(w32::tBackendKind::kHeadless)); }
    void TearDown() override { w32::StopPlatform(); }
};

TEST_P(DryToolReplayTest, StrokesStayInTheirRectanglesAndUndoBitForBit)
{
    // The recording's length is pinned, so a changed recording fails here rather than in the
    // stroke and step counts below.
    ASSERT_EQ(Recording().size(), 494u);
    CStrokeReplay replay(ReplayTestOptions(GetParam().toolId, GetParam().size));
    ASSERT_EQ(replay.SetUp(), kResOk);
    // The cells SetUp left are copied before the run, so the undone canvas can be compared with
    // them.
    const std::vector<PaintCell> before = CopyCells(replay.GetCells());
    ASSERT_EQ(replay.Run(Recording()), kResOk);
    EXPECT_EQ(replay.GetStrokeCount(), 2);
    ASSERT_EQ(replay.WritePng(TestPicture("replay-" + std::to_string(GetParam().toolId) + "-" +
                                          std::to_string(int(GetParam().size * 100)) + ".png")),
              kResOk);
    // CheckChangedCells is given the cells from before the run, and the count it returns must
    // exceed 2000.
    EXPECT_GT(CheckChangedCells(replay, before), 2000);

    int32_t steps = 0;
    // UndoAll reports how many steps it took back. This recording gives one step per stroke, so
    // the result matches the stroke count of 2 above.
    ASSERT_EQ(replay.UndoAll(&steps), kResOk);
    EXPECT_EQ(steps, 2);
    const std::vector<PaintCell> undone = CopyCells(replay.GetCells());
    for (size_t i = 0; i < before.size(); ++i)
        ASSERT_TRUE(SameCells(before[i], undone[i])) << i;
}

TEST_P(DryToolReplayTest, TwoReplaysFromFreshToolsPaintTheSameCells)
{
    std::vector<PaintCell> first;
    // Each run builds a new replay and tool. A difference between the two runs can only come from
    // something outside them, such as global state, or from painting that is not repeatable.
    for (int run = 0; run < 2; ++run) {
        CStrokeReplay replay(ReplayTestOptions(GetParam().toolId, GetParam().size));
        ASSERT_EQ(replay.SetUp(), kResOk);
        ASSERT_EQ(replay.Run(Recording()), kResOk);
        const std::vector<PaintCell> cells = CopyCells(replay.GetCells());
        if (run == 0) {
            first = cells;
            continue;
        }
        for (size_t i = 0; i < cells.size(); ++i)
            ASSERT_TRUE(SameCells(first[i], cells[i])) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(DryTools, DryToolReplayTest,
                         ::testing::Values(DryReplay{kToolPencil, 0.5f}, DryReplay{kToolPencil, 3.0f},
                                           DryReplay{kToolPen, 0.1f}, DryReplay{kToolPen, 0.5f},
                                           DryReplay{kToolChalk, 0.3f}, DryReplay{kToolCrayon, 0.3f},
                                           DryReplay{kToolEraser, 0.2f}),
                         [](const ::testing::TestParamInfo<DryReplay>& info) {
                             // The size is cut to whole hundredths by int(). For example, 0.5
                             // gives "_50", so two sizes less than a hundredth apart would give
                             // the same name.
                             return std::to_string(info.param.toolId) + "_" +
                                    std::to_string(int(info.param.size * 100));
                         });

// Each fast kernel the processor runs against the plain one, over the bands of wet and dry
// paint from small to large nibs (a pencil of the smallest size and a chisel among them): the
// same cells, and the plain kernel's the cells the tools left before they had fast kernels (an
// FNV-1a hash of their bytes; a change of a painting formula that is meant brings new values).
struct DryKernelReplay {
    // The tool, its size, and whether bluntness is set to 1 to make a chisel nib.
    uint32_t toolId;
    float size;
    bool chisel;
    // The value HashCells must give for the reference kernel's cells.
    uint64_t hash;
    // The paint colour, 0 for the replay's own.
    uint32_t colour = 0;
};

class DryNibKernelTest : public ::testing::TestWithParam<DryKernelReplay> {
protected:
    void SetUp() override { ASSERT_TRUE(w32::StartPlatform(w32::tBackendKind::kHeadless)); }
    void TearDown() override { w32::StopPlatform(); }

    // Builds a fresh tool for each call, so no kernel's run sees another's state. EXPECT is used
    // instead of ASSERT because gtest's ASSERT macros only work in functions returning void.
    std::vector<PaintCell> Replay(NibKernel kernel)
    {
        std::unique_ptr<CToolBase> tool = MakeReplayTool(GetParam().toolId);
        if (GetParam().chisel)
            tool->SetProperty(kPropertyBluntness, 1.0f);
        tool->SetNibKernel(kernel);
        // Checks that the tool keeps the kernel it was given rather than falling back to another.
        EXPECT_EQ(tool->GetNibKernel(), kernel);
        ReplayOptions options = ReplayTestOptions(GetParam().toolId, GetParam().size);
        if (GetParam().colour)
            options.paintColour = GetParam().colour;
        CStrokeReplay replay(options, std::move(tool));
        EXPECT_EQ(replay.SetUp(), kResOk);
        EXPECT_EQ(replay.Run(Recording()), kResOk);
        return CopyCells(replay.GetCells());
    }
};

TEST_P(DryNibKernelTest, EveryFastKernelPaintsThePlainCells)
{
    // Only the reference kernel is checked against the pinned hash. The fast kernels are then held
    // to the reference cell by cell.
    const std::vector<PaintCell> reference = Replay(NibKernel::kReference);
    EXPECT_EQ(HashCells(reference), GetParam().hash);
    for (NibKernel kernel : {NibKernel::kTabled, NibKernel::kWide}) {
        // A kernel this machine cannot run is skipped rather than failed.
        if (!RunsNibKernel(kernel))
            continue;
        const std::vector<PaintCell> cells = Replay(kernel);
        ASSERT_EQ(cells.size(), reference.size());
        for (size_t i = 0; i < cells.size(); ++i)
            ASSERT_TRUE(SameCells(reference[i], cells[i])) << int(kernel) << " " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    DryTools, DryNibKernelTest,
    ::testing::Values(DryKernelReplay{kToolPencil, 0.05f, false, 3096834119061243981ull},
                      DryKernelReplay{kToolPencil, 0.5f, false, 3328018242764135276ull},
                      DryKernelReplay{kToolPencil, 2.5f, true, 14815791048140259473ull},
                      DryKernelReplay{kToolPen, 0.05f, false, 2375102985922949915ull},
                      DryKernelReplay{kToolPen, 0.4f, false, 18038818495372630199ull},
                      DryKernelReplay{kToolPen, 2.5f, false, 12613647049830114456ull},
                      // A yellow ink, whose channels sum above 384, is laid thinner.
                      DryKernelReplay{kToolPen, 0.4f, false, 5337477308708776260ull, 0xFFFFFF00u},
                      DryKernelReplay{kToolPen, 2.5f, false, 17072125123550916185ull, 0xFFFFFF00u},
                      DryKernelReplay{kToolChalk, 0.05f, false, 17554852642063913311ull},
                      DryKernelReplay{kToolChalk, 0.4f, false, 5153885456462839833ull},
                      DryKernelReplay{kToolChalk, 1.6f, false, 2208518138632919627ull},
                      DryKernelReplay{kToolCrayon, 0.05f, false, 987279647722026844ull},
                      DryKernelReplay{kToolCrayon, 0.4f, false, 6103080585204827803ull},
                      DryKernelReplay{kToolCrayon, 1.6f, false, 11892772364985324974ull},
                      DryKernelReplay{kToolEraser, 0.02f, false, 10247003829338496608ull},
                      DryKernelReplay{kToolEraser, 0.15f, false, 3440484893501044697ull},
                      DryKernelReplay{kToolEraser, 1.2f, false, 4826655881738798404ull}),
    [](const ::testing::TestParamInfo<DryKernelReplay>& info) {
        return std::to_string(info.param.toolId) + "_" + std::to_string(int(info.param.size * 100)) +
               (info.param.chisel ? "_chisel" : "") + (info.param.colour ? "_yellow" : "");
    });

class DryToolReplayOverPaintTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(w32::StartPlatform(w32::tBackendKind::kHeadless)); }
    void TearDown() override { w32::StopPlatform(); }
};

TEST_F(DryToolReplayOverPaintTest, TheEraserTakesAwayWhatAnOilReplayLaid)
{
    ReplayOptions options = ReplayTestOptions(kToolOilBrush, 0.3f);
    // The background is set to 0 before SetUp, so the blank cells copied below are what the final
    // undo must restore.
    options.background = 0;
    CStrokeReplay replay(options);
    ASSERT_EQ(replay.SetUp(), kResOk);
    const std::vector<PaintCell> blank = CopyCells(replay.GetCells());
    ASSERT_EQ(replay.Run(Recording()), kResOk);
    const std::vector<PaintCell> oil = CopyCells(replay.GetCells());

    // The eraser replaces the oil brush on the same canvas. Running the same recording again makes
    // the eraser pass over exactly where the oil went.
    ASSERT_EQ(replay.ReplaceTool(MakeReplayTool(kToolEraser)), kResOk);
    ASSERT_EQ(replay.Run(Recording()), kResOk);
    const std::vector<PaintCell> erased = CopyCells(replay.GetCells());
    // painted counts cells where the oil left a nonzero alpha. thinner and clearer count the cells
    // where the eraser lowered the thickness and the alpha.
    int64_t thinner = 0, clearer = 0, painted = 0;
    for (size_t i = 0; i < oil.size(); ++i) {
        // In every cell, the eraser may lower the thickness and alpha but never raise them. It
        // leaves the low 24 colour bits unchanged.
        ASSERT_LE(erased[i].thickness, oil[i].thickness) << i;
        ASSERT_LE(erased[i].colour >> 24, oil[i].colour >> 24) << i;
        ASSERT_EQ(erased[i].colour & 0xFFFFFFu, oil[i].colour & 0xFFFFFFu) << "no colour is laid";
        painted += (oil[i].colour >> 24) != 0;
        thinner += erased[i].thickness < oil[i].thickness;
        clearer += (erased[i].colour >> 24) < (oil[i].colour >> 24);
    }
    EXPECT_GT(thinner, painted / 2) << "the same strokes scrape most of the paint";
    EXPECT_GT(clearer, 1000);

    int32_t steps = 0;
    ASSERT_EQ(replay.UndoAll(&steps), kResOk);
    // Four steps: the two oil strokes and the two eraser strokes. Undoing all of them must bring
    // back the blank cells.
    EXPECT_EQ(steps, 4);
    const std::vector<PaintCell> undone = CopyCells(replay.GetCells());
    for (size_t i = 0; i < blank.size(); ++i)
        ASSERT_TRUE(SameCells(blank[i], undone[i])) << i;
}

// A pencil that notes its tool flag at the start of every stroke.
class CFlagNotingPencil : public CPencilNew {
public:
    // The vector is owned by the caller and must outlive the pencil. In the test below, flags is
    // declared before the replay that owns the pencil, so it is destroyed after the replay.
    explicit CFlagNotingPencil(std::vector<uint32_t>* flags) : m_flags(flags) {}
    tResult BeginStroke(CCanvas& canvas, const StrokeContext& context, const CPenSample& sample) override
    {
        // The flag is noted before the base BeginStroke runs, so it is the value the stroke starts
        // with.
        m_flags->push_back(GetToolFlag());
        return CPencilNew::BeginStroke(canvas, context, sample);
    }

private:
    std::vector<uint32_t>* m_flags;
};

TEST_F(DryToolReplayOverPaintTest, EveryPencilStrokeStartsWithTheToolFlagCleared)
{
    std::vector<uint32_t> flags;
    auto pencil = std::make_unique<CFlagNotingPencil>(&flags);
    pencil->Invalidate();
    // The flag is set to 1 before the replay takes the pencil. Expecting {0, 0} then shows it is
    // cleared before each of the two strokes begins.
    pencil->SetToolFlag(1);
    CStrokeReplay replay(ReplayTestOptions(kToolPencil, 0.5f), std::move(pencil));
    ASSERT_EQ(replay.SetUp(), kResOk);
    ASSERT_EQ(replay.Run(Recording()), kResOk);
    EXPECT_EQ(flags, (std::vector<uint32_t>{0, 0}));
}

}  // namespace
