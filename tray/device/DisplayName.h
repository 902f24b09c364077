// Comparing device display names: whole texts, byte for byte, however long.
#pragma once

#include <string>
#include <vector>

// Exact, case-sensitive comparison of two multibyte texts over their whole length; names
// longer than any fixed buffer stay distinct up to their last byte.
bool SameDisplayName(const std::string& left, const std::string& right);

// Whether the list holds the name; an empty name is never "listed", so a closed device
// (whose name is empty) is not taken for a device whose name could not be read.
bool IsDisplayNameListed(const std::vector<std::string>& displayNames, const std::string& name);
