#pragma once

#include <string>
#include <vector>

#include "toolkit/core/IRootWidget.h"

// A root widget that records what the window asks of it and keeps a back buffer of one colour.
class RecordingRoot : public IRootWidget {
public:
    // `deletions` may be null. When one is given, the caller keeps it and it must outlive this
    // root, because the destructor increments it.
    explicit RecordingRoot(int* deletions = nullptr) : m_deletions(deletions) {}
    ~RecordingRoot() override
    {
        if (m_deletions)
            ++*m_deletions;
    }

    tResult BroadcastMessage(uint32_t, tMsgArg, tMsgArg) override { return broadcastAnswer; }
    // Both out pointers are written with no check, so callers must pass real storage.
    void GetLayoutSize(float* w, float* h) override { *w = layoutWidth, *h = layoutHeight; }
    int32_t GetWidth() override { return width; }
    int32_t GetHeight() override { return height; }
    // A test sets `sizeResult` to a failure to make the resize refuse. Width, height and the
    // buffer then keep their old values. The third argument is ignored.
    tResult SetSize(int32_t w, int32_t h, int32_t) override
    {
        if (sizeResult != kResOk)
            return sizeResult;
        width = w, height = h;
        // The buffer is reallocated here, so a back-buffer view taken before the resize no longer
        // points at the current pixels. For example, SetSize(4, 3, 0) leaves 12 pixels of
        // `colour`.
        pixels.assign(size_t(w) * size_t(h), colour);
        return kResOk;
    }

    // Both key directions go through Key, logged as "key down" or "key up", with the key code
    // appended to `keys`.
    tResult DispatchKeyDown(CWidget** takenBy, int32_t key) override { return Key("down", takenBy, key); }
    tResult DispatchKeyUp(CWidget** takenBy, int32_t key) override { return Key("up", takenBy, key); }
    tResult DispatchTimer(CWidget**, uint32_t) override { return kResOk; }
    tResult DispatchMouseMove(CWidget**, tCPoint* p) override { return Point("move", p); }
    // Button presses also store their point in `pressPoint`, which GetPressPoint returns. Moves
    // and releases only log.
    tResult DispatchLButtonDown(CWidget**, tCPoint* p) override { return Press("ldown", p); }
    tResult DispatchLButtonUp(CWidget**, tCPoint* p) override { return Point("lup", p); }
    tResult DispatchMButtonDown(CWidget**, tCPoint* p) override { return Press("mdown", p); }
    tResult DispatchMButtonUp(CWidget**, tCPoint* p) override { return Point("mup", p); }
    tResult DispatchRButtonDown(CWidget**, tCPoint* p) override { return Press("rdown", p); }
    tCPoint GetPressPoint() const override { return pressPoint; }
    CWidget* AsWidget() override { return nullptr; }
    tResult DispatchRButtonUp(CWidget**, tCPoint* p) override { return Point("rup", p); }
    // One wheel call adds two events: "wheel <dy>" first, then the point as "at x,y".
    tResult DispatchMouseWheel(CWidget**, tCPoint wheel, tCPoint* p) override
    {
        events.push_back("wheel " + std::to_string(wheel.y));
        return Point("at", p);
    }
    // Every heartbeat is counted. The answer comes from `onHeartbeat` when a test set one,
    // otherwise kResOk.
    tResult DispatchHeartbeat() override
    {
        ++heartbeats;
        return onHeartbeat ? onHeartbeat() : kResOk;
    }

    void LocalToScreenPoint(tCPoint*) override {}
    void ScreenToLocalPoint(tCPoint*) override {}
    tResult BuildInterface() override { return buildResult; }
    void SetReady() override { ready = true; }
    void TrackCursorWidget() override { ++tracks; }
    void HideCursor() override { cursorShown = false; }
    void ShowCursor() override { cursorShown = true; }
    bool IsCursorShown() override { return cursorShown; }
    void UpdateRolloverWidget() override { events.push_back("rollover"); }
    void ClearRolloverWidget() override { events.push_back("no rollover"); }
    void OnWindowDestroyed() override {}
    // While `modalOpen` is set, the answer is this root's own address, so a test can compare it
    // against the root.
    CWidget* GetTopModal() override { return modalOpen ? reinterpret_cast<CWidget*>(this) : nullptr; }
    void SetWindow(CWindowBase* w) override { window = w; }
    int32_t GetSystemBarSetting() override { return systemBar; }
    int32_t GetFullScreenSetting() override { return fullScreen; }
    void SetFullScreenSetting(int32_t f) override { fullScreen = f; }
    int32_t GetLayeredSetting() override { return 0; }
    // The stride equals the width because `pixels` holds packed rows. Before the first SetSize the
    // view is empty, 0 by 0.
    tBackBufferView GetBackBuffer() override { return {pixels.data(), width, height, width}; }
    tCString GetResourceName() override { return tCString(u"Test Root"); }

    std::vector<std::string> events;
    std::vector<int32_t> keys;
    std::vector<uint32_t> pixels;
    int32_t width = 0, height = 0;
    float layoutWidth = 0, layoutHeight = 0;
    // The fill used by SetSize; change it before resizing to get another colour.
    uint32_t colour = 0xFF204060u;
    int32_t systemBar = 0, fullScreen = 0;
    // `consumeKeys` makes Key report this root as the widget that took the key.
    bool modalOpen = false, consumeKeys = false, ready = false, cursorShown = true;
    tResult sizeResult = kResOk, buildResult = kResOk, broadcastAnswer = kResOk;
    int heartbeats = 0, tracks = 0;
    tResult (*onHeartbeat)() = nullptr;
    CWindowBase* window = nullptr;
    tCPoint pressPoint;

private:
    tResult Key(const char* kind, CWidget** takenBy, int32_t key)
    {
        events.push_back(std::string("key ") + kind);
        keys.push_back(key);
        if (consumeKeys)
            *takenBy = reinterpret_cast<CWidget*>(this);
        return kResOk;
    }
    // Formats "<kind> x,y", for example "move 3,4". Every pointer event returns kResOk.
    tResult Point(const char* kind, tCPoint* p)
    {
        events.push_back(std::string(kind) + " " + std::to_string(p->x) + "," + std::to_string(p->y));
        return kResOk;
    }
    tResult Press(const char* kind, tCPoint* p)
    {
        pressPoint = *p;
        return Point(kind, p);
    }

    int* m_deletions;
};
