// The companion's message queue: posted messages first, in order; timer
// ticks when nothing is posted and a timer is due, as a window system gives
// them (a late tick is given once, not once per missed interval).
#include "pmcompanion/msgqueue.h"

#include <map>
#include <string>

namespace {

// A function-local static, built on first use and shared by every queue. Registering a name again
// replaces its procedure.
std::map<std::string, WindowProc>& WindowClasses() {
    static std::map<std::string, WindowProc> classes;
    return classes;
}

// Window handles start at 1 and grow by one for each window created.
uint32_t nextWindowHandle = 1;

}  // namespace

// A full queue drops the message and returns false. The waiter is notified only after the lock is
// released.
bool MessageQueue::Post(Window* window, uint32_t message, uintptr_t param) {
    {
        std::lock_guard<std::mutex> hold(lock_);
        if (messages_.size() >= capacity_) return false;
        messages_.push_back({window, message, param});
    }
    posted_.notify_one();
    return true;
}

// Runs with lock_ already held by Get. The next due time counts from now, not from the old due
// time: a tick 90 s late with a 30 s interval is given once, and the next is due 30 s later. The
// first due timer in the vector wins.
bool MessageQueue::DueTimer(Message* message) {
    auto now = std::chrono::steady_clock::now();
    for (Timer& t : timers_) {
        if (t.due > now) continue;
        t.due = now + t.interval;
        *message = {t.window, WM_TIMER, t.id};
        return true;
    }
    return false;
}

// The loop covers spurious wakeups. It waits indefinitely when there are no timers, and otherwise
// until the earliest due time or a post. A WM_QUIT is taken off the queue.
bool MessageQueue::Get(Message* message) {
    std::unique_lock<std::mutex> hold(lock_);
    for (;;) {
        if (!messages_.empty()) {
            *message = messages_.front();
            messages_.pop_front();
            return message->message != WM_QUIT;
        }
        if (DueTimer(message)) return true;
        if (timers_.empty()) {
            posted_.wait(hold);
            continue;
        }
        auto next = timers_.front().due;
        for (const Timer& t : timers_)
            if (t.due < next) next = t.due;
        posted_.wait_until(hold, next);
    }
}

bool MessageQueue::StartTimer(Window* window, uint32_t id, uint32_t intervalMs) {
    std::lock_guard<std::mutex> hold(lock_);
    auto interval = std::chrono::milliseconds(intervalMs);
    // The first tick comes one full interval after this call.
    timers_.push_back({window, id, interval, std::chrono::steady_clock::now() + interval});
    return true;
}

bool RegisterWindowClass(const char* name, WindowProc procedure) {
    if (!name || !procedure) return false;
    WindowClasses()[name] = procedure;
    return true;
}

Window* CreateObjectWindow(MessageQueue* queue, const char* className, uint32_t id) {
    auto found = WindowClasses().find(className);
    // Null for a null queue or an unregistered class name.
    if (!queue || found == WindowClasses().end()) return nullptr;
    return new Window{queue, found->second, nextWindowHandle++, id};
}

void DestroyObjectWindow(Window* window) { delete window; }

uintptr_t DispatchMessage(const Message& message) {
    // A message without a window is dropped, and 0 is returned.
    if (!message.window) return 0;
    return message.window->procedure(message.window, message.message, message.param);
}

uintptr_t DefaultWindowProc(Window*, uint32_t, uintptr_t) { return 0; }
