// The document template's string: seven fields split by line feeds, and the frame title a
// document gives its frame.
#pragma once

#include <string>

enum class DocStringIndex {
    windowTitle = 0,
    docName = 1,
    fileNewName = 2,
    filterName = 3,
    filterExt = 4,
    regFileTypeId = 5,
    regFileTypeName = 6,
};

// The field, or empty when the string has fewer fields.
std::string DocStringField(const std::string& text, DocStringIndex index);

// The part of a path after its last backslash, slash or drive colon.
std::string FileTitleOfPath(const std::string& path);

// "document - frame title"; the frame title alone when the document has no title.
std::string FrameTitleForDocument(const std::string& documentTitle, const std::string& frameTitle);

// The second line of a command's string (its tooltip); empty when it has none.
std::string CommandTooltip(const std::string& commandString);
