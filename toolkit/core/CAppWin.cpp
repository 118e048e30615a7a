/*
 * Runs the program's Win32 message loop and wraps platform services for the toolkit: mouse and key
 * state, the system cursor, the clipboard and registry preferences. A heartbeat thread posts at
 * most one tick at a time, as a thread message, to the thread that called StartHeartbeat. PumpStep
 * takes messages, runs OnHeartbeat for a tick that comes first in a step, and dispatches the rest
 * until the queue is empty. Run calls StartHeartbeat, StartUp, SetUpApplication, CreateTabletInput
 * and MainLoop in that order, stopping at the first failure, and always ends with OnExit.
 */
#include "toolkit/core/CAppWin.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

#include "platform/Clipboard.h"
#include "platform/Input.h"
#include "platform/Kernel.h"
#include "platform/Messages.h"
#include "platform/MessageBox.h"
#include "platform/Queue.h"
#include "platform/Registry.h"
#include "platform/Shell.h"
#include "platform/VirtualKeys.h"
#include "platform/Window.h"
#include "toolkit/core/CWindowBase.h"
#include "toolkit/core/ErrorBox.h"
#include "toolkit/core/FileOperations.h"
#include "toolkit/core/HostLookupHook.h"

namespace {

// What ends the rest of a loop that follows a held button: every button message, which also ends
// the hold (IsButtonMessagePending), and the move last, which a rest without moves passes over.
// One list, so that nothing wakes the rest that leaves the button held and the loop spinning.
constexpr w32::UINT kHeldButtonInput[] = {
    w32::WM_LBUTTONDOWN, w32::WM_LBUTTONUP,   w32::WM_LBUTTONDBLCLK, w32::WM_RBUTTONDOWN, w32::WM_RBUTTONUP,
    w32::WM_RBUTTONDBLCLK, w32::WM_MBUTTONDOWN, w32::WM_MBUTTONUP, w32::WM_MBUTTONDBLCLK, w32::WM_MOUSEMOVE,
};
// Nine: the list without its last entry, the move. A count of kButtonMessageCount matches button
// messages only, and one more also matches moves.
constexpr size_t kButtonMessageCount = std::size(kHeldButtonInput) - 1;

}  // namespace

CAppWin::CAppWin() = default;

// Stops and joins the heartbeat thread before the object goes, because that thread reads m_run and
// posts through this object.
CAppWin::~CAppWin()
{
    StopHeartbeat();
}

// Null when there is no main window or when it has no system window yet.
w32::HWND CAppWin::MainHandle() const
{
    CWindowBase* window = GetMainWindow();
    return window ? window->GetHandle() : nullptr;
}

// WM_CLOSE is sent, not posted, so the window's close handling and any prompt it shows have
// finished before the check below. Without a main window, a quit message ends the loop instead.
void CAppWin::Quit()
{
    m_quit = true;
    const w32::HWND handle = MainHandle();
    if (!handle) {
        w32::PostQuitMessage(0);
        return;
    }
    w32::SendMessageW(handle, w32::WM_CLOSE, 0, 0);
    // A close request that kept the window (a cancelled save prompt) keeps the program running:
    // ending the loop now would destroy the window and the unsaved painting with it.
    if (w32::IsWindow(handle))
        m_quit = false;
}

// Does nothing without a main window and reports success either way.
tResult CAppWin::MinimiseWindow()
{
    if (const w32::HWND handle = MainHandle())
        w32::ShowWindow(handle, w32::SW_MINIMIZE);
    return kResOk;
}

tResult CAppWin::RestoreWindow()
{
    if (const w32::HWND handle = MainHandle())
        w32::ShowWindow(handle, w32::SW_SHOWNORMAL);
    return kResOk;
}

// The high bit of GetAsyncKeyState is the key's physical state at the moment of the call, not at
// the time of the message being handled.
bool CAppWin::IsKeyDown(int32_t virtualKey)
{
    return (w32::GetAsyncKeyState(virtualKey) & 0x8000) != 0;
}

// With the buttons swapped in the system settings, the primary button is the physical right one,
// so VK_RBUTTON is asked for.
bool CAppWin::IsPrimaryButtonDown()
{
    return IsKeyDown(w32::GetSystemMetrics(w32::SM_SWAPBUTTON) ? w32::VK_RBUTTON : w32::VK_LBUTTON);
}

bool CAppWin::IsSecondaryButtonDown()
{
    return IsKeyDown(w32::GetSystemMetrics(w32::SM_SWAPBUTTON) ? w32::VK_LBUTTON : w32::VK_RBUTTON);
}

bool CAppWin::IsMiddleButtonDown()
{
    return IsKeyDown(w32::VK_MBUTTON);
}

// Down now, and no press or release waiting in the queue. A loop that follows the button therefore
// stops at the first queued button message, before that message is handled.
bool CAppWin::IsPrimaryButtonHeld()
{
    return IsPrimaryButtonDown() && !IsButtonMessagePending();
}

bool CAppWin::IsSecondaryButtonHeld()
{
    return IsSecondaryButtonDown() && !IsButtonMessagePending();
}

bool CAppWin::IsMiddleButtonHeld()
{
    return IsMiddleButtonDown() && !IsButtonMessagePending();
}

bool CAppWin::IsAnyButtonDown()
{
    return IsPrimaryButtonDown() || IsSecondaryButtonDown() || IsMiddleButtonDown();
}

bool CAppWin::IsAnyButtonHeld()
{
    return IsAnyButtonDown() && !IsButtonMessagePending();
}

// Peeks for the nine button messages of the main window, not for moves, and leaves them in the
// queue.
bool CAppWin::IsButtonMessagePending()
{
    w32::MSG message;
    return w32::PeekMessageAmongW(&message, MainHandle(), kHeldButtonInput, kButtonMessageCount, w32::PM_NOREMOVE) != 0;
}

// The modifiers and the space bar of the key or click being handled, as they were when it came,
// however late the queue reaches it; outside its handling, the live state.
bool CAppWin::IsShiftDown()
{
    return (w32::GetKeyState(w32::VK_SHIFT) & 0x8000) != 0;
}

bool CAppWin::IsControlDown()
{
    return (w32::GetKeyState(w32::VK_CONTROL) & 0x8000) != 0;
}

bool CAppWin::IsAltDown()
{
    return (w32::GetKeyState(w32::VK_MENU) & 0x8000) != 0;
}

bool CAppWin::IsSpaceDown()
{
    return (w32::GetKeyState(w32::VK_SPACE) & 0x8000) != 0;
}

bool CAppWin::IsAppsKeyDown()
{
    return IsKeyDown(w32::VK_APPS);
}

// Returns screen coordinates, or (0, 0) when the position cannot be read.
tCPoint CAppWin::GetCursorPosition()
{
    w32::POINT point;
    if (!w32::GetCursorPos(&point))
        return tCPoint{0, 0};
    return tCPoint{point.x, point.y};
}

// Blocks until a button message arrives for the main window (moves count too when `moves` is set)
// or until a heartbeat period passes. Without a window it only sleeps one period.
void CAppWin::WaitForInputOrTick(bool moves)
{
    const w32::HWND window = MainHandle();
    if (!window) {
        w32::Sleep(kHeartbeatPeriodMs);
        return;
    }
    // Whether input came is for the loop to find.
    (void)w32::WaitMessageAmongW(window, kHeldButtonInput, kButtonMessageCount + (moves ? 1 : 0), kHeartbeatPeriodMs);
}

// ShowCursor returns the display counter after each change, and the cursor shows while that
// counter is zero or more. The first call only learns the counter; the loops then step it to
// exactly -1. For example, from 2 the first call gives 3, then hiding gives 2, 1, 0 and -1.
void CAppWin::HideSystemCursor()
{
    int32_t counter = w32::ShowCursor(1);
    while (counter < -1)
        counter = w32::ShowCursor(1);
    while (counter > -1)
        counter = w32::ShowCursor(0);
    m_systemCursorShown = false;
}

// Hides the backdrop cursor first, then steps the counter to exactly 0, the lowest value at which
// the cursor shows.
void CAppWin::ShowSystemCursor()
{
    HideBackdropCursor();
    int32_t counter = w32::ShowCursor(1);
    while (counter < 0)
        counter = w32::ShowCursor(1);
    while (counter > 0)
        counter = w32::ShowCursor(0);
    m_systemCursorShown = true;
}

// The platform's result is ignored, so this always reports success.
tResult CAppWin::SetCursorPosition(int32_t x, int32_t y)
{
    w32::SetCursorPos(x, y);
    return kResOk;
}

// Looks for a WM_PAINT for any window of this thread and leaves it in the queue.
bool CAppWin::IsPaintPending()
{
    w32::MSG message;
    return w32::PeekMessageW(&message, nullptr, w32::WM_PAINT, w32::WM_PAINT, w32::PM_NOREMOVE) != 0;
}

// Kills timer ids 0 to 31 on the main window; timers with other ids, or on other windows, keep
// running.
void CAppWin::KillMainWindowTimers()
{
    const w32::HWND handle = MainHandle();
    if (!handle)
        return;
    for (w32::UINT_PTR id = 0; id < 32; ++id)
        w32::KillTimer(handle, id);
}

// Modal, owned by the main window when there is one; it returns after the box is closed.
void CAppWin::ShowMessageBox(const tCString& text, const tCString& title)
{
    w32::MessageBoxW(MainHandle(), text.GetTextOrEmpty(), title.GetTextOrEmpty(), w32::MB_OK);
}

// Hook that PumpStep calls after each message it dispatches; the base does nothing.
tResult CAppWin::OnDispatchedMessage(const w32::MSG&)
{
    return kResOk;
}

// Only a thread message (one with no window) that carries the heartbeat id counts as a tick. A
// window timer using the same id is dispatched normally.
bool CAppWin::IsTick(const w32::MSG& message)
{
    return message.message == w32::WM_TIMER && !message.hwnd && message.wParam == kHeartbeatTimerId;
}

// Called from the heartbeat thread. The pending flag keeps at most one tick in the queue, so a
// loop that falls behind finds one tick rather than a backlog. No tick is posted once m_run is
// cleared.
void CAppWin::PostTickUnlessPending()
{
    std::lock_guard<std::recursive_mutex> guard(m_tickLock);
    if (!m_run || m_tickPending)
        return;
    m_tickPending = true;
    w32::PostThreadMessageW(m_mainThread, w32::WM_TIMER, kHeartbeatTimerId, 0);
}

// Clears the pending flag when the first WM_TIMER in the queue is not a tick, or when there is
// none. Without this, a tick removed by anything other than TakeMessage would leave the flag set,
// and PostTickUnlessPending would never post again.
void CAppWin::ClearTickIfNoneWaits()
{
    std::lock_guard<std::recursive_mutex> guard(m_tickLock);
    if (!m_tickPending)
        return;
    w32::MSG message;
    if (!w32::PeekMessageW(&message, nullptr, w32::WM_TIMER, w32::WM_TIMER, w32::PM_NOREMOVE) || !IsTick(message))
        m_tickPending = false;
}

// Blocks for the next message of any kind and returns false for WM_QUIT. Taking a tick clears the
// pending flag under the lock, so the next period can post a new one.
bool CAppWin::TakeMessage(w32::MSG* message)
{
    const bool notQuit = w32::GetMessageW(message, nullptr, 0, 0) != 0;
    if (IsTick(*message)) {
        std::lock_guard<std::recursive_mutex> guard(m_tickLock);
        m_tickPending = false;
    }
    return notQuit;
}

// Waits one period on the stop event. A timeout posts a tick; a signalled event, or any other wait
// result, ends the thread.
w32::DWORD CAppWin::HeartbeatThreadMain(void* parameter)
{
    auto* app = static_cast<CAppWin*>(parameter);
    app->m_heartbeatRunning = true;
    while (app->m_run) {
        if (w32::WaitForSingleObject(app->m_stopHeartbeat, kHeartbeatPeriodMs) != w32::WAIT_TIMEOUT)
            break;
        app->PostTickUnlessPending();
    }
    app->m_heartbeatRunning = false;
    return 0;
}

// Must run on the thread that pumps messages, because ticks are posted to the thread id recorded
// here. A second call while the thread exists does nothing. The stop event is manual-reset and
// starts unsignalled.
tResult CAppWin::StartHeartbeat()
{
    if (m_heartbeatThread)
        return kResOk;
    m_mainThread = w32::GetCurrentThreadId();
    m_run = true;
    m_stopHeartbeat = w32::CreateEventW(nullptr, 1, 0, nullptr);
    m_heartbeatThread = w32::CreateThread(nullptr, 0, HeartbeatThreadMain, this, 0, nullptr);
    if (m_heartbeatThread)
        return kResOk;
    w32::CloseHandle(m_stopHeartbeat);
    m_stopHeartbeat = nullptr;
    return kResNoMemory;
}

// Clearing m_run first stops further ticks, setting the event wakes the thread from its wait, and
// the join ensures the thread no longer touches this object. Repeat calls return at once because
// the handle has been cleared.
void CAppWin::StopHeartbeat()
{
    m_run = false;
    if (!m_heartbeatThread)
        return;
    w32::SetEvent(m_stopHeartbeat);
    w32::WaitForSingleObject(m_heartbeatThread, w32::INFINITE);
    w32::CloseHandle(m_heartbeatThread);
    w32::CloseHandle(m_stopHeartbeat);
    m_heartbeatThread = nullptr;
    m_stopHeartbeat = nullptr;
}

// Blocks until a message comes. A tick that comes first runs OnHeartbeat before it is dispatched,
// and a failed heartbeat ends the step without dispatching. After that, each message already
// queued is dispatched in turn. The step returns once the queue is empty, giving up the rest of
// its time slice with Sleep(0).
tResult CAppWin::PumpStep()
{
    ClearTickIfNoneWaits();
    w32::MSG message;
    if (!TakeMessage(&message)) {
        // WM_QUIT was taken, so the main loop ends after this step.
        m_quit = true;
        w32::Sleep(0);
        return kResOk;
    }
    if (IsTick(message)) {
        const tResult result = OnHeartbeat(0);
        if (!IsSuccess(result))
            return result;
    }
    // Only the first message of a step runs the heartbeat; later ticks are dispatched like any
    // other message.
    for (;;) {
        w32::TranslateMessage(&message);
        w32::DispatchMessageW(&message);
        // A finished host lookup is also passed, after normal dispatch, to the completion
        // registered for it.
        if (message.message == kMsgHostLookupDone) {
            if (const tHostLookupCompletion complete = GetHostLookupCompletion())
                TK_TRY(complete(&message));
        }
        // A shell open that failed after its request was made is reported here.
        if (message.message == w32::kMsgShellOpenFailed)
            ReportLateShellFailure(message);
        TK_TRY(OnDispatchedMessage(message));
        if (!w32::PeekMessageW(&message, nullptr, 0, 0, w32::PM_NOREMOVE)) {
            w32::Sleep(0);
            return kResOk;
        }
        if (!TakeMessage(&message)) {
            m_quit = true;
            return kResOk;
        }
    }
}

// Pumps until quit is asked or a step fails, then dispatches what is left in the queue. It then
// calls OnMainLoopEnd, stops the heartbeat and destroys the main window if it still has a handle.
// Returns the result of the last step.
tResult CAppWin::MainLoop()
{
    tResult result = kResOk;
    while (!m_quit && result == kResOk)
        result = PumpStep();
    w32::MSG message;
    while (w32::PeekMessageW(&message, nullptr, 0, 0, w32::PM_NOREMOVE)) {
        // WM_QUIT is taken but not dispatched; every other leftover message still reaches its
        // window before the window is destroyed.
        if (TakeMessage(&message)) {
            w32::TranslateMessage(&message);
            w32::DispatchMessageW(&message);
        }
    }
    OnMainLoopEnd();
    StopHeartbeat();
    if (CWindowBase* window = GetMainWindow(); window && window->GetHandle())
        window->DestroyWindow();
    return result;
}

// Each stage runs only if all the stages before it succeeded. When the heartbeat or StartUp fails,
// that result is the exit code and OnExit is not called. Otherwise the exit code is OnExit's
// result, and any earlier failure is only reported.
int32_t CAppWin::Run(w32::HINSTANCE instance, const char* commandLine, int32_t showCommand)
{
    m_instance = instance;
    m_showCommand = showCommand;
    tResult result = StartHeartbeat();
    if (result == kResOk)
        result = StartUp();
    if (result != kResOk) {
        ReportResult(result, nullptr);
        StopHeartbeat();
        return int32_t(result);
    }
    // The command line names a file: its bytes are kept whatever they are.
    result = SetUpApplication(tCString::FromFileName(commandLine ? commandLine : ""));
    if (result == kResOk)
        result = CreateTabletInput();
    if (result == kResOk)
        result = MainLoop();
    StopHeartbeat();

    // After a failure, the main window is destroyed and cleared before OnExit runs.
    if (result != kResOk) {
        ReportResult(result, nullptr);
        if (CWindowBase* window = GetMainWindow(); window && window->GetHandle())
            window->DestroyWindow();
        SetMainWindow(nullptr);
    }
    const tResult exitResult = OnExit();
    if (exitResult != kResOk)
        ReportResult(exitResult, nullptr);
    return int32_t(exitResult);
}

// Copies the text and its terminator into movable global memory; for example, a length of 5 gives
// 6 units, or 12 bytes. Once SetClipboardData succeeds the clipboard owns the block, so the block
// is freed only on the failure paths. Every failure after opening closes the clipboard and returns
// kResCreateFailed.
tResult CAppWin::SetClipboardText(tCString text)
{
    if (!w32::OpenClipboard(MainHandle()))
        return kResCreateFailed;
    const size_t units = size_t(text.GetLength()) + 1;
    w32::HGLOBAL memory = nullptr;
    if (w32::EmptyClipboard())
        memory = w32::GlobalAlloc(w32::GMEM_MOVEABLE, units * sizeof(char16_t));
    void* data = memory ? w32::GlobalLock(memory) : nullptr;
    if (!data) {
        if (memory)
            w32::GlobalFree(memory);
        w32::CloseClipboard();
        return kResCreateFailed;
    }
    std::memcpy(data, text.GetTextOrEmpty(), units * sizeof(char16_t));
    w32::GlobalUnlock(memory);
    if (!w32::SetClipboardData(w32::CF_UNICODETEXT, memory)) {
        w32::GlobalFree(memory);
        w32::CloseClipboard();
        return kResCreateFailed;
    }
    w32::CloseClipboard();
    return kResOk;
}

// Prefers the UTF-16 format and falls back to ANSI text, which AssignFromAnsi converts.
// kResHandled means the clipboard holds no text and out is left as it was. Any failure to read or
// store the text gives kResCreateFailed.
tResult CAppWin::GetClipboardText(tCString& out)
{
    const bool unicode = w32::IsClipboardFormatAvailable(w32::CF_UNICODETEXT) != 0;
    if (!unicode && !w32::IsClipboardFormatAvailable(w32::CF_TEXT))
        return kResHandled;
    if (!w32::OpenClipboard(MainHandle()))
        return kResCreateFailed;
    const w32::HGLOBAL memory = w32::GetClipboardData(unicode ? w32::CF_UNICODETEXT : w32::CF_TEXT);
    const void* data = memory ? w32::GlobalLock(memory) : nullptr;
    if (!data) {
        w32::CloseClipboard();
        return kResCreateFailed;
    }
    // The text ends at its terminator or at the end of the block, whichever comes first.
    const size_t bytes = w32::GlobalSize(memory);
    tResult result;
    if (unicode) {
        const auto* text = static_cast<const char16_t*>(data);
        // A 10-byte block without a terminator gives 5 units; an odd trailing byte is dropped.
        const size_t units = std::find(text, text + bytes / 2, u'\0') - text;
        result = out.SetText(text, int32_t(units));
    } else {
        const auto* text = static_cast<const char*>(data);
        result = out.AssignFromAnsi(text, size_t(std::find(text, text + bytes, '\0') - text));
    }
    w32::GlobalUnlock(memory);
    w32::CloseClipboard();
    return result == kResOk ? kResOk : kResCreateFailed;
}

// Uses two queries: the first learns the value's size in bytes, the second reads it. Only a REG_SZ
// value of nonzero size is read. A missing key or value, another type, or a failed read gives
// kResPrefError and leaves out unchanged.
tResult CAppWin::ReadPrefString(w32::HKEY root, const tCString& key, const tCString& name, tCString& out)
{
    w32::HKEY opened = nullptr;
    if (w32::RegOpenKeyExW(root, key.GetTextOrEmpty(), 0, w32::KEY_QUERY_VALUE, &opened) != w32::ERROR_SUCCESS)
        return kResPrefError;
    w32::DWORD type = 0, size = 0;
    tResult result = kResPrefError;
    if (w32::RegQueryValueExW(opened, name.GetTextOrEmpty(), nullptr, &type, nullptr, &size) == w32::ERROR_SUCCESS &&
        type == w32::REG_SZ && size > 0) {
        // Twice the size, zeroed, so that a value stored without its terminator still ends.
        std::vector<char16_t> buffer(size, u'\0');
        // Passing got = size limits the read to the size learned. For a 10-byte value, at most the
        // first 10 of the buffer's 20 bytes are filled, so at least 5 zero units follow.
        w32::DWORD got = size;
        if (w32::RegQueryValueExW(opened, name.GetTextOrEmpty(), nullptr, &type,
                                  reinterpret_cast<w32::BYTE*>(buffer.data()), &got) == w32::ERROR_SUCCESS) {
            const size_t units = std::find(buffer.begin(), buffer.end(), u'\0') - buffer.begin();
            result = out.SetText(buffer.data(), int32_t(units)) == kResOk ? kResOk : kResPrefError;
        }
    }
    w32::RegCloseKey(opened);
    return result;
}

// Succeeds only for a REG_DWORD of exactly four bytes, and writes out only then.
tResult CAppWin::ReadPrefDword(w32::HKEY root, const tCString& key, const tCString& name, uint32_t& out)
{
    w32::HKEY opened = nullptr;
    if (w32::RegOpenKeyExW(root, key.GetTextOrEmpty(), 0, w32::KEY_QUERY_VALUE, &opened) != w32::ERROR_SUCCESS)
        return kResPrefError;
    w32::DWORD type = 0, size = sizeof(uint32_t);
    uint32_t value = 0;
    const bool read = w32::RegQueryValueExW(opened, name.GetTextOrEmpty(), nullptr, &type,
                                            reinterpret_cast<w32::BYTE*>(&value), &size) == w32::ERROR_SUCCESS &&
                      type == w32::REG_DWORD && size == sizeof(uint32_t);
    w32::RegCloseKey(opened);
    if (!read)
        return kResPrefError;
    out = value;
    return kResOk;
}

// Opens the key for writing without creating it, so a missing key gives kResPrefError. The size
// passed includes the terminator: a length of 5 gives 12 bytes.
tResult CAppWin::WritePrefString(w32::HKEY root, const tCString& key, const tCString& name, const tCString& text)
{
    w32::HKEY opened = nullptr;
    if (w32::RegOpenKeyExW(root, key.GetTextOrEmpty(), 0, w32::KEY_WRITE, &opened) != w32::ERROR_SUCCESS)
        return kResPrefError;
    const auto bytes = w32::DWORD((size_t(text.GetLength()) + 1) * sizeof(char16_t));
    const bool written = w32::RegSetValueExW(opened, name.GetTextOrEmpty(), 0, w32::REG_SZ,
                                             reinterpret_cast<const w32::BYTE*>(text.GetTextOrEmpty()),
                                             bytes) == w32::ERROR_SUCCESS;
    w32::RegCloseKey(opened);
    return written ? kResOk : kResPrefError;
}

// Unlike the string write, this creates the key, and any missing keys above it, when they are
// absent.
tResult CAppWin::WritePrefDword(w32::HKEY root, const tCString& key, const tCString& name, uint32_t value)
{
    w32::HKEY opened = nullptr;
    if (w32::RegCreateKeyExW(root, key.GetTextOrEmpty(), 0, nullptr, w32::REG_OPTION_NON_VOLATILE,
                             w32::KEY_ALL_ACCESS, nullptr, &opened, nullptr) != w32::ERROR_SUCCESS)
        return kResPrefError;
    const bool written = w32::RegSetValueExW(opened, name.GetTextOrEmpty(), 0, w32::REG_DWORD,
                                             reinterpret_cast<const w32::BYTE*>(&value),
                                             sizeof value) == w32::ERROR_SUCCESS;
    w32::RegCloseKey(opened);
    return written ? kResOk : kResPrefError;
}

// Machine-wide values, under HKEY_LOCAL_MACHINE.
tResult CAppWin::ReadMachinePrefString(const tCString& key, const tCString& name, tCString& out)
{
    return ReadPrefString(w32::HKEY_LOCAL_MACHINE, key, name, out);
}

tResult CAppWin::ReadMachinePrefDword(const tCString& key, const tCString& name, uint32_t& out)
{
    return ReadPrefDword(w32::HKEY_LOCAL_MACHINE, key, name, out);
}

tResult CAppWin::WriteMachinePrefString(const tCString& key, const tCString& name, const tCString& text)
{
    return WritePrefString(w32::HKEY_LOCAL_MACHINE, key, name, text);
}

tResult CAppWin::WriteMachinePrefDword(const tCString& key, const tCString& name, uint32_t value)
{
    return WritePrefDword(w32::HKEY_LOCAL_MACHINE, key, name, value);
}

// Per-user values, under HKEY_CURRENT_USER.
tResult CAppWin::ReadUserPrefString(const tCString& key, const tCString& name, tCString& out)
{
    return ReadPrefString(w32::HKEY_CURRENT_USER, key, name, out);
}

tResult CAppWin::ReadUserPrefDword(const tCString& key, const tCString& name, uint32_t& out)
{
    return ReadPrefDword(w32::HKEY_CURRENT_USER, key, name, out);
}

tResult CAppWin::WriteUserPrefString(const tCString& key, const tCString& name, const tCString& text)
{
    return WritePrefString(w32::HKEY_CURRENT_USER, key, name, text);
}

tResult CAppWin::WriteUserPrefDword(const tCString& key, const tCString& name, uint32_t value)
{
    return WritePrefDword(w32::HKEY_CURRENT_USER, key, name, value);
}
