// CString: the framework's single-byte string in the ANSI code page.
#pragma once

#include <windows.h>

#include <ostream>
#include <string>
#include <vector>

class CString {
public:
    CString() = default;
    CString(const char* text) : m_text(text ? text : "") {}
    CString(const std::string& text) : m_text(text) {}

    int GetLength() const { return static_cast<int>(m_text.size()); }
    bool IsEmpty() const { return m_text.empty(); }
    void Empty() { m_text.clear(); }
    operator const char*() const { return m_text.c_str(); }
    const char* GetString() const { return m_text.c_str(); }
    const std::string& Str() const { return m_text; }

    // The string resource `id`, in the ANSI code page; false (and empty) when there is none.
    BOOL LoadString(UINT id);
    // printf-style, without a fixed buffer.
    void Format(const char* format, ...);

    CString Right(int count) const;
    CString Left(int count) const;
    int Find(char c) const;

    CString& operator=(const char* text) {
        m_text = text ? text : "";
        return *this;
    }
    CString& operator+=(const CString& other) {
        m_text += other.m_text;
        return *this;
    }
    friend CString operator+(const CString& a, const CString& b) {
        return CString(a.m_text + b.m_text);
    }
    friend bool operator==(const CString& a, const CString& b) { return a.m_text == b.m_text; }
    friend bool operator!=(const CString& a, const CString& b) { return a.m_text != b.m_text; }
    friend bool operator==(const CString& a, const char* b) { return a.m_text == (b ? b : ""); }
    friend bool operator!=(const CString& a, const char* b) { return !(a == b); }
    friend std::ostream& operator<<(std::ostream& out, const CString& text) {
        return out << text.m_text;
    }

private:
    std::string m_text;
};

// The string resource `id` as stored (UTF-16), in the user's interface language when the
// program has its strings in it, else in English (ChooseResourceLanguage); empty when there
// is none.
std::wstring LoadWideString(UINT id);
// The same string in the table of one language; empty when that table lacks it.
std::wstring LoadWideString(UINT id, WORD language);
// The string resource `id` (LoadWideString) with "%1" to "%9" replaced by the inserts, the
// first for "%1"; a marker without its insert is dropped. Inserted text is not read again, so
// a file name holding "%2" stays as it is.
std::wstring FormatWideString(UINT id, const std::vector<std::wstring>& inserts);
// Between the ANSI code page and UTF-16.
std::wstring WideFromAnsi(const char* text);
std::string AnsiFromWide(const wchar_t* text);
