/*
 * Checks a frame's time budget and the main-thread queue that drains against it. The clock moves
 * only when a test or a posted job moves it, so results do not depend on the machine.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "engine/core/FrameBudget.h"
#include "engine/tasks/MainThread.h"

using namespace std::chrono_literals;
using engine::FrameBudget;
using engine::MainThread;

namespace {

struct FakeTime {
    FrameBudget::Clock::time_point t{};
    FrameBudget budget{0.004, [this] { return t; }};
};

}  // namespace

TEST(FrameBudgetTest, LastsItsTimeFromTheFrameBeginningAndComesBackEachFrame) {
    FakeTime c;
    c.budget.begin();
    c.t += 3ms;
    EXPECT_TRUE(c.budget.left());
    EXPECT_NEAR(c.budget.remaining(), 0.001, 1e-9);
    c.t += 1ms;
    EXPECT_FALSE(c.budget.left());
    EXPECT_LE(c.budget.remaining(), 0);
    c.budget.begin();
    EXPECT_TRUE(c.budget.left());
}

TEST(FrameBudgetTest, TheDispatchQueueRunsWithinItAndKeepsTheRestFirstInLine) {
    // The queue is static, so jobs left by another test would otherwise run first here.
    MainThread::discardPending();
    FakeTime c;
    std::string ran;
    for (char name : std::string("abcde"))
        MainThread::post([&, name] {
            ran += name;
            c.t += 2ms;
        });
    c.budget.begin();
    // Each job costs 2 ms of the 4 ms: time is left after a, none after b, so c, d and e wait.
    EXPECT_EQ(MainThread::drain(c.budget), 2u);  // spent after the second
    EXPECT_EQ(ran, "ab");
    MainThread::post([&] { ran += 'f'; });
    c.budget.setSeconds(0);
    c.budget.begin();
    EXPECT_EQ(MainThread::drain(c.budget), 1u);  // no time at all: still one
    EXPECT_EQ(ran, "abc");
    MainThread::drain();
    EXPECT_EQ(ran, "abcdef");
}
