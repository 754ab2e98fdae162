// A small message queue with timers and object windows: what the companion
// needs of a window system, for a main thread that waits for timer ticks and
// for the message that tells it to end.
#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

enum WindowMessage : uint32_t { WM_QUIT = 0x0012, WM_TIMER = 0x0024 };

struct Window;
typedef uintptr_t (*WindowProc)(Window* window, uint32_t message, uintptr_t param);

struct Message {
    Window* window;
    uint32_t message;
    uintptr_t param;
};

class MessageQueue;

struct Window {
    MessageQueue* queue;
    WindowProc procedure;
    uint32_t handle;
    uint32_t id;
};

class MessageQueue {
public:
    // Any thread may post; false when the queue is full.
    bool Post(Window* window, uint32_t message, uintptr_t param);
    // The next message, or the next due timer tick; false for WM_QUIT.
    bool Get(Message* message);
    // WM_TIMER with `id` as its parameter every `intervalMs` to `window`.
    bool StartTimer(Window* window, uint32_t id, uint32_t intervalMs);

    explicit MessageQueue(size_t capacity) : capacity_(capacity) {}

private:
    struct Timer {
        Window* window;
        uint32_t id;
        std::chrono::milliseconds interval;
        std::chrono::steady_clock::time_point due;
    };
    bool DueTimer(Message* message);

    size_t capacity_;
    std::mutex lock_;
    std::condition_variable posted_;
    std::deque<Message> messages_;
    std::vector<Timer> timers_;
};

// Window classes by name, and object windows of them (no screen presence).
bool RegisterWindowClass(const char* name, WindowProc procedure);
Window* CreateObjectWindow(MessageQueue* queue, const char* className, uint32_t id);
void DestroyObjectWindow(Window* window);
uintptr_t DispatchMessage(const Message& message);
uintptr_t DefaultWindowProc(Window* window, uint32_t message, uintptr_t param);
