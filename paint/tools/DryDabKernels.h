#pragma once

#include <cstdint>

#include "paint/engine/PaintCell.h"
#include "paint/tools/CToolBase.h"

struct SweptCells;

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

// How the fade of a stroke's end treats a cell: it must be worked out exactly, or it surely keeps
// the nib's profile, or surely clears it.
enum : uint8_t { kFadeExact, kFadeKeeps, kFadeClears };

struct DryDabKernels {
    // CToolBase::SampleNibValue of `table` at positions[i] for nib widths[i], i < count.
    void (*nibValues)(const float* table, const float* positions, const float* widths, int32_t count,
                      float* values);
    // How the fade of the segment `phase` treats each cell of a run (the eraser's fade, or that
    // of ShapeLeadProfile); a tap of the eraser is always worked out exactly.
    void (*fadeDecisions)(int32_t phase, bool eraser, const SweptCells& swept, int32_t count, uint8_t* decisions);
    // The dab painters with the shaped nib profile of each cell.
    void (*pencil)(const PencilRunTerms& terms, const float* profiles, PaintCell* cells, const uint32_t* grain,
                   const SweptCells& swept, int32_t count);
    void (*chalk)(const ChalkRunTerms& terms, const float* profiles, PaintCell* cells, const uint32_t* grain,
                  const SweptCells& swept, int32_t count);
    void (*eraser)(const EraserRunTerms& terms, const double* strengths, PaintCell* cells, const SweptCells& swept,
                   int32_t count);
};

// The kernels of a fast nib kernel: SSE2 for kTabled, AVX2 for kWide.
const DryDabKernels& GetDryDabKernels(NibKernel kernel);
// The AVX2 kernels, for a processor that runs them.
const DryDabKernels& WideDryDabKernels();
