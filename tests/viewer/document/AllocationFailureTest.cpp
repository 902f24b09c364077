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

// While it lives, no free range of the address space is as large as `smallest` bytes: every
// one at least that large is reserved, so a picture-sized allocation fails as it would in a
// process whose memory is used up, while the small ones of windows and message boxes go on.
class AddressSpaceTaken {
public:
    explicit AddressSpaceTaken(size_t smallest) {
        for (size_t size = size_t{1} << 30; size >= smallest; size /= 2)
            while (void* range = ::VirtualAlloc(nullptr, size, MEM_RESERVE, PAGE_NOACCESS))
                m_ranges.push_back(range);
    }
    ~AddressSpaceTaken() {
        for (void* range : m_ranges)
            ::VirtualFree(range, 0, MEM_RELEASE);
    }
    AddressSpaceTaken(const AddressSpaceTaken&) = delete;
    AddressSpaceTaken& operator=(const AddressSpaceTaken&) = delete;

private:
    std::vector<void*> m_ranges;
};

struct FirstChangeCase {
    const char* name;
    UINT command;
    bool keepsThePicture; // else the picture is empty, as after any turn that found no memory
    bool reports;
};

void PrintTo(const FirstChangeCase& c, std::ostream* os) {
    *os << c.name;
}

class FirstChangeWithoutMemoryTest : public ViewerTest,
                                     public testing::WithParamInterface<FirstChangeCase> {
protected:
    void SetUp() override {
        if (sizeof(void*) > 4)
            GTEST_SKIP() << "a 64-bit address space cannot be used up";
        ViewerTest::SetUp();
    }
};

// The picture shares its pixels with its reference copy until a command writes it; the copy
// that the first change needs may find no memory.
TEST_P(FirstChangeWithoutMemoryTest, TheCommandReportsOrGoesWithoutACopy) {
    const FirstChangeCase& c = GetParam();
    const uint16_t width = 2563, height = 1601; // 16 MB, more than any range left free
    StartWith(ExactSnapshot(width, height, PatternPixel));
    ViewPixels();
    ASSERT_TRUE(Doc()->m_pRefImage.SharesPixelsWith(Doc()->GetImage()));
    ModalWatcher watcher;
    {
        AddressSpaceTaken taken(8u << 20);
        Command(c.command);
        ViewPixels();
    }
    if (c.reports)
        ExpectOneAllocationMessage(watcher);
    else
        EXPECT_TRUE(watcher.Seen().empty());
    if (c.keepsThePicture) {
        EXPECT_EQ(Doc()->GetImageWidth(), width);
        EXPECT_EQ(Doc()->GetImageHeight(), height);
        EXPECT_EQ(Doc()->GetImagePixel(0, 0), PatternPixel(0, 0));
        EXPECT_EQ(Doc()->GetImagePixel(height - 1, width - 1), PatternPixel(width - 1, height - 1));
        EXPECT_EQ(ViewPixels().At(0, 0), ScreenColour(PatternPixel(0, 0)));
    } else {
        EXPECT_EQ(Doc()->GetImageWidth(), 0);
        EXPECT_EQ(Doc()->GetImageHeight(), 0);
    }
    // The reference copy is untouched; with memory back the commands work from it.
    EXPECT_EQ(Doc()->m_nRefWidth, width);
    EXPECT_EQ(Doc()->m_pRefImage.At(width - 1, height - 1), PatternPixel(width - 1, height - 1));
    Command(c.command);
    EXPECT_EQ(Doc()->GetImageWidth(), c.command == ID_ROTATE_90 ? height : width);
    Command(ID_ROTATE_CANCEL);
    EXPECT_EQ(Doc()->GetImagePixel(height - 1, 0), PatternPixel(0, height - 1));
    EXPECT_EQ(watcher.Seen().size(), c.reports ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, FirstChangeWithoutMemoryTest,
    testing::Values(FirstChangeCase{"mirror", ID_IMAGE_MIRROR, true, true},
                    FirstChangeCase{"flip", ID_IMAGE_FLIP, true, true},
                    FirstChangeCase{"quarter_turn", ID_ROTATE_90, false, true},
                    // The picture as loaded is the reference's own pixels: nothing to copy.
                    FirstChangeCase{"cancelled_turn", ID_ROTATE_CANCEL, true, false}),
    [](const testing::TestParamInfo<FirstChangeCase>& info) {
        return std::string(info.param.name);
    });

INSTANTIATE_TEST_SUITE_P(Snapshots, AllocationFailureTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<AllocationCase>& info) {
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (!isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

} // namespace
