// Every language key the tray menu reads, for the tests of the language files and the menu.
#pragma once

#include "tray/ui/TrayTables.h"

#include <string>
#include <vector>

inline std::vector<std::string> MenuKeys() {
    std::vector<std::string> keys = {
        KEY_QUICKLAUNCH,   KEY_MENU_EXIT, KEY_VIDEO_CAPTURE_FILTER, KEY_EFFECT_PAGE_TITLE,
        KEY_SNAPONE_DELAY, KEY_SNAPONE,   KEY_ANY_WEBCAM,           KEY_WEBCAM_CHOICE};
    for (const EFFECT_ENTRY& entry : g_effectTable)
        if (entry.nCode != 0)
            keys.push_back(entry.szKey);
    return keys;
}
