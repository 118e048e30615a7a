/*
 * Supplies an in-memory CBackend for tests together with the controls declared in Headless.h.
 * Presented pixels are copied per window, while displays, the clipboard, message boxes and a
 * settable screen image are kept under one mutex for the test to read back. The input controls
 * forward to the input module on the calling thread and are dropped while a busy hold is alive.
 * Clock control goes to the kernel's virtual clock. Current finds the backend through GetBackend
 * and aborts when another backend is installed.
 */
#include "platform/headless/HeadlessBackend.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <utility>

#include "platform/InputState.h"
#include "platform/KernelClock.h"
#include "platform/MessageBox.h"
#include "platform/VirtualKeys.h"
#include "platform/Window.h"
#include "platform/WindowTable.h"
#include "platform/headless/Headless.h"

namespace w32::headless {
namespace {

// Row-major pixels, width times height of them.
struct tScreenCopy {
    std::vector<uint32_t> pixels;
    int32_t width = 0;
    int32_t height = 0;
};

// Everything lives in memory; the decorations measure what a classic desktop draws.
class CHeadlessBackend : public CBackend {
public:
    // INFINITE: the headless platform never needs timed polling; input arrives only through the
    // input source.
    DWORD GetPumpInterval() const override { return INFINITE; }
    void PumpEvents() override
    {
        // The source's own input delivery does not call it again.
        if (!m_inputSource || m_pumping)
            return;
        m_pumping = true;
        m_inputSource();
        m_pumping = false;
    }
    void RefreshInput() override {}
    void EndNativePress(HWND, int) override {}

    bool CreateNativeWindow(HWND window, const tNativeWindowState&) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Creates an empty, zero-sized copy for the window.
        m_screens[window];
        return true;
    }
    void UpdateNativeWindow(HWND, const tNativeWindowState&) override {}
    void DestroyNativeWindow(HWND window) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_screens.erase(window);
    }
    void FocusNativeWindow(HWND) override {}

    void Present(HWND window, const uint32_t* pixels, int32_t width, int32_t height, const RECT* rects,
                 size_t count) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        tScreenCopy& screen = m_screens[window];
        // A size change drops the old copy and starts from zeros; pixels must hold width times
        // height values.
        if (screen.width != width || screen.height != height) {
            screen.pixels.assign(size_t(width) * size_t(height), 0);
            screen.width = width;
            screen.height = height;
        }
        for (const RECT& rect : std::span(rects, count)) {
            // Each rectangle is clipped to the surface. Example: {-5,0,10,2} on a width of 8
            // copies columns 0 to 7 of rows 0 and 1.
            for (int32_t y = std::max(rect.top, 0); y < std::min(rect.bottom, height); ++y) {
                const int32_t left = std::max(rect.left, 0);
                const int32_t right = std::min(rect.right, width);
                if (right > left)
                    std::copy_n(pixels + size_t(y) * size_t(width) + size_t(left), right - left,
                                screen.pixels.data() + size_t(y) * size_t(width) + size_t(left));
            }
        }
    }

    std::vector<tDisplay> GetDisplays() override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_displays;
    }

    bool CaptureScreen(const RECT& area, uint32_t* pixels) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (!m_screen)
            return false;
        const int64_t width = int64_t(area.right) - area.left, height = int64_t(area.bottom) - area.top;
        if (width <= 0 || height <= 0)
            return false;
        // Parts of the area beyond the set screen image stay opaque black; negative coordinates
        // are allowed.
        std::fill_n(pixels, size_t(width) * size_t(height), 0xFF000000u);
        for (int64_t y = std::max<int64_t>(area.top, 0); y < std::min<int64_t>(area.bottom, m_screen->height); ++y)
            for (int64_t x = std::max<int64_t>(area.left, 0); x < std::min<int64_t>(area.right, m_screen->width); ++x)
                pixels[size_t((y - area.top) * width + (x - area.left))] =
                    m_screen->pixels[size_t(y * m_screen->width + x)];
        return true;
    }

    int32_t GetDecorationMetric(int32_t index) override
    {
        switch (index) {
        case SM_CYCAPTION:
            return 23;
        case SM_CYMENU:
            return 20;
        case SM_CXFRAME:
        case SM_CYFRAME:
            return 4;
        default:
            // Any other metric answers 1.
            return 1;
        }
    }

    // These flags are read and written without the lock.
    bool AreButtonsSwapped() override { return m_swapped; }
    void SetPointerVisible(bool visible) override { m_pointerVisible = visible; }
    bool WarpPointer(int32_t, int32_t) override { return true; }

    bool SetClipboardText(const std::u16string& text) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Setting empty text clears the clipboard, so a later read fails.
        if (text.empty())
            m_clipboard.reset();
        else
            m_clipboard = text;
        return true;
    }

    bool GetClipboardText(std::u16string* text) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (!m_clipboard)
            return false;
        *text = *m_clipboard;
        return true;
    }

    int32_t ShowMessageBox(HWND owner, const std::u16string& text, const std::u16string& caption, UINT type) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Nothing is shown; the box is recorded and answered OK at once.
        m_boxes.push_back(tMessageBoxRecord{owner, text, caption, type});
        return IDOK;
    }

    std::unique_ptr<IDialogHold> HoldForDialog(HWND) override { return nullptr; }

    // Input given while the work holds the program is dropped; the answers are counted.
    class CBusyHold : public IBusyHold {
    public:
        // Holds nest: input is dropped while the count is above zero.
        explicit CBusyHold(CHeadlessBackend& backend) : m_backend(backend) { ++m_backend.m_busyHolds; }
        ~CBusyHold() override { --m_backend.m_busyHolds; }
        CBusyHold(const CBusyHold&) = delete;
        CBusyHold& operator=(const CBusyHold&) = delete;
        void Answer() override { ++m_backend.m_busyAnswers; }

    private:
        CHeadlessBackend& m_backend;
    };

    std::unique_ptr<IBusyHold> HoldWhileBusy() override { return std::make_unique<CBusyHold>(*this); }

    std::mutex m_lock;
    // Bounds of 1280 x 800 and a second rectangle that leaves 40 pixels at the bottom.
    std::vector<tDisplay> m_displays{tDisplay{RECT{0, 0, 1280, 800}, RECT{0, 0, 1280, 760}}};
    std::map<HWND, tScreenCopy> m_screens;
    // Empty until SetScreenPixels gives a full image; CaptureScreen fails while it is empty.
    std::optional<tScreenCopy> m_screen;
    std::optional<std::u16string> m_clipboard;
    std::vector<tMessageBoxRecord> m_boxes;
    bool m_swapped = false;
    bool m_pointerVisible = true;
    int32_t m_busyHolds = 0;
    uint32_t m_busyAnswers = 0;
    // Used on the interface thread alone.
    std::function<void()> m_inputSource;
    // Set while the input source runs, so deliveries that pump again do not call it recursively.
    bool m_pumping = false;
};

CHeadlessBackend& Current()
{
    auto* backend = dynamic_cast<CHeadlessBackend*>(GetBackend());
    // Only a test that started the headless platform uses these controls.
    if (!backend)
        std::abort();
    return *backend;
}

HWND MouseTarget()
{
    // The window under the current cursor position.
    return WindowFromPoint(input::GetCursorScreenPos());
}

// While the program's own work holds it, what the hand does never reaches it.
bool HandHeld()
{
    return Current().m_busyHolds > 0;
}

}  // namespace

std::unique_ptr<CBackend> MakeBackend()
{
    return std::make_unique<CHeadlessBackend>();
}

void AdvanceClock(uint32_t milliseconds)
{
    kernel::AdvanceVirtualClock(milliseconds);
}

void SetDisplays(std::vector<tDisplay> displays)
{
    CHeadlessBackend& backend = Current();
    std::lock_guard<std::mutex> guard(backend.m_lock);
    backend.m_displays = std::move(displays);
}

void SetButtonsSwapped(bool swapped)
{
    Current().m_swapped = swapped;
}

void PressKey(int virtualKey)
{
    if (HandHeld())
        return;
    // Passes whether the key is already down before this press.
    input::DeliverKey(GetFocus(), virtualKey, true, input::IsKeyDown(virtualKey));
}

void ReleaseKey(int virtualKey)
{
    if (HandHeld())
        return;
    input::DeliverKey(GetFocus(), virtualKey, false, false);
}

void TypeText(std::u16string_view text)
{
    if (HandHeld())
        return;
    input::DeliverText(GetFocus(), text);
}

void MoveMouse(int32_t x, int32_t y)
{
    if (HandHeld())
        return;
    // The position is set first, so the target is the window under the new point.
    input::SetCursorScreenPos(POINT{x, y});
    input::DeliverMouseMove(MouseTarget(), input::tPointerAt{POINT{x, y}, nullptr, POINT{}});
}

void PressButton(int buttonKey)
{
    if (HandHeld())
        return;
    input::DeliverMouseButton(MouseTarget(), buttonKey, true, input::tPointerAt{input::GetCursorScreenPos(), nullptr, POINT{}});
}

void ReleaseButton(int buttonKey)
{
    if (HandHeld())
        return;
    input::DeliverMouseButton(MouseTarget(), buttonKey, false, input::tPointerAt{input::GetCursorScreenPos(), nullptr, POINT{}});
}

void TurnWheel(int32_t delta)
{
    if (HandHeld())
        return;
    input::DeliverWheel(MouseTarget(), delta, input::tPointerAt{input::GetCursorScreenPos(), nullptr, POINT{}});
}

void DropFiles(HWND window, std::vector<std::u16string> paths)
{
    if (HandHeld())
        return;
    input::DeliverDroppedFiles(window, std::move(paths));
}

void SetKeyState(int virtualKey, bool down)
{
    // Not dropped by a busy hold, and no message is delivered.
    input::SetKeyDown(virtualKey, down);
}

void SetInputSource(std::function<void()> source)
{
    Current().m_inputSource = std::move(source);
}

void ReportShowState(HWND window, WPARAM state)
{
    windows::NativeShowState(window, state);
}

void ReportZoomed(HWND window, const RECT& client)
{
    windows::NativeZoomed(window, client);
}

void ReportHidden(HWND window)
{
    windows::NativeHidden(window);
}

void ReportFocus(HWND window, bool focused)
{
    windows::NativeActivated(window, focused);
}

uint32_t TakeBusyAnswers()
{
    // Answers the count and starts it again from 0.
    return std::exchange(Current().m_busyAnswers, 0u);
}

bool IsHeldForWork()
{
    return HandHeld();
}

std::vector<tMessageBoxRecord> TakeMessageBoxes()
{
    CHeadlessBackend& backend = Current();
    std::lock_guard<std::mutex> guard(backend.m_lock);
    // Empties the record while returning it.
    return std::exchange(backend.m_boxes, {});
}

std::vector<uint32_t> ReadWindowPixels(HWND window, int32_t* width, int32_t* height)
{
    CHeadlessBackend& backend = Current();
    std::lock_guard<std::mutex> guard(backend.m_lock);
    const auto it = backend.m_screens.find(window);
    if (it == backend.m_screens.end()) {
        *width = *height = 0;
        return {};
    }
    *width = it->second.width;
    *height = it->second.height;
    return it->second.pixels;
}

void SetScreenPixels(int32_t width, int32_t height, std::vector<uint32_t> pixels)
{
    CHeadlessBackend& backend = Current();
    std::lock_guard<std::mutex> guard(backend.m_lock);
    // A non-positive size or a pixel count that does not match removes the image.
    if (width <= 0 || height <= 0 || pixels.size() != size_t(width) * size_t(height))
        backend.m_screen.reset();
    else
        backend.m_screen = tScreenCopy{std::move(pixels), width, height};
}

bool IsPointerVisible()
{
    return Current().m_pointerVisible;
}

}  // namespace w32::headless
