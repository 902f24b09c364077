// The extension rule of Save As.
#include "SaveAsRules.h"

#include <cctype>

namespace {

// `letters` must be three lower-case characters, since only the path's side is folded.
bool EndsWithLetters(const std::string& path, const char* letters) {
    if (path.size() < 3)
        return false;
    for (size_t i = 0; i < 3; ++i)
        if (std::tolower(static_cast<unsigned char>(path[path.size() - 3 + i])) != letters[i])
            return false;
    return true;
}

} // namespace

SaveAsTarget SaveAsTargetFor(const std::string& chosenPath, int filterIndex) {
    const bool jpeg = filterIndex == 2;
    const char* letters = jpeg ? "jpg" : "bmp";
    SaveAsTarget target{chosenPath, jpeg ? 3 : 1};
    // An extension of the other kind is kept and the chosen one added: with filter 2, "a.bmp"
    // becomes "a.bmp.jpg", while "a.JPG" stays as it is.
    if (!EndsWithLetters(chosenPath, letters))
        target.path += jpeg ? ".jpg" : ".bmp";
    return target;
}

std::string ReplaceQuestion(const std::string& path) {
    return path + " already exists. Do you want to replace it?";
}
