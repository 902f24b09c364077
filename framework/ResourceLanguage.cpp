// The user's language for a resource, with English for every language the program lacks.
#include "framework/ResourceLanguage.h"

#include <algorithm>

namespace {

bool FirstWhere(const std::vector<uint16_t>& available, uint16_t& chosen,
                bool (*matches)(uint16_t language, uint16_t wanted), uint16_t wanted) {
    const auto found = std::find_if(available.begin(), available.end(),
                                    [&](uint16_t language) { return matches(language, wanted); });
    if (found == available.end())
        return false;
    chosen = *found;
    return true;
}

bool Same(uint16_t language, uint16_t wanted) {
    return language == wanted;
}

bool SamePrimary(uint16_t language, uint16_t wanted) {
    return PrimaryLanguage(language) == PrimaryLanguage(wanted);
}

} // namespace

bool ChooseResourceLanguage(uint16_t userLanguage, const std::vector<uint16_t>& available,
                            uint16_t& chosen) {
    if (available.empty())
        return false;
    // A neutral user language says nothing of the user: English then, as for any other
    // language the program does not speak.
    if (PrimaryLanguage(userLanguage) != LANGUAGE_NEUTRAL &&
        (FirstWhere(available, chosen, Same, userLanguage) ||
         FirstWhere(available, chosen, SamePrimary, userLanguage)))
        return true;
    if (FirstWhere(available, chosen, Same, LANGUAGE_ENGLISH_US) ||
        FirstWhere(available, chosen, SamePrimary, LANGUAGE_ENGLISH) ||
        FirstWhere(available, chosen, SamePrimary, LANGUAGE_NEUTRAL))
        return true;
    chosen = available.front();
    return true;
}
