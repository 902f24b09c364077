// The diagnostic channel's levels, its switch and the formatting of one text, free of the
// platform.
#pragma once

#include <cstdarg>
#include <cstddef>

enum : int {
    DBG_EVENT = 100,
    DBG_THREAD = 101,
    DBG_COUNTDOWN = 102,
    DBG_DETAIL = 103,
};

// Highest level sent; 0 sends nothing. Written once before the poll thread starts.
extern int g_nDebugLevel;

// One formatted text: 2047 characters and its terminator.
constexpr size_t DEBUG_TEXT_BUFFER_BYTES = 2048;

inline bool IsDebugLevelEnabled(int level) {
    return level <= g_nDebugLevel;
}

// Tells whether a byte opens a two-byte character of the code page in use.
using LeadByteTest = bool (*)(unsigned char byte);

// Length of the longest prefix of text[0, length) that fits limit bytes without ending in the
// first half of a two-byte character.
size_t SafeTextCut(const char* text, size_t length, size_t limit, LeadByteTest isLeadByte);

// Formats into a buffer of DEBUG_TEXT_BUFFER_BYTES; a longer text is cut at a character
// boundary. Returns the length written; the buffer is always terminated.
size_t FormatDebugText(char* buffer, LeadByteTest isLeadByte, const char* format, va_list args);

// Where a finished text goes: 0 when sent, -1 when nobody listens.
using DebugTextSender = int (*)(int level, const char* text);

// The whole of DebugPrint without the platform: the level test first, so a disabled text
// costs one comparison, then formatting and sending.
void DispatchDebugText(DebugTextSender send, LeadByteTest isLeadByte, int level, const char* format,
                       va_list args);
