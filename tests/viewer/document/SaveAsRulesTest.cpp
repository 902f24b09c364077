// The chosen type decides format and extension; the typed name decides nothing.
#include "viewer/document/SaveAsRules.h"

#include <gtest/gtest.h>

namespace {

// A name stays as typed when its last three characters already match the chosen type's extension
// in any case, dot or no dot, so "nodotbmp" is kept; "a.jpeg" ends in "peg" and becomes
// "a.jpeg.jpg".
TEST(SaveAsRulesTest, ExtensionFollowsTheChosenType) {
    const struct {
        const char* chosen;
        int type;
        const char* path;
        // Not the same number as the type: type 2 gives format 3.
        int format;
    } cases[] = {
        {"photo", 1, "photo.bmp", 1},
        {"photo", 2, "photo.jpg", 3},
        {"C:\\pics\\x.JPG", 2, "C:\\pics\\x.JPG", 3},
        {"x.Bmp", 1, "x.Bmp", 1},
        {"holiday.jpg", 1, "holiday.jpg.bmp", 1},
        {"scan.bmp", 2, "scan.bmp.jpg", 3},
        {"nodotbmp", 1, "nodotbmp", 1},
        {"a.jpeg", 2, "a.jpeg.jpg", 3},
        {"ab", 1, "ab.bmp", 1},
    };
    for (const auto& c : cases) {
        const SaveAsTarget target = SaveAsTargetFor(c.chosen, c.type);
        EXPECT_EQ(target.path, c.path) << c.chosen << " type " << c.type;
        EXPECT_EQ(target.formatCode, c.format) << c.chosen;
    }
}

TEST(SaveAsRulesTest, ReplaceQuestionNamesTheFinalFile) {
    // The text is built from the path alone, so no file has to exist here.
    EXPECT_EQ(ReplaceQuestion("C:\\pics\\photo.bmp"),
              "C:\\pics\\photo.bmp already exists. Do you want to replace it?");
}

} // namespace
