#include "toolkit/core/SineTable.h"

#include <algorithm>
#include <cmath>

namespace {

// A full turn as the f32 value the table is built with.
constexpr double kTurn = 6.2831854820251465;

tSinCos gTable[kSineTableEntries];

// The angle brought into one turn, as the remainder of fmod with a turn added to a negative one.
// Within two turns either way the remainder is the angle less one turn, which a double holds
// exactly (both are floats of the same scale), so only angles beyond need fmod's division: the
// per-pixel callers pass angles of at most two turns.
double TurnOf(float angle)
{
    double turn = angle;
    const double size = std::fabs(turn);
    if (size >= kTurn)
        turn = size < 2.0 * kTurn ? std::copysign(size - kTurn, turn) : std::fmod(turn, kTurn);
    if (turn < 0.0)
        turn += kTurn;
    return turn;
}

}  // namespace

void BuildSineTable()
{
    for (int32_t i = 0; i < kSineTableEntries; ++i) {
        const double angle = double(i) * kTurn / 7999.0;
        gTable[i] = tSinCos{float(std::sin(angle)), float(std::cos(angle))};
    }
}

const tSinCos* GetSineTable()
{
    return gTable;
}

int32_t SineTableIndex(float angle)
{
    if (!std::isfinite(angle))
        return 0;
    return std::clamp(int32_t(TurnOf(angle) * 7999.0 / kTurn), 0, kSineTableEntries - 1);
}

tSinCos LookUpSinCos(float angle)
{
    return gTable[SineTableIndex(angle)];
}

tSinCos LookUpSinCosInterpolated(float angle)
{
    if (!std::isfinite(angle))
        return gTable[0];
    const double place = TurnOf(angle) * 7999.0 / kTurn;
    const int32_t index = std::clamp(int32_t(place), 0, kSineTableEntries - 2);
    const float weight = float(std::clamp(place - double(index), 0.0, 1.0));
    const tSinCos& a = gTable[index];
    const tSinCos& b = gTable[index + 1];
    return tSinCos{a.sine + (b.sine - a.sine) * weight, a.cosine + (b.cosine - a.cosine) * weight};
}
