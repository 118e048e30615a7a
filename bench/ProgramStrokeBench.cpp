// The whole program on the headless platform, 1920 x 1080, playing the recorded 30 s of pen input
// with the mouse and the oil brush: each sample reaches the program at its moment on the virtual
// clock, as a display's event would, while the heartbeat ticks every 3 ms, the brush outline
// follows the pointer and the painting view is redrawn and shown. The processor time of the
// main thread is split between the painting (the oil brush's segments) and the rest (heartbeats,
// outline, compositing, presenting), per stroke sample. The check variant also hashes the window
// every 100 ms of the replay, strokes included, and the painting's cells at its end, for runs of
// two builds to compare: the hashes are its label. Under callgrind,
// --toggle-collect='CHMRApp::PumpStep()' counts the program's own instructions over the replay.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/panels/CInterfacePanels.h"
#include "app/shell/CHMRApp.h"
#include "app/shell/CHMRBackbone.h"
#include "app/shell/CHMRBackdrop.h"
#include "bench/RecordedStroke.h"
#include "paint/engine/CCanvas.h"
#include "paint/engine/CLayer.h"
#include "paint/engine/CPaintCellNav.h"
#include "paint/tools/COilPaintNew.h"
#include "paint/tools/ToolFactory.h"
#include "paint/tools/ToolMessages.h"
#include "platform/Kernel.h"
#include "platform/Messages.h"
#include "platform/Platform.h"
#include "platform/Queue.h"
#include "platform/VirtualKeys.h"
#include "platform/Window.h"
#include "platform/headless/Headless.h"
#include "toolkit/core/CWindowBase.h"
#include "toolkit/text/TextLibrary.h"
#include "toolkit/text/TextWidgets.h"
#include "toolkit/widgets/CBackdrop.h"

namespace {

constexpr int32_t kScreenWidth = 1920;
constexpr int32_t kScreenHeight = 1080;
// The recording's 800 x 600 enlarged onto the painting between the panes.
constexpr double kPlaceScale = 1.3;
constexpr int32_t kPlaceLeft = 300;
constexpr int32_t kPlaceTop = 70;
constexpr tCRect kPlaceBounds{150, 60, 1700, 860};
// The replay starts this long after the program is up, and lasts this long after its last sample.
constexpr uint32_t kLeadMs = 200;
constexpr uint32_t kTailMs = 300;
constexpr uint32_t kFrameHashMs = 100;

double ThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

uint64_t HashBytes(uint64_t hash, const void* data, size_t size)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i)
        hash = (hash ^ bytes[i]) * 1099511628211ull;
    return hash;
}

// The oil brush, timing its segments: what it paints is the painting's share of the stroke.
class CTimedOilBrush final : public COilPaintNew {
public:
    double seconds = 0.0;
    int64_t segments = 0;

protected:
    tResult PaintFirstSegment(CCanvas& canvas, const StrokeContext& context, CCellRect* rect) override
    {
        return Timed([&] { return COilPaintNew::PaintFirstSegment(canvas, context, rect); });
    }
    tResult PaintNextSegment(CCanvas& canvas, const StrokeContext& context, CCellRect* rect) override
    {
        return Timed([&] { return COilPaintNew::PaintNextSegment(canvas, context, rect); });
    }
    tResult PaintLastSegment(CCanvas& canvas, const StrokeContext& context, CCellRect* rect) override
    {
        return Timed([&] { return COilPaintNew::PaintLastSegment(canvas, context, rect); });
    }

private:
    template <typename Paint>
    tResult Timed(Paint paint)
    {
        const double start = ThreadSeconds();
        const tResult result = paint();
        seconds += ThreadSeconds() - start;
        ++segments;
        return result;
    }
};

class CReplayController final : public CHMRBackbone {
public:
    CTimedOilBrush* oil = nullptr;

protected:
    std::unique_ptr<CToolBase> MakeTool(uint32_t id) override
    {
        if (id != kToolOilBrush)
            return CHMRBackbone::MakeTool(id);
        auto made = std::make_unique<CTimedOilBrush>();
        oil = made.get();
        return made;
    }
};

class CReplayApp final : public CHMRApp {
public:
    CReplayController* controller = nullptr;
    int64_t heartbeats = 0;

    tResult Start()
    {
        SetResourceFolderName(u"..:bin:Resources");
        TK_TRY(StartHeartbeat());
        TK_TRY(StartUp());
        // The splash takes one message once it shows.
        if (!w32::PostThreadMessageW(w32::GetCurrentThreadId(), w32::WM_NULL, 0, 0))
            return kResCreateFailed;
        TK_TRY(SetUpApplication(tCString(u"")));
        // The run's show command, which the program's start hands the window, and the focus
        // the display then gives it.
        CWindowBase* window = GetMainWindow();
        if (!window || !window->GetHandle())
            return kResCreateFailed;
        w32::ShowWindow(window->GetHandle(), w32::SW_SHOWDEFAULT);
        w32::headless::ReportFocus(window->GetHandle(), true);
        return CreateTabletInput();
    }
    tResult OnHeartbeat(tMsgArg unused) override
    {
        ++heartbeats;
        return CHMRApp::OnHeartbeat(unused);
    }

protected:
    CHMRBackbone* NewController() override { return controller = new CReplayController; }
};

// A configuration folder of the run's own, so that no preferences of the user's are read.
class CScratchConfig {
public:
    CScratchConfig()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "kostrel-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            m_folder = pattern;
        setenv("XDG_CONFIG_HOME", m_folder.c_str(), 1);
    }
    ~CScratchConfig()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
    CScratchConfig(const CScratchConfig&) = delete;
    CScratchConfig& operator=(const CScratchConfig&) = delete;

private:
    std::filesystem::path m_folder;
};

// The recorded samples as the mouse gives them: moves, with the button down while the pen
// pressed, delivered from the platform's input source once the clock reaches them.
class CMouseReplay {
public:
    CMouseReplay(const std::vector<tRecordedSample>& samples, w32::DWORD start) : m_samples(samples), m_start(start) {}

    void DeliverDue()
    {
        const w32::DWORD now = w32::timeGetTime();
        while (m_next < m_samples.size() && int64_t(int32_t(now - m_start)) >= int64_t(m_samples[m_next].milliseconds))
            Deliver(m_samples[m_next++]);
        if (m_next == m_samples.size() && m_down) {
            w32::headless::ReleaseButton(w32::VK_LBUTTON);
            m_down = false;
        }
    }
    bool Done() const { return m_next == m_samples.size(); }
    int64_t StrokeSamples() const { return m_strokeSamples; }

private:
    void Deliver(const tRecordedSample& sample)
    {
        const int32_t x = std::clamp(kPlaceLeft + int32_t(sample.x * kPlaceScale), kPlaceBounds.left, kPlaceBounds.right);
        const int32_t y = std::clamp(kPlaceTop + int32_t(sample.y * kPlaceScale), kPlaceBounds.top, kPlaceBounds.bottom);
        w32::headless::MoveMouse(x, y);
        const bool pressed = sample.pressure > 0.0;
        m_strokeSamples += pressed;
        if (pressed == m_down)
            return;
        m_down = pressed;
        if (pressed)
            w32::headless::PressButton(w32::VK_LBUTTON);
        else
            w32::headless::ReleaseButton(w32::VK_LBUTTON);
    }

    const std::vector<tRecordedSample>& m_samples;
    const w32::DWORD m_start;
    size_t m_next = 0;
    bool m_down = false;
    int64_t m_strokeSamples = 0;
};

struct ReplayFigures {
    double seconds = 0.0;
    double paintingSeconds = 0.0;
    int64_t strokeSamples = 0;
    int64_t segments = 0;
    int64_t heartbeats = 0;
    uint32_t frames = 0;
    uint64_t framesHash = 14695981039346656037ull;
    uint64_t cellsHash = 14695981039346656037ull;
};

uint64_t HashWindow(uint64_t hash)
{
    CWindowBase* window = GetMainWindow();
    int32_t width = 0, height = 0;
    const std::vector<uint32_t> pixels =
        window ? w32::headless::ReadWindowPixels(window->GetHandle(), &width, &height) : std::vector<uint32_t>{};
    return HashBytes(hash, pixels.data(), pixels.size() * sizeof(uint32_t));
}

uint64_t HashPainting(CCanvas* canvas)
{
    uint64_t hash = 14695981039346656037ull;
    for (int32_t i = 0; canvas && i < canvas->GetLayerCount(); ++i) {
        CPaintCellNav nav(canvas->GetLayer(i)->GetCellMap());
        for (int32_t y = 0; y < nav.GetHeight(); ++y)
            hash = HashBytes(hash, nav.Cells(y), size_t(nav.GetWidth()) * sizeof(PaintCell));
    }
    return hash;
}

// Pumps the program's messages, moving the virtual clock on whenever none waits, until the
// replay has ended.
std::string Replay(CReplayApp& app, const std::vector<tRecordedSample>& samples, bool check, ReplayFigures* figures)
{
    CBackdrop* backdrop = app.GetMainBackdrop();
    if (!backdrop || !app.controller || !app.controller->oil || !GetMainWindow())
        return "the program did not start";
    CMouseReplay mouse(samples, w32::timeGetTime() + kLeadMs);
    double hashing = 0.0;
    w32::DWORD nextHash = w32::timeGetTime();
    // The window is hashed where the input arrives, so also in the middle of a stroke, whose
    // loop holds the pump; the time the hashing takes is left out.
    w32::headless::SetInputSource([&] {
        mouse.DeliverDue();
        if (check && int32_t(w32::timeGetTime() - nextHash) >= 0) {
            const double hashStart = ThreadSeconds();
            figures->framesHash = HashWindow(figures->framesHash);
            nextHash += kFrameHashMs;
            hashing += ThreadSeconds() - hashStart;
        }
    });
    const uint32_t framesBefore = backdrop->GetFrameCount();
    const int64_t heartbeatsBefore = app.heartbeats;
    w32::DWORD end = 0;
    const double start = ThreadSeconds();
    while (!mouse.Done() || w32::timeGetTime() - end < kTailMs) {
        w32::MSG waiting;
        if (w32::PeekMessageW(&waiting, nullptr, 0, 0, w32::PM_NOREMOVE)) {
            if (app.PumpStep() != kResOk)
                break;
        } else {
            w32::headless::AdvanceClock(1);
        }
        if (!mouse.Done())
            end = w32::timeGetTime();
    }
    figures->seconds = ThreadSeconds() - start - hashing;
    w32::headless::SetInputSource(nullptr);
    figures->paintingSeconds = app.controller->oil->seconds;
    figures->segments = app.controller->oil->segments;
    figures->strokeSamples = mouse.StrokeSamples();
    figures->heartbeats = app.heartbeats - heartbeatsBefore;
    figures->frames = backdrop->GetFrameCount() - framesBefore;
    if (check) {
        figures->framesHash = HashWindow(figures->framesHash);
        figures->cellsHash = HashPainting(app.controller->GetCanvas());
    }
    return {};
}

std::string RunProgram(const std::vector<tRecordedSample>& samples, bool check, ReplayFigures* figures)
{
    if (!w32::StartPlatform(w32::tBackendKind::kHeadless))
        return "the headless platform did not start";
    w32::headless::SetDisplays({w32::tDisplay{w32::RECT{0, 0, kScreenWidth, kScreenHeight},
                                              w32::RECT{0, 0, kScreenWidth, kScreenHeight}}});
    std::string failure;
    {
        CInterfacePanels panels;
        CReplayApp app;
        app.SetPanelMaker(&panels);
        failure = app.Start() == kResOk ? Replay(app, samples, check, figures) : "the program did not start";
        if (CWindowBase* window = GetMainWindow())
            window->DestroyWindow();
        tCCmdTarget::SetBackdropTarget(nullptr);
    }
    CLayer::SetPaperGrainBuilder(nullptr);
    CLayer::SetViewImageSize({0, 0});
    w32::StopPlatform();
    return failure;
}

std::string HexText(uint64_t value)
{
    char text[20];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

void BM_ProgramStroke(benchmark::State& state)
{
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    if (!std::filesystem::exists(program / "../bin/Resources/system.trf")) {
        state.SkipWithError("no resource files beside the benchmark (the build writes them in bin/Resources)");
        return;
    }
    std::string error;
    const std::vector<tRecordedSample>& samples = RecordedStroke(&error);
    if (samples.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    const bool check = state.range(0) != 0;
    CScratchConfig config;
    InstallTextLibraryHooks();
    RegisterTextWidgets();
    CBackdrop::RegisterRootWidgetFactory();
    InstallCanvasToolFactory();
    ReplayFigures figures;
    for (auto _ : state) {
        figures = ReplayFigures{};
        const std::string failure = RunProgram(samples, check, &figures);
        if (!failure.empty()) {
            state.SkipWithError(failure.c_str());
            return;
        }
        state.SetIterationTime(figures.seconds);
    }
    const double perSample = 1e6 / double(std::max<int64_t>(figures.strokeSamples, 1));
    state.counters["painting_us"] = figures.paintingSeconds * perSample;
    state.counters["rest_us"] = (figures.seconds - figures.paintingSeconds) * perSample;
    state.counters["samples"] = double(figures.strokeSamples);
    state.counters["segments"] = double(figures.segments);
    state.counters["heartbeats"] = double(figures.heartbeats);
    state.counters["frames"] = double(figures.frames);
    if (check)
        state.SetLabel("frames " + HexText(figures.framesHash) + " cells " + HexText(figures.cellsHash));
}
BENCHMARK(BM_ProgramStroke)
    ->ArgName("check")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
