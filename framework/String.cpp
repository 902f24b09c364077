// Strings of the ANSI code page; resources hold UTF-16 and are converted once, here.
#include "String.h"

#include "ResourceLanguage.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

// Strings are stored sixteen to a block, block n holding ids 16 (n - 1) to 16 n - 1, each as
// its length in UTF-16 units followed by the units themselves.
constexpr UINT STRINGS_PER_BLOCK = 16;
// RT_STRING, as the wide calls take it.
const LPCWSTR STRING_RESOURCE = MAKEINTRESOURCEW(6);

LPCWSTR StringBlockName(UINT id) {
    return MAKEINTRESOURCEW(id / STRINGS_PER_BLOCK + 1);
}

BOOL CALLBACK CollectLanguage(HMODULE, LPCWSTR, LPCWSTR, WORD language, LONG_PTR list) {
    reinterpret_cast<std::vector<uint16_t>*>(list)->push_back(language);
    return TRUE;
}

} // namespace

std::wstring LoadWideString(UINT id, WORD language) {
    const HMODULE module = ::GetModuleHandleA(nullptr);
    const HRSRC found = ::FindResourceExW(module, STRING_RESOURCE, StringBlockName(id), language);
    const HGLOBAL loaded = found ? ::LoadResource(module, found) : nullptr;
    const auto* units = loaded ? static_cast<const WCHAR*>(::LockResource(loaded)) : nullptr;
    if (!units)
        return std::wstring();
    const size_t count = ::SizeofResource(module, found) / sizeof(WCHAR);
    size_t at = 0;
    for (UINT index = 0; index < id % STRINGS_PER_BLOCK; ++index) {
        if (at >= count)
            return std::wstring();
        at += 1 + units[at];
    }
    if (at >= count || at + 1 + units[at] > count)
        return std::wstring();
    return std::wstring(units + at + 1, units[at]);
}

std::wstring LoadWideString(UINT id) {
    // What the system itself takes for a user whose language the program lacks differs between
    // its versions and may be the first language stored, one such a user may not read: the
    // choice is made here, and that user reads English.
    std::vector<uint16_t> languages;
    ::EnumResourceLanguagesW(::GetModuleHandleA(nullptr), STRING_RESOURCE, StringBlockName(id),
                             CollectLanguage, reinterpret_cast<LONG_PTR>(&languages));
    uint16_t language = 0;
    if (!ChooseResourceLanguage(::GetUserDefaultUILanguage(), languages, language))
        return std::wstring();
    return LoadWideString(id, language);
}

std::wstring FormatWideString(UINT id, const std::vector<std::wstring>& inserts) {
    const std::wstring format = LoadWideString(id);
    std::wstring text;
    for (size_t at = 0; at < format.size(); ++at) {
        if (format[at] == L'%' && at + 1 < format.size() && format[at + 1] >= L'1' &&
            format[at + 1] <= L'9') {
            const size_t index = static_cast<size_t>(format[at + 1] - L'1');
            if (index < inserts.size())
                text += inserts[index];
            ++at;
        } else {
            text += format[at];
        }
    }
    return text;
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
