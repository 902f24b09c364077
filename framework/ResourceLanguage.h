// Which of the languages a resource is stored in a user gets: the user's own, else the same
// language of another country, else English.
#pragma once

#include <cstdint>
#include <vector>

// Language ids as Windows forms them: the primary language in the low ten bits, the
// sublanguage (country) above them.
constexpr uint16_t LANGUAGE_PRIMARY_MASK = 0x03FF;
constexpr uint16_t LANGUAGE_NEUTRAL = 0x0000;
constexpr uint16_t LANGUAGE_ENGLISH = 0x0009;
constexpr uint16_t LANGUAGE_ENGLISH_US = 0x0409;
constexpr uint16_t LANGUAGE_CHINESE = 0x0004;
constexpr uint16_t LANGUAGE_CHINESE_TRADITIONAL = 0x0404;

inline uint16_t PrimaryLanguage(uint16_t language) {
    return static_cast<uint16_t>(language & LANGUAGE_PRIMARY_MASK);
}

// The language to take from `available` (the languages one resource exists in, in the order
// the module lists them) for a user whose interface language is `userLanguage`: that language
// itself; else the first of the same primary language (a reader of Chinese in Hong Kong reads
// the Taiwanese texts); else American English, else any English; else the language-neutral
// one; else the first. False when the resource exists in no language.
bool ChooseResourceLanguage(uint16_t userLanguage, const std::vector<uint16_t>& available,
                            uint16_t& chosen);
