// Whole-length conversions with the platform's code page.
#include "AnsiText.h"

#include <windows.h>

std::string WideToAnsi(const wchar_t* wide) {
    if (!wide || !*wide)
        return std::string();
    // Unmappable characters become the code page's default character rather than NUL, so that
    // no name is cut short at one.
    const int bytes = WideCharToMultiByte(CP_ACP, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (bytes <= 1)
        return std::string();
    std::string text(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_ACP, 0, wide, -1, &text[0], bytes, nullptr, nullptr);
    text.resize(static_cast<size_t>(bytes) - 1);
    return text;
}

std::wstring AnsiToWide(const std::string& text) {
    if (text.empty())
        return std::wstring();
    const int chars =
        MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (chars <= 0)
        return std::wstring();
    std::wstring wide(static_cast<size_t>(chars), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &wide[0], chars);
    return wide;
}
