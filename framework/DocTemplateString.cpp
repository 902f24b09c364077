// Splitting framework strings and forming frame titles.
#include "DocTemplateString.h"

namespace {

// Steps over `index` line feeds, then takes the text up to the next one or to the end. For
// "a\nb\nc" and index 1, begin becomes 2 and end 3, which gives "b".
std::string LineField(const std::string& text, size_t index) {
    size_t begin = 0;
    for (size_t i = 0; i < index; ++i) {
        const size_t newline = text.find('\n', begin);
        if (newline == std::string::npos)
            return std::string();
        begin = newline + 1;
    }
    const size_t end = text.find('\n', begin);
    return text.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

} // namespace

std::string DocStringField(const std::string& text, DocStringIndex index) {
    return LineField(text, static_cast<size_t>(index));
}

std::string FileTitleOfPath(const std::string& path) {
    // A path without a separator is its own title, "C:a.txt" gives "a.txt", and a path that ends
    // in a separator gives an empty title.
    const size_t separator = path.find_last_of("\\/:");
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

std::string FrameTitleForDocument(const std::string& documentTitle, const std::string& frameTitle) {
    if (documentTitle.empty())
        return frameTitle;
    return documentTitle + " - " + frameTitle;
}

std::string CommandTooltip(const std::string& commandString) {
    return LineField(commandString, 1);
}
