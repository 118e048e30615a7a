/*
 * Shapes the lead's nib profile at a stroke's ends, interpolates grain and pressure along a
 * segment, and lays dabs for the dry tools' painters. LeadProfiles and LeadPaints first let the
 * fast kernels look the nib up. ShapeLeadProfiles then lets the kernels fade what they can and
 * sends the cells they flag to ShapeLeadProfile one at a time. MakeDryRunTerms gives the kernels
 * each segment's start values and their steps to the loaded nib.
 */
#include "paint/tools/DryDabSupport.h"

#include <algorithm>
#include <cmath>

#include "paint/engine/GammaTables.h"
#include "paint/engine/SafeConvert.h"
#include "paint/tools/CToolBase.h"
#include "paint/tools/DryDabKernels.h"
#include "paint/tools/SweptSpanCells.h"

namespace {

// A bell that is 1 at 0 and about 0.216 at ±0.5, so a nib's edge (across 0 or 1) keeps about a
// fifth of the fade.
double DryGauss(double x) { return std::exp(-(x * 3.5) * (x * 3.5) / 2.0); }

// The fade of a stroke's end is cut below `lo` and full from `hi` on.
constexpr double kEndLow = 0.0, kEndHigh = 0.3;
// A tap's blob is cut harder: its fade must pass 0.3 before any paint shows.
constexpr double kTapLow = 0.3, kTapHigh = 0.63;

}  // namespace

float ShapeLeadProfile(int32_t phase, float profile, float along, float across)
{
    const double u = along;
    const double sides = DryGauss(double(across) - 0.5);
    double e = 0.0;
    switch (phase) {
    case kPhaseFirst:
        // At the nib's middle (sides 1), u 0 gives DryGauss(1), about 0.002, so the profile is 0;
        // from u 0.9 on the clamp gives 0 and the fade is 1.
        e = sides * DryGauss(std::clamp(1.35 - 1.5 * u, 0.0, 1.0));
        break;
    case kPhaseClosing:
        e = sides * DryGauss(std::max(0.0, 1.5 * u - 0.35));
        break;
    case kPhaseCornerIn:
        e = sides * DryGauss(u);
        break;
    case kPhaseCornerOut:
        e = sides * DryGauss(1.0 - u);
        break;
    case kPhaseTap:
        e = DryGauss(u - 0.5) * sides;
        break;
    default:
        return profile;
    }
    const double lo = phase == kPhaseTap ? kTapLow : kEndLow;
    const double hi = phase == kPhaseTap ? kTapHigh : kEndHigh;
    // Between lo and hi the profile ramps linearly: an end fade of 0.15 keeps half of it.
    if (e <= lo)
        return 0.0f;
    if (e < hi)
        return float(profile * (e - lo) / (hi - lo));
    return profile;
}

GrainRange LinearGrainRange(const CNibRow& working, const CNibRow& loaded, float along)
{
    // Along 0.5 gives s 128, so a low bound going from 40 to 100 gives 40 + (60 * 128 >> 8) = 70.
    const int32_t s = RoundEvenToInt32(double(along) * 256.0);
    return {working.grainLow + (((loaded.grainLow - working.grainLow) * s) >> 8),
            working.grainHigh + (((loaded.grainHigh - working.grainHigh) * s) >> 8)};
}

void LayDab(PaintCell* cell, uint32_t colour, uint32_t shine, uint32_t extra)
{
    // The weights are taken from both alphas before the cell's colour is overwritten below, so
    // shine and extra mix by the old cell alpha.
    const OverWeights weights = GetOverWeights(AlphaOf(colour), AlphaOf(cell->colour));
    cell->colour = LinearLightOver(GetGammaTables(), colour, cell->colour);
    cell->shine = uint8_t(MixByOverWeights(cell->shine, shine, weights));
    cell->extra = uint8_t(MixByOverWeights(cell->extra, extra, weights));
}

namespace {

// ShapeLeadProfile of the run's profiles: in place by the kernels where they tell the exact fade.
void ShapeLeadProfiles(const DryDabKernels& kernels, int32_t phase, const SweptCells& swept, int32_t count,
                       float* profiles)
{
    if (phase == kPhaseFollowing)
        return;
    // Sized for SweptCells::kMost, so count must not exceed it.
    uint8_t exact[SweptCells::kMost];
    kernels.leadFades(phase, swept, count, profiles, exact);
    for (int32_t i = 0; i < count; ++i)
        if (exact[i])
            profiles[i] = ShapeLeadProfile(phase, profiles[i], swept.along[i], swept.across[i]);
}

}  // namespace

void LeadProfiles(const DryDabKernels& kernels, const float* table, uint32_t turned, int32_t phase,
                  const SweptCells& swept, int32_t count, float* profiles)
{
    kernels.nibValues(table, swept.across, turned != 0, swept.width, count, profiles);
    ShapeLeadProfiles(kernels, phase, swept, count, profiles);
}

void LeadPaints(const CToolBase& tool, const DryDabKernels& kernels, const NibPaintTables& tables, uint32_t turned,
                int32_t phase, const SweptCells& swept, int32_t count, NibPaints* paints, float* profiles)
{
    kernels.nibPaints(tables, swept, turned != 0, count, paints);
    for (int32_t i = 0; i < count; ++i) {
        if (!paints->uncovered[i])
            continue;
        PaintCell paint{};
        // Mirrored here to match the kernels' turned lookup, since SampleNibPaint takes the
        // position as given.
        const float across = turned ? 1.0f - swept.across[i] : swept.across[i];
        tool.SampleNibPaint(&paint, &paints->value[i], swept.along[i], across, swept.width[i]);
        paints->colour[i] = paint.colour;
        paints->shine[i] = paint.shine;
        paints->extra[i] = paint.extra;
    }
    // Whole lanes are copied, so profiles needs room for WholeLanes(count) floats.
    std::copy(paints->value, paints->value + WholeLanes(count), profiles);
    ShapeLeadProfiles(kernels, phase, swept, count, profiles);
}

DryRunTerms MakeDryRunTerms(const CNibRow& working, const CNibRow& loaded)
{
    DryRunTerms terms;
    terms.pressure = working.position.pressure;
    terms.pressureStep = loaded.position.pressure - working.position.pressure;
    terms.grainLow = working.grainLow;
    terms.grainLowStep = loaded.grainLow - working.grainLow;
    terms.grainHigh = working.grainHigh;
    terms.grainHighStep = loaded.grainHigh - working.grainHigh;
    return terms;
}
