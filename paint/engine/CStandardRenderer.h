#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "paint/engine/CLight.h"
#include "paint/engine/CRenderer.h"
#include "toolkit/core/ResultCodes.h"
#include "toolkit/core/tCArray.h"
#include "toolkit/imaging/CImage.h"

class CCanvas;
class CImage8;

struct SurfaceNormal {
    float x = 0.0f;
    float y = 0.0f;
    float z = -1.0f;
};

// How steep a difference of heights looks: the larger, the flatter the relief.
inline constexpr double kReliefScale = 112680.0;
inline constexpr double kReliefScaleSquared = kReliefScale * kReliefScale;

// The normal of the paint's relief from the height differences dx (left minus right) and dy
// (above minus below): (dx, dy, -kReliefScale) normalised, or (0, 0, -1) where both are 0.
SurfaceNormal ComputeSurfaceNormal(double dx, double dy);

// Which code lights a row: the plain per-cell formulas (ShadeCell, ComputeSurfaceNormal,
// LinearLightOver cell by cell), or the row kernels that compute the same pixels faster, in SSE2
// (kRows) or with AVX2's wider vectors where the processor has them (kWide).
enum class RenderKernel : uint32_t { kReference, kRows, kWide };

// Whether this processor runs `kernel`: kWide needs AVX2.
bool RunsRenderKernel(RenderKernel kernel);
// The fastest kernel this processor runs, which a renderer takes when it is made.
RenderKernel FastestRenderKernel();

// Lights the paint of a canvas from its thickness: the layers' paint and paper grain make a
// height field, each cell gets a normal from its neighbours' heights, and the composited colour
// is lit by the light list with a diffuse term and a highlight that follows the cell's shine.
// All colour mixing is in linear light (GammaTables.h).
class CStandardRenderer : public CRenderer {
public:
    CStandardRenderer();
    ~CStandardRenderer() override;
    CStandardRenderer(const CStandardRenderer&) = delete;
    CStandardRenderer& operator=(const CStandardRenderer&) = delete;

    // The two default lights, then the held image: the application's pooled 8-bit image
    // resource 10, which the renderer keeps without reading it. 5 when the list cannot grow.
    virtual tResult ResetLights();

    // Renders the canvas's paint into `target`, which must be the canvas's size (6 otherwise).
    // `whole` renders every cell; 0 only the canvas's dirty rows and per-row spans. Layer index
    // -1 composites every visible layer of opacity above 0 over the checkerboard, -2 the same
    // over transparency; an index of 0 or more renders that layer alone over transparency.
    // Layers of another size than the canvas take no part. Suspended: draws nothing, answers 0.
    virtual tResult RenderLayers(CImage* target, CCanvas* canvas, int32_t whole, int32_t layerIndex);

    // The lit colour of a cell of colour `colour` (alpha 0 gives 0) and shine 0..255 whose
    // surface has the normal `normal`, under the light list.
    uint32_t ShadeCell(const SurfaceNormal& normal, uint32_t colour, int32_t shine) const;

    void SetSuspended(uint32_t suspended) { m_suspended = suspended; }
    uint32_t IsSuspended() const { return m_suspended; }
    uint32_t GetId() const { return m_id; }
    const tCArray<CLight>& GetLights() const { return m_lights; }
    // Appends a light to the list (tests and the preview set up their own lights).
    tResult AddLight(const CLight& light) { return m_lights.Add(light); }
    CImage8* GetHeldImage() const { return m_heldImage; }

    // The bytes of the rows the renderer works in for a canvas this wide: one thread's, which a
    // render needs; the rows of further threads are taken only where memory allows.
    static uint64_t WorkRowBytes(int32_t width);

    void SetKernel(RenderKernel kernel) { m_kernel = kernel; }
    RenderKernel GetKernel() const { return m_kernel; }
    // Renders of this many cells or more share their rows among the machine's processors.
    void SetParallelCells(int64_t cells) { m_parallelCells = cells; }

private:
    // Three rows of paint heights, three of grain heights and one of shine entries a thread.
    static constexpr int32_t kWorkRowsPerThread = 7;

    // Work rows for up to *threads threads of a render as wide, kept from render to render;
    // *threads becomes the number that could be had, 5 when not even one.
    tResult FitWorkRows(int32_t width, int32_t* threads);
    void ReleaseHeldImage();

    uint32_t m_id = 0xFFFFFFFFu;
    uint32_t m_suspended = 0;
    tCArray<CLight> m_lights;
    uint32_t m_ownsHeldImage = 1;
    CImage8* m_heldImage = nullptr;
    std::vector<std::unique_ptr<int32_t[]>> m_workRows;
    int32_t m_workWidth = 0;
    RenderKernel m_kernel = FastestRenderKernel();
    int64_t m_parallelCells = int64_t(1) << 20;
};
