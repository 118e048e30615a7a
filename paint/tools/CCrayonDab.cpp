/*
 * Paints the crayon's dab into a single cell, and on SSE2 builds hands a whole run of swept cells
 * to the shared dry-dab kernel, with the same pressure and softness terms.
 */
#include <algorithm>

#include "paint/engine/SafeConvert.h"
#include "paint/tools/CCrayonNew.h"
#include "paint/tools/DryDabKernels.h"
#include "paint/tools/DryDabSupport.h"
#include "paint/tools/SweptSpanCells.h"

// The crayon's dab painter: the wax from the nib settles on the grain's peaks, never more opaque
// than its softness allows; the cell beneath dries by the dab's strength and thins under pressure.

namespace {

constexpr double kCrayonFlatDepth = -0.05;

}  // namespace

void CCrayonNew::PaintCell(Cell* cell, uint32_t grain, const CNibPlace& place, float width, int32_t edgeWeight)
{
    // m_toolFlag mirrors the nib across the stroke.
    const float across = m_toolFlag ? 1.0f - place.across : place.across;
    Cell wax{};
    float profile = 0.0f;
    SampleNibPaint(&wax, &profile, place.along, across, width);
    const double a = ShapeLeadProfile(m_segmentPhase, profile, place.along, place.across);
    // On a 16-bit scale: strength >> 8 is the 0..255 dab strength.
    const int32_t strength = RoundEvenToInt32(double(AlphaOf(wax.colour)) * edgeWeight * a);

    const GrainRange range = LinearGrainRange(m_currentNib, m_loadedNib, place.along);
    // An empty grain range keeps this flat depth, which also avoids a division by zero.
    double depth = kCrayonFlatDepth;
    if (range.high > range.low) {
        const int32_t g = std::min(std::max(int32_t(grain), range.low), range.high);
        // Depth falls from 0.95 at range.low to -0.05 at range.high; with low 100, high 200 and
        // grain 150 it is 0.45.
        depth = 0.95 - double(g - range.low) / double(range.high - range.low);
    }
    const double p = PressureAlong(m_currentNib, m_loadedNib, place.along);
    const double q = p * p;

    // A dab strength of 128 halves the wetness: 1000 becomes 500.
    cell->wetness = uint16_t(cell->wetness - ((cell->wetness * (strength >> 8)) >> 8));
    const double pressed = std::min(0.8 * q * a, 1.0);
    const double r = (1.0 - m_softness) * 0.2 + 0.2 * q;
    const double f = std::max(r - (depth - pressed), 0.0);
    const double y = q * (strength >> 8);
    const double most = 25.0 * m_softness + 230.0;
    // At softness 0, q 1 and a 1 on a grain peak, pressed is 0.8, r is 0.4 and f is 1.25, so with
    // a dab strength of 200 the result of 625 is capped at 230.
    const int32_t alpha = std::clamp(RoundEvenToInt32(std::min(f * y / r, most)), 0, 255);
    if (alpha != 0)
        LayDab(cell, WithAlpha(wax.colour, uint32_t(alpha)), wax.shine, wax.extra);
    const int32_t thinned = RoundEvenToInt32(cell->thickness * pressed);
    // pressed is the share taken away: 0.8 leaves 200 of a thickness of 1000.
    cell->thickness = uint16_t(std::max(cell->thickness - thinned, 0));
}

#if defined(__SSE2__)

void CCrayonNew::PaintCellRun(Cell* cells, const uint32_t* coverage, const SweptCells& swept, int32_t count)
{
    // LeadPaints fills in the wax and the profile of each of the count swept cells before the
    // kernel lays them.
    const DryDabKernels& kernels = GetDryDabKernels(GetNibKernel());
    NibPaints wax;
    float profiles[SweptCells::kMost];
    LeadPaints(*this, kernels, {m_nibTable[0], WorkingPaintTable(), LoadedPaintTable()}, m_toolFlag, m_segmentPhase,
               swept, count, &wax, profiles);
    CrayonRunTerms terms;
    terms.run = MakeDryRunTerms(m_currentNib, m_loadedNib);
    terms.softness = m_softness;
    kernels.crayon(terms, wax, profiles, cells, coverage, swept, count);
}

#endif
