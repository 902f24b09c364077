// Questions to the system that several programs ask: files, the process's bitness, error texts.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

// True for a file that is there, false for a folder or nothing.
bool IsExistingFile(const std::string& path);

// True for a 32-bit process on 64-bit Windows, whose registry view of HKLM\SOFTWARE is not the
// one 64-bit programs and drivers use.
bool IsRunningOnWow64();

// A registry value of type REG_DWORD and exactly four bytes; false for anything else.
bool ReadRegistryDword(HKEY key, const char* name, uint32_t& value);

// The system's text for an error code or status, without its line end.
std::string SystemErrorText(DWORD error);
