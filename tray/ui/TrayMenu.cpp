// Building the tray menu on a real menu from the resources and the language file.
#include "TrayMenu.h"

#include "tray/ui/TrayTables.h"

#include "framework/Handles.h"
#include "framework/WinApp.h"

#include <cstdio>

void SystemLanguagePath(char (&path)[LANGUAGE_PATH_BUFFER]) {
    char directory[LANGUAGE_PATH_BUFFER] = {};
    const UINT length = ::GetSystemDirectoryA(directory, sizeof directory);
    // A directory too long for the buffer is reported by its needed size and not written.
    if (length == 0 || length >= sizeof directory) {
        // ReadLanguageText takes an empty path as no file and uses the English texts.
        path[0] = '\0';
        return;
    }
    FormatLanguagePath(directory, path, sizeof path);
}

void ReadLanguageText(const char* languagePath, const char* key,
                      char (&text)[TRAY_LANGUAGE_TEXT_SIZE]) {
    // The English text stands in only where the file says nothing: a key given with an empty
    // value is what the file means, and stays empty.
    const char* english = EnglishLanguageText(key);
    // With no file to ask, the English text is copied directly, cut to fit the buffer if it is
    // longer.
    if (!languagePath || !*languagePath) {
        std::snprintf(text, sizeof text, "%s", english);
        return;
    }
    ::GetPrivateProfileStringA(TRAY_LANGUAGE_SECTION, key, english, text, sizeof text,
                               languagePath);
}

namespace {

// The id is passed twice to ModifyMenuA: first to find the item, then as its new id, so its
// command stays the same. If the menu has no such item, nothing changes.
void SetItemText(HMENU menu, UINT id, const char* languagePath, const char* key) {
    char text[TRAY_LANGUAGE_TEXT_SIZE];
    ReadLanguageText(languagePath, key, text);
    ::ModifyMenuA(menu, id, MF_BYCOMMAND | MF_STRING, id, text);
}

// Each entry brings its own position and command id. A checkedCode of 0 ticks nothing. The caller
// owns the menu returned, which is null if it could not be created.
HMENU BuildEffectsMenu(bool allEffects, const char* languagePath, int checkedCode = 0) {
    HMENU effects = ::CreatePopupMenu();
    if (!effects)
        return nullptr;
    for (const EffectMenuEntry& entry : EffectMenuEntries(allEffects)) {
        // Id 0 marks a separator. It has to leave the loop here, because the table lookup below
        // would start from an id under ID_EFFECT_BASE.
        if (entry.id == 0) {
            ::InsertMenuA(effects, static_cast<UINT>(entry.position), MF_BYPOSITION | MF_SEPARATOR,
                          0, nullptr);
            continue;
        }
        char text[TRAY_LANGUAGE_TEXT_SIZE];
        ReadLanguageText(languagePath, entry.key, text);
        // The id less the base is the row in g_effectTable: ID_EFFECT_BASE + 3 reads row 3. The
        // ids of the entries must therefore follow the order of the table.
        const bool checked =
            checkedCode != 0 && g_effectTable[entry.id - ID_EFFECT_BASE].nCode == checkedCode;
        ::InsertMenuA(effects, static_cast<UINT>(entry.position),
                      MF_BYPOSITION | MF_STRING | (checked ? MF_CHECKED : MF_UNCHECKED),
                      static_cast<UINT_PTR>(entry.id), text);
    }
    return effects;
}

HMENU BuildSnapshotMenu(const std::vector<std::string>& names, int selfTimerChecked,
                        const char* languagePath) {
    HMENU snapshot = ::CreatePopupMenu();
    if (!snapshot)
        return nullptr;
    // The sizes go in first, from position 0, and the two inserts below push them down by two. Two
    // sizes end as timer, separator, size 0, size 1. The commands count from the base by k and not
    // by position, so the shift does not affect them.
    for (size_t k = 0; k < names.size(); ++k)
        ::InsertMenuA(snapshot, static_cast<UINT>(k), MF_BYPOSITION | MF_STRING,
                      static_cast<UINT_PTR>(ID_SNAP_RESOLUTION_BASE + k), names[k].c_str());
    char text[TRAY_LANGUAGE_TEXT_SIZE];
    ReadLanguageText(languagePath, KEY_SNAPONE_DELAY, text);
    ::InsertMenuA(snapshot, 0,
                  MF_BYPOSITION | MF_STRING | (selfTimerChecked == 1 ? MF_CHECKED : MF_UNCHECKED),
                  ID_SNAPONE_DELAY, text);
    ::InsertMenuA(snapshot, 1, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);
    return snapshot;
}

// Inserts a submenu; on failure the submenu is destroyed here, so nothing leaks.
void InsertSubmenu(HMENU menu, UINT position, HMENU submenu, const char* languagePath,
                   const char* key) {
    // Takes ownership at once, whatever happens next. A null submenu, from a failed build, adds no
    // item.
    UniqueMenu owned(submenu);
    if (!owned.IsValid())
        return;
    char text[TRAY_LANGUAGE_TEXT_SIZE];
    ReadLanguageText(languagePath, key, text);
    // Once inserted, it is the menu's.
    if (::InsertMenuA(menu, position, MF_BYPOSITION | MF_POPUP | MF_STRING,
                      reinterpret_cast<UINT_PTR>(submenu), text))
        owned.Detach();
}

// The menu copies each text, so the entries need not outlive this call.
HMENU BuildWebcamMenu(const std::vector<WebcamChoiceEntry>& entries) {
    HMENU webcams = ::CreatePopupMenu();
    if (!webcams)
        return nullptr;
    for (size_t k = 0; k < entries.size(); ++k)
        ::InsertMenuA(webcams, static_cast<UINT>(k),
                      MF_BYPOSITION | MF_STRING | (entries[k].checked ? MF_CHECKED : MF_UNCHECKED),
                      static_cast<UINT_PTR>(entries[k].id), entries[k].text.c_str());
    return webcams;
}

// The switch, the choice of webcam when there is one, and a separator, just above Exit,
// wherever Exit is.
void InsertAnyWebcamItem(HMENU menu, bool checked, const std::vector<WebcamChoiceEntry>& choices,
                         const char* languagePath) {
    const int count = ::GetMenuItemCount(menu);
    int exitPosition = -1;
    // Stops at the first match. A submenu has no command id and reports -1, so it is passed over.
    for (int i = 0; i < count && exitPosition < 0; ++i)
        if (::GetMenuItemID(menu, i) == ID_MENU_EXIT)
            exitPosition = i;
    // Without an Exit item there is no place to count from, and nothing is added.
    if (exitPosition < 0)
        return;
    char text[TRAY_LANGUAGE_TEXT_SIZE];
    ReadLanguageText(languagePath, KEY_ANY_WEBCAM, text);
    // Inserting at Exit's own position pushes Exit down. With Exit at 4, the switch lands at 4,
    // the separator at 5 and Exit at 6.
    const UINT position = static_cast<UINT>(exitPosition);
    ::InsertMenuA(menu, position, MF_BYPOSITION | MF_STRING | (checked ? MF_CHECKED : MF_UNCHECKED),
                  ID_ANY_WEBCAM, text);
    ::InsertMenuA(menu, position + 1, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);
    // Goes in at the separator's position and pushes it down: in the same example the choice is at
    // 5, the separator at 6 and Exit at 7.
    if (!choices.empty())
        InsertSubmenu(menu, position + 1, BuildWebcamMenu(choices), languagePath,
                      KEY_WEBCAM_CHOICE);
}

} // namespace

// The menu returned is the caller's to destroy; null means that the resource or its first popup
// could not be had. allEffects is written only for the menu of a present camera, and otherwise
// keeps its value.
HMENU BuildTrayMenu(const TrayMenuState& state, CameraAnswers& camera, const char* languagePath,
                    int& allEffects) {
    UniqueMenu bar(::LoadMenuA(AfxGetInstanceHandle(), MAKEINTRESOURCEA(state.menuId)));
    if (!bar.Get())
        return nullptr;
    HMENU popup = ::GetSubMenu(bar.Get(), 0);
    if (!popup)
        return nullptr;
    // Taken out of the bar, the popup outlives it and belongs to the caller.
    ::RemoveMenu(bar.Get(), 0, MF_BYPOSITION);
    // Owns the popup until the Detach at the end.
    UniqueMenu menu(popup);

    SetItemText(popup, ID_QUICKLAUNCH, languagePath, KEY_QUICKLAUNCH);
    SetItemText(popup, ID_MENU_EXIT, languagePath, KEY_MENU_EXIT);
    ::SetMenuDefaultItem(popup, state.defaultItem, state.defaultByPosition);

    // Exit is found by its id, but the inserts further down use fixed positions in the menu as
    // this step leaves it.
    if (state.offerAnyWebcam)
        InsertAnyWebcamItem(popup, state.anyWebcamChecked, state.webcamChoices, languagePath);

    // Stays 0 for other menus than that of a present camera, which keeps the live preview out of
    // them.
    UINT afterSnapshot = 0;
    // For a generic camera the camera object is not asked: the sizes, the ticked effect and
    // whether there are effects at all come from state.
    if (state.menuId == IDR_TRAYMENU_PRESENT && state.genericCamera) {
        SetItemText(popup, ID_VIDEO_CAPTURE_FILTER, languagePath, KEY_VIDEO_CAPTURE_FILTER);
        allEffects = 0;
        // The next free place. With effects they take 3, the snapshots 4, and the live preview may
        // follow at 5; without them each moves up by one.
        UINT position = 3;
        if (state.webcamEffects)
            InsertSubmenu(popup, position++,
                          BuildEffectsMenu(true, languagePath, state.checkedEffectCode),
                          languagePath, KEY_EFFECT_PAGE_TITLE);
        InsertSubmenu(popup, position++,
                      BuildSnapshotMenu(state.webcamSizes, state.selfTimerChecked, languagePath),
                      languagePath, KEY_SNAPONE);
        afterSnapshot = position;
    } else if (state.menuId == IDR_TRAYMENU_PRESENT) {
        SetItemText(popup, ID_VIDEO_CAPTURE_FILTER, languagePath, KEY_VIDEO_CAPTURE_FILTER);
        // Only an answer of 1 gives the full list of effects. The answer also goes back to the
        // caller through the reference.
        allEffects = EffectsAllowed(state.present, camera);
        // No effect code is passed, so no effect is ticked in this menu.
        InsertSubmenu(popup, 3, BuildEffectsMenu(allEffects == 1, languagePath), languagePath,
                      KEY_EFFECT_PAGE_TITLE);
        InsertSubmenu(popup, 4,
                      BuildSnapshotMenu(ListResolutions(state.present, camera),
                                        state.selfTimerChecked, languagePath),
                      languagePath, KEY_SNAPONE);
        afterSnapshot = 5;
    }
    if (afterSnapshot != 0 && state.offerLivePreview) {
        char text[TRAY_LANGUAGE_TEXT_SIZE];
        ReadLanguageText(languagePath, KEY_LIVE_PREVIEW, text);
        ::InsertMenuA(popup, afterSnapshot, MF_BYPOSITION | MF_STRING, ID_LIVE_PREVIEW, text);
    }
    // Gives up ownership, so that the popup is not destroyed on return; the emptied bar still is.
    return menu.Detach();
}
