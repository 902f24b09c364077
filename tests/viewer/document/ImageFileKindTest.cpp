// The loader is chosen by the last three characters of the path.
#include "viewer/document/ImageFileKind.h"

#include <gtest/gtest.h>

namespace {

// Checks that a path's kind comes from its last three characters, in either letter case and with
// no dot required, and that each kind maps to its numeric format code.
TEST(ImageFileKindTest, LastThreeCharactersWithoutRegardToCase) {
    const struct {
        const char* path;
        ImageFileKind kind;
    } cases[] = {
        {"C:\\windows\\snap.dat", ImageFileKind::Snapshot},
        {"C:\\WINDOWS\\SNAP.DAT", ImageFileKind::Snapshot},
        {"camera.Dat", ImageFileKind::Snapshot},
        {"nodotdat", ImageFileKind::Snapshot},
        {"dat", ImageFileKind::Snapshot},
        {"snap.data", ImageFileKind::Unknown},
        {"picture.BMP", ImageFileKind::Bmp},
        {"a.bmp", ImageFileKind::Bmp},
        {"photo.jpg", ImageFileKind::Jpeg},
        {"photo.JpG", ImageFileKind::Jpeg},
        {"photo.jpeg", ImageFileKind::Unknown},
        {"scan.tif", ImageFileKind::Tiff},
        {"scan.tiff", ImageFileKind::Unknown},
        {"image.png", ImageFileKind::Unknown},
        {"at", ImageFileKind::Unknown},
        {"", ImageFileKind::Unknown},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ImageFileKindFromPath(c.path), c.kind) << c.path;
    // A null path has no characters to compare and must give Unknown, just as the empty path does
    // in the table.
    EXPECT_EQ(ImageFileKindFromPath(nullptr), ImageFileKind::Unknown);
}

TEST(ImageFileKindTest, LibraryFormatCodes) {
    EXPECT_EQ(ImageFormatCode(ImageFileKind::Bmp), 1);
    EXPECT_EQ(ImageFormatCode(ImageFileKind::Jpeg), 3);
    EXPECT_EQ(ImageFormatCode(ImageFileKind::Tiff), 6);
    // Zero lies outside the three codes above, so a snapshot can't be taken for a BMP, JPEG or
    // TIFF file.
    EXPECT_EQ(ImageFormatCode(ImageFileKind::Snapshot), 0);
}

} // namespace
