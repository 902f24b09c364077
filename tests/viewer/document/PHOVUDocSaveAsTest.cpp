// The chosen type decides format and extension; the typed name decides nothing.
#include "viewer/document/PHOVUDocSaveAs.h"

#include <gtest/gtest.h>

namespace {

TEST(SaveAsRulesTest, ExtensionFollowsTheChosenType) {
    const struct {
        const char* chosen;
        int type;
        const char* path;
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
    EXPECT_EQ(ReplaceQuestion("C:\\pics\\photo.bmp"),
              "C:\\pics\\photo.bmp already exists. Do you want to replace it?");
}

TEST(SaveAsRulesTest, DeviceNamesAreKnownWhateverFollowsTheirFirstDot) {
    const struct {
        const char* path;
        bool device;
    } cases[] = {
        {"C:\\pics\\NUL.bmp", true},      {"C:\\pics\\nul", true},
        {"C:\\pics\\con.bmp", true},      {"C:\\pics\\Aux.jpg.bmp", true},
        {"C:\\pics\\PRN.jpg", true},      {"C:\\pics\\COM1.bmp", true},
        {"C:\\pics\\lpt9.jpg", true},     {"C:\\pics\\NUL .bmp", true},
        {"C:/pics/CONOUT$.bmp", true},    {"CON", true},
        {"C:\\pics\\COM0.bmp", true},     {"C:\\pics\\lpt0", true},
        {"C:\\pics\\COM\xB9.bmp", true},  {"C:\\pics\\com\xB2.jpg", true},
        {"C:\\pics\\LPT\xB3", true},      {"C:\\pics\\COM\xB4.bmp", false},
        {"C:\\pics\\nullity.bmp", false}, {"C:\\pics\\COM10.bmp", false},
        {"C:\\pics\\LPT.bmp", false},     {"C:\\NUL\\photo.bmp", false},
        {"C:\\pics\\my con.bmp", false},  {"C:\\pics\\.bmp", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsDeviceName(c.path), c.device) << c.path;
}

TEST(SaveAsRulesTest, MessagesNameTheFileAndTheReason) {
    EXPECT_EQ(DeviceNameMessage("C:\\pics\\NUL.bmp"),
              "NUL.bmp is the name of a device, not of a file. Choose another name.");
    EXPECT_EQ(SaveFailedMessage("C:\\pics\\photo.bmp", "Disk full."),
              "The picture could not be saved to C:\\pics\\photo.bmp: Disk full.");
}

} // namespace
