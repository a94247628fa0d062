// Planted faults for the launcher that runs the Windows tests under Wine: each ctest entry runs one of
// these through it, and all but the clean run must be reported failed, whatever exit code Wine gives.

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <cstdlib>

namespace {

void CrashNow() {
    volatile int* nowhere = nullptr;
    *nowhere = 1;
}

} // namespace

TEST(Planted, Passes) {
    EXPECT_EQ(2 + 2, 4);
}

// A failed assertion, then a page fault before GoogleTest can print its summary.
TEST(Planted, FailsThenCrashes) {
    EXPECT_EQ(2 + 2, 5);
    CrashNow();
}

// What Wine sometimes made of a crash: the process gone with exit code 0 after a failed assertion.
TEST(Planted, FailsThenEndsWithExitCodeZero) {
    EXPECT_EQ(2 + 2, 5);
    std::fflush(stdout);
    TerminateProcess(GetCurrentProcess(), 0);
}

// Every test passed and the summary is printed, then the program faults on its way out.
TEST(Planted, PassesThenCrashesOnExit) {
    std::atexit(CrashNow);
    EXPECT_EQ(2 + 2, 4);
}
