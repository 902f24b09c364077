// Conversions at the COM boundary between wide strings and texts of the ANSI code page.
#pragma once

#include <string>

// The whole wide string in the ANSI code page, however long; empty for a null pointer.
std::string WideToAnsi(const wchar_t* wide);
std::wstring AnsiToWide(const std::string& text);
