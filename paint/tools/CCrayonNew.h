#pragma once

#include <cstdint>

#include "paint/tools/CChalkNew.h"
#include "paint/tools/CPickUpMixes.h"
#include "paint/tools/CSoftNibTool.h"

// The crayon: a waxy stick whose nib remembers its colour, refreshed towards the current colour
// at every stroke start and under pressure, which takes a little colour from the paint it
// crosses and lays it on the grain's peaks like the chalk, drying and thinning the paint beneath.
// Its first nib table is the chalk's parabola, the second how little of the wax an entry keeps
// when it picks up (about 0.05 in the middle, 1 at the edges).
class CCrayonNew : public CSoftNibTool<CChalkNew> {
public:
    CCrayonNew();

    uint32_t PicksUpPaint() const override { return 1; }
    uint32_t SamplesNibPaint() const override { return 1; }

protected:
    void ApplySettings() override;
    // Reads past the softness, which is not restored.
    tResult ReadExtraSettings(tCStream* stream) override;
    void LoadNib() override;
    void PickUpSample(const Cell* cell, Cell* entry, int32_t index) override;
    void PickUpRow(const Cell* cells, const uint8_t* onCanvas) override;
    bool PickUpRowTerms(NibRowTerms* terms) override;
    void PaintCell(Cell* cell, uint32_t grain, const CNibPlace& place, float width, int32_t edgeWeight) override;
#if defined(__SSE2__)
    void PaintCellRun(Cell* cells, const uint32_t* coverage, const SweptCells& swept, int32_t count) override;
#else
    // Not the chalk's: the crayon's cells go to its own dab painter.
    void PaintCellRun(Cell* cells, const uint32_t* coverage, const SweptCells& swept, int32_t count) override
    {
        CToolBase::PaintCellRun(cells, coverage, swept, count);
    }
#endif

private:
    // What a pick-up's mix gives the entry.
    struct WaxMix {
        uint32_t colour = 0;
        uint8_t shine = 0;
        uint8_t extra = 0;
    };
    // The mixes by the row's colour and value, each keyed by the canvas paint at the strength it
    // goes over the wax (no colour when it has no alpha left), the entry's colour, and the
    // colour's strength with the entry's shine and extra byte.
    CPickUpMixes<WaxMix> m_pickUps;
    // The strength of the colour over each entry at the pressure m_colourStrengthsPressure, and
    // how many times the strengths changed.
    void UpdateColourStrengths();
    uint8_t m_colourStrengths[kNibEntries] = {};
    float m_colourStrengthsPressure = 0.0f;
    uint64_t m_colourStrengthsRevision = 0;
    bool m_colourStrengthsKept = false;
};
