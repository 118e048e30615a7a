// A test program, not part of the product: plays a window manager's ping (_NET_WM_PING) to a
// window every PERIOD milliseconds until the file STOP exists, as a desktop asks whether a program
// still answers, and prints what came back: the pings sent, those the window answered, and the
// longest wait for an answer in milliseconds, a ping still unanswered at the end counting with its
// wait until then. Usage:
//   kostrel_wm_ping WINDOW STOP [PERIOD]
#include <X11/Xlib.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>

namespace {

using Clock = std::chrono::steady_clock;

long Milliseconds(Clock::duration duration)
{
    return long(std::chrono::duration_cast<std::chrono::milliseconds>(duration).count());
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: kostrel_wm_ping WINDOW STOP [PERIOD]\n");
        return 2;
    }
    const Window window = Window(std::strtoul(argv[1], nullptr, 0));
    const char* stop = argv[2];
    const auto period = std::chrono::milliseconds(argc == 4 ? std::atol(argv[3]) : 100);
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "kostrel_wm_ping: no display\n");
        return 1;
    }
    const Window root = DefaultRootWindow(display);
    // A client answers on the root window, for the window manager that listens there.
    XSelectInput(display, root, SubstructureNotifyMask);
    const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    const Atom ping = XInternAtom(display, "_NET_WM_PING", False);

    std::map<long, Clock::time_point> waiting;
    long sent = 0, answered = 0, longest = 0;
    Clock::time_point next = Clock::now();
    for (;;) {
        const Clock::time_point now = Clock::now();
        if (access(stop, F_OK) == 0)
            break;
        if (now >= next) {
            // The timestamp names the ping, so that its answer is matched to it.
            XEvent event{};
            event.xclient.type = ClientMessage;
            event.xclient.window = window;
            event.xclient.message_type = protocols;
            event.xclient.format = 32;
            event.xclient.data.l[0] = long(ping);
            event.xclient.data.l[1] = ++sent;
            event.xclient.data.l[2] = long(window);
            XSendEvent(display, window, False, NoEventMask, &event);
            XFlush(display);
            waiting[sent] = now;
            next += period;
        }
        pollfd connection{ConnectionNumber(display), POLLIN, 0};
        (void)poll(&connection, 1, 5);
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type != ClientMessage || event.xclient.message_type != protocols ||
                Atom(event.xclient.data.l[0]) != ping)
                continue;
            const auto it = waiting.find(event.xclient.data.l[1]);
            if (it == waiting.end())
                continue;
            longest = std::max(longest, Milliseconds(Clock::now() - it->second));
            ++answered;
            waiting.erase(it);
        }
    }
    for (const auto& [id, when] : waiting)
        longest = std::max(longest, Milliseconds(Clock::now() - when));
    std::printf("sent %ld answered %ld longest %ld\n", sent, answered, longest);
    XCloseDisplay(display);
    return 0;
}
