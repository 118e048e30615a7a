#pragma once

#include <cstdint>

#include "paint/engine/PaintCell.h"
#include "paint/tools/CToolBase.h"
#include "paint/tools/SweptSpanCells.h"

struct GammaTables;


// The fast kernels of the dry tools' dab painters: each paints a run of cells of one span as the
// tool's PaintCell paints them one by one, four cells at a time, and leaves the cells of edge
// weight 0 and those past `count` as they are. The tool looks its nib profile up first (the
// kernels' nibValues) and shapes it at a stroke's ends; the kernels take it from there.

// What every dry kernel takes for a run: the pressure and the paper grain's bounds of the working
// nib, and their steps to the loaded nib's.
struct DryRunTerms {
    float pressure = 0.0f;
    float pressureStep = 0.0f;
    int32_t grainLow = 0;
    int32_t grainLowStep = 0;
    int32_t grainHigh = 0;
    int32_t grainHighStep = 0;
};

struct PencilRunTerms {
    DryRunTerms run;
    // The paint colour, whose alpha is the lead's strength, and the dab's shine and extra byte.
    uint32_t colour = 0;
    uint32_t shine = 0;
    uint32_t extra = 0;
    double grainResponse = 0.0;
    double bluntness = 0.0;
    // A lead of the smallest size lays its alpha times `smallLead`.
    bool small = false;
    double smallLead = 1.0;
};

struct ChalkRunTerms {
    DryRunTerms run;
    uint32_t colour = 0;
    double paintValue = 0.0;
    // The tool's random state, which each laid dab advances, in the cells' order.
    uint32_t* randomState = nullptr;
};

struct EraserRunTerms {
    DryRunTerms run;
};

struct CrayonRunTerms {
    DryRunTerms run;
    double softness = 0.5;
};

struct PenRunTerms {
    DryRunTerms run;
    const GammaTables* gamma = nullptr;
    double inkFlow = 0.5;
    double paintValue = 0.0;
    // A nib narrower than it is drawn lays its ink times `narrowShare`.
    bool narrow = false;
    double narrowShare = 1.0;
};

// The sweep's paint table of the working and the loaded nib row (kNibTableChannels floats an
// entry) and the first nib table, for the lookups of the nib's paint.
struct NibPaintTables {
    const float* nib = nullptr;
    const float (*working)[kNibTableChannels] = nullptr;
    const float (*loaded)[kNibTableChannels] = nullptr;
};

// CToolBase::SampleNibPaint at the cells of a run, as the channels the dab painters read: the
// paint's colour, shine and extra byte, and the first nib table's value. A cell whose lookup finds
// no coverage is marked `uncovered`: its paint is the rows' plain mean, which SampleNibPaint gives.
struct NibPaints {
    alignas(16) uint32_t colour[SweptCells::kMost];
    alignas(16) int32_t shine[SweptCells::kMost];
    alignas(16) int32_t extra[SweptCells::kMost];
    alignas(16) float value[SweptCells::kMost];
    uint8_t uncovered[SweptCells::kMost];
};

struct DryDabKernels {
    // CToolBase::SampleNibValue of `table` at positions[i] (1 - positions[i] where `turned`) for
    // nib widths[i], i < count. Three more floats past the table's 120 entries are readable (a
    // tool's first nib table is followed by its second); they never count.
    void (*nibValues)(const float* table, const float* positions, bool turned, const float* widths, int32_t count,
                      float* values);
    // The nib's paint at the cells of a run, across the nib mirrored where `turned`.
    void (*nibPaints)(const NibPaintTables& tables, const SweptCells& swept, bool turned, int32_t count,
                      NibPaints* paints);
    // ShapeLeadProfile of profiles[i] for the segment `phase`, in place where the kernel can
    // tell the exact value; exact[i] is 1 where ShapeLeadProfile must work it out.
    void (*leadFades)(int32_t phase, const SweptCells& swept, int32_t count, float* profiles, uint8_t* exact);
    // The dab painters with the shaped nib profile of each cell.
    void (*pencil)(const PencilRunTerms& terms, const float* profiles, PaintCell* cells, const uint32_t* grain,
                   const SweptCells& swept, int32_t count);
    void (*chalk)(const ChalkRunTerms& terms, const float* profiles, PaintCell* cells, const uint32_t* grain,
                  const SweptCells& swept, int32_t count);
    // The eraser with the nib's profile at each cell for the segment `phase`; the cells it
    // leaves to the plain painter are marked in `deferred`.
    void (*eraser)(const EraserRunTerms& terms, int32_t phase, const float* profiles, PaintCell* cells,
                   const SweptCells& swept, int32_t count, uint8_t* deferred);
    // The crayon and the pen with their nib's paint at each cell.
    void (*crayon)(const CrayonRunTerms& terms, const NibPaints& wax, const float* profiles, PaintCell* cells,
                   const uint32_t* grain, const SweptCells& swept, int32_t count);
    void (*pen)(const PenRunTerms& terms, const NibPaints& ink, const float* profiles, PaintCell* cells,
                const uint32_t* grain, const SweptCells& swept, int32_t count);
};

// The kernels of a fast nib kernel: SSE2 for kTabled, AVX2 for kWide.
const DryDabKernels& GetDryDabKernels(NibKernel kernel);
// The AVX2 kernels, for a processor that runs them.
const DryDabKernels& WideDryDabKernels();
