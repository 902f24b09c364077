// Display names are compared whole, however long.
#include "tray/device/DisplayName.h"

#include <gtest/gtest.h>

namespace {

// Checks that two names count as the same device only when every character and the length agree,
// both in a direct comparison and in a search through a list. The tests alter this sample name or
// build long ones.
const std::string CAMERA =
    "@device:sw:{860BB310-5D01-11D0-BD3B-00A0C911CE86}\\{EC4DE37E-4E86-4213-946F-BC1CC9A3EA2B}";

TEST(DisplayName, EqualNamesMatch) {
    EXPECT_TRUE(SameDisplayName(CAMERA, CAMERA));
    // The match may stand anywhere in the list.
    EXPECT_TRUE(IsDisplayNameListed({"other", CAMERA}, CAMERA));
}

TEST(DisplayName, LetterCaseMakesAnotherDevice) {
    std::string lower = CAMERA;
    for (char& c : lower)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    EXPECT_FALSE(SameDisplayName(CAMERA, lower));
    EXPECT_FALSE(IsDisplayNameListed({lower}, CAMERA));
}

TEST(DisplayName, LongNamesDifferingPastAnyBufferStayDistinct) {
    // Puts the only difference at index 600, behind 600 equal characters.
    const std::string common(600, 'n');
    const std::string first = common + "1";
    const std::string second = common + "2";
    EXPECT_FALSE(SameDisplayName(first, second));
    EXPECT_FALSE(IsDisplayNameListed({first}, second));
    EXPECT_TRUE(IsDisplayNameListed({second, first}, first));
    // A name is not matched by its own first 511 bytes.
    EXPECT_FALSE(SameDisplayName(first, first.substr(0, 511)));
}

TEST(DisplayName, APrefixIsNotTheName) {
    // Tried with the shorter name on either side, since a comparison bounded by one argument's
    // length would miss one case.
    EXPECT_FALSE(SameDisplayName(CAMERA, CAMERA.substr(0, CAMERA.size() - 1)));
    EXPECT_FALSE(SameDisplayName(CAMERA + "0", CAMERA));
}

TEST(DisplayName, AnEmptyNameIsNeverListed) {
    // Refused although the list holds an equal entry. A closed device has an empty name and must
    // not pass for a listed one.
    EXPECT_FALSE(IsDisplayNameListed({"", CAMERA}, ""));
    EXPECT_FALSE(IsDisplayNameListed({}, CAMERA));
}

} // namespace
