// Compiled for AVX2 (the build gives this file its own flags); only called on a processor that
// runs it.
#include "paint/engine/RenderLaneKernels.h"

#if defined(__AVX2__)

#include "paint/engine/RenderLaneBodies.h"

const RenderLaneKernels& WideRenderLaneKernels() { return kRenderLaneKernels; }

#endif
