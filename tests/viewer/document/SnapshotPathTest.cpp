// A snapshot is known by the last three characters of its path; every other name is a
// picture file for the image library.
#include "viewer/document/SnapshotPath.h"

#include <gtest/gtest.h>

namespace {

TEST(SnapshotPathTest, LastThreeCharactersWithoutRegardToCase) {
    const struct {
        const char* path;
        bool snapshot;
    } cases[] = {
        {"C:\\windows\\snap.dat", true},
        {"C:\\WINDOWS\\SNAP.DAT", true},
        {"camera.Dat", true},
        {"nodotdat", true},
        {"dat", true},
        {"snap.data", false},
        {"picture.BMP", false},
        {"a.bmp", false},
        {"photo.jpg", false},
        {"photo.JpG", false},
        {"photo.jpeg", false},
        {"scan.tif", false},
        {"scan.tiff", false},
        {"image.png", false},
        {"at", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsSnapshotPath(c.path), c.snapshot) << c.path;
    EXPECT_FALSE(IsSnapshotPath(nullptr));
}

} // namespace
