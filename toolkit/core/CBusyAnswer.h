#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/BusyHold.h"

class CAppBase;
class tCProgress;

// Keeps the program answering the display while long work holds the interface thread. Work
// that may take long holds a progress (tCProgress) and calls Answer as it goes, as the progress
// does at each fraction: once the outermost progress has lived half a second, the windows are held
// as under a dialog (w32::HoldWhileBusy), which drops what the hand does, and every few dozen
// milliseconds the display is answered and the latest progress reports its fraction again, so
// that the panes that show it go on moving. The hold ends with the last progress.
class CBusyAnswer {
public:
    // Progress objects as they are made and destroyed, on the interface thread.
    void Begin(tCProgress* progress);
    void End(tCProgress* progress);
    // Cheap when nothing is due.
    void Answer(CAppBase& app);

    bool IsHolding() const { return m_hold != nullptr; }

    // How long the work goes on before the display is answered, and how often after.
    static constexpr uint32_t kAnswerAfterMs = 500;
    static constexpr uint32_t kAnswerEveryMs = 40;

private:
    std::vector<tCProgress*> m_live;
    uint32_t m_thread = 0;
    uint32_t m_start = 0;
    uint32_t m_lastAnswer = 0;
    bool m_answered = false;
    bool m_answering = false;
    std::unique_ptr<w32::IBusyHold> m_hold;
};
