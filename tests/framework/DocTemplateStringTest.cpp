// The template's seven fields, file titles, frame titles and tooltips.
#include "framework/DocTemplateString.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

const char VIEWER_DOC_STRING[] = "PHOVU\n\nPHOVU\n\n\nPHOVU.Document\nPHOVU Document";

struct FieldCase {
    DocStringIndex index;
    const char* value;
};

void PrintTo(const FieldCase& c, std::ostream* os) {
    *os << "field " << static_cast<int>(c.index);
}

class DocStringFieldTest : public testing::TestWithParam<FieldCase> {};

TEST_P(DocStringFieldTest, SplitsAtLineFeeds) {
    EXPECT_EQ(DocStringField(VIEWER_DOC_STRING, GetParam().index), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(ViewerString, DocStringFieldTest,
                         testing::Values(FieldCase{DocStringIndex::windowTitle, "PHOVU"},
                                         FieldCase{DocStringIndex::docName, ""},
                                         FieldCase{DocStringIndex::fileNewName, "PHOVU"},
                                         FieldCase{DocStringIndex::filterName, ""},
                                         FieldCase{DocStringIndex::filterExt, ""},
                                         FieldCase{DocStringIndex::regFileTypeId, "PHOVU.Document"},
                                         FieldCase{DocStringIndex::regFileTypeName,
                                                   "PHOVU Document"}));

TEST(DocStringTest, MissingFieldsAreEmpty) {
    EXPECT_EQ(DocStringField("Only", DocStringIndex::windowTitle), "Only");
    EXPECT_EQ(DocStringField("Only", DocStringIndex::regFileTypeName), "");
    EXPECT_EQ(DocStringField("", DocStringIndex::docName), "");
}

TEST(DocStringTest, FileTitleIsTheLastComponent) {
    EXPECT_EQ(FileTitleOfPath("C:\\windows\\snap.dat"), "snap.dat");
    EXPECT_EQ(FileTitleOfPath("Z:/tmp/photo.BMP"), "photo.BMP");
    EXPECT_EQ(FileTitleOfPath("C:snap.dat"), "snap.dat");
    EXPECT_EQ(FileTitleOfPath("snap.dat"), "snap.dat");
}

TEST(DocStringTest, DocumentTitleComesFirst) {
    EXPECT_EQ(FrameTitleForDocument("snap.dat", "PHOVU"), "snap.dat - PHOVU");
    EXPECT_EQ(FrameTitleForDocument("", "PHOVU"), "PHOVU");
}

TEST(DocStringTest, TooltipIsTheSecondLine) {
    EXPECT_EQ(CommandTooltip("Zoom In\nZoom In"), "Zoom In");
    EXPECT_EQ(CommandTooltip("Save Image As...\nSave Image As..."), "Save Image As...");
    EXPECT_EQ(CommandTooltip("prompt only"), "");
    EXPECT_EQ(CommandTooltip(""), "");
    EXPECT_EQ(CommandTooltip("a\nb\nc"), "b");
}

} // namespace
