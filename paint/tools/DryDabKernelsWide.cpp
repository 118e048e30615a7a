// Compiled for AVX2 (the build gives this file its own flags); only called on a processor that
// runs it.
#include "paint/tools/DryDabKernels.h"

#if defined(__AVX2__)

#include "paint/tools/DryDabKernelBodies.h"

const DryDabKernels& WideDryDabKernels() { return kLaneKernels; }

#endif
