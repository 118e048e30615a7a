/*
 * Emulates a set of Win32 kernel calls on POSIX: events, threads, waits, per-thread last error,
 * timers, the module path and temporary files. Events and threads live in one process-wide table
 * guarded by a single mutex and condition variable, and every state change is announced on that
 * variable. Every wait goes through WaitLocked. With real time it blocks on the condition
 * variable. Under the virtual clock, a thread from CreateThread publishes its deadline and
 * readiness test, and time jumps to the earliest deadline once all such threads wait. Threads from
 * CreateThread register before they run, unregister and signal their object as they finish, and
 * are joined by the first WaitForSingleObject that sees them finished.
 */
#include "platform/Kernel.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/KernelClock.h"
#include "platform/TextCodec.h"

namespace w32 {
namespace {

// Marks an infinite wait; it compares later than any clock value, so NextWakeLocked never picks
// it.
constexpr uint64_t kNoDeadline = UINT64_MAX;

// What the virtual clock knows of a thread the platform started: whether it runs or waits, and
// until when. The clock only moves while every such thread waits.
struct tThreadState {
    // Set only while the thread is inside WaitLocked; deadline is in microseconds of
    // NowMicrosLocked.
    bool waiting = false;
    uint64_t deadline = kNoDeadline;
    // What the thread waits for besides its deadline; asked under the kernel lock.
    std::function<bool()> ready;
};

// The object behind one handle: an event's signalled flag is set by SetEvent and ResetEvent, a
// thread's by RunThread when its routine returns; thread is used only for kThread.
struct tKernelObject {
    enum Kind { kEvent, kThread } kind = kEvent;
    bool manualReset = false;
    bool signalled = false;
    std::thread thread;
};

// nextHandle starts at 0x1000 and grows by 4, so handles are never reused; virtualEpoch is the
// wall time in seconds when the virtual clock was set; threads holds the states of CreateThread
// threads whose routine has not returned.
struct tKernel {
    std::mutex lock;
    std::condition_variable changed;
    std::unordered_map<uintptr_t, std::shared_ptr<tKernelObject>> objects;
    uintptr_t nextHandle = 0x1000;
    bool virtualClock = false;
    uint64_t virtualMicros = 0;
    int64_t virtualEpoch = 0;
    std::vector<std::shared_ptr<tThreadState>> threads;
};

// Threads may outlive every static object, so the kernel state is never destroyed.
tKernel& Kernel()
{
    static tKernel* kernel = new tKernel;
    return *kernel;
}

// Shared by CreateThread and by GetCurrentThreadId's lazy ids, so a started thread and any other
// thread never get the same id.
std::atomic<DWORD> gNextThreadId{1};
thread_local DWORD tThreadId = 0;
thread_local DWORD tLastError = 0;
// Non-null only on a CreateThread thread while its routine runs; tells WaitLocked whether to
// publish the wait for the virtual clock.
thread_local tThreadState* tTracked = nullptr;

// Monotonic steady_clock time, unrelated to wall time; only differences and deadlines use it.
uint64_t RealMicros()
{
    using namespace std::chrono;
    return uint64_t(duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
}

// Caller holds k.lock.
uint64_t NowMicrosLocked(const tKernel& k)
{
    return k.virtualClock ? k.virtualMicros : RealMicros();
}

uint64_t NowMicros()
{
    tKernel& k = Kernel();
    std::lock_guard<std::mutex> guard(k.lock);
    return NowMicrosLocked(k);
}

// True when every platform thread waits for something that has not happened yet.
bool AllThreadsWaiting(const tKernel& k)
{
    return std::all_of(k.threads.begin(), k.threads.end(), [&](const auto& t) {
        // A thread counts as settled only if it waits, its deadline is still ahead and its
        // readiness test is false; with no threads the answer is true.
        return t->waiting && t->deadline > NowMicrosLocked(k) && !(t->ready && t->ready());
    });
}

// Lets the platform's threads run until each of them waits again. A thread blocked somewhere
// else (in a system call) is given two seconds before the clock goes on without it.
void SettleLocked(tKernel& k, std::unique_lock<std::mutex>& held)
{
    // The wait's result is ignored, so after two seconds the caller moves the clock even if some
    // thread still runs.
    k.changed.wait_for(held, std::chrono::seconds(2), [&] { return AllThreadsWaiting(k); });
}

// Earliest deadline strictly after the current virtual time, capped at limit. Example: virtual
// time 1000, deadlines 1500 and 3000, limit 2000 gives 1500; infinite waits never lower it.
uint64_t NextWakeLocked(const tKernel& k, uint64_t limit)
{
    uint64_t next = limit;
    for (const auto& t : k.threads)
        if (t->waiting && t->deadline > k.virtualMicros)
            next = std::min(next, t->deadline);
    return next;
}

// Steps through each wake-up up to target: jump, notify so woken threads run, settle. Example:
// from 0 to 5000 with a thread that sleeps 2000 at a time gives jumps to 2000, 4000 and 5000; each
// jump is past the current time, so the loop always ends.
void AdvanceLocked(tKernel& k, std::unique_lock<std::mutex>& held, uint64_t target)
{
    SettleLocked(k, held);
    while (k.virtualMicros < target) {
        k.virtualMicros = NextWakeLocked(k, target);
        k.changed.notify_all();
        SettleLocked(k, held);
    }
}

// Waits until `ready` holds or `milliseconds` pass; answers whether it holds.
template <typename Ready>
bool WaitLocked(tKernel& k, std::unique_lock<std::mutex>& held, DWORD milliseconds, Ready ready)
{
    // Checked first, so an object already signalled passes without touching the clock, even with a
    // zero timeout.
    if (ready())
        return true;
    if (milliseconds == 0)
        return false;
    // uint64 arithmetic: a DWORD count of milliseconds times 1000 cannot overflow.
    const uint64_t deadline = milliseconds == INFINITE ? kNoDeadline : NowMicrosLocked(k) + uint64_t(milliseconds) * 1000;

    // Threads outside k.threads (a test's or the main thread) are never waited for by anyone, so
    // with a finite deadline they move the clock themselves, stopping early once ready holds.
    if (k.virtualClock && !tTracked && deadline != kNoDeadline) {
        // A thread of its own drives the clock while it waits.
        while (!ready() && k.virtualMicros < deadline) {
            SettleLocked(k, held);
            if (ready())
                break;
            k.virtualMicros = NextWakeLocked(k, deadline);
            k.changed.notify_all();
        }
        SettleLocked(k, held);
        return ready();
    }

    // Publishing ready lets AllThreadsWaiting ask it from the clock's driver; it may refer to the
    // caller's locals, which is why it is cleared before returning.
    if (tTracked) {
        tTracked->waiting = true;
        tTracked->deadline = deadline;
        tTracked->ready = ready;
        // Only the virtual clock's driver waits to see the platform's threads settle.
        if (k.virtualClock)
            k.changed.notify_all();
    }
    // Under the virtual clock real time never ends a wait: only ready or virtual time reaching the
    // deadline does. An infinite real-time wait also lands here, with no timeout.
    if (k.virtualClock || deadline == kNoDeadline) {
        k.changed.wait(held, [&] { return ready() || (deadline != kNoDeadline && k.virtualMicros >= deadline); });
    } else {
        // Real time with a finite timeout: ready is rechecked on every notify until the
        // steady_clock deadline.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        k.changed.wait_until(held, until, ready);
    }
    // Cleared before return so the stored test, which may point into this caller's stack, is never
    // asked again.
    if (tTracked) {
        tTracked->waiting = false;
        tTracked->deadline = kNoDeadline;
        tTracked->ready = nullptr;
    }
    return ready();
}

HANDLE AddObjectLocked(tKernel& k, std::shared_ptr<tKernelObject> object)
{
    const uintptr_t id = k.nextHandle;
    k.nextHandle += 4;
    k.objects.emplace(id, std::move(object));
    return reinterpret_cast<HANDLE>(id);
}

// Returns a shared pointer, so a waiter keeps the object alive even if CloseHandle removes it from
// the table meanwhile.
std::shared_ptr<tKernelObject> FindObjectLocked(tKernel& k, HANDLE handle)
{
    const auto it = k.objects.find(reinterpret_cast<uintptr_t>(handle));
    return it == k.objects.end() ? nullptr : it->second;
}

struct tThreadStart {
    LPTHREAD_START_ROUTINE start;
    void* parameter;
    DWORD id;
    std::shared_ptr<tThreadState> state;
    std::shared_ptr<tKernelObject> object;
};

// The routine runs without the lock; the return value is dropped. Afterwards, under the lock, the
// state leaves k.threads so the clock stops waiting for it, and the object is signalled.
void RunThread(tThreadStart launch)
{
    tThreadId = launch.id;
    tTracked = launch.state.get();
    launch.start(launch.parameter);
    tKernel& k = Kernel();
    std::lock_guard<std::mutex> guard(k.lock);
    std::erase(k.threads, launch.state);
    launch.object->signalled = true;
    tTracked = nullptr;
    k.changed.notify_all();
}

// Only events can be set or reset; a thread handle gives ERROR_INVALID_HANDLE. Resetting wakes
// nobody.
BOOL SignalEvent(HANDLE event, bool signalled)
{
    tKernel& k = Kernel();
    std::lock_guard<std::mutex> guard(k.lock);
    const auto object = FindObjectLocked(k, event);
    if (!object || object->kind != tKernelObject::kEvent) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    object->signalled = signalled;
    if (signalled)
        k.changed.notify_all();
    return 1;
}

// Copies `text` with its terminator into a buffer of `size` units, cutting it when needed;
// answers the units copied without the terminator.
DWORD CopyOut(const std::u16string& text, char16_t* buffer, DWORD size)
{
    if (size == 0)
        return 0;
    const DWORD count = DWORD(std::min<size_t>(text.size(), size - 1));
    std::copy_n(text.data(), count, buffer);
    buffer[count] = 0;
    return count;
}

}  // namespace

namespace kernel {

// Each call restarts virtual time at startMs and takes a new wall epoch for _time64; the notify
// makes waiters recheck their conditions.
void UseVirtualClock(bool useVirtual, uint64_t startMs)
{
    tKernel& k = Kernel();
    std::lock_guard<std::mutex> guard(k.lock);
    k.virtualClock = useVirtual;
    k.virtualMicros = startMs * 1000;
    k.virtualEpoch = std::time(nullptr);
    k.changed.notify_all();
}

bool IsVirtualClock()
{
    tKernel& k = Kernel();
    std::lock_guard<std::mutex> guard(k.lock);
    return k.virtualClock;
}

// Does nothing under real time; the caller blocks until every step up to the target has settled.
void AdvanceVirtualClock(uint64_t milliseconds)
{
    tKernel& k = Kernel();
    std::unique_lock<std::mutex> held(k.lock);
    if (k.virtualClock)
        AdvanceLocked(k, held, k.virtualMicros + milliseconds * 1000);
}

}  // namespace kernel

// Threads not started by CreateThread get an id on their first call.
DWORD GetCurrentThreadId()
{
    if (tThreadId == 0)
        tThreadId = gNextThreadId.fetch_add(1);
    return tThreadId;
}

DWORD GetLastError()
{
    return tLastError;
}

void SetLastError(DWORD error)
{
    tLastError = error;
}

// Milliseconds of the active clock cut to 32 bits.
DWORD timeGetTime()
{
    return DWORD(NowMicros() / 1000);
}

// The timer resolution is not changed; both period calls always succeed.
UINT timeBeginPeriod(UINT)
{
    return TIMERR_NOERROR;
}

UINT timeEndPeriod(UINT)
{
    return TIMERR_NOERROR;
}

// The counter is in microseconds, matching the frequency of 1000000, and follows virtual time when
// it is on.
BOOL QueryPerformanceCounter(int64_t* count)
{
    *count = int64_t(NowMicros());
    return 1;
}

BOOL QueryPerformanceFrequency(int64_t* frequency)
{
    *frequency = 1000000;
    return 1;
}

// Virtual wall time is the epoch plus elapsed virtual seconds, including the startMs given to
// UseVirtualClock: a start of 5000 makes it read epoch plus 5.
int64_t _time64(int64_t* out)
{
    tKernel& k = Kernel();
    int64_t seconds;
    {
        std::lock_guard<std::mutex> guard(k.lock);
        seconds = k.virtualClock ? k.virtualEpoch + int64_t(k.virtualMicros / 1000000) : int64_t(std::time(nullptr));
    }
    if (out)
        *out = seconds;
    return seconds;
}

// The test never holds, so a sleep always runs to its deadline and Sleep(INFINITE) never returns.
void Sleep(DWORD milliseconds)
{
    tKernel& k = Kernel();
    std::unique_lock<std::mutex> held(k.lock);
    if (milliseconds == 0) {
        // Under the virtual clock a sleep takes no real time: a yield would only hand the core
        // to other processes, for as long as the system likes.
        if (k.virtualClock)
            return;
        held.unlock();
        std::this_thread::yield();
        return;
    }
    WaitLocked(k, held, milliseconds, [] { return false; });
}

// Named events are refused with ERROR_INVALID_PARAMETER; security, stack size and flags arguments
// here and in CreateThread are ignored.
HANDLE CreateEventW(void*, BOOL manualReset, BOOL initialState, const char16_t* name)
{
    if (name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto event = std::make_shared<tKernelObject>();
    event->kind = tKernelObject::kEvent;
    event->manualReset = manualReset != 0;
    event->signalled = initialState != 0;
    tKernel& k = Kernel();
    std::lock_guard<std::mutex> guard(k.lock);
    return AddObjectLocked(k, std::move(event));
}

BOOL SetEvent(HANDLE event)
{
    return SignalEvent(event, true);
}

BOOL ResetEvent(HANDLE event)
{
    return SignalEvent(event, false);
}

// The lock is held across starting and registering the thread; RunThread needs it to unregister,
// so its state is always in k.threads before it can be removed. The thread object is manual-reset,
// so every waiter sees it finished.
HANDLE CreateThread(void*, size_t, LPTHREAD_START_ROUTINE start, void* parameter, DWORD, DWORD* threadId)
{
    tThreadStart launch{start, parameter, gNextThreadId.fetch_add(1), std::make_shared<tThreadState>(),
                        std::make_shared<tKernelObject>()};
    launch.object->kind = tKernelObject::kThread;
    launch.object->manualReset = true;
    if (threadId)
        *threadId = launch.id;
    tKernel& k = Kernel();
    std::lock_guard<std::mutex> guard(k.lock);
    // Copies kept because launch is moved into the new thread.
    const std::shared_ptr<tThreadState> state = launch.state;
    const std::shared_ptr<tKernelObject> object = launch.object;
    try {
        object->thread = std::thread(RunThread, std::move(launch));
    } catch (const std::system_error&) {
        // No room for the thread's stack, or no thread left to the process.
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // The new thread takes the lock held here before it touches its state.
    k.threads.push_back(state);
    return AddObjectLocked(k, object);
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds)
{
    tKernel& k = Kernel();
    std::unique_lock<std::mutex> held(k.lock);
    const auto object = FindObjectLocked(k, handle);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    // The lambda reads signalled under the lock, each time the condition variable wakes.
    if (!WaitLocked(k, held, milliseconds, [&] { return object->signalled; }))
        return WAIT_TIMEOUT;
    // An auto-reset event is consumed by the waiter that passes, so one SetEvent releases one
    // waiter.
    if (object->kind == tKernelObject::kEvent && !object->manualReset)
        object->signalled = false;
    if (object->kind == tKernelObject::kThread && object->thread.joinable()) {
        // The thread has marked itself finished and takes no lock any more.
        object->thread.join();
    }
    return WAIT_OBJECT_0;
}

// Detaching keeps the std::thread's destruction from terminating the process; a waiter that still
// holds the object finds it no longer joinable and skips the join.
BOOL CloseHandle(HANDLE handle)
{
    tKernel& k = Kernel();
    std::lock_guard<std::mutex> guard(k.lock);
    const auto it = k.objects.find(reinterpret_cast<uintptr_t>(handle));
    if (it == k.objects.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    if (it->second->thread.joinable())
        it->second->thread.detach();
    k.objects.erase(it);
    return 1;
}

DWORD GetModuleFileNameW(HINSTANCE, char16_t* buffer, DWORD size)
{
    std::string path(4096, '\0');
    // readlink does not terminate and truncates silently, so a result that fills the whole buffer
    // counts as failure.
    const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
    if (length <= 0 || size_t(length) >= path.size()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return 0;
    }
    path.resize(size_t(length));
    const std::u16string wide = FileNameToWide(path);
    const DWORD copied = CopyOut(wide, buffer, size);
    // On a short buffer the cut, terminated path is kept and size is returned with
    // ERROR_INSUFFICIENT_BUFFER.
    if (copied < wide.size()) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    return copied;
}

DWORD GetTempPathW(DWORD size, char16_t* buffer)
{
    const char* folder = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset; a trailing slash is always added.
    std::string path = folder && *folder ? folder : "/tmp";
    if (path.back() != '/')
        path += '/';
    const std::u16string wide = FileNameToWide(path);
    // Too small a buffer gets the needed size including the terminator and nothing written;
    // otherwise the count without it.
    if (wide.size() + 1 > size)
        return DWORD(wide.size() + 1);
    return CopyOut(wide, buffer, size);
}

// Only unique 0 is served: mkstemp creates the file, which is closed and left on disk. Example:
// path "/tmp", prefix "abcd" gives the template "/tmp/abcXXXXXX". out must hold MAX_PATH units; a
// name longer than that removes the file again.
UINT GetTempFileNameW(const char16_t* path, const char16_t* prefix, UINT unique, char16_t* out)
{
    if (unique != 0 || !path || !out) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::u16string prefixText = prefix ? std::u16string(prefix) : u"";
    prefixText.resize(std::min<size_t>(prefixText.size(), 3));
    std::u16string start = path;
    if (!start.empty() && start.back() != u'/')
        start += u'/';
    std::string name;
    if (!WideToFileName(start + prefixText, &name)) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return 0;
    }
    name += "XXXXXX";
    const int fd = mkstemp(name.data());
    if (fd < 0) {
        SetLastError(ERROR_ACCESS_DENIED);
        return 0;
    }
    close(fd);
    const std::u16string wide = FileNameToWide(name);
    if (wide.size() + 1 > MAX_PATH) {
        unlink(name.c_str());
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    CopyOut(wide, out, MAX_PATH);
    return 1;
}

}  // namespace w32

namespace w32 {

BOOL GetVersionExW(OSVERSIONINFOW* info)
{
    // The size field must match exactly; the answer is version 10 on the NT platform, every other
    // field zero.
    if (!info || info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOW)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    *info = OSVERSIONINFOW{};
    info->dwMajorVersion = 10;
    info->dwPlatformId = VER_PLATFORM_WIN32_NT;
    return 1;
}

}  // namespace w32
