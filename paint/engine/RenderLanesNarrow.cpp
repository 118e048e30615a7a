// The renderer's lane kernels in SSE2's four lanes.
#include "paint/engine/RenderLaneBodies.h"

const RenderLaneKernels& NarrowRenderLaneKernels() { return kRenderLaneKernels; }
