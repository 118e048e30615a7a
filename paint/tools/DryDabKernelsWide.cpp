// Compiled for AVX2 (the build gives this file its own flags); only called on a processor that
// runs it.
#include "paint/tools/DryDabKernels.h"

#if defined(__AVX2__)

#include "paint/tools/DryDabKernelBodies.h"

namespace {

void WideNibValues(const float* table, const float* positions, bool turned, const float* widths, int32_t count,
                  float* values)
{
    NibValuesBody(table, positions, turned, widths, count, values);
}

void WideLeadFades(int32_t phase, const SweptCells& swept, int32_t count, float* profiles, uint8_t* exact)
{
    LeadFadesBody(phase, swept, count, profiles, exact);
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

void WideEraser(const EraserRunTerms& terms, int32_t phase, const float* profiles, PaintCell* cells,
                const SweptCells& swept, int32_t count, uint8_t* deferred)
{
    EraserBody(terms, phase, profiles, cells, swept, count, deferred);
}

void WideNibPaints(const NibPaintTables& tables, const SweptCells& swept, bool turned, int32_t count,
                 NibPaints* paints)
{
    NibPaintsBody(tables, swept, turned, count, paints);
}

void WideCrayon(const CrayonRunTerms& terms, const NibPaints& wax, const float* profiles, PaintCell* cells,
                const uint32_t* grain, const SweptCells& swept, int32_t count)
{
    CrayonBody(terms, wax, profiles, cells, grain, swept, count);
}

void WidePen(const PenRunTerms& terms, const NibPaints& ink, const float* profiles, PaintCell* cells,
             const uint32_t* grain, const SweptCells& swept, int32_t count)
{
    PenBody(terms, ink, profiles, cells, grain, swept, count);
}

constexpr DryDabKernels kWideDryKernels{WideNibValues, WideNibPaints, WideLeadFades, WidePencil, WideChalk, WideEraser, WideCrayon, WidePen};

}  // namespace

const DryDabKernels& WideDryDabKernels() { return kWideDryKernels; }

#endif
