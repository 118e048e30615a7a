// Compiled for AVX2 (the build gives this file its own flags); only called on a processor that
// runs it.
#include "paint/tools/DryDabKernels.h"

#if defined(__AVX2__)

#include "paint/tools/DryDabKernelBodies.h"

namespace {

void WideNibValues(const float* table, const float* positions, const float* widths, int32_t count, float* values)
{
    NibValuesBody(table, positions, widths, count, values);
}

void WideFadeDecisions(int32_t phase, bool eraser, const SweptCells& swept, int32_t count, uint8_t* decisions)
{
    FadeDecisionsBody(phase, eraser, swept, count, decisions);
}

void WidePencil(const PencilRunTerms& terms, const float* profiles, PaintCell* cells, const uint32_t* grain,
                const SweptCells& swept, int32_t count)
{
    PencilBody(terms, profiles, cells, grain, swept, count);
}

void WideChalk(const ChalkRunTerms& terms, const float* profiles, PaintCell* cells, const uint32_t* grain,
               const SweptCells& swept, int32_t count)
{
    ChalkBody(terms, profiles, cells, grain, swept, count);
}

void WideEraser(const EraserRunTerms& terms, const double* strengths, PaintCell* cells, const SweptCells& swept,
                int32_t count)
{
    EraserBody(terms, strengths, cells, swept, count);
}

constexpr DryDabKernels kWideDryKernels{WideNibValues, WideFadeDecisions, WidePencil, WideChalk, WideEraser};

}  // namespace

const DryDabKernels& WideDryDabKernels() { return kWideDryKernels; }

#endif
