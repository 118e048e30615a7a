#pragma once

#include <memory>

namespace w32 {

// The program's windows while long work of its own keeps the interface thread (HoldWhileBusy).
class IBusyHold {
public:
    virtual ~IBusyHold() = default;
    // Reads what the display has for the program now: its requests are answered (the window
    // manager's ping), the parts of the windows it exposed are drawn again from what they showed
    // last, and what the hand did is dropped. The work calls it now and then as it goes.
    virtual void Answer() = 0;
};

// Long work of the program keeps the interface thread from now until the answer is destroyed:
// the windows take no input of the hand meanwhile, as under a dialog of another program
// (CBackend::HoldForDialog). What the hand did is dropped, and the presses and keys the windows
// held end where it let them go once the hold ends. Null where the backend has nothing to do,
// or off the interface thread.
std::unique_ptr<IBusyHold> HoldWhileBusy();

}  // namespace w32
