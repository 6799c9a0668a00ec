/*
 * Checks the program-time clock. A process-wide time scale shortens the real length of Sleep while
 * GetTickCount still counts program time, and non-positive scales are ignored. INFINITE maps to a
 * very long duration whose deadline does not overflow. The last error is kept per thread.
 * ScaleGuard restores the saved scale when each test ends, because the scale is shared by the
 * whole process.
 */
#include "platform/clock/Clock.h"
#include "platform/win32/LastError.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

struct ScaleGuard {
    double saved = platform::TimeScale();
    ~ScaleGuard() { platform::SetTimeScale(saved); }
};

TEST(Clock, ScalesWaitsAndKeepsTicksInProgramTime) {
    ScaleGuard guard;
    platform::SetTimeScale(0.01);
    // 1000 program ms at a scale of 0.01 is 1000 × 0.01 = 10 real ms.
    EXPECT_EQ(platform::ScaledDuration(1000), std::chrono::milliseconds(10));
    DWORD before = GetTickCount();
    Sleep(2000); // 20 ms of real time
    DWORD elapsed = GetTickCount() - before;
    EXPECT_GE(elapsed, 2000u);
}

TEST(Clock, InfiniteStaysForeverAndRefusesNonPositiveScales) {
    ScaleGuard guard;
    platform::SetTimeScale(0.5);
    // Neither 0.0 nor -3.0 is taken, so the scale stays at the 0.5 set just before.
    platform::SetTimeScale(0.0);
    platform::SetTimeScale(-3.0);
    EXPECT_DOUBLE_EQ(platform::TimeScale(), 0.5);
    EXPECT_GT(platform::ScaledDuration(INFINITE), std::chrono::hours(24 * 365 * 100));
    // A deadline far in the future must not overflow into the past.
    EXPECT_GT(platform::DeadlineAfter(INFINITE), std::chrono::steady_clock::now());
}

TEST(LastError, IsPerThread) {
    SetLastError(5);
    std::thread other([] {
        EXPECT_EQ(GetLastError(), 0u);
        SetLastError(1722);
    });
    other.join();
    EXPECT_EQ(GetLastError(), 5u);
}

} // namespace
