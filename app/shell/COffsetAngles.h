#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

// The angles atan2(dy, dx) of the whole-pixel offsets (dx, dy) from a pen that stands on a whole
// pixel, as the mouse's pointer does: every outline about such a pen asks for the same ones
// again, so each is worked out once, by the same call on the same floats, and kept. Offsets
// beyond the table's reach are worked out each time. Main thread only.
class COffsetAngles {
public:
    float At(int32_t dx, int32_t dy)
    {
        const uint32_t column = uint32_t(dx) + uint32_t(kReach), row = uint32_t(dy) + uint32_t(kReach);
        if (column >= uint32_t(kSide) || row >= uint32_t(kSide) || m_angles.empty())
            return Work(dx, dy);
        const float kept = m_angles[size_t(row) * size_t(kSide) + column];
        return std::isnan(kept) ? Work(dx, dy) : kept;
    }

private:
    // Offsets kept reach this far either way.
    static constexpr int32_t kReach = 96;
    static constexpr int32_t kSide = 2 * kReach + 1;

    // Works the angle out, and keeps it when the offset is within reach.
    float Work(int32_t dx, int32_t dy);

    // NaN where no angle is kept yet; empty until the first kept one.
    std::vector<float> m_angles;
};
