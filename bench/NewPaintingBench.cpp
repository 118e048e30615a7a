// A new painting of 8000 x 6000 cells made by the controller as Ctrl+N makes it (the default
// paper of the shipped resources, the navigation thumbnail's size, the first composite), and the
// same painting saved and opened again, beside a plain write of as many bytes as the painting
// holds in the same run: the time the memory alone takes at this machine's bandwidth.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "app/shell/BackboneMessages.h"
#include "app/shell/CHMRBackbone.h"
#include "bench/RunBenchmarks.h"
#include "paint/engine/CLayer.h"
#include "paint/engine/CProjectInfo.h"
#include "paint/engine/PaintingMemory.h"
#include "toolkit/core/CApp.h"
#include "toolkit/text/TextLibrary.h"
#include "toolkit/text/TextWidgets.h"
#include "toolkit/widgets/CBackdrop.h"

namespace {

constexpr int32_t kWidth = 8000;
constexpr int32_t kHeight = 6000;
// The navigation pane's thumbnail of a 4:3 painting.
constexpr tCPoint kThumbnail{80, 60};

// The shipped resources (the paper grain, the renderer's texture), the program's window on a
// 1920 x 1080 screen with the painting view, and a controller over a first small painting, as
// the program has when the user asks for a new one.
class Program {
public:
    bool Start(std::string* failure)
    {
        const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe").parent_path();
        if (!std::filesystem::exists(program / "../bin/Resources/system.trf")) {
            *failure = "no resource files beside the benchmark (the build writes them in bin/Resources)";
            return false;
        }
        m_app.SetResourceFolderName(u"..:bin:Resources");
        InstallTextLibraryHooks();
        RegisterTextWidgets();
        CBackdrop::RegisterRootWidgetFactory();
        if (m_app.StartUp() != kResOk) {
            *failure = "the resource files could not be read";
            return false;
        }
        CBackdrop* backdrop = CBackdrop::CreateFromResource(tCString(u"Kostrel"), nullptr, nullptr);
        if (!backdrop || m_app.CreateMainWindow(backdrop, 104, 1920, 1080, "New painting bench", 1) != kResOk ||
            m_controller.Initialise() != kResOk) {
            *failure = "the program's window and controller were not made";
            return false;
        }
        CLayer::SetViewImageSize(kThumbnail);
        m_file = (program / ("new-painting-bench-" + std::to_string(getpid()) + ".ptg")).string();
        if (const tResult made = NewPainting(640, 480); made != kResOk) {
            *failure = "the first painting failed with " + std::to_string(made);
            return false;
        }
        return true;
    }
    ~Program() { std::filesystem::remove(m_file); }

    tResult NewPainting(int32_t width, int32_t height)
    {
        CProjectInfo project(width, height, tCString(u"Untitled"), tCString(), nullptr);
        return m_controller.OnMessage(kMsgNewProject, 0, ToMsgArg(&project), 0, kMsgApply);
    }

    tResult Save()
    {
        CProjectInfo project;
        project.file = tCFRef(tCString::FromAnsi(m_file));
        project.name = tCString(u"Bench");
        return m_controller.OnMessage(kMsgSaveProject, 0, ToMsgArg(&project), 0, kMsgApply);
    }

    tResult Open()
    {
        CProjectInfo project;
        project.file = tCFRef(tCString::FromAnsi(m_file));
        project.name = tCString(u"Bench");
        return m_controller.OnMessage(kMsgOpenProject, 0, ToMsgArg(&project), 0, kMsgApply);
    }

private:
    CApp m_app;
    CHMRBackbone m_controller;
    std::string m_file;
};

// Times `made` (a new painting, an open) after each a small painting made untimed, as the program
// shows one when the user asks for the large one; `prepare` runs once before.
template <typename Prepare, typename Made>
void TimePaintings(benchmark::State& state, Prepare prepare, Made made)
{
    Program program;
    std::string failure;
    if (!program.Start(&failure) || !prepare(program, &failure)) {
        state.SkipWithError(failure.c_str());
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        const tResult small = program.NewPainting(640, 480);
        state.ResumeTiming();
        if (small != kResOk || made(program) != kResOk)
            state.SkipWithError("the painting was not made");
    }
    state.counters["cells"] = benchmark::Counter(double(kWidth) * kHeight, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_NewPainting(benchmark::State& state)
{
    TimePaintings(
        state, [](Program&, std::string*) { return true; },
        [](Program& program) { return program.NewPainting(kWidth, kHeight); });
}
BENCHMARK(BM_NewPainting)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The same painting, saved once, opened.
void BM_OpenNewPainting(benchmark::State& state)
{
    TimePaintings(
        state,
        [](Program& program, std::string* failure) {
            if (program.NewPainting(kWidth, kHeight) == kResOk && program.Save() == kResOk)
                return true;
            *failure = "the painting was not made and saved";
            return false;
        },
        [](Program& program) { return program.Open(); });
}
BENCHMARK(BM_OpenNewPainting)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Every byte the new painting allocates (PaintingBytes), taken from the system and written once.
void BM_WritePaintingBytes(benchmark::State& state)
{
    const uint64_t bytes = PaintingBytes({kWidth, kHeight});
    for (auto _ : state) {
        std::unique_ptr<char[]> block(new char[bytes]);
        std::memset(block.get(), 1, bytes);
        benchmark::DoNotOptimize(block.get());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}
BENCHMARK(BM_WritePaintingBytes)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarksOnHeadlessPlatform(argc, argv); }
