// The document: snapshots into the picture and its reference copy, the refusals, and the
// six picture commands reached through the frame's command route.
#include "viewer/shell/DialogScript.h"
#include "viewer/shell/ViewerFixture.h"

#include "support/TestFiles.h"
#include "support/WindowsFiles.h"
#include "viewer/resources/resource.h"
#include "viewer/snapshot/SnapshotDecoder.h"

#include <string>
#include <vector>

namespace {

using PHOVUDocTest = ViewerTest;

// Copies the pixels out row by row from the top, so a test can keep them while commands change the
// picture. A picture without pixels gives an empty vector, and its data pointer is never read.
std::vector<uint32_t> Pixels(const PixelBuffer& picture) {
    if (!picture.HasPixels())
        return {};
    return std::vector<uint32_t>(picture.Data(), picture.Data() + picture.PixelCount());
}

std::string SamplePath() {
    return WindowsPath(COMPANION_SOURCE_DIR "/samples/snap.dat");
}

TEST_F(PHOVUDocTest, TheSampleSnapshotDecodesAsTheReferenceDecoderSays) {
    const std::vector<uint8_t> bytes = ReadBytes(SamplePath());
    // Fatal, because the header is parsed and the payload addressed from these bytes further down.
    ASSERT_GT(bytes.size(), SNAP_HEADER_SIZE);
    StartWith(bytes);
    const SnapHeader header = ParseSnapHeader(bytes.data());
    // The cast widens the product before it is formed. The zero fill means that a pixel the
    // decoder doesn't write is expected to be black.
    std::vector<uint32_t> expected(static_cast<size_t>(header.wWidth) * header.wHeight, 0);
    DecodeSnapshotReference(header, bytes.data() + SNAP_HEADER_SIZE, expected.data());
    EXPECT_EQ(Doc()->m_nWidth, header.wWidth);
    EXPECT_EQ(Doc()->m_nHeight, header.wHeight);
    EXPECT_EQ(Pixels(Doc()->m_pImage), expected);
    // The reference copy equals the picture, pixel for pixel.
    EXPECT_EQ(Doc()->m_nRefWidth, header.wWidth);
    EXPECT_EQ(Doc()->m_nRefHeight, header.wHeight);
    EXPECT_EQ(Pixels(Doc()->m_pRefImage), expected);
    // GetImagePixel takes the row first: row 7, column 5 lies at index 7 * width + 5.
    EXPECT_EQ(Doc()->GetImagePixel(7, 5), expected[7 * header.wWidth + 5]);
}

TEST_F(PHOVUDocTest, ABgrSnapshotWithARedFirstStoredRowHasARedBottomRow) {
    // The callback's y counts from the top, so of the three rows y = 2 is the bottom one.
    StartWith(ExactSnapshot(
        5, 3, [](int, int y) { return y == 2 ? MakePixel(255, 0, 0) : MakePixel(0, 0, 255); }));
    for (uint16_t column = 0; column < 5; ++column) {
        // Both ends are checked, since a picture decoded upside down would exchange these two
        // colours.
        EXPECT_EQ(Doc()->GetImagePixel(2, column), MakePixel(255, 0, 0));
        EXPECT_EQ(Doc()->GetImagePixel(0, column), MakePixel(0, 0, 255));
    }
}

struct RefusalCase {
    const char* name;
    const char* file; // written in the Windows directory
    std::vector<uint8_t> bytes;
    const wchar_t* message; // a snapshot's; else the viewer's string that says why
    UINT reason;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of its
// type. Without it a failing case would be printed as raw bytes.
void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.name;
}

// The parameter comes in through WithParamInterface because ViewerTest already brings the
// testing::Test base, and TestWithParam would add a second one.
class PHOVUDocRefusalTest : public ViewerTest, public testing::WithParamInterface<RefusalCase> {};

TEST_P(PHOVUDocRefusalTest, AMessageAndThePictureItsReferenceAndTheCaptionKept) {
    StartWith(ExactSnapshot(30, 20, PatternPixel));
    Command(ID_IMAGE_MIRROR);
    const std::vector<uint32_t> picture = Pixels(Doc()->m_pImage);
    const std::vector<uint32_t> reference = Pixels(Doc()->m_pRefImage);
    const SIZE frameBefore = FrameSize();
    const RefusalCase& c = GetParam();
    const std::string path = WindowsDirectory() + "\\" + c.file;
    ASSERT_TRUE(WriteBytes(path, c.bytes));
    ModalWatcher watcher;
    // As the open command reaches the document.
    EXPECT_EQ(m_app->OpenDocumentFile(path.c_str()), nullptr);
    ::DeleteFileA(path.c_str());
    ASSERT_EQ(watcher.Seen().size(), 1u);
    EXPECT_EQ(watcher.Seen()[0].caption, L"Glimster");
    EXPECT_EQ(watcher.Seen()[0].texts.back(),
              c.message ? std::wstring(c.message) : CannotOpenText(path, c.reason));
    // The picture on screen may be a snapshot whose file is gone: a file that cannot be read
    // must not cost it.
    EXPECT_EQ(Doc()->GetImageWidth(), 30);
    EXPECT_EQ(Doc()->GetImageHeight(), 20);
    EXPECT_EQ(Pixels(Doc()->m_pImage), picture);
    EXPECT_EQ(Pixels(Doc()->m_pRefImage), reference);
    EXPECT_EQ(Frame()->GetWindowText(), "snap.dat - PHOVU");
    EXPECT_EQ(FrameSize().cx, frameBefore.cx);
    EXPECT_EQ(FrameSize().cy, frameBefore.cy);
    Command(ID_ROTATE_CANCEL);
    EXPECT_EQ(Pixels(Doc()->m_pImage), reference);
}

// Starts from a well-formed 16 x 16 snapshot, so its leading bytes are right and the missing tail
// is what is wrong.
std::vector<uint8_t> Truncated() {
    std::vector<uint8_t> bytes = ExactSnapshot(16, 16, PatternPixel);
    bytes.resize(60);
    return bytes;
}

// A 24-bit BMP whose header claims 23200 x 23200 pixels, more than 2 GiB to hold, and that
// holds four.
std::vector<uint8_t> HugeBmp() {
    std::vector<uint8_t> bytes(54 + 12, 0);
    const auto put = [&](size_t at, uint32_t value, int size) {
        for (int i = 0; i < size; ++i)
            bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put(2, static_cast<uint32_t>(bytes.size()), 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, 23200, 4);
    put(22, 23200, 4);
    put(26, 1, 2);
    put(28, 24, 2);
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PHOVUDocRefusalTest,
    testing::Values(RefusalCase{"short", "cut.dat", Truncated(), L"Invalidate Image file!", 0},
                    RefusalCase{"header only", "head.DAT", std::vector<uint8_t>(20, 0),
                                L"Invalidate Image file!", 0},
                    RefusalCase{"unknown", "notes.txt", std::vector<uint8_t>(10, 'x'), nullptr,
                                IDS_PICTURE_UNKNOWN_FORMAT},
                    RefusalCase{"too large to hold", "huge.bmp", HugeBmp(),
                                L"fail to allocate resource!", 0}),
    [](const testing::TestParamInfo<RefusalCase>& info) {
        std::string name = info.param.name;
        for (char& c : name)
            if (c == ' ')
                c = '_';
        return name;
    });

TEST_F(PHOVUDocTest, AnUpperCaseSnapshotNameIsASnapshot) {
    StartWith(ExactSnapshot(4, 4, PatternPixel));
    const std::string path = WindowsDirectory() + "\\SNAP.DAT";
    ASSERT_TRUE(WriteBytes(path, ExactSnapshot(7, 3, PatternPixel)));
    ModalWatcher watcher;
    EXPECT_TRUE(Doc()->OnOpenDocument(path.c_str()));
    ::DeleteFileA(path.c_str());
    EXPECT_TRUE(watcher.Seen().empty());
    EXPECT_EQ(Doc()->GetImageWidth(), 7);
    EXPECT_EQ(FrameSize().cx, SmallestFrameWidth());
}

TEST_F(PHOVUDocTest, AnUnknownLayoutGivesABlackPictureWithoutAMessage) {
    // Created before the viewer starts, so that a message during the first load would be seen too.
    ModalWatcher watcher;
    StartWith(SnapshotBytes(3, 2, 2, 50, 40, {1, 2, 3, 4}));
    EXPECT_TRUE(watcher.Seen().empty());
    EXPECT_EQ(Doc()->GetImageWidth(), 50);
    // The size still comes from the file, but all 2000 pixels stay zero.
    EXPECT_EQ(Pixels(Doc()->m_pImage), std::vector<uint32_t>(50 * 40, 0));
}

// The reference is 3 wide and 2 high:  1 2 3
//                                      4 5 6
struct CommandCase {
    std::vector<UINT> commands;
    uint16_t width, height;
    // The expected red values, row by row from the top.
    std::vector<uint32_t> pixels;
};

void PrintTo(const CommandCase& c, std::ostream* os) {
    *os << "commands";
    for (UINT id : c.commands)
        *os << " " << id;
    *os << " give " << c.width << "x" << c.height;
}

class PHOVUDocCommandTest : public ViewerTest, public testing::WithParamInterface<CommandCase> {};

TEST_P(PHOVUDocCommandTest, CommandsThroughTheRoute) {
    // Each pixel's red is its number in the table above: column 2 of row 1 gives 1 + 2 + 3 = 6.
    // Green and blue are zero, so red alone identifies a pixel.
    StartWith(ExactSnapshot(
        3, 2, [](int x, int y) { return MakePixel(static_cast<uint8_t>(1 + x + 3 * y), 0, 0); }));
    // Sent without pumping, so that the repaint that follows a command has not happened yet.
    for (UINT id : GetParam().commands)
        ::SendMessageA(Frame()->m_hWnd, WM_COMMAND, id, 0);
    EXPECT_EQ(Doc()->GetImageWidth(), GetParam().width);
    EXPECT_EQ(Doc()->GetImageHeight(), GetParam().height);
    std::vector<uint32_t> reds;
    for (uint32_t pixel : Pixels(Doc()->m_pImage))
        reds.push_back(PixelRed(pixel));
    EXPECT_EQ(reds, GetParam().pixels);
    // The reference copy never changes.
    EXPECT_EQ(Doc()->m_nRefWidth, 3);
    EXPECT_EQ(Doc()->m_nRefHeight, 2);
    EXPECT_EQ(PixelRed(Doc()->m_pRefImage.At(2, 1)), 6);
    // The view's cache is rebuilt from the new picture.
    EXPECT_FALSE(View()->HasCache());
    // Forces the paint that the sent commands left pending, after which the cache must have the
    // new width.
    ViewPixels();
    EXPECT_EQ(View()->GetCacheWidth(), GetParam().width);
}

// The tables fix which picture a command starts from. Turns start from the reference: two turns by
// 90 give the same as one, and a mirror before a turn by 180 leaves no trace. Mirror and flip work
// on the current picture, so two mirrors restore it. Cancel gives the reference back whatever came
// before.
INSTANTIATE_TEST_SUITE_P(
    Tables, PHOVUDocCommandTest,
    testing::Values(
        // A quarter turn anticlockwise: the top row is the right-hand column, top to bottom.
        CommandCase{{ID_ROTATE_90}, 2, 3, {3, 6, 2, 5, 1, 4}},
        CommandCase{{ID_ROTATE_90, ID_ROTATE_90}, 2, 3, {3, 6, 2, 5, 1, 4}},
        CommandCase{{ID_ROTATE_90, ID_ROTATE_270}, 2, 3, {4, 1, 5, 2, 6, 3}},
        CommandCase{{ID_ROTATE_180}, 3, 2, {6, 5, 4, 3, 2, 1}},
        CommandCase{{ID_IMAGE_MIRROR}, 3, 2, {3, 2, 1, 6, 5, 4}},
        CommandCase{{ID_IMAGE_MIRROR, ID_IMAGE_MIRROR}, 3, 2, {1, 2, 3, 4, 5, 6}},
        CommandCase{{ID_IMAGE_MIRROR, ID_ROTATE_180}, 3, 2, {6, 5, 4, 3, 2, 1}},
        CommandCase{{ID_IMAGE_FLIP}, 3, 2, {4, 5, 6, 1, 2, 3}},
        CommandCase{{ID_ROTATE_270, ID_IMAGE_FLIP, ID_IMAGE_MIRROR, ID_ROTATE_CANCEL},
                    3,
                    2,
                    {1, 2, 3, 4, 5, 6}}));

TEST_F(PHOVUDocTest, FlipOfOneRowAndMirrorOfOneColumnChangeNothing) {
    StartWith(ExactSnapshot(4, 1, PatternPixel));
    const std::vector<uint32_t> row = Pixels(Doc()->m_pImage);
    Command(ID_IMAGE_FLIP);
    EXPECT_EQ(Pixels(Doc()->m_pImage), row);
    // Replaces the file and opens it in the running viewer, so the second half tests one column of
    // four rows.
    PutSnapshot(ExactSnapshot(1, 4, PatternPixel));
    m_app->OpenDocumentFile(SnapshotPath().c_str());
    const std::vector<uint32_t> column = Pixels(Doc()->m_pImage);
    Command(ID_IMAGE_MIRROR);
    EXPECT_EQ(Pixels(Doc()->m_pImage), column);
}

TEST_F(PHOVUDocTest, APlainSaveNeverWritesAnEmptyFile) {
    StartWith(ExactSnapshot(6, 6, PatternPixel));
    const std::string path = WindowsDirectory() + "\\kept.dat";
    const std::vector<uint8_t> bytes = ExactSnapshot(5, 5, PatternPixel);
    ASSERT_TRUE(WriteBytes(path, bytes));
    // Makes this file the document's own path, the one a plain save would write to.
    ASSERT_NE(m_app->OpenDocumentFile(path.c_str()), nullptr);
    // Both routes of the plain save reach Save As, whose dialog the user cancels here.
    DialogScript script({Press(IDCANCEL), Press(IDCANCEL)});
    // The menu command and the Ctrl+S key each use up one of the two scripted cancels, so no steps
    // left means that both routes opened the dialog.
    Command(ID_FILE_SAVE);
    PressKeys({VK_CONTROL}, 'S');
    EXPECT_EQ(script.StepsLeft(), 0u);
    EXPECT_FALSE(script.TimedOut());
    // The bytes on disk must survive both cancelled saves.
    EXPECT_EQ(ReadBytes(path), bytes);
    EXPECT_FALSE(Doc()->IsModified());
    ::DeleteFileA(path.c_str());
}

TEST_F(PHOVUDocTest, ALoadedPictureIsHeldOnceUntilACommandWritesIt) {
    StartWith(ExactSnapshot(30, 20, PatternPixel));
    ViewPixels();
    // The picture, its reference copy and the view's cache: one set of pixels.
    EXPECT_TRUE(Doc()->m_pRefImage.SharesPixelsWith(Doc()->GetImage()));
    EXPECT_TRUE(View()->GetCachedPicture().SharesPixelsWith(Doc()->GetImage()));
    // A copy in a vector, so it keeps the loaded values whatever happens to the shared pixels.
    const std::vector<uint32_t> loaded = Pixels(Doc()->GetImage());
    Command(ID_IMAGE_MIRROR);
    // The write gives the picture its own pixels and leaves the loaded ones to the reference.
    EXPECT_FALSE(Doc()->m_pRefImage.SharesPixelsWith(Doc()->GetImage()));
    EXPECT_EQ(Pixels(Doc()->m_pRefImage), loaded);
    // In a mirrored row of 30, column 0 takes the pixel of column 30 - 1 - 0 = 29.
    EXPECT_EQ(Doc()->GetImagePixel(0, 0), PatternPixel(29, 0));
    ViewPixels();
    EXPECT_TRUE(View()->GetCachedPicture().SharesPixelsWith(Doc()->GetImage()));
    // A turn writes a picture of its own; the cancelled turn is the reference again.
    Command(ID_ROTATE_270);
    EXPECT_FALSE(Doc()->m_pRefImage.SharesPixelsWith(Doc()->GetImage()));
    EXPECT_EQ(Pixels(Doc()->m_pRefImage), loaded);
    Command(ID_ROTATE_CANCEL);
    // Cancel shares the reference's pixels again and doesn't make an equal copy.
    EXPECT_TRUE(Doc()->m_pRefImage.SharesPixelsWith(Doc()->GetImage()));
    EXPECT_EQ(Pixels(Doc()->GetImage()), loaded);
}

TEST_F(PHOVUDocTest, RefreshViewsDiscardsTheCacheAndRepaints) {
    StartWith(ExactSnapshot(40, 30, PatternPixel));
    ViewPixels();
    // Without a cache and a device context to begin with, the checks for their absence below would
    // prove nothing.
    ASSERT_TRUE(View()->HasCache());
    ASSERT_NE(View()->m_dcMem.GetSafeHdc(), nullptr);
    Doc()->RefreshViews();
    // The flag asks the next paint for a rebuild, while the old cache and its GDI objects are
    // already gone.
    EXPECT_TRUE(View()->m_bRebuild);
    EXPECT_FALSE(View()->HasCache());
    EXPECT_EQ(View()->m_dcMem.GetSafeHdc(), nullptr);
    EXPECT_EQ(View()->m_bmpCache.GetSafeHandle(), nullptr);
    // The update invalidated the view: its next paint builds the cache again.
    EXPECT_TRUE(::GetUpdateRect(View()->m_hWnd, nullptr, FALSE));
    ViewPixels();
    EXPECT_TRUE(View()->HasCache());
}

} // namespace
