// The extension rule of Save As.
#include "PHOVUDocSaveAs.h"

#include <cctype>

namespace {

bool EndsWithLetters(const std::string& path, const char* letters) {
    if (path.size() < 3)
        return false;
    for (size_t i = 0; i < 3; ++i)
        if (std::tolower(static_cast<unsigned char>(path[path.size() - 3 + i])) != letters[i])
            return false;
    return true;
}

std::string LastName(const std::string& path) {
    const size_t separator = path.find_last_of("\\/:");
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

bool SameLettersNoCase(const std::string& a, const char* b) {
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != b[i])
            return false;
    return i == a.size() && !b[i];
}

} // namespace

SaveAsTarget SaveAsTargetFor(const std::string& chosenPath, int filterIndex) {
    const bool jpeg = filterIndex == 2;
    const char* letters = jpeg ? "jpg" : "bmp";
    SaveAsTarget target{chosenPath, jpeg ? 3 : 1};
    if (!EndsWithLetters(chosenPath, letters))
        target.path += jpeg ? ".jpg" : ".bmp";
    return target;
}

std::string ReplaceQuestion(const std::string& path) {
    return path + " already exists. Do you want to replace it?";
}

bool IsDeviceName(const std::string& path) {
    std::string base = LastName(path);
    base = base.substr(0, base.find('.'));
    // The system ignores trailing spaces here: "NUL .bmp" is NUL as well.
    while (!base.empty() && base.back() == ' ')
        base.pop_back();
    for (const char* device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$", "CLOCK$"})
        if (SameLettersNoCase(base, device))
            return true;
    // COM and LPT with one digit, 0 included, or a superscript one, two or three (bytes B9,
    // B2 and B3 of the Windows code page); current Windows reserves each of them.
    const unsigned char last = base.size() == 4 ? static_cast<unsigned char>(base[3]) : 0;
    if ((last >= '0' && last <= '9') || last == 0xB9 || last == 0xB2 || last == 0xB3)
        return SameLettersNoCase(base.substr(0, 3), "COM") ||
               SameLettersNoCase(base.substr(0, 3), "LPT");
    return false;
}

std::string DeviceNameMessage(const std::string& path) {
    return LastName(path) + " is the name of a device, not of a file. Choose another name.";
}

std::string SaveFailedMessage(const std::string& path, const std::string& reason) {
    return "The picture could not be saved to " + path + ": " + reason;
}
