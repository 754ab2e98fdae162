// The companion's message queue: posted messages in order, WM_QUIT ending
// the loop, timer ticks, a bounded queue, and windows of registered classes.
#include <gtest/gtest.h>

#include <thread>

#include "pmcompanion/msgqueue.h"

namespace {

// Recorder sets this on every call. It is shared by all tests, so it is only meaningful right
// after a dispatch.
uint32_t lastMessage = 0;

// Returns param + 1, so a dispatch result of 42 from a posted param of 41 shows that the message
// reached this procedure with its param intact.
uintptr_t Recorder(Window*, uint32_t message, uintptr_t param) {
    lastMessage = message;
    return param + 1;
}

// Get hands out the two ordinary messages in post order. For WM_QUIT it returns false instead of a
// message, which is what ends a message loop.
TEST(MessageQueue, GivesPostedMessagesInOrderUntilQuit) {
    MessageQueue queue(10);
    Window w{&queue, Recorder, 1, 100};
    ASSERT_TRUE(queue.Post(&w, 0x100, 1));
    ASSERT_TRUE(queue.Post(&w, 0x101, 2));
    ASSERT_TRUE(queue.Post(&w, WM_QUIT, 0));
    Message m;
    ASSERT_TRUE(queue.Get(&m));
    EXPECT_EQ(m.message, 0x100u);
    ASSERT_TRUE(queue.Get(&m));
    EXPECT_EQ(m.param, 2u);
    EXPECT_FALSE(queue.Get(&m));
}

// A queue built with size 2 accepts exactly two posts. The third is refused because nothing has
// been read to make room.
TEST(MessageQueue, RefusesPostsBeyondItsSize) {
    MessageQueue queue(2);
    EXPECT_TRUE(queue.Post(nullptr, 1, 0));
    EXPECT_TRUE(queue.Post(nullptr, 2, 0));
    EXPECT_FALSE(queue.Post(nullptr, 3, 0));
}

// With nothing posted, Get waits for the tick. The tick arrives as WM_TIMER, carrying the timer id
// 7 as its param and the window the timer was started for.
TEST(MessageQueue, TimerTicksComeWhenNothingIsPosted) {
    MessageQueue queue(10);
    Window w{&queue, Recorder, 1, 100};
    ASSERT_TRUE(queue.StartTimer(&w, 7, 1));
    Message m;
    ASSERT_TRUE(queue.Get(&m));
    EXPECT_EQ(m.message, WM_TIMER);
    EXPECT_EQ(m.param, 7u);
    EXPECT_EQ(m.window, &w);
}

TEST(MessageQueue, WakesForAMessageFromAnotherThread) {
    MessageQueue queue(10);
    // Get on the main thread blocks on the empty queue until this thread's WM_QUIT arrives. The
    // join comes after it so the poster is never left running.
    std::thread poster([&] { queue.Post(nullptr, WM_QUIT, 0); });
    Message m;
    EXPECT_FALSE(queue.Get(&m));
    poster.join();
}

// Windows exist only for registered classes, and each one gets a handle of its own. A message
// without a window is answered with 0 and is never given to Recorder.
TEST(ObjectWindows, ExistOnlyForRegisteredClassesAndGetTheirMessages) {
    MessageQueue queue(10);
    EXPECT_EQ(CreateObjectWindow(&queue, "NoSuchClass", 1), nullptr);
    ASSERT_TRUE(RegisterWindowClass("TestClass", Recorder));
    Window* w = CreateObjectWindow(&queue, "TestClass", 100);
    ASSERT_NE(w, nullptr);
    Window* other = CreateObjectWindow(&queue, "TestClass", 101);
    EXPECT_NE(w->handle, other->handle);
    EXPECT_EQ(DispatchMessage({w, 0x123, 41}), 42u);
    EXPECT_EQ(lastMessage, 0x123u);
    EXPECT_EQ(DispatchMessage({nullptr, 0x124, 0}), 0u);
    DestroyObjectWindow(w);
    DestroyObjectWindow(other);
}

}  // namespace
