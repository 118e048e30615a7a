// A painting tool that counts, for the benchmarks' figures, the cells its sweeps hand to PaintCell
// and the segments it paints (one a nib position, and the closing one), with the benchmarks' nib
// kernel.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "paint/tools/CToolBase.h"
#include "paint/tools/SweptSpanCells.h"

// The nib kernel the stroke benchmarks' tools take: the fastest this processor runs, or the one
// $KOSTREL_BENCH_KERNEL names (sse2, or plain for the plain painters).
inline NibKernel BenchNibKernel()
{
    const char* name = std::getenv("KOSTREL_BENCH_KERNEL");
    if (name && std::strcmp(name, "sse2") == 0)
        return NibKernel::kTabled;
    if (name && std::strcmp(name, "plain") == 0)
        return NibKernel::kReference;
    return FastestNibKernel();
}

template <typename Tool>
class CCountingTool : public Tool {
public:
    CCountingTool() { this->SetNibKernel(BenchNibKernel()); }

    int64_t cells = 0;
    int64_t segments = 0;

protected:
    using Cell = typename Tool::Cell;
    void PaintCell(Cell* cell, uint32_t grain, const CNibPlace& place, float width, int32_t edgeWeight) override
    {
        cells += m_inRun ? 0 : 1;
        Tool::PaintCell(cell, grain, place, width, edgeWeight);
    }
    // A run's cells are counted here, whether the tool paints them itself or hands them to
    // PaintCell.
    void PaintCellRun(Cell* run, const uint32_t* coverage, const SweptCells& swept, int32_t count) override
    {
        for (int32_t i = 0; i < count; ++i)
            cells += swept.edge[i] != 0 ? 1 : 0;
        m_inRun = true;
        Tool::PaintCellRun(run, coverage, swept, count);
        m_inRun = false;
    }
    tResult PaintFirstSegment(CCanvas& canvas, const StrokeContext& context, CCellRect* rect) override
    {
        ++segments;
        return Tool::PaintFirstSegment(canvas, context, rect);
    }
    tResult PaintNextSegment(CCanvas& canvas, const StrokeContext& context, CCellRect* rect) override
    {
        ++segments;
        return Tool::PaintNextSegment(canvas, context, rect);
    }
    tResult PaintLastSegment(CCanvas& canvas, const StrokeContext& context, CCellRect* rect) override
    {
        ++segments;
        return Tool::PaintLastSegment(canvas, context, rect);
    }

private:
    bool m_inRun = false;
};
