// Whole-text display name comparison.
#include "DisplayName.h"

// Compares names by length and then by bytes, so a prefix never matches, and refuses an empty name
// before searching a list.
bool SameDisplayName(const std::string& left, const std::string& right) {
    return left.size() == right.size() && left.compare(right) == 0;
}

bool IsDisplayNameListed(const std::vector<std::string>& displayNames, const std::string& name) {
    if (name.empty())
        return false;
    for (const std::string& listed : displayNames) {
        if (SameDisplayName(listed, name))
            return true;
    }
    return false;
}
