// In the sanitizer build a memory error, a leak and undefined behaviour each
// end the process with a status of their own, never one of the player's
// (0, 1, 2, 3, 255): an exit-status test cannot pass on a memory fault.
#include "core/demo.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)

namespace {

// Kept out of line so that the compiler cannot see through the faults.
__attribute__((noinline)) int OverflowHeap(int index)
{
    char* p = static_cast<char*>(malloc(8));
    volatile char* q = p;
    q[index] = 1;
    int r = q[0];
    free(p);
    return r;
}

__attribute__((noinline)) void LoseMemory()
{
    volatile char* p = static_cast<char*>(malloc(64));
    p[0] = 1;
    p = nullptr;
}

__attribute__((noinline)) int OverflowInt(int add)
{
    volatile int x = INT_MAX;
    return x + add;
}

}  // namespace

TEST(SanitizerStatus, MemoryErrorEndsWith86)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(OverflowHeap(8), ::testing::ExitedWithCode(86), "heap-buffer-overflow");
}

TEST(SanitizerStatus, LeakEndsWith87)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            LoseMemory();
            exit(0);
        },
        ::testing::ExitedWithCode(87), "detected memory leaks");
}

TEST(SanitizerStatus, UndefinedBehaviourEndsWith88)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(printf("%d\n", OverflowInt(1)), ::testing::ExitedWithCode(88), "signed integer overflow");
}

// ExitDemo's own statuses pass through untouched.
TEST(SanitizerStatus, ExitDemoKeepsItsStatus)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(ExitDemo(3), ::testing::ExitedWithCode(3), "");
    EXPECT_EXIT(ExitDemo(-1), ::testing::ExitedWithCode(255), "");
}

#else

TEST(SanitizerStatus, OnlyInTheSanitizerBuild) { GTEST_SKIP() << "built without -fsanitize"; }

#endif
