#include "paint/tools/CCrayonNew.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "paint/engine/GammaTables.h"
#include "paint/engine/SafeConvert.h"
#include "paint/tools/DryDabSupport.h"

namespace {

// The old wax keeps (this + 1) 256ths of its alpha over the new colour at a stroke's start, and
// its shine and extra byte move by this many 256ths towards the new ones.
constexpr uint32_t kWaxMemory = 180;
constexpr int32_t kWaxDrift = 180;
constexpr int32_t kWaxShine = 230;

}  // namespace

CCrayonNew::CCrayonNew()
{
    m_id = kToolCrayon;
}

void CCrayonNew::ApplySettings()
{
    const float s = std::min(m_size, 1.0f);
    const float k = 1.0f / (s * 0.12f + 0.84f) - 2.0f;
    for (int32_t i = 0; i < kNibEntries; ++i) {
        const float x = float(i - 60) / 60.0f * 0.95f;
        const float y = 0.9025f - x * x;
        m_nibTable[0][i] = y;
        m_nibTable[1][i] = 1.0f - y / (k * (1.0f - y) + 1.0f) * 0.95f;
    }
    m_colourStrengthsKept = false;
}

tResult CCrayonNew::ReadExtraSettings(tCStream* stream)
{
    float softness = 0.0f;
    return stream->ReadFloat(&softness);
}

// The old wax, at about 71 % of its alpha, over the current colour.
void CCrayonNew::LoadNib()
{
    const uint32_t colour = GetPaintColour();
    const int32_t value = std::clamp(RoundEvenToInt32(double(GetPaintValue()) * 255.0), 0, 255);
    const int32_t shine = ((value * 25) >> 8) + kWaxShine;
    const GammaTables& gamma = GetGammaTables();
    for (Cell& entry : m_loadedNib.entries) {
        entry.colour = LinearLightOver(gamma, ScaleAlpha(entry.colour, kWaxMemory), colour);
        entry.thickness = 0;
        entry.wetness = 0;
        entry.extra = uint8_t(entry.extra + (((value - entry.extra) * kWaxDrift) >> 8));
        entry.shine = uint8_t(entry.shine + (((shine - entry.shine) * kWaxDrift) >> 8));
    }
}

namespace {

// The pick-up's strengths for pressure t: of the canvas paint, and of the current colour for an
// entry of nib table value `profile` (given t^5).
uint32_t CanvasStrength(double t) { return uint32_t(std::clamp(RoundEvenToInt32(t * 128.0), 0, 255)); }

double FifthPower(double t) { return t * t * t * t * t; }

uint32_t ColourStrength(double t5, float profile)
{
    return uint32_t(std::clamp(RoundEvenToInt32(255.0 * t5 * profile), 3, 255));
}

int32_t PaintValueByte(float value) { return std::clamp(RoundEvenToInt32(double(value) * 255.0), 0, 255); }

// The canvas paint `cell` over the entry at strength k1, then `paint` over that at strength k2,
// whose extra byte and shine the entry's move towards.
void MixWax(const GammaTables& gamma, uint32_t cell, uint32_t paint, int32_t value, uint32_t k1, uint32_t k2,
            PaintCell* entry)
{
    const uint32_t picked = LinearLightOver(gamma, ScaleAlpha(cell, k1), entry->colour);
    entry->colour = LinearLightOver(gamma, ScaleAlpha(paint, k2), picked);
    const int32_t weight = int32_t(k2) + 1;
    entry->extra = uint8_t(entry->extra + (((value - entry->extra) * weight) >> 8));
    entry->shine = uint8_t(entry->shine + (((kWaxShine - entry->shine) * weight) >> 8));
}

}  // namespace

// The canvas paint goes over the wax by the pressure, then the current colour over that by the
// pressure's fifth power (at least 3/256 of it), so heavy pressure turns the wax to the colour.
void CCrayonNew::PickUpSample(const Cell* cell, Cell* entry, int32_t index)
{
    if (!cell)
        return;
    const double t = m_loadedNib.position.pressure;
    MixWax(GetGammaTables(), cell->colour, GetPaintColour(), PaintValueByte(GetPaintValue()), CanvasStrength(t),
           ColourStrength(FifthPower(t), m_nibTable[0][index]), entry);
}

// The colour's strengths of the loaded nib's pressure, worked out again only when it changes.
void CCrayonNew::UpdateColourStrengths()
{
    const float pressure = m_loadedNib.position.pressure;
    if (m_colourStrengthsKept && std::bit_cast<uint32_t>(pressure) == std::bit_cast<uint32_t>(m_colourStrengthsPressure))
        return;
    const double t5 = FifthPower(pressure);
    uint8_t strengths[kNibEntries];
    for (int32_t i = 0; i < kNibEntries; ++i)
        strengths[i] = uint8_t(ColourStrength(t5, m_nibTable[0][i]));
    if (!m_colourStrengthsKept || std::memcmp(strengths, m_colourStrengths, sizeof(strengths)) != 0) {
        std::memcpy(m_colourStrengths, strengths, sizeof(strengths));
        ++m_colourStrengthsRevision;
    }
    m_colourStrengthsPressure = pressure;
    m_colourStrengthsKept = true;
}

// PickUpSample of each entry with the row's strengths and colour worked out once; a mix whose key
// the row's last mix or the entry's own has gives what that gave.
void CCrayonNew::PickUpRow(const Cell* cells, const uint8_t* onCanvas)
{
    UpdateColourStrengths();
    const GammaTables& gamma = GetGammaTables();
    const uint32_t paint = GetPaintColour();
    const int32_t value = PaintValueByte(GetPaintValue());
    const uint32_t k1 = CanvasStrength(m_loadedNib.position.pressure);
    m_pickUps.StartRow(uint64_t(uint32_t(value)) << 32 | paint);
    for (int32_t i = 0; i < kNibEntries; ++i) {
        if (!onCanvas[i])
            continue;
        Cell& entry = m_loadedNib.entries[i];
        const uint32_t k2 = m_colourStrengths[i];
        const uint32_t cell = ScaleAlpha(cells[i].colour, k1);
        const CPickUpMixes<WaxMix>::Key key{AlphaOf(cell) != 0 ? cell : 0, entry.colour,
                                            k2 | uint32_t(entry.shine) << 8 | uint32_t(entry.extra) << 16};
        if (const WaxMix* known = m_pickUps.Find(i, key)) {
            entry.colour = known->colour;
            entry.shine = known->shine;
            entry.extra = known->extra;
            continue;
        }
        MixWax(gamma, cells[i].colour, paint, value, k1, k2, &entry);
        m_pickUps.Keep(i, key, {entry.colour, entry.shine, entry.extra});
    }
}

// The canvas paint's strength, the paint's colour and value, and the colour's strengths, which
// the pressure decides.
bool CCrayonNew::PickUpRowTerms(NibRowTerms* terms)
{
    UpdateColourStrengths();
    terms->words[0] = uint64_t(CanvasStrength(m_loadedNib.position.pressure)) << 40 |
                      uint64_t(uint32_t(PaintValueByte(GetPaintValue()))) << 32 | GetPaintColour();
    terms->words[1] = m_colourStrengthsRevision;
    return true;
}
