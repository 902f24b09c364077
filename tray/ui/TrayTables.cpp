// Lookups in the tray menu's tables.
#include "TrayTables.h"

int LastResolutionIndex(int32_t pixelCount) {
    for (const RESOLUTION_LIMIT& limit : g_resolutionLimits)
        if (limit.nPixels == pixelCount)
            return limit.nLastIndex;
    return RESOLUTION_LAST_INDEX_OTHERWISE;
}
