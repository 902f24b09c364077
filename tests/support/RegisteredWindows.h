// Whether a test program runs on the kind of Windows its run was registered for. The runs for
// 64-bit Windows say so with COMPANION_EXPECT_WOW64=1: made in a prefix of the wrong kind they
// would pass as one more 32-bit run and prove nothing of the 64-bit one.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <cstring>

inline ::testing::AssertionResult RunsOnTheRegisteredWindows() {
    const char* expected = std::getenv("COMPANION_EXPECT_WOW64");
    const bool wantWow64 = expected && std::strcmp(expected, "1") == 0;
    BOOL wow64 = FALSE;
    if (!::IsWow64Process(::GetCurrentProcess(), &wow64))
        return ::testing::AssertionFailure() << "IsWow64Process failed";
    if ((wow64 == TRUE) != wantWow64)
        return ::testing::AssertionFailure()
               << (wow64 ? "a 32-bit process on 64-bit Windows" : "a process on 32-bit Windows")
               << ", but the run was registered for "
               << (wantWow64 ? "64-bit Windows" : "32-bit Windows");
    return ::testing::AssertionSuccess();
}
