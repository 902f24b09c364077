// The picture controls' rows from what a camera says: which controls are shown, their slider
// steps and positions, their defaults and Auto, and the values at the slider's positions.
#include "tray/controller/PictureControlsDialogRows.h"

#include "tray/ui/TrayTables.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <set>
#include <string>

namespace {

PictureControlReading Reading(size_t entry, long minimum, long maximum, long step, long byDefault,
                              long caps, bool valueRead = true, long value = 0, long flags = 0) {
    PictureControlReading reading;
    reading.entry = g_pictureControls[entry];
    reading.bRangeRead = true;
    reading.nMinimum = minimum;
    reading.nMaximum = maximum;
    reading.nStep = step;
    reading.nDefault = byDefault;
    reading.nCapsFlags = caps;
    reading.bValueRead = valueRead;
    reading.nValue = value;
    reading.nFlags = flags;
    return reading;
}

TEST(PictureControlsDialogRowsTest, TheTableAsksEveryControlOfBothInterfacesOnceWithItsText) {
    std::set<std::pair<int, long>> asked;
    for (const PictureControlEntry& entry : g_pictureControls) {
        asked.insert({static_cast<int>(entry.family), entry.property});
        EXPECT_STRNE(EnglishLanguageText(entry.key), "") << entry.key;
    }
    EXPECT_EQ(asked.size(), 17u);
    EXPECT_EQ(g_pictureControls[0].property, 0); // brightness
    EXPECT_EQ(g_pictureControls[9].property, 9); // gain
    EXPECT_EQ(g_pictureControls[14].family, PictureControlFamily::CameraControl);
    EXPECT_EQ(g_pictureControls[14].property, 4); // exposure
    EXPECT_STREQ(EnglishLanguageText(g_pictureControls[14].key), "Exposure");
}

TEST(PictureControlsDialogRowsTest, OnlyControlsWithAReadableSensibleRangeBecomeRows) {
    PictureControlReading unread = Reading(2, 0, 10, 1, 0, 0);
    unread.bRangeRead = false;
    const std::vector<PictureControlRow> rows = BuildPictureControlRows(
        {Reading(0, -100, 100, 1, 0, PICTURE_CONTROL_FLAG_AUTO | PICTURE_CONTROL_FLAG_MANUAL),
         unread, Reading(3, 10, 5, 1, 7, 0), Reading(14, -8, 0, 1, -5, PICTURE_CONTROL_FLAG_AUTO)});
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_STREQ(rows[0].entry.key, KEY_PICTURE_BRIGHTNESS);
    EXPECT_STREQ(rows[1].entry.key, KEY_PICTURE_EXPOSURE);
}

TEST(PictureControlsDialogRowsTest, RowsCountStepsFromTheMinimum) {
    struct Case {
        long minimum, maximum, step, byDefault, caps;
        bool valueRead;
        long value, flags;
        int positions, position;
        long shownDefault;
        bool canAuto, isAuto;
    };
    const Case cases[] = {
        // brightness as cameras give it: one position per value
        {-100, 100, 1, 0, 3, true, 30, 2, 201, 130, 0, true, false},
        // a step of 10: the value rounds to the nearest step
        {0, 255, 10, 128, 2, true, 124, 2, 27, 12, 128, false, false},
        {0, 255, 10, 128, 2, true, 126, 2, 27, 13, 128, false, false},
        // the last position is the maximum even off the steps' grid
        {0, 255, 10, 128, 2, true, 255, 2, 27, 26, 128, false, false},
        // a value outside the range stands at its end; the default is kept inside
        {-8, 0, 1, -20, 1, true, 5, 1, 9, 8, -8, true, true},
        // no value read: the default's position, never Auto
        {-8, 0, 1, -5, 1, false, 0, 1, 9, 3, -5, true, false},
        // a step of 0 counts as 1; Auto only where the camera allows it
        {0, 4, 0, 2, 2, true, 3, 1, 5, 3, 2, false, false},
        // a single value
        {7, 7, 1, 7, 2, true, 7, 2, 1, 0, 7, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.minimum) + ".." + std::to_string(c.maximum) + " step " +
                     std::to_string(c.step) + " value " + std::to_string(c.value));
        const std::vector<PictureControlRow> rows = BuildPictureControlRows({Reading(
            0, c.minimum, c.maximum, c.step, c.byDefault, c.caps, c.valueRead, c.value, c.flags)});
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].nPositions, c.positions);
        EXPECT_EQ(rows[0].nPosition, c.position);
        EXPECT_EQ(rows[0].nDefault, c.shownDefault);
        EXPECT_EQ(rows[0].bCanAuto, c.canAuto);
        EXPECT_EQ(rows[0].bAuto, c.isAuto);
    }
}

TEST(PictureControlsDialogRowsTest, EachPositionGivesItsValueAndBack) {
    const PictureControlRow row = BuildPictureControlRows({Reading(0, -50, 255, 10, 0, 2)}).front();
    EXPECT_EQ(PictureControlValue(row, -1), -50);
    EXPECT_EQ(PictureControlValue(row, 0), -50);
    EXPECT_EQ(PictureControlValue(row, 3), -20);
    EXPECT_EQ(PictureControlValue(row, row.nPositions - 1), 255);
    EXPECT_EQ(PictureControlValue(row, row.nPositions + 5), 255);
    for (int position = 0; position < row.nPositions; ++position)
        EXPECT_EQ(PictureControlPosition(row, PictureControlValue(row, position)), position);
}

TEST(PictureControlsDialogRowsTest, TheWholeRangeOfALongDoesNotOverflow) {
    const long low = std::numeric_limits<long>::min(), high = std::numeric_limits<long>::max();
    const PictureControlRow row = BuildPictureControlRows({Reading(0, low, high, 1, 0, 2)}).front();
    EXPECT_GT(row.nPositions, 0);
    EXPECT_EQ(PictureControlValue(row, 0), low);
    EXPECT_EQ(PictureControlPosition(row, low), 0);
    EXPECT_EQ(PictureControlPosition(row, high), row.nPositions - 1);
}

} // namespace
