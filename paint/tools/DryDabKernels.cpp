#include "paint/tools/DryDabKernels.h"

#if defined(__SSE2__)

#include "paint/tools/DryDabKernelBodies.h"

namespace {

void Sse2NibValues(const float* table, const float* positions, bool turned, const float* widths, int32_t count,
                  float* values)
{
    NibValuesBody(table, positions, turned, widths, count, values);
}

void Sse2LeadFades(int32_t phase, const SweptCells& swept, int32_t count, float* profiles, uint8_t* exact)
{
    LeadFadesBody(phase, swept, count, profiles, exact);
}

void Sse2Pencil(const PencilRunTerms& terms, const float* profiles, PaintCell* cells, const uint32_t* grain,
                const SweptCells& swept, int32_t count)
{
    PencilBody(terms, profiles, cells, grain, swept, count);
}

void Sse2Chalk(const ChalkRunTerms& terms, const float* profiles, PaintCell* cells, const uint32_t* grain,
               const SweptCells& swept, int32_t count)
{
    ChalkBody(terms, profiles, cells, grain, swept, count);
}

void Sse2Eraser(const EraserRunTerms& terms, int32_t phase, const float* profiles, PaintCell* cells,
                const SweptCells& swept, int32_t count, uint8_t* deferred)
{
    EraserBody(terms, phase, profiles, cells, swept, count, deferred);
}

void Sse2NibPaints(const NibPaintTables& tables, const SweptCells& swept, bool turned, int32_t count,
                 NibPaints* paints)
{
    NibPaintsBody(tables, swept, turned, count, paints);
}

void Sse2Crayon(const CrayonRunTerms& terms, const NibPaints& wax, const float* profiles, PaintCell* cells,
                const uint32_t* grain, const SweptCells& swept, int32_t count)
{
    CrayonBody(terms, wax, profiles, cells, grain, swept, count);
}

void Sse2Pen(const PenRunTerms& terms, const NibPaints& ink, const float* profiles, PaintCell* cells,
             const uint32_t* grain, const SweptCells& swept, int32_t count)
{
    PenBody(terms, ink, profiles, cells, grain, swept, count);
}

constexpr DryDabKernels kSse2DryKernels{Sse2NibValues, Sse2NibPaints, Sse2LeadFades, Sse2Pencil, Sse2Chalk, Sse2Eraser, Sse2Crayon, Sse2Pen};

}  // namespace

const DryDabKernels& GetDryDabKernels(NibKernel kernel)
{
    return kernel == NibKernel::kWide ? WideDryDabKernels() : kSse2DryKernels;
}

#endif
