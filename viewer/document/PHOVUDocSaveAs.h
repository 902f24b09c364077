// Save As: the file type chosen in the dialog decides the format and the extension.
#pragma once

#include <string>

// The dialog's filter, in the framework's "|" form: BMP first, JPEG second.
constexpr const char SAVE_AS_FILTER[] = "BMP (*.BMP)|*.BMP|JPEG (*.JPG)|*.JPG||";

struct SaveAsTarget {
    std::string path;
    int formatCode; // the image library's: 1 BMP, 3 JPEG
};

// filterIndex is the dialog's 1-based type: 1 BMP, 2 JPEG (anything else is taken as BMP,
// the first type). ".bmp" or ".jpg" is appended unless the path's last three characters are
// already those letters, in any case; the typed name never chooses the format.
SaveAsTarget SaveAsTargetFor(const std::string& chosenPath, int filterIndex);

// The question asked before an existing file is replaced.
std::string ReplaceQuestion(const std::string& path);

// True when the path's last name is one the system keeps for a device (NUL, CON, PRN, AUX,
// COM1 to COM9, LPT1 to LPT9, ...), whatever follows its first dot: writing there reaches the
// device, and no file is made.
bool IsDeviceName(const std::string& path);

// The refusal of a device's name.
std::string DeviceNameMessage(const std::string& path);

// The report of a picture that could not be written; reason is the system's text for the error.
std::string SaveFailedMessage(const std::string& path, const std::string& reason);
