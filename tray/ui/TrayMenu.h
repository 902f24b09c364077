// The tray menu built afresh for one showing: the menu resource of the icon's state, the
// texts of the language file, and in the present state the effects and snapshot submenus.
#pragma once

#include "tray/ui/LanguagePath.h"
#include "tray/ui/TrayMenuContent.h"
#include "tray/ui/TrayTables.h"

#include <windows.h>

#include <string>
#include <vector>

// The window that owns the tray menu and receives its commands (the controller) answers what
// the menu needs of the camera.
struct TrayMenuState;

class CTrayMenuHost {
public:
    virtual bool IsCameraPresent() const = 0;
    virtual CameraAnswers& MenuCamera() = 0;
    // Fills in the state of the "any webcam" item and whether the present camera is a
    // generic one; a host that says nothing offers neither.
    virtual void DescribeWebcam(TrayMenuState&) {}

protected:
    ~CTrayMenuHost() = default;
};

// A camera that answers nothing.
class NoCameraAnswers : public CameraAnswers {
public:
    int GetProperty(int, uint32_t[4]) override { return -1; }
};

struct TrayMenuState {
    UINT menuId = 0; // 130 present, 131 absent: the icon's id
    UINT defaultItem = 0;
    BOOL defaultByPosition = TRUE;
    int selfTimerChecked = 0;
    bool present = false;
    // The "any webcam" item, just above Exit, and its check mark.
    bool offerAnyWebcam = false;
    bool anyWebcamChecked = false;
    // The "Webcam" submenu just below the switch, when there is a choice to make.
    std::vector<WebcamChoiceEntry> webcamChoices;
    // The present camera is a webcam other than the Velmora camera: menu 130 without the
    // Velmora camera's own items (effects and frames; the capture filter item greyed), and
    // nothing is asked of the Velmora camera.
    bool genericCamera = false;
    // A generic webcam's snapshot sizes ("WxH"), as the resolutions of the snapshot submenu.
    std::vector<std::string> webcamSizes;
    // For a generic camera: the effects submenu with the whole table, done in software, and
    // a check mark on the entry whose code is the one kept (none for 0).
    bool webcamEffects = false;
    int checkedEffectCode = 0;
    // "Live Preview..." just below the snapshot submenu (menu 130 only).
    bool offerLivePreview = false;
};

// The language file's path from the system directory; empty when it does not fit.
void SystemLanguagePath(char (&path)[LANGUAGE_PATH_BUFFER]);

// The text of a key of the language section, at most 59 characters; the key's built-in
// English text when the path is empty, or the file, the section or the key is missing.
void ReadLanguageText(const char* languagePath, const char* key,
                      char (&text)[TRAY_LANGUAGE_TEXT_SIZE]);

// The popup to track, owned by the caller (DestroyMenu takes its submenus with it); null when
// the menu resource or its popup cannot be loaded. allEffects is set for menu 130 only.
HMENU BuildTrayMenu(const TrayMenuState& state, CameraAnswers& camera, const char* languagePath,
                    int& allEffects);
