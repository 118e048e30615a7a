/*
 * Handles what every tool shares outside the stroke engine: picking a nib kernel the processor
 * runs, answering tool messages, keeping shared settings in range and loading a fresh nib. A
 * message with a non-zero apply writes the value in its second argument into the tool; otherwise
 * the tool's value is read back into it. Size, colour and clean-brush changes raise m_changed, and
 * Reset and Invalidate end by rebuilding the nib tables through the tool's ApplySettings.
 */
#include "paint/tools/CToolBase.h"

#include <algorithm>
#include <cmath>

#include "paint/engine/IShellServices.h"
#include "paint/tools/CToolProperty.h"
#include "paint/tools/ToolMessages.h"

bool RunsNibKernel(NibKernel kernel)
{
#if defined(__x86_64__)
    // The check covers the system's saving of the wide registers too.
    return kernel != NibKernel::kWide || __builtin_cpu_supports("avx2");
#else
    // Off x86-64 the wide kernel is never reported as runnable, so FastestNibKernel settles on
    // kTabled.
    return kernel != NibKernel::kWide;
#endif
}

NibKernel FastestNibKernel() { return RunsNibKernel(NibKernel::kWide) ? NibKernel::kWide : NibKernel::kTabled; }

CToolBase::CToolBase() = default;

CToolBase::~CToolBase() = default;

// The first and third arguments are unused, and unknown messages are ignored with kResOk.
tResult CToolBase::OnMessage(uint32_t message, tMsgArg, tMsgArg b, tMsgArg, uint32_t apply)
{
    switch (message) {
    case kMsgToolSize:
        if (apply)
            SetSize(*FromMsgArg<float>(b));
        else
            *FromMsgArg<float>(b) = m_size;
        return kResOk;
    case kMsgColourChanged:
        m_changed = 1;
        return kResOk;
    case kMsgToolMinNibWidth:
        *FromMsgArg<float>(b) = GetMinNibWidth();
        return kResOk;
    case kMsgToolMaxNibWidth:
        *FromMsgArg<float>(b) = GetMaxNibWidth();
        return kResOk;
    case kMsgToolPropertyList:
        return GetPropertyList(FromMsgArg<tCArray<CToolProperty*>>(b));
    case kMsgToolPropertyValue: {
        ToolPropertyValue* record = FromMsgArg<ToolPropertyValue>(b);
        if (apply)
            return SetProperty(record->textId, record->value);
        record->value = GetProperty(record->textId);
        return kResOk;
    }
    case kMsgToolReset:
        Reset();
        return kResOk;
    default:
        return kResOk;
    }
}

void CToolBase::Reset()
{
    m_commonProperty = 0.5f;
    ApplySettings();
}

void CToolBase::Invalidate()
{
    m_changed = 1;
    ApplySettings();
}

void CToolBase::SetSize(float size)
{
    if (!std::isfinite(size))
        return;
    // For example, 12 becomes 10 and 0 becomes 0.01; Invalidate then rebuilds the tables and marks
    // the tool changed.
    m_size = std::clamp(size, 0.01f, 10.0f);
    Invalidate();
}

float CToolBase::GetNibWidth(float) const
{
    // For example, with widths 2 to 8 and size 0.5 the nib is 5 cells; sizes above 1 go past the
    // maximum, reaching 62 at size 10.
    return (GetMaxNibWidth() - GetMinNibWidth()) * m_size + GetMinNibWidth();
}

void CToolBase::SetCommonProperty(float value)
{
    if (std::isfinite(value))
        m_commonProperty = std::clamp(value, 0.0f, 1.0f);
}

uint32_t CToolBase::SetCleanBrush(uint32_t clean)
{
    m_cleanBrush = clean;
    if (clean)
        m_changed = 1;
    return clean;
}

// Goes through OnMessage, so a tool that overrides it also sees the colour change.
void CToolBase::ColourChanged() { (void)OnMessage(kMsgColourChanged, 0, 0, 0, kMsgApply); }

uint32_t CToolBase::SetStrokeCount(uint32_t count)
{
    m_strokeCount = count;
    // Answers 0 whatever count was set.
    return 0;
}

int32_t CToolBase::SetStrokePosition(int32_t position)
{
    // A negative position is stored as its wrapped unsigned value; GetStrokePosition casts it back
    // unchanged.
    m_strokePosition = uint32_t(position);
    return position;
}

tResult CToolBase::GetPropertyList(tCArray<CToolProperty*>*) { return kResOk; }

tResult CToolBase::SetProperty(uint32_t, float) { return kResOk; }

float CToolBase::GetProperty(uint32_t) const { return 0.0f; }

tResult CToolBase::WriteExtraSettings(tCStream*) { return kResOk; }

tResult CToolBase::ReadExtraSettings(tCStream*) { return kResOk; }

void CToolBase::LoadNib()
{
    const Cell paint{GetPaintColour(), 5, 0, 0, 0};
    std::fill(std::begin(m_loadedNib.entries), std::end(m_loadedNib.entries), paint);
}

uint32_t CToolBase::GetPaintColour() const { return m_services ? m_services->GetPaintColour() : 0xFF000000u; }

float CToolBase::GetPaintValue() const { return m_services ? m_services->GetPaintValue() : 0.0f; }

void CToolBase::PickUpSample(const Cell*, Cell*, int32_t) {}

CToolBase* FindToolById(CToolBase* const* tools, int32_t count, uint32_t id)
{
    // Null slots are skipped, and when several tools share an id the first one wins.
    for (int32_t i = 0; i < count; ++i)
        if (tools[i] && tools[i]->GetToolId() == id)
            return tools[i];
    return nullptr;
}
