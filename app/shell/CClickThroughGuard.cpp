#include "app/shell/CClickThroughGuard.h"

void CClickThroughGuard::PressEnds(uint32_t now)
{
    if (m_pressDepth > 0)
        --m_pressDepth;
    if (m_pressDepth == 0 && m_closedInPress) {
        m_closedInPress = false;
        m_closedAt = now;
    }
}

void CClickThroughGuard::NoteClosed(uint32_t now)
{
    // A pane closed by a key, or by the program itself, leaves the next press alone.
    if (m_pressDepth == 0)
        return;
    m_closedInPress = true;
    m_armed = true;
    m_closedAt = now;
}

bool CClickThroughGuard::LetsPressThrough(uint32_t now) const
{
    if (m_closedInPress)
        return false;
    // Unsigned arithmetic: the millisecond clock's wrap is harmless.
    return !m_armed || now - m_closedAt >= kDoubleClickMs;
}
