// Level test, safe cutting and formatting of diagnostic texts.
#include "DebugPrintText.h"

#include <cstdio>
#include <cstring>

int g_nDebugLevel = 0;

size_t SafeTextCut(const char* text, size_t length, size_t limit, LeadByteTest isLeadByte) {
    if (length <= limit)
        return length;
    if (!isLeadByte)
        return limit;
    // Walk whole characters from the start: a trail byte can look like a lead byte, so the
    // boundary is only known from the left.
    size_t position = 0;
    while (position < limit) {
        const size_t width =
            isLeadByte(static_cast<unsigned char>(text[position])) && position + 1 < length ? 2 : 1;
        if (position + width > limit)
            break;
        position += width;
    }
    return position;
}

size_t FormatDebugText(char* buffer, LeadByteTest isLeadByte, const char* format, va_list args) {
    const size_t limit = DEBUG_TEXT_BUFFER_BYTES - 1;
    const int wanted = std::vsnprintf(buffer, DEBUG_TEXT_BUFFER_BYTES, format, args);
    // Some run times leave an overlong result unterminated; the last byte is ours either way.
    buffer[limit] = '\0';
    // Only the first 2047 bytes are in the buffer, but the cut is told that the text went on,
    // so a lead byte at the end whose partner fell off is recognised and dropped.
    size_t whole;
    if (wanted >= 0) {
        whole = static_cast<size_t>(wanted);
    } else {
        // A formatter of the older kind reports an overlong text as -1 with a full buffer.
        whole = std::strlen(buffer);
        if (whole == limit)
            ++whole;
    }
    const size_t length = SafeTextCut(buffer, whole, limit, isLeadByte);
    buffer[length] = '\0';
    return length;
}

void DispatchDebugText(DebugTextSender send, LeadByteTest isLeadByte, int level, const char* format,
                       va_list args) {
    if (!IsDebugLevelEnabled(level))
        return;
    char text[DEBUG_TEXT_BUFFER_BYTES];
    FormatDebugText(text, isLeadByte, format, args);
    if (send)
        send(level, text);
}
