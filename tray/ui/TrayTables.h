// The tray menu's tables: menu and command ids, language keys, effects and frames, and the
// resolutions a camera's pixel count allows.
#pragma once

#include "tray/resources/resource.h" // menu ids and the fixed menu items' commands

#include <cstdint>

enum : int {
    ID_EFFECT_BASE = 32710,          // + k for effect table entry k
    ID_SNAP_RESOLUTION_BASE = 32760, // + k for resolution index k
    ID_SNAPONE_DELAY = 32778,
    ID_LIVE_PREVIEW = 32787,       // opens the live preview window, or brings it forward
    ID_ANY_WEBCAM = 32790,         // the "any webcam" switch, checked while on
    ID_WEBCAM_CHOICE_BASE = 32791, // + k for the k-th listed webcam of the "Webcam" submenu
    WEBCAM_CHOICE_COUNT = 7,       // 32791 to 32797: Exit's 32798 comes next
    ID_TRAY_COMMAND_FIRST = 32700, // the range the controller's command handler takes
    ID_TRAY_COMMAND_LAST = 32799,
};

constexpr const char TRAY_LANGUAGE_FILE[] = "KVID96.ini";
constexpr const char TRAY_LANGUAGE_SECTION[] = "Language";
constexpr int TRAY_LANGUAGE_TEXT_SIZE = 60; // at most 59 characters are kept

constexpr const char KEY_QUICKLAUNCH[] = "ID_QUICKLAUNCH";
constexpr const char KEY_MENU_EXIT[] = "ID_MENU_EXIT";
constexpr const char KEY_VIDEO_CAPTURE_FILTER[] = "ID_VIDEO_CAPTURE_FILTER";
constexpr const char KEY_EFFECT_PAGE_TITLE[] = "IDD_EFFECT_PAGE_TITLE";
constexpr const char KEY_SNAPONE_DELAY[] = "ID_SNAPONE_DELAY";
constexpr const char KEY_SNAPONE[] = "ID_SNAPONE";
constexpr const char KEY_ANY_WEBCAM[] = "ID_ANY_WEBCAM";
constexpr const char KEY_WEBCAM_CHOICE[] = "ID_WEBCAM_CHOICE";
constexpr const char KEY_LIVE_PREVIEW[] = "ID_LIVE_PREVIEW";
constexpr const char KEY_LIVE_PREVIEW_TITLE[] = "IDS_LIVE_PREVIEW";
constexpr const char KEY_LIVE_PREVIEW_LOST[] = "IDS_LIVE_PREVIEW_LOST";
// What the quick launch dialog says when the user's choice could not be stored.
constexpr const char KEY_QUICKLAUNCH_NOT_STORED[] = "IDS_QUICKLAUNCH_NOT_STORED";
// What a webcam snapshot that gave no picture says, and one whose file could not be written.
constexpr const char KEY_WEBCAM_NO_PICTURE[] = "IDS_WEBCAM_NO_PICTURE";
constexpr const char KEY_WEBCAM_NOT_SAVED[] = "IDS_WEBCAM_NOT_SAVED";
// The picture controls dialog: its title, its buttons and the name of each control.
constexpr const char KEY_PICTURE_CONTROLS[] = "IDS_PICTURE_CONTROLS";
constexpr const char KEY_PICTURE_DEFAULT[] = "IDC_PICTURE_DEFAULT";
constexpr const char KEY_PICTURE_AUTO[] = "IDC_PICTURE_AUTO";
constexpr const char KEY_PICTURE_CLOSE[] = "IDC_PICTURE_CLOSE";
constexpr const char KEY_PICTURE_BRIGHTNESS[] = "IDC_PICTURE_BRIGHTNESS";
constexpr const char KEY_PICTURE_CONTRAST[] = "IDC_PICTURE_CONTRAST";
constexpr const char KEY_PICTURE_HUE[] = "IDC_PICTURE_HUE";
constexpr const char KEY_PICTURE_SATURATION[] = "IDC_PICTURE_SATURATION";
constexpr const char KEY_PICTURE_SHARPNESS[] = "IDC_PICTURE_SHARPNESS";
constexpr const char KEY_PICTURE_GAMMA[] = "IDC_PICTURE_GAMMA";
constexpr const char KEY_PICTURE_COLOR_ENABLE[] = "IDC_PICTURE_COLOR_ENABLE";
constexpr const char KEY_PICTURE_WHITE_BALANCE[] = "IDC_PICTURE_WHITE_BALANCE";
constexpr const char KEY_PICTURE_BACKLIGHT[] = "IDC_PICTURE_BACKLIGHT";
constexpr const char KEY_PICTURE_GAIN[] = "IDC_PICTURE_GAIN";
constexpr const char KEY_PICTURE_PAN[] = "IDC_PICTURE_PAN";
constexpr const char KEY_PICTURE_TILT[] = "IDC_PICTURE_TILT";
constexpr const char KEY_PICTURE_ROLL[] = "IDC_PICTURE_ROLL";
constexpr const char KEY_PICTURE_ZOOM[] = "IDC_PICTURE_ZOOM";
constexpr const char KEY_PICTURE_EXPOSURE[] = "IDC_PICTURE_EXPOSURE";
constexpr const char KEY_PICTURE_IRIS[] = "IDC_PICTURE_IRIS";
constexpr const char KEY_PICTURE_FOCUS[] = "IDC_PICTURE_FOCUS";

// A language key and its English text.
struct LANGUAGE_TEXT {
    const char* szKey;
    const char* szText;
};

// The texts of the English language file, built in: an item whose key the language file lacks
// (or a missing file) shows its English text rather than none, so that Exit can always be found.
constexpr LANGUAGE_TEXT g_englishTexts[] = {
    {KEY_QUICKLAUNCH, "Quick Launch Setting..."},
    {KEY_MENU_EXIT, "Exit"},
    {KEY_VIDEO_CAPTURE_FILTER, "Video Capture Filter..."},
    {KEY_EFFECT_PAGE_TITLE, "Effects and Frames"},
    {KEY_SNAPONE, "Snapshot"},
    {KEY_SNAPONE_DELAY, "Self-Timer (5 seconds)"},
    {KEY_ANY_WEBCAM, "Use Any Webcam"},
    {KEY_LIVE_PREVIEW, "Live Preview..."},
    {KEY_LIVE_PREVIEW_TITLE, "Live Preview"},
    {KEY_LIVE_PREVIEW_LOST, "The camera is not there any more."},
    {KEY_WEBCAM_CHOICE, "Webcam"},
    {KEY_QUICKLAUNCH_NOT_STORED, "The quick launch program could not be stored."},
    {KEY_WEBCAM_NO_PICTURE, "The webcam sent no picture."},
    {KEY_WEBCAM_NOT_SAVED, "The snapshot could not be saved."},
    {KEY_PICTURE_CONTROLS, "Picture Controls"},
    {KEY_PICTURE_DEFAULT, "Default"},
    {KEY_PICTURE_AUTO, "Auto"},
    {KEY_PICTURE_CLOSE, "Close"},
    {KEY_PICTURE_BRIGHTNESS, "Brightness"},
    {KEY_PICTURE_CONTRAST, "Contrast"},
    {KEY_PICTURE_HUE, "Hue"},
    {KEY_PICTURE_SATURATION, "Saturation"},
    {KEY_PICTURE_SHARPNESS, "Sharpness"},
    {KEY_PICTURE_GAMMA, "Gamma"},
    {KEY_PICTURE_COLOR_ENABLE, "Color Enable"},
    {KEY_PICTURE_WHITE_BALANCE, "White Balance"},
    {KEY_PICTURE_BACKLIGHT, "Backlight Compensation"},
    {KEY_PICTURE_GAIN, "Gain"},
    {KEY_PICTURE_PAN, "Pan"},
    {KEY_PICTURE_TILT, "Tilt"},
    {KEY_PICTURE_ROLL, "Roll"},
    {KEY_PICTURE_ZOOM, "Zoom"},
    {KEY_PICTURE_EXPOSURE, "Exposure"},
    {KEY_PICTURE_IRIS, "Iris"},
    {KEY_PICTURE_FOCUS, "Focus"},
    {"IDC_SE_RADIO1", "Normal"},
    {"IDC_SE_RADIO2", "Black and White"},
    {"IDC_SE_RADIO3", "Sepia"},
    {"IDC_SE_RADIO4", "Negative"},
    {"IDC_SE_RADIO5", "Emboss"},
    {"IDC_SE_RADIO6", "Sketch"},
    {"IDC_SE_RADIO7", "Solarize"},
    {"IDC_SE_RADIO8", "Posterize"},
    {"IDC_SE_RADIO9", "Mosaic"},
    {"IDC_SE_RADIO10", "Blur"},
    {"IDC_SE_RADIO11", "Sharpen"},
    {"IDC_SE_RADIO12", "Mirror"},
    {"IDC_SE_RADIO13", "Fisheye"},
    {"IDC_SE_RADIO14", "Bulge"},
    {"IDC_SE_RADIO15", "Pinch"},
    {"IDC_SE_RADIO16", "Swirl"},
    {"IDC_SE_RADIO17", "Ripple"},
    {"IDC_SE_RADIO18", "Neon"},
    {"IDC_SE_RADIO19", "Oil Painting"},
    {"IDC_SE_RADIO20", "Watercolour"},
    {"IDC_SE_RADIO21", "Cartoon"},
    {"IDC_FRAME_RADIO1", "Classic Frame"},
    {"IDC_FRAME_RADIO2", "Film Strip"},
    {"IDC_FRAME_RADIO3", "Hearts"},
    {"IDC_FRAME_RADIO4", "Stars"},
    {"IDC_FRAME_RADIO5", "Flowers"},
    {"IDC_FRAME_RADIO6", "Balloons"},
    {"IDC_FRAME_RADIO7", "Snowflakes"},
    {"IDC_FRAME_RADIO8", "Postcard"},
    {"IDC_FRAME_RADIO9", "Instant Photo"},
    {"IDC_FRAME_RADIO10", "Comic Bubble"},
    {"IDC_FRAME_RADIO11", "Wooden Frame"},
};

// The built-in English text of a language key; empty for a key the menu does not read.
const char* EnglishLanguageText(const char* key);

// 68 bytes: the code the camera takes as property 3, and the language key of its text.
struct EFFECT_ENTRY {
    int32_t nCode;
    char szKey[64];
};
static_assert(sizeof(EFFECT_ENTRY) == 68, "effect entries are 68 bytes");

constexpr int EFFECT_TABLE_SIZE = 33;

// Codes 1 to 21 are effects, 51 to 61 frames; code 0 is a separator without a command.
constexpr EFFECT_ENTRY g_effectTable[EFFECT_TABLE_SIZE] = {
    {1, "IDC_SE_RADIO1"},      {2, "IDC_SE_RADIO2"},
    {3, "IDC_SE_RADIO3"},      {4, "IDC_SE_RADIO4"},
    {5, "IDC_SE_RADIO5"},      {6, "IDC_SE_RADIO6"},
    {7, "IDC_SE_RADIO7"},      {8, "IDC_SE_RADIO8"},
    {9, "IDC_SE_RADIO9"},      {10, "IDC_SE_RADIO10"},
    {11, "IDC_SE_RADIO11"},    {12, "IDC_SE_RADIO12"},
    {13, "IDC_SE_RADIO13"},    {14, "IDC_SE_RADIO14"},
    {15, "IDC_SE_RADIO15"},    {16, "IDC_SE_RADIO16"},
    {17, "IDC_SE_RADIO17"},    {18, "IDC_SE_RADIO18"},
    {19, "IDC_SE_RADIO19"},    {20, "IDC_SE_RADIO20"},
    {21, "IDC_SE_RADIO21"},    {0, ""},
    {51, "IDC_FRAME_RADIO1"},  {52, "IDC_FRAME_RADIO2"},
    {53, "IDC_FRAME_RADIO3"},  {54, "IDC_FRAME_RADIO4"},
    {55, "IDC_FRAME_RADIO5"},  {56, "IDC_FRAME_RADIO6"},
    {57, "IDC_FRAME_RADIO7"},  {58, "IDC_FRAME_RADIO8"},
    {59, "IDC_FRAME_RADIO9"},  {60, "IDC_FRAME_RADIO10"},
    {61, "IDC_FRAME_RADIO11"},
};

// The camera's native pixel count (property 2) and the last index of g_resolutionNames
// (CameraContract.h) it allows.
struct RESOLUTION_LIMIT {
    int32_t nPixels;
    int nLastIndex;
};

constexpr RESOLUTION_LIMIT g_resolutionLimits[] = {
    {19200, 3},   {25344, 3},  // 160x120, 176x144
    {76800, 4},   {101376, 4}, // 320x240, 352x288
    {256000, 9},  {307200, 9}, // 640x400, 640x480
    {480000, 11},              // 800x600
};

// Any pixel count the table does not list: up to 2560x1600. 2560x2048 is never offered.
constexpr int RESOLUTION_LAST_INDEX_OTHERWISE = 13;

int LastResolutionIndex(int32_t pixelCount);
