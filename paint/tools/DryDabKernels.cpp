/*
 * Picks the AVX2 kernel table for kWide, else this SSE2 build's table.
 */
#include "paint/tools/DryDabKernels.h"

#if defined(__SSE2__)

#include "paint/tools/DryDabKernelBodies.h"

const DryDabKernels& GetDryDabKernels(NibKernel kernel)
{
    return kernel == NibKernel::kWide ? WideDryDabKernels() : kLaneKernels;
}

#endif
