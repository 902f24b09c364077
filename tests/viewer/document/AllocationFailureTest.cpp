// Snapshots whose picture or payload a 32-bit process cannot hold: the viewer says so in its
// own words, the picture shown before stays (empty at start-up), and start-up still deletes
// the file.
#include "viewer/shell/ViewerFixture.h"

#include "support/TestFiles.h"
#include "viewer/resources/resource.h"

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

struct AllocationCase {
    const char* name;
    std::function<bool(const std::string& path)> write;
};

void PrintTo(const AllocationCase& c, std::ostream* os) {
    *os << c.name;
}

std::function<bool(const std::string&)> Bytes(std::vector<uint8_t> bytes) {
    return [bytes](const std::string& path) { return WriteBytes(path, bytes); };
}

const AllocationCase kCases[] = {
    // 65535 x 65535 pixels are 16 GiB: more than a 32-bit size can count.
    {"65535 x 65535 of an unknown layout", Bytes(SnapshotBytes(3, 1, 1, 65535, 65535, {}))},
    {"65535 x 65535 from one stored pixel",
     Bytes(SnapshotBytes(SNAP_FORMAT_BGR24, 1, 1, 65535, 65535, {10, 20, 30}))},
    // Just under 4 GiB: the size counts, the allocation itself fails.
    {"32767 x 32767 from a 2 x 2 frame",
     Bytes(SnapshotBytes(SNAP_FORMAT_I420, 2, 2, 32767, 32767, {16, 16, 16, 16, 128, 128}))},
    // The file holds every byte that its header announces, so only the memory lacks.
    {"payload of 4 GiB - 16 bytes",
     [](const std::string& path) {
         return WriteHollowSnapshot(path, MakeHeader(SNAP_FORMAT_BGR24, 1, 1, 1, 1, 0xFFFFFFF0u));
     }},
};

class AllocationFailureTest : public ViewerTest,
                              public testing::WithParamInterface<AllocationCase> {
protected:
    void SetUp() override {
        if (sizeof(void*) > 4)
            GTEST_SKIP() << "a 64-bit address space holds these";
        ViewerTest::SetUp();
    }
};

void ExpectOneAllocationMessage(const ModalWatcher& watcher) {
    ASSERT_EQ(watcher.Seen().size(), 1u);
    EXPECT_EQ(watcher.Seen()[0].caption, L"Glimster");
    ASSERT_FALSE(watcher.Seen()[0].texts.empty());
    EXPECT_EQ(watcher.Seen()[0].texts.back(), L"fail to allocate resource!");
    EXPECT_EQ(watcher.Seen()[0].buttons, std::vector<std::wstring>{L"OK"});
}

TEST_P(AllocationFailureTest, StartUpReportsItShowsNoPictureAndDeletesTheSnapshot) {
    ASSERT_TRUE(GetParam().write(SnapshotPath()));
    ModalWatcher watcher;
    ASSERT_TRUE(Start());
    ExpectOneAllocationMessage(watcher);
    EXPECT_FALSE(FileExists(SnapshotPath()));
    EXPECT_TRUE(Frame()->IsWindowVisible());
    EXPECT_EQ(Doc()->GetImageWidth(), 0);
    EXPECT_EQ(Doc()->GetImageHeight(), 0);
    EXPECT_FALSE(Doc()->m_pImage.HasPixels());
    // The load stopped with the message: the frame was never fitted, nothing is cached.
    EXPECT_LT(FrameSize().cx, 173);
    EXPECT_FALSE(View()->HasCache());
    // Zooming and repainting the empty picture build nothing and ask nothing.
    Command(ID_ZOOM_IN);
    View()->Invalidate();
    ViewPixels();
    EXPECT_FALSE(View()->HasCache());
    EXPECT_EQ(watcher.Seen().size(), 1u);
}

TEST_P(AllocationFailureTest, AfterAPictureThePictureAndItsReferenceCopyAreKept) {
    StartWith(ExactSnapshot(30, 20, PatternPixel));
    const PixelBuffer& reference = Doc()->m_pRefImage;
    const std::vector<uint32_t> before(reference.Data(), reference.Data() + reference.PixelCount());
    const std::string path = WindowsDirectory() + "\\large.dat";
    ASSERT_TRUE(GetParam().write(path));
    ModalWatcher watcher;
    // A load that stopped with a message opened nothing.
    EXPECT_EQ(Doc()->OnOpenDocument(path.c_str()), FALSE);
    ::DeleteFileA(path.c_str());
    ExpectOneAllocationMessage(watcher);
    EXPECT_EQ(Doc()->GetImageWidth(), 30);
    EXPECT_EQ(Doc()->GetImageHeight(), 20);
    EXPECT_EQ(Doc()->GetImagePixel(19, 29), PatternPixel(29, 19));
    EXPECT_EQ(Doc()->m_nRefWidth, 30);
    EXPECT_EQ(Doc()->m_nRefHeight, 20);
    ASSERT_TRUE(reference.HasPixels());
    EXPECT_EQ(std::vector<uint32_t>(reference.Data(), reference.Data() + reference.PixelCount()),
              before);
    // The turns still work from the kept reference copy.
    Command(ID_ROTATE_90);
    EXPECT_EQ(Doc()->GetImageWidth(), 20);
    Command(ID_ROTATE_CANCEL);
    EXPECT_EQ(Doc()->GetImageWidth(), 30);
    EXPECT_EQ(Doc()->GetImagePixel(19, 29), PatternPixel(29, 19));
}

INSTANTIATE_TEST_SUITE_P(Snapshots, AllocationFailureTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<AllocationCase>& info) {
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (!isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

} // namespace
