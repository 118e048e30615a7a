#pragma once

#include <cstdint>

// Keeps the second press of a double click off the painting when the first closed a pane, a
// prompt or a menu: a hand makes both presses of a double click on a button, and once the
// first has taken the pane away the second would land on whatever lies under the pointer. A
// press made within the double-click time of the end of the closing click's handling is held
// back, and so is one handled inside it (a press that waited in the queue while a slow pane
// closed). A press that comes later paints.
class CClickThroughGuard {
public:
    static constexpr uint32_t kDoubleClickMs = 500;

    // A left press is being handled, from its start to its end; presses may nest (a loop inside
    // the handling may take another).
    void PressBegins() { ++m_pressDepth; }
    void PressEnds(uint32_t now);
    // A pane, a prompt or a menu went from the screen at `now` (milliseconds).
    void NoteClosed(uint32_t now);
    // Whether a press at `now` may reach the painting.
    bool LetsPressThrough(uint32_t now) const;

private:
    int32_t m_pressDepth = 0;
    // A press being handled closed something; the double-click time runs from its end.
    bool m_closedInPress = false;
    bool m_armed = false;
    uint32_t m_closedAt = 0;
};
