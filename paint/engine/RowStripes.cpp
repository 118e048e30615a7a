/*
 * Splits an inclusive row range into stripes of fixed height and shares them among the calling
 * thread and extra Win32 threads through one atomic counter. Each thread claims stripe indices
 * through TakeStripe until they run out; the extra threads then lower the shared working count
 * under the mutex and signal. The calling thread runs `between` after each stripe it takes, then
 * waits in short slices for that count to reach zero, running `between` between slices. The job
 * lives on the caller's stack, so RunRowStripes must not return before every thread has ended.
 */
#include "paint/engine/RowStripes.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/Kernel.h"

namespace {

// How long the calling thread waits for the last stripes between two runs of `between`.
constexpr std::chrono::milliseconds kBetweenWaits{10};

struct StripeJob {
    // The count is taken in 64 bits so that to - from cannot overflow; rows 0..99 in stripes of 32
    // give 99 / 32 + 1 = 4 stripes: 0-31, 32-63, 64-95 and 96-99.
    StripeJob(int32_t from, int32_t to, int32_t rows, const std::function<void(int32_t, int32_t, int32_t)>& stripeWork)
        : first(from), last(to), stripeRows(rows), stripes(int32_t((int64_t(to) - from) / rows + 1)), work(stripeWork)
    {
    }

    int32_t first;
    int32_t last;
    int32_t stripeRows;
    int32_t stripes;
    const std::function<void(int32_t, int32_t, int32_t)>& work;
    std::atomic<int32_t> next{0};
    // The other threads still working, and the signal of the last one to end.
    std::mutex lock;
    std::condition_variable ended;
    int32_t working = 0;
};

struct StripeThread {
    StripeJob* job;
    int32_t index;
};

bool TakeStripe(StripeJob& job, int32_t thread)
{
    // fetch_add gives each index to exactly one thread; a thread stops at its first index past the
    // end.
    const int32_t stripe = job.next.fetch_add(1);
    if (stripe >= job.stripes)
        return false;
    const int32_t first = job.first + stripe * job.stripeRows;
    // The last stripe is cut at job.last.
    job.work(thread, first, std::min(first + job.stripeRows - 1, job.last));
    return true;
}

w32::DWORD StripeThreadMain(void* parameter)
{
    const auto* thread = static_cast<const StripeThread*>(parameter);
    StripeJob& job = *thread->job;
    while (TakeStripe(job, thread->index)) {
    }
    {
        std::lock_guard<std::mutex> held(job.lock);
        --job.working;
    }
    job.ended.notify_one();
    return 0;
}

}  // namespace

void RunRowStripes(int32_t first, int32_t last, int32_t stripeRows, int32_t threads,
                   const std::function<void(int32_t, int32_t, int32_t)>& work, const std::function<void()>& between)
{
    if (last < first || stripeRows < 1)
        return;
    StripeJob job(first, last, stripeRows, work);
    // No more threads are started than there are stripes, and a count below 1 becomes 1.
    threads = std::clamp(threads, 1, job.stripes);
    std::vector<StripeThread> starts(size_t(threads), StripeThread{&job, 0});
    std::vector<w32::HANDLE> handles;
    handles.reserve(size_t(threads));
    for (int32_t i = 1; i < threads; ++i) {
        starts[size_t(i)].index = i;
        {
            std::lock_guard<std::mutex> held(job.lock);
            // The count is raised before the thread starts, so its decrement can never come first.
            ++job.working;
        }
        const w32::HANDLE handle = w32::CreateThread(nullptr, 0, StripeThreadMain, &starts[size_t(i)], 0, nullptr);
        // If a thread cannot be started, the count is lowered again and no more are tried; the
        // threads already running and the caller take the remaining stripes.
        if (!handle) {
            std::lock_guard<std::mutex> held(job.lock);
            --job.working;
            break;
        }
        handles.push_back(handle);
    }
    while (TakeStripe(job, 0))
        between();
    std::unique_lock<std::mutex> held(job.lock);
    // The wait returns false after each timeout while threads still work; the lock is dropped
    // around `between` so ending threads can take it.
    while (!job.ended.wait_for(held, kBetweenWaits, [&job] { return job.working == 0; })) {
        held.unlock();
        between();
        held.lock();
    }
    held.unlock();
    // A thread may still be touching job.ended after it lowers the count, so each handle is waited
    // on before the job leaves scope.
    for (const w32::HANDLE handle : handles) {
        w32::WaitForSingleObject(handle, w32::INFINITE);
        w32::CloseHandle(handle);
    }
}

int32_t StripeThreadCount()
{
    // hardware_concurrency answers 0 when it cannot tell, which becomes 1.
    return int32_t(std::max(1u, std::thread::hardware_concurrency()));
}
