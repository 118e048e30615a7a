#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "DryToolTestSupport.h"
#include "ToolTestSupport.h"
#include "paint/tools/CCrayonNew.h"
#include "paint/tools/CPenNew.h"

namespace {

// A dry tool whose nib update is reachable, and the pen's ink reachable too.
template <typename Tool>
class CUpdateProbe : public CDryProbe<Tool> {
public:
    using Tool::UpdateNibPaint;
};

class CPenUpdateProbe : public CUpdateProbe<CPenNew> {
public:
    void SetInk(uint32_t colour, float flow)
    {
        m_inkColour = colour;
        m_inkFlow = flow;
    }
};

using Row = std::vector<PaintCell>;

Row Entries(const CNibRow& nib) { return Row(std::begin(nib.entries), std::end(nib.entries)); }

bool SameRows(const Row& a, const Row& b) { return std::memcmp(a.data(), b.data(), sizeof(PaintCell) * a.size()) == 0; }

class NibUpdateRepeatTest : public ToolCanvasTest {
protected:
    // Paint under the outline, from x = 8 to 40 on rows 18 to 22: a wet band, even paint, a gap.
    void PaintBand(uint32_t evenColour = 0xFF2040F0u)
    {
        for (int32_t y = 18; y < 23; ++y)
            for (int32_t x = 8; x < 40; ++x)
                cells->Cells(y)[x] = x < 20 ? PaintCell{0xC0A03010u, 300, 500, 10, 2}
                                            : x < 30 ? PaintCell{evenColour, 0, 0, 0, 0} : PaintCell{};
    }

    // The plain and the fast tool updated side by side over the same canvas, each step from the
    // same entries (those of a fresh load) after `steps[s]` changed the tools or the canvas, so
    // that a step that changes nothing hands the fast tool the inputs of the step before. After
    // each step their entries are the same. Answers the plain entries of each step.
    template <typename Probe>
    std::vector<Row> UpdateSideBySide(NibKernel kernel, const std::vector<std::function<void(Probe&)>>& steps)
    {
        Probe plain, fast;
        plain.SetNibKernel(NibKernel::kReference);
        fast.SetNibKernel(kernel);
        for (Probe* tool : {&plain, &fast}) {
            tool->LoadNib();
            tool->SetPressure(0.6f);
            tool->Loaded().left = {6.3f, 20.4f};
            tool->Loaded().right = {41.7f, 20.6f};
        }
        const Row start = Entries(plain.Loaded());
        std::vector<Row> plainRows;
        for (size_t s = 0; s < steps.size(); ++s) {
            for (Probe* tool : {&plain, &fast}) {
                std::copy(start.begin(), start.end(), tool->Loaded().entries);
                steps[s](*tool);
                tool->UpdateNibPaint(context);
            }
            EXPECT_TRUE(SameRows(Entries(plain.Loaded()), Entries(fast.Loaded()))) << "step " << s;
            plainRows.push_back(Entries(plain.Loaded()));
        }
        return plainRows;
    }
};

// A sweep whose inputs are all those of the one before repeats its entries; a change to the
// terms the tool's row depends on, to the canvas or to the entries is followed.
TEST_F(NibUpdateRepeatTest, ThePensRepeatedPickUpsFollowTheInkTheCanvasAndTheEntries)
{
    PaintBand();
    const std::vector<std::function<void(CPenUpdateProbe&)>> steps = {
        [](CPenUpdateProbe&) {},
        [](CPenUpdateProbe&) {},
        [](CPenUpdateProbe& pen) { pen.SetInk(pen.GetInkColour(), 0.9f); },
        [](CPenUpdateProbe& pen) { pen.SetInk(0xFF00A000u, 0.9f); },
        [this](CPenUpdateProbe&) { PaintBand(0xFF808080u); },
        [](CPenUpdateProbe& pen) { pen.Loaded().entries[60].colour = 0x80FFFFFFu; },
        [](CPenUpdateProbe&) {},
    };
    for (NibKernel kernel : FastNibKernels()) {
        PaintBand();
        const std::vector<Row> rows = UpdateSideBySide(kernel, steps);
        EXPECT_TRUE(SameRows(rows[1], rows[0]));
        for (size_t s = 2; s < 6; ++s)
            EXPECT_FALSE(SameRows(rows[s], rows[s - 1])) << "step " << s << " changes the entries";
    }
}

TEST_F(NibUpdateRepeatTest, TheCrayonsRepeatedPickUpsFollowThePressureAndThePaint)
{
    using Probe = CUpdateProbe<CCrayonNew>;
    const std::vector<std::function<void(Probe&)>> steps = {
        [](Probe&) {},
        [](Probe&) {},
        // The canvas paint's strength stays round(0.6 x 128) = 77, the colour's strengths change.
        [](Probe& crayon) { crayon.SetPressure(0.602f); },
        [](Probe& crayon) { crayon.SetPressure(0.602f); },
        [](Probe& crayon) {
            crayon.SetPressure(0.602f);
            crayon.services.colour = 0xFF20C040u;
        },
        [](Probe& crayon) {
            crayon.SetPressure(0.602f);
            crayon.services.colour = 0xFF20C040u;
            crayon.services.value = 0.9f;
        },
    };
    for (NibKernel kernel : FastNibKernels()) {
        PaintBand();
        const std::vector<Row> rows = UpdateSideBySide(kernel, steps);
        EXPECT_TRUE(SameRows(rows[1], rows[0]));
        EXPECT_TRUE(SameRows(rows[3], rows[2]));
        EXPECT_FALSE(SameRows(rows[2], rows[1])) << "the colour's strengths change the wax";
        EXPECT_FALSE(SameRows(rows[4], rows[3])) << "the colour changes the wax";
        EXPECT_FALSE(SameRows(rows[5], rows[4])) << "the value changes the wax";
    }
}

}  // namespace
