/*
 * Support for the tool tests: the list of fast nib kernels, a probe tool and a canvas fixture.
 * CProbeTool takes its width, spacing and flag answers from public fields a test can set. Its
 * overrides of PrepareNibUpdate, PickUpSample and PaintCell append to the public vectors, so a
 * test drives the stroke engine and then reads back what happened. ToolCanvasTest builds the
 * headless platform, canvas, navigators and StrokeContext in SetUp, and tears them down in
 * reverse.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "paint/engine/CCanvas.h"
#include "paint/engine/CPaintCellNav.h"
#include "paint/engine/CanvasTestSupport.h"
#include "paint/engine/StrokeContext.h"
#include "paint/tools/CToolBase.h"
#include "platform/Platform.h"
#include "platform/headless/Headless.h"
#include "toolkit/imaging/CImNav.h"

// The fast nib kernels this processor runs.
inline std::vector<NibKernel> FastNibKernels()
{
    // kTabled is listed on every processor; kWide is added only where RunsNibKernel reports that
    // it runs.
    std::vector<NibKernel> kernels{NibKernel::kTabled};
    if (RunsNibKernel(NibKernel::kWide))
        kernels.push_back(NibKernel::kWide);
    return kernels;
}

// A tool with settable constants that records what the stroke engine asks of it: every cell a
// sweep hands to PaintCell, every sweep (PrepareNibUpdate runs once before each), and every
// pick-up sample.
class CProbeTool : public CToolBase {
public:
    struct PaintedCell {
        const Cell* cell = nullptr;
        uint32_t coverage = 0;
        CNibPlace place;
        float width = 0.0f;
        int32_t edge = 0;
        int32_t phase = 0;
    };
    struct Sweep {
        int32_t phase = 0;
        uint32_t toolFlag = 0;
        float loadedPressure = 0.0f;
        tCFPoint perpendicular;
        tCFPoint position;
    };

    explicit CProbeTool(uint32_t id = 4901) { m_id = id; }

    float GetMinNibWidth() const override { return minWidth; }
    float GetMaxNibWidth() const override { return maxWidth; }
    // Spacing grows linearly with width. With the defaults, a nib 8 wide gives 8 * 0.25 + 1 = 3.
    float GetDabSpacing(float nibWidth) const override { return nibWidth * spacingFactor + spacingBase; }
    uint32_t PaintsWhileStill() const override { return whileStill; }
    uint32_t PicksUpPaint() const override { return picksUp; }
    uint32_t TapersStrokeEnd() const override { return tapers; }

    using CToolBase::PaintFirstSegment;
    using CToolBase::PaintLastSegment;
    using CToolBase::PaintNextSegment;
    using CToolBase::PaintSweep;
    using CToolBase::PaintSweepCells;
    using CToolBase::PickUpPaint;
    using CToolBase::SmoothNibPaint;

    // Working and Loaded return non-const references, so a test can set up either nib row directly
    // before calling a protected step.
    CNibRow& Working() { return m_currentNib; }
    CNibRow& Loaded() { return m_loadedNib; }
    float* NibTable(int32_t which) { return m_nibTable[which]; }
    uint32_t Changed() const { return m_changed; }
    float StrokeLength() const { return m_strokeLength; }
    uint32_t SegmentCount() const { return m_segmentCount; }
    float PeakPressure() const { return m_peakPressure; }
    int32_t Phase() const { return m_segmentPhase; }
    const tCArray<CStrokeSample>& Pending() const { return m_pendingSamples; }
    const CStrokeSample& LastSample() const { return m_lastSample; }
    // SetPhase lets a test start a segment at a chosen phase; each recorded sweep and cell carries
    // the phase current when it was made.
    void SetPhase(int32_t phase) { m_segmentPhase = phase; }

    float minWidth = 2.0f;
    float maxWidth = 8.0f;
    float spacingFactor = 0.25f;
    float spacingBase = 1.0f;
    uint32_t whileStill = 0;
    uint32_t picksUp = 0;
    uint32_t tapers = 0;
    // applied counts ApplySettings calls, and extraReads counts ReadExtraSettings calls.
    int32_t applied = 0;
    int32_t extraReads = 0;
    std::vector<PaintedCell> painted;
    std::vector<Sweep> sweeps;
    std::vector<int32_t> pickedUp;
    // The canvas paint each pick-up was given; 0x12345678 with 1, 2, 3, 4 off the canvas.
    std::vector<Cell> pickedCells;

protected:
    void ApplySettings() override { ++applied; }
    tResult ReadExtraSettings(tCStream* stream) override
    {
        ++extraReads;
        uint32_t value = 0;
        // Consumes one 32-bit value and hands back the stream's result, so a test stream must hold
        // that value for reading to go on.
        return stream->ReadU32(&value);
    }
    void PrepareNibUpdate() override
    {
        // The loaded nib's pressure, perpendicular and position are copied as they stand just
        // before the sweep begins.
        sweeps.push_back({m_segmentPhase, m_toolFlag, m_loadedNib.position.pressure, m_loadedNib.perpendicular,
                          m_loadedNib.Position()});
    }
    void PickUpSample(const Cell* cell, Cell*, int32_t index) override
    {
        pickedUp.push_back(index);
        pickedCells.push_back(cell ? *cell : Cell{0x12345678u, 1, 2, 3, 4});
    }
    void PaintCell(Cell* cell, uint32_t coverage, const CNibPlace& place, float width, int32_t edge) override
    {
        painted.push_back({cell, coverage, place, width, edge, m_segmentPhase});
        // Each painted cell gets an opaque colour holding its 1-based paint order; the third cell
        // painted becomes 0xFF000003. A later pick-up can then tell which paint it read.
        cell->colour = 0xFF000000u | uint32_t(painted.size());
    }
};

// A canvas of one layer on the headless platform, with a flat grain of 200 and the stroke
// context over it; the virtual clock can be moved.
class ToolCanvasTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(w32::StartPlatform(w32::tBackendKind::kHeadless));
        canvas = std::make_unique<CCanvas>();
        ASSERT_EQ(canvas->Initialise(), kResOk);
        ASSERT_EQ(canvas->SetCanvasSize(64, 48), kResOk);
        ASSERT_EQ(canvas->SetZoom(1.0f, 0), kResOk);
        ASSERT_EQ(canvas->InsertNewLayer(0), kResOk);
        auto* paper = new CImage8(8, 8);
        CImNav8(paper).Fill(200);
        canvas->GetLayer(0)->SetGrainImage(paper);
        cells = std::make_unique<CPaintCellNav>(canvas->GetLayer(0)->GetCellMap());
        grain = std::make_unique<CImNav8>(canvas->GetGrainImageFor(0));
        // The context is built from the two navigators, which SetUp makes first.
        context = MakeStrokeContext(cells.get(), grain.get(), *canvas->GetLayer(0));
    }
    void TearDown() override
    {
        // The navigators are dropped before the canvas whose layer they read, and the platform
        // stops last.
        grain.reset();
        cells.reset();
        canvas.reset();
        w32::StopPlatform();
    }

    // flag goes into the sample's pen field and defaults to 1.
    static CPenSample Pen(float x, float y, float pressure, int32_t flag = 1)
    {
        CPenSample pen;
        pen.x = x;
        pen.y = y;
        pen.pressure = pressure;
        pen.pen = flag;
        return pen;
    }
    // Moves the headless virtual clock forward; no real time passes.
    void Wait(uint32_t milliseconds) { w32::headless::AdvanceClock(milliseconds); }

    std::unique_ptr<CCanvas> canvas;
    std::unique_ptr<CPaintCellNav> cells;
    std::unique_ptr<CImNav8> grain;
    StrokeContext context;
};
