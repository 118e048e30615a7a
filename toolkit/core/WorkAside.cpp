/*
 * Runs a job on a second thread while the calling thread keeps the application answering the
 * display, then joins that thread and answers the job's result. The job and its result pass
 * through an AsideWork on the caller's stack, guarded by its mutex. The caller waits in short
 * slices so that it can answer the display between them.
 */
#include "toolkit/core/WorkAside.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/Kernel.h"
#include "toolkit/core/tCProgress.h"

namespace {

// How long the calling thread waits for the work between two answers: in real time, which the
// headless platform's virtual clock does not move.
constexpr std::chrono::milliseconds kAnswerWaits{10};

struct AsideWork {
    explicit AsideWork(const std::function<tResult()>& job) : work(job) {}

    // A reference is enough here because RunAside joins the thread before the caller's function
    // can go away.
    const std::function<tResult()>& work;
    tResult result = kResOk;
    std::mutex lock;
    std::condition_variable ended;
    bool done = false;
};

w32::DWORD AsideThreadMain(void* parameter)
{
    auto* aside = static_cast<AsideWork*>(parameter);
    const tResult result = aside->work();
    {
        std::lock_guard<std::mutex> held(aside->lock);
        aside->result = result;
        aside->done = true;
    }
    aside->ended.notify_one();
    return 0;
}

}  // namespace

tResult RunAside(const std::function<tResult()>& work)
{
    AsideWork aside(work);
    const w32::HANDLE thread = w32::CreateThread(nullptr, 0, AsideThreadMain, &aside, 0, nullptr);
    if (!thread)
        return work();
    std::unique_lock<std::mutex> held(aside.lock);
    while (!aside.ended.wait_for(held, kAnswerWaits, [&aside] { return aside.done; })) {
        // The lock is dropped while answering, so that the worker can record its result meanwhile.
        held.unlock();
        tCProgress::KeepAnswering();
        held.lock();
    }
    held.unlock();
    // The thread is joined before `aside` leaves scope, since the worker may still be inside
    // notify_one after done has been seen.
    w32::WaitForSingleObject(thread, w32::INFINITE);
    w32::CloseHandle(thread);
    return aside.result;
}
