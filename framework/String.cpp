// Strings of the ANSI code page; resources hold UTF-16 and are converted once, here.
#include "String.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

std::wstring LoadWideString(UINT id) {
    // With a zero length LoadStringW hands back a pointer into the resource itself.
    const wchar_t* text = nullptr;
    const int length =
        ::LoadStringW(::GetModuleHandleA(nullptr), id, reinterpret_cast<LPWSTR>(&text), 0);
    if (length <= 0 || !text)
        return std::wstring();
    return std::wstring(text, static_cast<size_t>(length));
}

std::wstring WideFromAnsi(const char* text) {
    if (!text || !*text)
        return std::wstring();
    const int length = ::MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    if (length <= 0)
        return std::wstring();
    std::wstring wide(static_cast<size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, text, -1, &wide[0], length);
    wide.resize(static_cast<size_t>(length - 1));
    return wide;
}

std::string AnsiFromWide(const wchar_t* text) {
    if (!text || !*text)
        return std::string();
    const int length = ::WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (length <= 0)
        return std::string();
    std::string ansi(static_cast<size_t>(length), '\0');
    ::WideCharToMultiByte(CP_ACP, 0, text, -1, &ansi[0], length, nullptr, nullptr);
    ansi.resize(static_cast<size_t>(length - 1));
    return ansi;
}

BOOL CString::LoadString(UINT id) {
    const std::wstring wide = LoadWideString(id);
    m_text = AnsiFromWide(wide.c_str());
    return !wide.empty();
}

void CString::Format(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    va_list copy;
    va_copy(copy, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (length < 0) {
        m_text.clear();
    } else {
        std::vector<char> buffer(static_cast<size_t>(length) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), format, arguments);
        m_text.assign(buffer.data(), static_cast<size_t>(length));
    }
    va_end(arguments);
}

CString CString::Right(int count) const {
    if (count <= 0)
        return CString();
    if (static_cast<size_t>(count) >= m_text.size())
        return *this;
    return CString(m_text.substr(m_text.size() - static_cast<size_t>(count)));
}

CString CString::Left(int count) const {
    if (count <= 0)
        return CString();
    return CString(m_text.substr(0, static_cast<size_t>(count)));
}

int CString::Find(char c) const {
    const size_t at = m_text.find(c);
    return at == std::string::npos ? -1 : static_cast<int>(at);
}
