// What Windows reads from each program's manifest about the screen's density, read the way the
// system reads it: through an activation context made from the program file.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr wchar_t SETTINGS_2005[] = L"http://schemas.microsoft.com/SMI/2005/WindowsSettings";
constexpr wchar_t SETTINGS_2016[] = L"http://schemas.microsoft.com/SMI/2016/WindowsSettings";

std::wstring Wide(const char* text) {
    std::wstring wide;
    for (; *text; ++text)
        wide += static_cast<wchar_t>(static_cast<unsigned char>(*text));
    return wide;
}

// The value of `name` in the namespace `settings` of the program's manifest; "<none>" when
// the manifest lacks it.
std::wstring ManifestSetting(const char* program, const wchar_t* settings, const wchar_t* name) {
    const std::wstring path = Wide(program);
    ACTCTXW context = {};
    context.cbSize = sizeof context;
    context.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
    context.lpSource = path.c_str();
    context.lpResourceName = MAKEINTRESOURCEW(1);
    HANDLE handle = ::CreateActCtxW(&context);
    if (handle == INVALID_HANDLE_VALUE)
        return L"<no manifest>";
    wchar_t value[128] = {};
    SIZE_T written = 0;
    const BOOL found =
        ::QueryActCtxSettingsW(0, handle, settings, name, value, ARRAYSIZE(value), &written);
    ::ReleaseActCtx(handle);
    return found && value[0] ? std::wstring(value) : std::wstring(L"<none>");
}

class DpiAwarenessTest : public testing::TestWithParam<const char*> {};

// Windows before 10 reads dpiAware (system-aware); 10 from 1607 on reads dpiAwareness first and
// takes per-monitor v2 where it knows it, the system's density otherwise.
TEST_P(DpiAwarenessTest, TheManifestAsksForPerMonitorV2AndTheSystemsDensityBeforeIt) {
    EXPECT_EQ(ManifestSetting(GetParam(), SETTINGS_2005, L"dpiAware"), L"true");
    EXPECT_EQ(ManifestSetting(GetParam(), SETTINGS_2016, L"dpiAwareness"), L"PerMonitorV2, System");
    // Each only in its own namespace.
    EXPECT_EQ(ManifestSetting(GetParam(), SETTINGS_2016, L"dpiAware"), L"<none>");
}

INSTANTIATE_TEST_SUITE_P(Programs, DpiAwarenessTest,
                         testing::Values(COMPANION_PHOVU_EXE, COMPANION_DORMAK_EXE));

} // namespace
