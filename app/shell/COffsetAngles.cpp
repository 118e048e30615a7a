/*
 * Works out the angle of a pixel offset and, when the offset is within the table's reach, stores
 * it in the table that At reads.
 */
#include "app/shell/COffsetAngles.h"

#include <limits>

float COffsetAngles::Work(int32_t dx, int32_t dy)
{
    const float angle = std::atan2(float(dy), float(dx));
    // The unsigned wrap lets one comparison reject both sides. For example, dx = -97 gives -1,
    // which becomes 4294967295, well beyond 193.
    const uint32_t column = uint32_t(dx) + uint32_t(kReach), row = uint32_t(dy) + uint32_t(kReach);
    if (column >= uint32_t(kSide) || row >= uint32_t(kSide))
        return angle;
    // The 193 × 193 table is created on first use, filled with NaN to mean "not yet worked out".
    if (m_angles.empty())
        m_angles.assign(size_t(kSide) * size_t(kSide), std::numeric_limits<float>::quiet_NaN());
    m_angles[size_t(row) * size_t(kSide) + column] = angle;
    return angle;
}
