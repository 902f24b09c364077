// Lookups in the tray menu's tables.
#include "TrayTables.h"

#include <cstring>

// The match is exact, not a range: 307200 gives 9, while any count the table does not list, even
// 1, gives 13.
int LastResolutionIndex(int32_t pixelCount) {
    for (const RESOLUTION_LIMIT& limit : g_resolutionLimits)
        if (limit.nPixels == pixelCount)
            return limit.nLastIndex;
    return RESOLUTION_LAST_INDEX_OTHERWISE;
}

const char* EnglishLanguageText(const char* key) {
    for (const LANGUAGE_TEXT& text : g_englishTexts)
        if (std::strcmp(text.szKey, key) == 0)
            return text.szText;
    return "";
}
