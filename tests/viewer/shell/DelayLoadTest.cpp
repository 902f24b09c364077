// System functions found at their first call: the very function an import would give, and
// nothing for a name or a library that the system directory does not have.
#include "framework/DelayLoad.h"

#include <gtest/gtest.h>

#include <commdlg.h>

namespace {

TEST(DelayLoadTest, GivesTheFunctionAnImportWouldGive) {
    EXPECT_EQ(DelayLoaded<decltype(&::GetTickCount)>("kernel32.dll", "GetTickCount"),
              &::GetTickCount);
    const auto openDialog =
        DelayLoaded<decltype(&::GetOpenFileNameA)>("comdlg32.dll", "GetOpenFileNameA");
    ASSERT_NE(openDialog, nullptr);
    HMODULE comdlg32 = ::GetModuleHandleA("comdlg32.dll");
    ASSERT_NE(comdlg32, nullptr);
    EXPECT_EQ(reinterpret_cast<void*>(openDialog),
              reinterpret_cast<void*>(::GetProcAddress(comdlg32, "GetOpenFileNameA")));
}

TEST(DelayLoadTest, GivesNothingForWhatTheSystemDirectoryLacks) {
    EXPECT_EQ(DelayLoaded<decltype(&::GetTickCount)>("kernel32.dll", "NoSuchFunction"), nullptr);
    EXPECT_EQ(DelayLoaded<decltype(&::GetTickCount)>("no-such-library.dll", "GetTickCount"),
              nullptr);
    EXPECT_EQ(DelayLoadedLibrary("no-such-library.dll"), nullptr);
}

} // namespace
