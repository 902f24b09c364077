// The language a user gets of a resource stored in several.
#include "framework/ResourceLanguage.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace {

// Checks which of a resource's stored languages is picked for a user's language. Each row of a
// table gives a user language, the languages on offer and the expected pick, and one parameterized
// test body runs them all; a separate test covers an empty offer. The identifiers are Windows
// LANGIDs, whose low ten bits hold the primary language: 0x0804 and 0x0C04 both give 0x04, so they
// count as the same language in different regions.
constexpr uint16_t CHINESE_SIMPLIFIED = 0x0804;
constexpr uint16_t CHINESE_HONG_KONG = 0x0C04;
constexpr uint16_t ENGLISH_UK = 0x0809;
constexpr uint16_t GERMAN = 0x0407;
constexpr uint16_t JAPANESE = 0x0411;
constexpr uint16_t FRENCH = 0x040C;

struct LanguageCase {
    const char* name;
    uint16_t user;
    std::vector<uint16_t> available;
    uint16_t chosen;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// LanguageCase; without it a failing case would be printed as raw bytes.
void PrintTo(const LanguageCase& c, std::ostream* os) {
    *os << c.name;
}

class ResourceLanguageTest : public testing::TestWithParam<LanguageCase> {};

TEST_P(ResourceLanguageTest, ChoosesTheUsersOwnElseEnglish) {
    // Preset so that a call returning true without storing a result fails the comparison below.
    uint16_t chosen = 0xFFFF;
    ASSERT_TRUE(ChooseResourceLanguage(GetParam().user, GetParam().available, chosen));
    EXPECT_EQ(chosen, GetParam().chosen);
}

// The viewer's texts: Traditional Chinese as listed first by the module, and English.
const std::vector<uint16_t> VIEWER = {LANGUAGE_CHINESE_TRADITIONAL, LANGUAGE_ENGLISH_US};

// Together the rows fix an order of preference: the exact language, another region of the same
// one, American English, other English, neutral, then whatever is there. HongKong (0x0C04) is not
// in VIEWER, yet gets Traditional Chinese ahead of English. The lambda turns each name into part
// of the test's name, so names must be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, ResourceLanguageTest,
    testing::Values(
        LanguageCase{"Taiwan", LANGUAGE_CHINESE_TRADITIONAL, VIEWER, LANGUAGE_CHINESE_TRADITIONAL},
        LanguageCase{"HongKong", CHINESE_HONG_KONG, VIEWER, LANGUAGE_CHINESE_TRADITIONAL},
        LanguageCase{"China", CHINESE_SIMPLIFIED, VIEWER, LANGUAGE_CHINESE_TRADITIONAL},
        LanguageCase{"UnitedStates", LANGUAGE_ENGLISH_US, VIEWER, LANGUAGE_ENGLISH_US},
        LanguageCase{"UnitedKingdom", ENGLISH_UK, VIEWER, LANGUAGE_ENGLISH_US},
        LanguageCase{"Germany", GERMAN, VIEWER, LANGUAGE_ENGLISH_US},
        LanguageCase{"Japan", JAPANESE, VIEWER, LANGUAGE_ENGLISH_US},
        LanguageCase{"Neutral", LANGUAGE_NEUTRAL, VIEWER, LANGUAGE_ENGLISH_US},
        // The order the module lists them in decides nothing while English is there.
        LanguageCase{"GermanyEnglishFirst",
                     GERMAN,
                     {LANGUAGE_ENGLISH_US, LANGUAGE_CHINESE_TRADITIONAL},
                     LANGUAGE_ENGLISH_US},
        LanguageCase{"OnlyChineseForAGerman",
                     GERMAN,
                     {LANGUAGE_CHINESE_TRADITIONAL},
                     LANGUAGE_CHINESE_TRADITIONAL},
        LanguageCase{"OnlyEnglishForATaiwanese",
                     LANGUAGE_CHINESE_TRADITIONAL,
                     {LANGUAGE_ENGLISH_US},
                     LANGUAGE_ENGLISH_US},
        LanguageCase{"BritishWhereNoAmerican",
                     GERMAN,
                     {LANGUAGE_CHINESE_TRADITIONAL, ENGLISH_UK},
                     ENGLISH_UK},
        LanguageCase{"NeutralWhereNoEnglish",
                     GERMAN,
                     {LANGUAGE_CHINESE_TRADITIONAL, LANGUAGE_NEUTRAL},
                     LANGUAGE_NEUTRAL},
        LanguageCase{"FrenchUserFrenchText",
                     FRENCH,
                     {LANGUAGE_CHINESE_TRADITIONAL, LANGUAGE_ENGLISH_US, FRENCH},
                     FRENCH}),
    [](const testing::TestParamInfo<LanguageCase>& info) { return std::string(info.param.name); });

TEST(ResourceLanguageChoiceTest, NothingToChooseFrom) {
    // An arbitrary mark: finding it unchanged shows that a failed choice leaves the caller's
    // variable alone.
    uint16_t chosen = 0x1234;
    EXPECT_FALSE(ChooseResourceLanguage(LANGUAGE_ENGLISH_US, {}, chosen));
    EXPECT_EQ(chosen, 0x1234);
}

} // namespace
