#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "DryToolTestSupport.h"
#include "ToolTestSupport.h"
#include "paint/tools/CChalkNew.h"
#include "paint/tools/CEraserNew.h"
#include "paint/tools/CPencilNew.h"
#include "paint/tools/CToolBase.h"
#include "paint/tools/ToolMessages.h"
#include "paint/tools/DryDabKernels.h"
#include "paint/tools/DryDabSupport.h"
#include "paint/tools/SweptSpanCells.h"

#if defined(__SSE2__)

namespace {

bool SameFloat(float a, float b) { return std::memcmp(&a, &b, sizeof(float)) == 0; }

// A table like the chalk's parabola, whose ends dip a little below 0, with NaNs on either side
// that no lookup may count (the kernels may read three past the end).
struct GuardedTable {
    float values[124];
    GuardedTable()
    {
        values[0] = values[121] = values[122] = values[123] = std::numeric_limits<float>::quiet_NaN();
        for (int32_t i = 0; i < 120; ++i) {
            const float x = float(i - 60) / 60.0f * 0.95f;
            values[i + 1] = 0.9025f - x * x;
        }
    }
    const float* Row() const { return values + 1; }
};

TEST(DryDabKernelsTest, TheLookupsGiveTheBitsOfTheNibLookup)
{
    const GuardedTable table;
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::uniform_real_distribution<float> widths(0.5f, 200.0f);
    // The ends, both sides of the bound between averaging and interpolating (120 / 1.7), a
    // window past the nib's ends, no width at all, and random ones.
    std::vector<float> positions{0.0f, 1.0f, 0.5f, 0.0f, 1.0f, 0.25f, 0.999f, 0.001f};
    std::vector<float> nibWidths{120.0f, 120.0f, 70.588234f, 70.58825f, 2.0f, 0.0f, 3.0f, 1.0f};
    for (int32_t i = 0; i < 4000; ++i) {
        positions.push_back(unit(random));
        nibWidths.push_back(i % 3 == 0 ? widths(random) : i % 3 == 1 ? 60.0f + 20.0f * unit(random) : 8.0f);
    }
    // Stretches of small nibs, where every lookup of a run averages sums of unlike lengths.
    for (int32_t i = 0; i < 4000; ++i) {
        positions.push_back(unit(random));
        nibWidths.push_back(0.5f + 40.0f * unit(random) * unit(random));
    }
    for (NibKernel kernel : FastNibKernels())
        for (size_t at = 0; at < positions.size(); at += SweptCells::kMost) {
            const int32_t count = int32_t(std::min<size_t>(SweptCells::kMost - 3, positions.size() - at));
            float values[SweptCells::kMost];
            GetDryDabKernels(kernel).nibValues(table.Row(), &positions[at], false, &nibWidths[at], count, values);
            for (int32_t i = 0; i < count; ++i)
                ASSERT_TRUE(SameFloat(values[i],
                                      CToolBase::SampleNibValue(table.Row(), positions[at + i], nibWidths[at + i])))
                    << positions[at + i] << " " << nibWidths[at + i] << " " << int(kernel);
        }
}

// A run whose cells lie at random places along and across, for the fades.
SweptCells RandomPlaces(std::mt19937& random)
{
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    SweptCells cells;
    for (int32_t i = 0; i < SweptCells::kMost; ++i) {
        cells.along[i] = unit(random);
        cells.across[i] = unit(random);
        cells.width[i] = 10.0f;
        cells.edge[i] = 256;
    }
    return cells;
}

TEST(DryDabKernelsTest, TheLeadFadesGiveTheBitsOfTheExactFade)
{
    std::mt19937 random(13);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    int64_t cells = 0, exact = 0;
    for (NibKernel kernel : FastNibKernels())
        for (int32_t phase : {kPhaseFirst, kPhaseClosing, kPhaseCornerIn, kPhaseCornerOut, kPhaseTap})
            for (int32_t run = 0; run < 1000; ++run) {
                const SweptCells cells_ = RandomPlaces(random);
                float profiles[SweptCells::kMost];
                for (float& p : profiles)
                    p = unit(random) * 1.2f;
                float shaped[SweptCells::kMost];
                std::memcpy(shaped, profiles, sizeof(shaped));
                uint8_t marks[SweptCells::kMost];
                GetDryDabKernels(kernel).leadFades(phase, cells_, SweptCells::kMost, shaped, marks);
                for (int32_t i = 0; i < SweptCells::kMost; ++i) {
                    ++cells;
                    if (marks[i]) {
                        ++exact;
                        ASSERT_TRUE(SameFloat(shaped[i], profiles[i])) << "an undecided profile stays as it was";
                        continue;
                    }
                    ASSERT_TRUE(SameFloat(shaped[i], ShapeLeadProfile(phase, profiles[i], cells_.along[i],
                                                                      cells_.across[i])))
                        << phase << " " << profiles[i] << " " << cells_.along[i] << " " << cells_.across[i];
                }
            }
    EXPECT_LT(exact * 100, cells) << "hardly any cell needs the exact fade";
}

// Runs of places along the nib's middle in small steps across where the fade reaches its full
// strength (0.3 at a corner, 0.63 on a tap): the cells just short of it are scaled, not kept.
TEST(DryDabKernelsTest, TheLeadFadesKeepNoProfileShortOfTheFullFade)
{
    struct Edge {
        int32_t phase;
        double along;
    };
    const Edge edges[] = {{kPhaseCornerIn, std::sqrt(-2.0 * std::log(0.3)) / 3.5},
                          {kPhaseTap, 0.5 + std::sqrt(-2.0 * std::log(0.63)) / 3.5}};
    int32_t scaled = 0;
    for (NibKernel kernel : FastNibKernels())
        for (const Edge& edge : edges)
            for (double step : {3e-8, 2e-7, 1e-6, 1e-5}) {
                SweptCells places;
                float profiles[SweptCells::kMost], shaped[SweptCells::kMost];
                for (int32_t i = 0; i < SweptCells::kMost; ++i) {
                    places.along[i] = float(edge.along + (i - SweptCells::kMost / 2) * step);
                    places.across[i] = 0.5f;
                    places.width[i] = 10.0f;
                    places.edge[i] = 256;
                    profiles[i] = shaped[i] = 0.875f;
                }
                uint8_t marks[SweptCells::kMost];
                GetDryDabKernels(kernel).leadFades(edge.phase, places, SweptCells::kMost, shaped, marks);
                for (int32_t i = 0; i < SweptCells::kMost; ++i) {
                    const float exact = ShapeLeadProfile(edge.phase, profiles[i], places.along[i], places.across[i]);
                    scaled += exact < profiles[i] ? 1 : 0;
                    if (!marks[i]) {
                        ASSERT_TRUE(SameFloat(shaped[i], exact)) << edge.phase << " " << step << " " << i;
                    }
                }
            }
    EXPECT_GT(scaled, 0);
}

// A dry tool whose segment the test sets, painting a run of cells with its kernel or cell by cell.
template <typename Tool>
class CRunProbe : public CDryProbe<Tool> {
public:
    void SetSegment(int32_t phase, uint32_t turned, float working, float loaded, int32_t grainLow, int32_t grainHigh)
    {
        this->SetPhase(phase);
        this->SetToolFlag(turned);
        this->Working().position.pressure = working;
        this->Loaded().position.pressure = loaded;
        this->Working().grainLow = grainLow;
        this->Working().grainHigh = grainHigh;
        this->Loaded().grainLow = grainLow / 2;
        this->Loaded().grainHigh = std::min(grainHigh + 40, 255);
        this->SetRandomState(12345, 0);
    }
    void PaintPlain(PaintCell* cells, const uint32_t* coverage, const SweptCells& swept, int32_t count)
    {
        for (int32_t i = 0; i < count; ++i)
            if (swept.edge[i] != 0)
                this->PaintCell(&cells[i], coverage[i], {swept.along[i], swept.across[i]}, swept.width[i],
                                swept.edge[i]);
    }
    void PaintRun(PaintCell* cells, const uint32_t* coverage, const SweptCells& swept, int32_t count)
    {
        this->PaintCellRun(cells, coverage, swept, count);
    }
    std::pair<uint32_t, uint32_t> RandomState() const { return {this->m_strokeSeed[0], this->m_strokeSeed[1]}; }
};

// `plain` cell by cell and `fast` with `kernel` each paint the run over a copy of `cells`: the
// plain painter's cells into `painted`, and whether the kernel's are the same.
template <typename Tool>
bool PaintBothWays(NibKernel kernel, CRunProbe<Tool>& plain, CRunProbe<Tool>& fast, const PaintCell* cells,
                   const uint32_t* coverage, const SweptCells& swept, int32_t count, PaintCell* painted)
{
    plain.SetNibKernel(NibKernel::kReference);
    fast.SetNibKernel(kernel);
    PaintCell fastCells[SweptCells::kMost];
    std::memcpy(painted, cells, sizeof(fastCells));
    std::memcpy(fastCells, cells, sizeof(fastCells));
    plain.PaintPlain(painted, coverage, swept, count);
    fast.PaintRun(fastCells, coverage, swept, count);
    return std::memcmp(painted, fastCells, sizeof(fastCells)) == 0;
}

// Random runs of random cells at every segment phase, a tap among them, painted by each fast
// kernel and cell by cell: the same cells, and the same random state after.
template <typename Tool>
void CheckRunsAgainstPlainCells(bool chisel, float size)
{
    std::mt19937 random(17);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::uniform_int_distribution<uint32_t> word(0, 0xFFFFFFFFu);
    for (NibKernel kernel : FastNibKernels())
        for (int32_t phase : {kPhaseFollowing, kPhaseFirst, kPhaseClosing, kPhaseCornerIn, kPhaseCornerOut, kPhaseTap})
            for (int32_t run = 0; run < 300; ++run) {
                CRunProbe<Tool> plain, fast;
                const float working = float(run % 7) / 6.0f;
                for (CRunProbe<Tool>* tool : {&plain, &fast}) {
                    // A translucent colour and a value other than 0.
                    tool->services.colour = 0xC0336699u;
                    tool->SetSize(size);
                    if (chisel)
                        tool->SetProperty(kPropertyBluntness, 1.0f);
                    tool->Invalidate();
                    tool->SetSegment(phase, uint32_t(run % 2), working, 0.8f, run % 50,
                                     run % 3 == 0 ? run % 50 : 120 + run % 100);
                }
                const int32_t count = 1 + int32_t(word(random) % SweptCells::kMost);
                SweptCells swept;
                uint32_t coverage[SweptCells::kMost] = {};
                PaintCell cells[SweptCells::kMost];
                const float nib = 1.0f + unit(random) * (run % 2 ? 150.0f : 12.0f);
                for (int32_t i = 0; i < SweptCells::kMost; ++i) {
                    swept.along[i] = i % 9 == 0 ? 0.0f : unit(random);
                    swept.across[i] = i % 11 == 0 ? 1.0f : unit(random);
                    swept.width[i] = nib + unit(random);
                    swept.edge[i] = i % 5 == 0 ? 0 : int32_t(word(random) % 257);
                    if (i < count)
                        coverage[i] = word(random) % 256;
                    const uint32_t bits = word(random);
                    const uint32_t opaque = bits % 7 == 1 ? 0xFF000000u : 0u;
                    cells[i] = {bits % 3 == 0 ? 0u : word(random) | opaque,
                                uint16_t(bits % 5 == 0 ? 0 : word(random) % 2000),
                                uint16_t(word(random)), uint8_t(bits >> 8), uint8_t(bits >> 16)};
                }
                PaintCell painted[SweptCells::kMost];
                ASSERT_TRUE(PaintBothWays(kernel, plain, fast, cells, coverage, swept, count, painted))
                    << "kernel " << int(kernel) << " phase " << phase << " run " << run;
                ASSERT_EQ(plain.RandomState(), fast.RandomState());
            }
}

TEST(DryDabKernelsTest, ThePencilsRunsPaintThePlainCells)
{
    CheckRunsAgainstPlainCells<CPencilNew>(false, 0.5f);
    CheckRunsAgainstPlainCells<CPencilNew>(false, 0.05f);
    CheckRunsAgainstPlainCells<CPencilNew>(true, 3.0f);
}

TEST(DryDabKernelsTest, TheChalksRunsPaintThePlainCells) { CheckRunsAgainstPlainCells<CChalkNew>(false, 0.5f); }

TEST(DryDabKernelsTest, TheErasersRunsPaintThePlainCells) { CheckRunsAgainstPlainCells<CEraserNew>(false, 0.5f); }

// Runs over bare paper (a colour without coverage) stay as they are; one cell holding anything
// among them, at any place of the run, is scraped as the plain painter scrapes it.
TEST(DryDabKernelsTest, TheErasersRunsOverBarePaperScrapeOnlyWhatIsThere)
{
    std::mt19937 random(5);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::uniform_int_distribution<uint32_t> word(0, 0xFFFFFFFFu);
    for (NibKernel kernel : FastNibKernels())
        for (int32_t phase : {kPhaseFollowing, kPhaseFirst, kPhaseClosing, kPhaseTap})
            for (int32_t run = 0; run < 60; ++run) {
                CRunProbe<CEraserNew> plain, fast;
                for (CRunProbe<CEraserNew>* tool : {&plain, &fast}) {
                    tool->SetSize(0.5f);
                    tool->Invalidate();
                    tool->SetSegment(phase, 0, 1.0f, 1.0f, 0, 255);
                }
                const int32_t count = 1 + int32_t(word(random) % SweptCells::kMost);
                SweptCells swept;
                uint32_t coverage[SweptCells::kMost] = {};
                PaintCell cells[SweptCells::kMost];
                for (int32_t i = 0; i < SweptCells::kMost; ++i) {
                    swept.along[i] = 0.5f;
                    swept.across[i] = 0.4f + 0.2f * unit(random);
                    swept.width[i] = 20.0f;
                    swept.edge[i] = 256;
                    cells[i] = {word(random) & 0x00FFFFFFu, 0, 0, 0, 0};
                }
                // Every other run holds 1 in one byte of one cell's coverage, thickness, wetness,
                // shine or extra byte (bytes 3 to 9).
                if (run % 2 == 1)
                    reinterpret_cast<uint8_t*>(&cells[word(random) % uint32_t(count)])[3 + run / 2 % 7] = 1;
                PaintCell painted[SweptCells::kMost];
                ASSERT_TRUE(PaintBothWays(kernel, plain, fast, cells, coverage, swept, count, painted))
                    << "kernel " << int(kernel) << " phase " << phase << " run " << run;
                const bool changed = std::memcmp(painted, cells, sizeof(cells)) != 0;
                ASSERT_EQ(changed, run % 2 == 1) << "phase " << phase << " run " << run;
            }
}

}  // namespace

#endif
