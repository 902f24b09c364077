// The viewer's picture files: BMP, JPEG, TIFF and any other picture loaded through the image
// library by its content, and the refusals naming file and reason; Save As through the real
// save dialog (with the question before a file is replaced), the plain save, mail through a
// Simple MAPI client of our own, and the printed page.
#include "viewer/document/ImageLibrary.h"
#include "viewer/document/PHOVUDocSaveAs.h"
#include "viewer/document/PictureFileBytes.h"
#include "viewer/shell/DialogScript.h"
#include "viewer/shell/MailClientKey.h"
#include "viewer/shell/ViewerFixture.h"

#include "framework/FrameworkIds.h"
#include "framework/Handles.h"
#include "framework/System.h"
#include "framework/WholeFile.h"
#include "support/PngFile.h"
#include "support/TestFiles.h"
#include "support/WindowsFiles.h"
#include "tools/snaptool/BmpFile.h"
#include "viewer/resources/resource.h"

#include <mapi.h>
#include <shlobj.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Copies the buffer into a vector of its own, so that a "before" taken here stays as it was while
// the document's picture changes. A buffer without pixels gives an empty vector.
std::vector<uint32_t> Pixels(const PixelBuffer& picture) {
    if (!picture.HasPixels())
        return {};
    return std::vector<uint32_t>(picture.Data(), picture.Data() + picture.PixelCount());
}

// A picture that differs in every pixel, with its top row red.
uint32_t RedTopRow(uint32_t x, uint32_t y) {
    // Only row 0 is one flat colour. A decoder that turned the picture upside down would put the
    // red at the bottom, which a test sees at once.
    return y == 0 ? MakePixel(255, 0, 0) : PatternPixel(static_cast<int>(x), static_cast<int>(y));
}

// Lists the pixels row by row from the top, the order in which Pixels() gives a picture, so that
// the two compare with a plain ==. The mask drops any alpha the source puts into bits 24 to 31,
// since pictures are expected with a zero high byte.
std::vector<uint32_t> Expected(uint32_t width, uint32_t height, const PixelSource& pixel) {
    std::vector<uint32_t> pixels;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            pixels.push_back(pixel(x, y) & 0xFFFFFF);
    return pixels;
}

// Builds the picture without any file or decoder, for the tests that write it out themselves. As
// in Expected(), the alpha bits are masked off, so the two agree for the same source.
PixelBuffer BufferOf(uint16_t width, uint16_t height, const PixelSource& pixel) {
    PixelBuffer picture;
    picture.Allocate(width, height);
    for (uint16_t y = 0; y < height; ++y)
        for (uint16_t x = 0; x < width; ++x)
            picture.Set(x, y, pixel(x, y) & 0xFFFFFF);
    return picture;
}

// What the image library reads from a file, as picture pixels (row 0 at the top).
std::vector<uint32_t> LibraryPixels(const std::string& path, uint32_t format) {
    // The format is handed over by the caller, so the library is told what to read and the file's
    // name plays no part.
    CxImage image(path.c_str(), format);
    std::vector<uint32_t> pixels;
    for (uint32_t y = 0; y < image.GetHeight(); ++y)
        for (uint32_t x = 0; x < image.GetWidth(); ++x) {
            // CxImage counts rows from the bottom. In a picture 48 high, y = 0 therefore reads
            // library row 47, and y = 47 reads row 0.
            const RGBQUAD q = image.GetPixelColor(static_cast<long>(x),
                                                  static_cast<long>(image.GetHeight() - 1 - y));
            // Puts the library's channels into the picture's own 0x00BBGGRR order. The fourth byte
            // of the RGBQUAD is left out, so the results compare directly with Pixels().
            pixels.push_back(MakePixel(q.rgbRed, q.rgbGreen, q.rgbBlue));
        }
    return pixels;
}

// A 24-bit BMP file holds its header, then rows padded to four bytes, and nothing more.
size_t Bmp24FileSize(const std::vector<uint8_t>& bytes, uint32_t width, uint32_t height) {
    // The data offset lies in bytes 10 to 13, so anything shorter than 14 bytes cannot be indexed.
    if (bytes.size() < 14)
        return 0;
    // The offset is taken from the file itself, little-endian as BMP stores it, so the result
    // holds whatever header size the writer chose.
    const uint32_t dataOffset = bytes[10] | bytes[11] << 8 | bytes[12] << 16 | bytes[13] << 24;
    // Adding 3 and clearing the two low bits rounds a row up to a multiple of four. A width of 13
    // has 39 bytes, 39 + 3 = 42, cleared to 40, so seven rows take 280 bytes; a width of 30 has 90
    // bytes, padded to 92.
    return dataOffset + ((width * 3 + 3) & ~3u) * height;
}

// For paths, which Windows compares without regard to case. The document's path may come back in
// another case than the one typed into the dialog.
bool SameNoCase(const std::string& a, const std::string& b) {
    return _stricmp(a.c_str(), b.c_str()) == 0;
}

// The names of the files in a folder, in order.
std::vector<std::string> FilesIn(const std::string& folder) {
    // Subfolders are left out of the list, and their contents too; a test that makes a folder of
    // its own has to list and clear it itself.
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE search = ::FindFirstFileA((folder + "\\*").c_str(), &found);
    // A folder that cannot be searched gives an empty list, the same answer as an empty folder.
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do {
        // The directory test also drops the "." and ".." entries that the search returns.
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            names.push_back(found.cFileName);
    } while (::FindNextFileA(search, &found));
    ::FindClose(search);
    // The search returns names in whatever order the file system keeps, so they are sorted to be
    // comparable. The order is by character code: upper case before lower case, and '~' after all
    // letters.
    std::sort(names.begin(), names.end());
    return names;
}

// Gives each test a folder that is empty at the start and gone at the end, so that Files() can be
// compared with an exact list. That comparison also catches temporary files a save might leave
// behind.
class PictureFilesTest : public ViewerTest {
protected:
    // The base fixture comes first. The folder is cleared although it may just have been created,
    // because a run that was stopped halfway could have left files in it.
    void SetUp() override {
        ViewerTest::SetUp();
        m_folder = TempPath("files");
        ::CreateDirectoryA(m_folder.c_str(), nullptr);
        ClearFolder();
    }
    // The base is taken down before the files go. The folder must be emptied first, because
    // RemoveDirectory removes only an empty folder.
    void TearDown() override {
        ViewerTest::TearDown();
        ClearFolder();
        ::RemoveDirectoryA(m_folder.c_str());
    }

    std::string InFolder(const std::string& name) const { return m_folder + "\\" + name; }

    // The names of the files in the test's folder, in order.
    std::vector<std::string> Files() const { return FilesIn(m_folder); }

    // Deletes files only, and ignores failures. A read-only file or one still held open would
    // survive this, and the folder with it, so tests that set such attributes or handles undo them
    // before they end.
    void ClearFolder() const {
        for (const std::string& name : Files())
            ::DeleteFileA(InFolder(name).c_str());
    }

    // Start-up with a snapshot, then the file opened as Ctrl+O opens it.
    void StartAndOpen(const std::string& path) {
        // The document already shows a 30 by 20 snapshot when the file is opened, so a picture
        // that failed to load could not pass for the new one by its size or pixels.
        StartWith(ExactSnapshot(30, 20, PatternPixel));
        // An ASSERT in a helper leaves only the helper. The calling test goes on, and its own
        // checks then run against the snapshot.
        ASSERT_NE(m_app->OpenDocumentFile(path.c_str()), nullptr);
        Pump();
    }

    // Runs a command while the script answers its boxes; the script must have been used up.
    void CommandAnswered(UINT id, DialogScript& script) {
        // The caller builds the script before this call, because the boxes open and close while
        // the command is running.
        Command(id);
        EXPECT_FALSE(script.TimedOut());
        EXPECT_FALSE(script.SawUnexpected());
        // A box that was expected but did not appear shows up here as a step left over. Without
        // this check such a test could pass without the box.
        EXPECT_EQ(script.StepsLeft(), 0u);
    }

    // Held without a trailing backslash; InFolder() puts it in.
    std::string m_folder;
};

// ---- Loading ------------------------------------------------------------------------------

TEST_F(PictureFilesTest, ABottomUpBmpWhoseTopRowIsRedGivesARedRowZero) {
    // Seven pixels of 24 bits make 21 bytes, padded to 24, so a decoder that ignored the padding
    // would shift every row after the first it reads.
    const std::string path = InFolder("red.bmp");
    ASSERT_TRUE(WriteBytes(path, BmpBytes(7, 5, 24, false, RedTopRow)));
    // Has to exist before the file is opened, or a message box shown during the load would not be
    // recorded.
    ModalWatcher watcher;
    StartAndOpen(path);
    EXPECT_TRUE(watcher.Seen().empty());
    ASSERT_EQ(Doc()->GetImageWidth(), 7);
    ASSERT_EQ(Doc()->GetImageHeight(), 5);
    // GetImagePixel takes the row first and the column second, the other way round from
    // Screenshot::At and the PixelSource functions.
    for (uint16_t column = 0; column < 7; ++column)
        EXPECT_EQ(Doc()->GetImagePixel(0, column), MakePixel(255, 0, 0));
    EXPECT_EQ(Pixels(Doc()->m_pImage), Expected(7, 5, RedTopRow));
    // The reference copy equals the picture, pixel for pixel; the frame fitted itself.
    EXPECT_EQ(Doc()->m_nRefWidth, 7);
    EXPECT_EQ(Doc()->m_nRefHeight, 5);
    // The second copy is the one that cancelling a rotation goes back to, so a load has to fill
    // both.
    EXPECT_EQ(Pixels(Doc()->m_pRefImage), Pixels(Doc()->m_pImage));
    // The picture is narrower than the narrowest frame Windows allows, so the width stops at that
    // minimum instead of following the seven pixels.
    EXPECT_EQ(FrameSize().cx, SmallestFrameWidth());
    EXPECT_EQ(FrameSize().cy, 205);
    // And the user sees it: the client's top row is red.
    const Screenshot shot = ViewPixels();
    // Screen pixels hold red in bits 16 to 23, while picture pixels hold it in the low byte. The
    // same red is therefore 0xFF0000 here and 0x0000FF in the picture; ScreenColour() converts
    // between the two.
    EXPECT_EQ(shot.At(3, 0), 0xFF0000u);
    EXPECT_EQ(shot.At(3, 1), ScreenColour(PatternPixel(3, 1)));
}

TEST_F(PictureFilesTest, ATopDownBmpGivesTheSamePicture) {
    const std::string path = InFolder("topdown.bmp");
    // Differs from the bottom-up test only in the direction flag, and expects the same rows. A
    // difference in the result can come only from how the row order in the header is read.
    ASSERT_TRUE(WriteBytes(path, BmpBytes(7, 5, 24, true, RedTopRow)));
    StartAndOpen(path);
    EXPECT_EQ(Pixels(Doc()->m_pImage), Expected(7, 5, RedTopRow));
}

TEST_F(PictureFilesTest, AThirtyTwoBitBmpWithAlphaLosesItsAlpha) {
    // Alpha runs through 0, 0x80 and 0xFF along the diagonals: (0,0) is fully transparent, (1,0)
    // half, (2,0) opaque. Each kind occurs in every row.
    auto translucent = [](uint32_t x, uint32_t y) {
        const uint32_t alpha = (x + y) % 3 == 0 ? 0x00 : (x + y) % 3 == 1 ? 0x80 : 0xFF;
        return alpha << 24 | (PatternPixel(static_cast<int>(x), static_cast<int>(y)) & 0xFFFFFF);
    };
    const std::string path = InFolder("alpha.bmp");
    ASSERT_TRUE(WriteBytes(path, BmpBytes(6, 4, 32, false, translucent)));
    StartAndOpen(path);
    ASSERT_EQ(Doc()->GetImageWidth(), 6);
    // Expected() drops the alpha and leaves the colours alone. Blending with a background, or
    // blanking the transparent pixels, would change the colours at 0 and 0x80 and fail here.
    EXPECT_EQ(Pixels(Doc()->m_pImage), Expected(6, 4, translucent));
    for (uint32_t pixel : Pixels(Doc()->m_pImage))
        EXPECT_EQ(pixel >> 24, 0u);
}

struct TiffCase {
    // Becomes part of the test's name, so it must be unique in the list and consist of letters,
    // digits and underscores.
    const char* name;
    TiffLayout layout;
    TiffCompression compression;
};

// GoogleTest finds this by the parameter's type, so it has to stay in the same namespace as the
// struct. Without it a failure would print the struct as raw bytes.
void PrintTo(const TiffCase& c, std::ostream* os) {
    *os << c.name;
}

class PictureFilesTiffTest : public PictureFilesTest,
                             public testing::WithParamInterface<TiffCase> {};

TEST_P(PictureFilesTiffTest, DecodesExactly) {
    const TiffCase& c = GetParam();
    // The same function feeds the file writer and the expected pixels, so it must give only values
    // the layout can store: equal channels for grey, palette colours for the palette.
    PixelSource pixel;
    switch (c.layout) {
    case TiffLayout::Rgb:
        // Runs of equal bytes on the left, so that PackBits repeats as well as copies.
        pixel = [](uint32_t x, uint32_t y) {
            // Three pixels with all channels at 200 make nine equal bytes at the start of each
            // row. From x = 3 on the pattern varies.
            return x < 3 ? MakePixel(200, 200, 200)
                         : PatternPixel(static_cast<int>(x), static_cast<int>(y));
        };
        break;
    case TiffLayout::Grey:
        pixel = [](uint32_t x, uint32_t y) {
            // The first four samples of a row are all 10, a run for PackBits. Beyond them the
            // largest value is at x = 8, y = 5: 160 + 35 = 195, which still fits the byte.
            const uint8_t grey = static_cast<uint8_t>(x < 4 ? 10 : 20 * x + 7 * y);
            return MakePixel(grey, grey, grey);
        };
        break;
    case TiffLayout::Palette:
        pixel = [](uint32_t x, uint32_t y) {
            // The cast wraps the index at 256, so the nine columns spread over the palette: x = 8,
            // y = 0 gives 296, which becomes 40. Only palette colours come out, so the writer
            // finds an index for each pixel.
            return TiffPaletteColour(static_cast<uint8_t>(x * 37 + y * 11));
        };
        break;
    }
    // Nine by six keeps the largest layout, RGB, at 162 bytes of samples, below the 400 at which
    // the LZW writer gives up.
    const std::vector<uint8_t> bytes = TiffBytes(9, 6, c.layout, c.compression, pixel);
    // An empty vector means the writer does not support the combination. Stopping here keeps that
    // apart from a decoder failure.
    ASSERT_FALSE(bytes.empty());
    const std::string path = InFolder("picture.tif");
    ASSERT_TRUE(WriteBytes(path, bytes));
    ModalWatcher watcher;
    StartAndOpen(path);
    EXPECT_TRUE(watcher.Seen().empty());
    ASSERT_EQ(Doc()->GetImageWidth(), 9);
    ASSERT_EQ(Doc()->GetImageHeight(), 6);
    EXPECT_EQ(Pixels(Doc()->m_pImage), Expected(9, 6, pixel));
    EXPECT_EQ(Pixels(Doc()->m_pRefImage), Pixels(Doc()->m_pImage));
}

// Each entry runs DecodesExactly once under its own name, such as rgb_lzw. A new combination needs
// only a line here, as long as its picture stays within the LZW writer's limit.
INSTANTIATE_TEST_SUITE_P(
    Variants, PictureFilesTiffTest,
    testing::Values(TiffCase{"rgb_uncompressed", TiffLayout::Rgb, TiffCompression::None},
                    TiffCase{"rgb_lzw", TiffLayout::Rgb, TiffCompression::Lzw},
                    TiffCase{"rgb_packbits", TiffLayout::Rgb, TiffCompression::PackBits},
                    TiffCase{"grey_uncompressed", TiffLayout::Grey, TiffCompression::None},
                    TiffCase{"grey_packbits", TiffLayout::Grey, TiffCompression::PackBits},
                    TiffCase{"palette_uncompressed", TiffLayout::Palette, TiffCompression::None},
                    TiffCase{"palette_lzw", TiffLayout::Palette, TiffCompression::Lzw}),
    [](const testing::TestParamInfo<TiffCase>& info) { return std::string(info.param.name); });

TEST_F(PictureFilesTest, AJpegComesCloseToThePictureItWasMadeFrom) {
    // Smooth, so that the compression's losses stay small.
    auto smooth = [](uint32_t x, uint32_t y) {
        // None of the three channels wraps, since a wrap would make a hard edge that JPEG blurs:
        // red reaches 63 * 4 = 252, green 47 * 4 = 188, and blue runs from 128 - 47 = 81 to 128 +
        // 63 = 191.
        return MakePixel(static_cast<uint8_t>(x * 4), static_cast<uint8_t>(y * 4),
                         static_cast<uint8_t>(128 + x - y));
    };
    const std::string path = InFolder("smooth.jpg");
    {
        // Lives in a block of its own, so the library's image is gone before the viewer opens the
        // file.
        CxImage image(64, 48, 24, CXIMAGE_FORMAT_UNKNOWN);
        for (uint32_t y = 0; y < 48; ++y)
            for (uint32_t x = 0; x < 64; ++x)
                image.SetPixelColor(static_cast<long>(x), static_cast<long>(47 - y), smooth(x, y));
        ASSERT_TRUE(image.Save(path.c_str(), CXIMAGE_FORMAT_JPG));
    }
    StartAndOpen(path);
    ASSERT_EQ(Doc()->GetImageWidth(), 64);
    ASSERT_EQ(Doc()->GetImageHeight(), 48);
    // The largest difference in any single channel of any pixel. One number is checked at the end
    // instead of thousands of separate comparisons.
    int worst = 0;
    for (uint16_t y = 0; y < 48; ++y)
        for (uint16_t x = 0; x < 64; ++x) {
            const uint32_t got = Doc()->GetImagePixel(y, x);
            // Both pixels have the same layout, so PixelRed and its companions split them alike.
            const uint32_t want = smooth(x, y);
            worst = std::max({worst, std::abs(PixelRed(got) - PixelRed(want)),
                              std::abs(PixelGreen(got) - PixelGreen(want)),
                              std::abs(PixelBlue(got) - PixelBlue(want))});
            EXPECT_EQ(got >> 24, 0u);
        }
    // The tolerance shows that the right picture arrived the right way up. The comparison after it
    // is exact, and so catches small changes of the viewer's own that the tolerance would let
    // through.
    EXPECT_LE(worst, 12);
    // Exactly what the library decodes.
    EXPECT_EQ(Pixels(Doc()->m_pImage), LibraryPixels(path, CXIMAGE_FORMAT_JPG));
}

struct UndecodableCase {
    // Used as the file's name, dot and extension included; the test's name is made from it with
    // the dot replaced.
    const char* name;
    std::vector<uint8_t> bytes;
    UINT reason; // the viewer's string that says why
};

void PrintTo(const UndecodableCase& c, std::ostream* os) {
    *os << c.name;
}

// Puts noise behind a genuine signature, so that the library recognises the format and then fails
// inside it. The start is taken by value and extended in place.
std::vector<uint8_t> WithNoise(std::vector<uint8_t> start) {
    const std::vector<uint8_t> noise = NoiseBytes(400, 9);
    start.insert(start.end(), noise.begin(), noise.end());
    return start;
}

class PictureFilesUndecodableTest : public PictureFilesTest,
                                    public testing::WithParamInterface<UndecodableCase> {};

TEST_P(PictureFilesUndecodableTest, OpenedWithControlOItIsReportedAndThePictureStays) {
    // Starts at 640 by 480 and is turned by the command after it, so the document is 480 by 640
    // when the bad file is opened. Reloading the snapshot would bring back the old shape and be
    // noticed.
    StartWith(ExactSnapshot(640, 480, PatternPixel));
    // A change that exists nowhere but on screen.
    Command(ID_ROTATE_90);
    // Both copies are recorded after the rotation, since a failed load must leave either of them
    // as it was.
    const std::vector<uint32_t> picture = Pixels(Doc()->m_pImage);
    const std::vector<uint32_t> reference = Pixels(Doc()->m_pRefImage);
    const SIZE frameBefore = FrameSize();
    ASSERT_EQ(frameBefore.cx, 493);
    const std::string path = InFolder(GetParam().name);
    ASSERT_TRUE(WriteBytes(path, GetParam().bytes));
    // The first step answers the file dialog, the second closes the report. Type 0 leaves the
    // dialog's type list alone.
    DialogScript script({ChooseFile(0, path), Press(IDOK)});
    PressKeys({VK_CONTROL}, 'O');
    Pump(200);
    EXPECT_FALSE(script.TimedOut());
    EXPECT_FALSE(script.SawUnexpected());
    // Exactly two boxes, the file dialog and one report. It must be an ASSERT, because the lines
    // after it index the second entry.
    ASSERT_EQ(script.Seen().size(), 2u);
    EXPECT_EQ(script.Seen()[1].caption, L"Glimster");
    ASSERT_FALSE(script.Seen()[1].texts.empty());
    // Which file it was, and why it shows no picture.
    EXPECT_EQ(script.Seen()[1].texts.back(), CannotOpenText(path, GetParam().reason));
    EXPECT_EQ(Doc()->GetImageWidth(), 480);
    EXPECT_EQ(Doc()->GetImageHeight(), 640);
    EXPECT_EQ(Pixels(Doc()->m_pImage), picture);
    EXPECT_EQ(Pixels(Doc()->m_pRefImage), reference);
    EXPECT_EQ(FrameSize().cx, frameBefore.cx);
    EXPECT_EQ(FrameSize().cy, frameBefore.cy);
    // The caption still names the snapshot, so the document has not taken on the path of the file
    // that failed.
    EXPECT_EQ(Frame()->GetWindowText(), "snap.dat - PHOVU");
    // And the user still sees it.
    const Screenshot shot = ViewPixels();
    // Row 3, column 5 of the rotated picture, whose rows are 480 pixels long; hence 3 * 480 + 5.
    EXPECT_EQ(shot.At(5, 3), ScreenColour(picture[3 * 480 + 5]));
}

// The three broken files begin with the real signatures of JPEG, BMP and little-endian TIFF and
// are reported as damaged. The empty file has nothing to recognise, so its reason is the unknown
// format, in spite of its .jpg name.
INSTANTIATE_TEST_SUITE_P(
    Files, PictureFilesUndecodableTest,
    testing::Values(
        UndecodableCase{"broken.jpg", WithNoise({0xFF, 0xD8, 0xFF, 0xE0}), IDS_PICTURE_DAMAGED},
        UndecodableCase{"broken.bmp", WithNoise({'B', 'M'}), IDS_PICTURE_DAMAGED},
        UndecodableCase{"broken.tif", WithNoise({'I', 'I', 42, 0}), IDS_PICTURE_DAMAGED},
        UndecodableCase{"empty.jpg", {}, IDS_PICTURE_UNKNOWN_FORMAT}),
    [](const testing::TestParamInfo<UndecodableCase>& info) {
        // GoogleTest allows no dots in a parameter's name, so "broken.jpg" becomes "broken_jpg".
        std::string name = info.param.name;
        for (char& c : name)
            if (c == '.')
                c = '_';
        return name;
    });

TEST_F(PictureFilesTest, UpperCaseExtensionsChooseTheLibrary) {
    // One start-up serves all the files. Each open replaces the document of the one before, so the
    // pixels are checked inside the loop.
    StartWith(ExactSnapshot(30, 20, PatternPixel));
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"picture.BMP", BmpBytes(5, 3, 24, false, RedTopRow)},
        {"PICTURE.TIF", TiffBytes(5, 3, TiffLayout::Rgb, TiffCompression::None, RedTopRow)},
    };
    for (const auto& c : cases) {
        const std::string path = InFolder(c.name);
        ASSERT_TRUE(WriteBytes(path, c.bytes));
        // A new watcher for each file, so that a box can be laid to the file that caused it.
        ModalWatcher watcher;
        ASSERT_NE(m_app->OpenDocumentFile(path.c_str()), nullptr);
        EXPECT_TRUE(watcher.Seen().empty()) << c.name;
        EXPECT_EQ(Pixels(Doc()->m_pImage), Expected(5, 3, RedTopRow)) << c.name;
    }
    const std::string jpeg = InFolder("PHOTO.JPG");
    {
        // The pixels are left unset because only the width is compared afterwards. The point is
        // that the file opens under an upper-case name.
        CxImage image(8, 8, 24, CXIMAGE_FORMAT_UNKNOWN);
        ASSERT_TRUE(image.Save(jpeg.c_str(), CXIMAGE_FORMAT_JPG));
    }
    ASSERT_NE(m_app->OpenDocumentFile(jpeg.c_str()), nullptr);
    EXPECT_EQ(Doc()->GetImageWidth(), 8);
}

// The name decides nothing but a snapshot's: the library reads every other file by what its
// bytes are.
TEST_F(PictureFilesTest, APictureOpensWhateverItsNameSays) {
    StartWith(ExactSnapshot(30, 20, PatternPixel));
    // A Screenshot serves as the source for EncodePng, so its pixels go in screen order, which is
    // why each passes through ScreenColour(). The viewer must turn them back into picture order.
    Screenshot png;
    png.width = 6;
    png.height = 4;
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 6; ++x)
            png.pixels.push_back(ScreenColour(RedTopRow(x, y)));
    // Sizes differ between neighbouring entries, so a file that failed to load could not pass with
    // the picture of the one before it.
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        uint32_t width, height;
    } cases[] = {
        {"scan.tiff", TiffBytes(5, 3, TiffLayout::Rgb, TiffCompression::Lzw, RedTopRow), 5, 3},
        {"SCAN.TIFF", TiffBytes(4, 2, TiffLayout::Rgb, TiffCompression::None, RedTopRow), 4, 2},
        {"picture.png", EncodePng(png), 6, 4},
        {"bitmap.jpg", BmpBytes(5, 3, 24, false, RedTopRow), 5, 3}, // a BMP under a JPEG's name
        {"picture", BmpBytes(3, 2, 24, true, RedTopRow), 3, 2},
        {"picture.dib", BmpBytes(2, 2, 24, false, RedTopRow), 2, 2},
    };
    for (const auto& c : cases) {
        const std::string path = InFolder(c.name);
        ASSERT_TRUE(WriteBytes(path, c.bytes));
        ModalWatcher watcher;
        ASSERT_NE(m_app->OpenDocumentFile(path.c_str()), nullptr) << c.name;
        EXPECT_TRUE(watcher.Seen().empty()) << c.name;
        EXPECT_EQ(Pixels(Doc()->m_pImage), Expected(c.width, c.height, RedTopRow)) << c.name;
        EXPECT_EQ(Pixels(Doc()->m_pRefImage), Pixels(Doc()->m_pImage)) << c.name;
        // The caption carries the file's name exactly as it was given, in its own case and with
        // its extension, or with none.
        EXPECT_EQ(Frame()->GetWindowText(), std::string(c.name) + " - PHOVU");
    }
    // JPEG under its long name: what the library decodes from it.
    const std::string jpeg = InFolder("photo.jpeg");
    {
        CxImage image(16, 8, 24, CXIMAGE_FORMAT_UNKNOWN);
        // Here y is the library's row, counted from the bottom. Library row 7 is the top one and
        // gets source row 0, the red one.
        for (long y = 0; y < 8; ++y)
            for (long x = 0; x < 16; ++x)
                image.SetPixelColor(x, y, RedTopRow(static_cast<uint32_t>(x), 7 - y));
        ASSERT_TRUE(image.Save(jpeg.c_str(), CXIMAGE_FORMAT_JPG));
    }
    ModalWatcher watcher;
    ASSERT_NE(m_app->OpenDocumentFile(jpeg.c_str()), nullptr);
    EXPECT_TRUE(watcher.Seen().empty());
    EXPECT_EQ(Doc()->GetImageWidth(), 16);
    EXPECT_EQ(Doc()->GetImageHeight(), 8);
    // JPEG changes the pixels, so the comparison is with the library's own decoding of the same
    // file and not with RedTopRow.
    EXPECT_EQ(Pixels(Doc()->m_pImage), LibraryPixels(jpeg, CXIMAGE_FORMAT_JPG));
}

TEST_F(PictureFilesTest, APictureWiderThanSixteenBitsIsRefused) {
    StartWith(ExactSnapshot(30, 20, PatternPixel));
    const std::vector<uint32_t> picture = Pixels(Doc()->m_pImage);
    const SIZE frameBefore = FrameSize();
    // Red is the low byte of the column, the other two channels stay at 9. It repeats every 256
    // columns.
    auto grey = [](uint32_t x, uint32_t) { return MakePixel(static_cast<uint8_t>(x), 9, 9); };
    const std::string wide = InFolder("wide.bmp");
    // 65536 is the first width that no longer fits sixteen bits; cut down to them it would be 0.
    ASSERT_TRUE(WriteBytes(wide, BmpBytes(65536, 1, 24, false, grey)));
    {
        ModalWatcher watcher;
        // A refused file gives a null document. The box is expected inside this block only, so its
        // watcher ends before the next file is opened.
        EXPECT_EQ(m_app->OpenDocumentFile(wide.c_str()), nullptr);
        ASSERT_EQ(watcher.Seen().size(), 1u);
        EXPECT_EQ(watcher.Seen()[0].caption, L"Glimster");
        EXPECT_EQ(watcher.Seen()[0].texts.back(), CannotOpenText(wide, IDS_PICTURE_TOO_LARGE));
    }
    EXPECT_EQ(Doc()->GetImageWidth(), 30);
    EXPECT_EQ(Pixels(Doc()->m_pImage), picture);
    // Nothing has been rotated since the start, so the reference copy must still equal the picture
    // recorded then.
    EXPECT_EQ(Pixels(Doc()->m_pRefImage), picture);
    EXPECT_EQ(FrameSize().cx, frameBefore.cx);

    // One pixel less is a picture like any other.
    const std::string widest = InFolder("widest.bmp");
    ASSERT_TRUE(WriteBytes(widest, BmpBytes(65535, 1, 24, false, grey)));
    ModalWatcher quiet;
    EXPECT_NE(m_app->OpenDocumentFile(widest.c_str()), nullptr);
    EXPECT_TRUE(quiet.Seen().empty());
    EXPECT_EQ(Doc()->GetImageWidth(), 65535);
    // The last column is 65534, whose low byte is 254. Reading it shows that the whole row arrived
    // and not just the width in the header.
    EXPECT_EQ(Doc()->GetImagePixel(0, 65534), grey(65534, 0));
}

TEST_F(PictureFilesTest, ControlOOpensABmpChosenInTheDialogWithoutATypeFilter) {
    StartWith(ExactSnapshot(30, 20, PatternPixel));
    const std::string path = InFolder("chosen.bmp");
    ASSERT_TRUE(WriteBytes(path, BmpBytes(40, 25, 24, false, RedTopRow)));
    // Filled beforehand, so that an empty list at the end proves both that the dialog was looked
    // at and that it offered no types.
    std::vector<std::string> types = {"not looked at"};
    DialogScript script(
        {Inspect([&](HWND dialog) { types = FileTypesOf(dialog); }, ChooseFile(0, path))});
    PressKeys({VK_CONTROL}, 'O');
    Pump(200);
    EXPECT_EQ(script.StepsLeft(), 0u);
    EXPECT_FALSE(script.TimedOut());
    EXPECT_TRUE(types.empty());
    // The file chosen in the dialog goes through the same load as one opened directly, so the full
    // pixel comparison applies here too.
    EXPECT_EQ(Pixels(Doc()->m_pImage), Expected(40, 25, RedTopRow));
    EXPECT_EQ(Frame()->GetWindowText(), "chosen.bmp - PHOVU");
}

// ---- Save As ------------------------------------------------------------------------------

TEST_F(PictureFilesTest, SaveAsOffersBmpThenJpegAndCancelWritesNothing) {
    StartWith(ExactSnapshot(30, 20, PatternPixel));
    // Taken before the dialog, to show that cancelling leaves the picture untouched.
    const std::vector<uint32_t> before = Pixels(Doc()->m_pImage);
    std::vector<std::string> types;
    DWORD style = 0;
    HWND owner = nullptr;
    DialogScript script({Inspect(
        [&](HWND dialog) {
            // Type list, style and owner are read while the dialog is open. Its window handle
            // means nothing once the dialog has closed.
            types = FileTypesOf(dialog);
            style = static_cast<DWORD>(::GetWindowLongA(dialog, GWL_STYLE));
            owner = ::GetWindow(dialog, GW_OWNER);
        },
        Press(IDCANCEL))});
    CommandAnswered(ID_IMAGE_SAVE_AS, script);
    // The order matters to the other tests: ChooseFile counts types from 1, so 1 picks BMP and 2
    // picks JPEG.
    EXPECT_EQ(types, (std::vector<std::string>{"BMP (*.BMP)", "JPEG (*.JPG)"}));
    EXPECT_TRUE(style & WS_VISIBLE);
    // The frame has to own the dialog, so that it stays in front of the window it blocks.
    EXPECT_EQ(owner, Frame()->m_hWnd);
    EXPECT_TRUE(Files().empty());
    EXPECT_EQ(Pixels(Doc()->m_pImage), before);
    EXPECT_EQ(Frame()->GetWindowText(), "snap.dat - PHOVU");
}

// The folder a Save As dialog shows.
std::string FolderShownBy(HWND dialog) {
    // Zeroed, so that a message that writes nothing gives an empty string instead of stray
    // characters.
    char folder[MAX_PATH] = {};
    ::SendMessageA(dialog, CDM_GETFOLDERPATH, sizeof folder, reinterpret_cast<LPARAM>(folder));
    return folder;
}

// The first Save As of a run opens in the user's Pictures, not in the folder the viewer was
// started in (the tray program's, the system's); a later one in the folder last saved into.
TEST_F(PictureFilesTest, SaveAsOpensInPicturesThenWhereTheLastPictureWent) {
    StartWith(ExactSnapshot(30, 20, PatternPixel));
    char pictures[MAX_PATH] = {};
    // CSIDL_FLAG_CREATE makes the folder if the profile has none yet. Without it the call can fail
    // on a fresh profile, before the dialog has been looked at.
    ASSERT_TRUE(SUCCEEDED(::SHGetFolderPathA(nullptr, CSIDL_MYPICTURES | CSIDL_FLAG_CREATE, nullptr,
                                             SHGFP_TYPE_CURRENT, pictures)));
    std::string first, second;
    DialogScript firstScript({Inspect([&](HWND dialog) { first = FolderShownBy(dialog); },
                                      ChooseFile(1, InFolder("first")))});
    // The first save has to go through and not be cancelled, because only a finished save moves
    // the starting folder to the test's own.
    CommandAnswered(ID_IMAGE_SAVE_AS, firstScript);
    DialogScript secondScript(
        {Inspect([&](HWND dialog) { second = FolderShownBy(dialog); }, Press(IDCANCEL))});
    CommandAnswered(ID_IMAGE_SAVE_AS, secondScript);
    // Compared without case, since the dialog and the shell may spell the same folder differently.
    EXPECT_STRCASEEQ(first.c_str(), pictures);
    EXPECT_STRCASEEQ(second.c_str(), m_folder.c_str());
    EXPECT_TRUE(FileExists(InFolder("first.bmp")));
}

struct ExtensionCase {
    // Names the test only; the file's name comes from the field for what is typed.
    const char* name;
    int type; // 1 BMP, 2 JPEG
    // What is entered into the dialog, without the folder. The extension may be absent, belong to
    // the other format or already be right.
    const char* typed;
    // The one file that must exist afterwards, with the case as typed.
    const char* written;
};

void PrintTo(const ExtensionCase& c, std::ostream* os) {
    *os << c.name;
}

class PictureFilesExtensionTest : public PictureFilesTest,
                                  public testing::WithParamInterface<ExtensionCase> {};

TEST_P(PictureFilesExtensionTest, TheChosenTypeDecidesFormatAndExtension) {
    const ExtensionCase& c = GetParam();
    StartWith(ExactSnapshot(30, 20, PatternPixel));
    DialogScript script({ChooseFile(c.type, InFolder(c.typed))});
    CommandAnswered(ID_IMAGE_SAVE_AS, script);
    // Comparing the whole folder shows in one step that the final name is right, that nothing was
    // written under the name as typed, and that no temporary file remains.
    ASSERT_EQ(Files(), std::vector<std::string>{c.written});
    const std::vector<uint8_t> bytes = ReadBytes(InFolder(c.written));
    ASSERT_GE(bytes.size(), 2u);
    // The first two bytes tell the formats apart: "BM" for a bitmap, FF D8 for a JPEG. A picture
    // written in one format under the other's extension is caught here.
    if (c.type == 1) {
        EXPECT_EQ(bytes[0], 'B');
        EXPECT_EQ(bytes[1], 'M');
    } else {
        EXPECT_EQ(bytes[0], 0xFF);
        EXPECT_EQ(bytes[1], 0xD8);
    }
    // The written file was opened again and is now the document's.
    EXPECT_TRUE(SameNoCase(Doc()->GetPathName().Str(), InFolder(c.written)))
        << Doc()->GetPathName();
    EXPECT_EQ(Frame()->GetWindowText(), std::string(c.written) + " - PHOVU");
    EXPECT_EQ(Doc()->GetImageWidth(), 30);
    // Read once more by the library, in the format the type stands for. For JPEG this shows that
    // the document holds the compressed picture and no longer the one before the save.
    EXPECT_EQ(
        Pixels(Doc()->m_pImage),
        LibraryPixels(InFolder(c.written), c.type == 1 ? CXIMAGE_FORMAT_BMP : CXIMAGE_FORMAT_JPG));
}

// The rule these cases pin down: an extension that fits the type is kept in whatever case it was
// typed, and otherwise the type's own is added after the whole name. So "a.jpg" as BMP becomes
// "a.jpg.bmp"; the old extension is not replaced.
INSTANTIATE_TEST_SUITE_P(Rule, PictureFilesExtensionTest,
                         testing::Values(ExtensionCase{"bmp_appended", 1, "photo", "photo.bmp"},
                                         ExtensionCase{"bmp_after_jpg", 1, "a.jpg", "a.jpg.bmp"},
                                         ExtensionCase{"bmp_kept", 1, "d.BMP", "d.BMP"},
                                         ExtensionCase{"jpg_kept", 2, "b.JPG", "b.JPG"},
                                         ExtensionCase{"jpg_appended", 2, "c", "c.jpg"},
                                         ExtensionCase{"jpg_after_bmp", 2, "e.bmp", "e.bmp.jpg"}),
                         [](const testing::TestParamInfo<ExtensionCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(PictureFilesTest, ABmpSavedAgainAsBmpKeepsEveryPixel) {
    const std::string source = InFolder("source.bmp");
    // Thirteen pixels make rows of 39 bytes with one byte of padding, so a mistake in the padding
    // shows in the pixels or in the size.
    const PixelBuffer original = BufferOf(13, 7, RedTopRow);
    ASSERT_TRUE(WriteBmp24(source.c_str(), original));
    StartAndOpen(source);
    ASSERT_EQ(Pixels(Doc()->m_pImage), Pixels(original));
    DialogScript script({ChooseFile(1, InFolder("copy"))});
    CommandAnswered(ID_IMAGE_SAVE_AS, script);
    // The saved file is read apart from the document, so the pixels are checked on disk and not
    // just in the viewer's memory.
    PixelBuffer saved;
    std::string error;
    ASSERT_TRUE(ReadBmp(InFolder("copy.bmp").c_str(), saved, error)) << error;
    EXPECT_EQ(saved.Width(), 13);
    EXPECT_EQ(saved.Height(), 7);
    EXPECT_EQ(Pixels(saved), Pixels(original));
    EXPECT_EQ(Pixels(Doc()->m_pImage), Pixels(original));
    const std::vector<uint8_t> bytes = ReadBytes(InFolder("copy.bmp"));
    // The size has to match exactly: header, then seven rows of 40 bytes. A longer file would hold
    // something after the pixels.
    EXPECT_EQ(bytes.size(), Bmp24FileSize(bytes, 13, 7));
}

TEST_F(PictureFilesTest, ReplacingAFileAsksAndNoGoesBackToTheDialogWithTheNameKept) {
    StartWith(ExactSnapshot(30, 20, PatternPixel));
    const std::string target = InFolder("keep.jpg");
    // The contents need not be a JPEG. The bytes only serve to show that the file under this name
    // was not touched.
    const std::vector<uint8_t> old = BmpBytes(50, 50, 24, false, RedTopRow);
    ASSERT_TRUE(WriteBytes(target, old));
    std::string nameShown;
    LRESULT typeShown = -1;
    // Back in the dialog, a bare name lands in the folder chosen before.
    DialogScript script({ChooseFile(2, InFolder("keep")), Press(IDNO),
                         Inspect(
                             [&](HWND dialog) {
                                 nameShown = FileNameOf(dialog);
                                 // CB_GETCURSEL counts from 0 and ChooseFile from 1, so the JPEG
                                 // type chosen as 2 is read back as 1.
                                 typeShown =
                                     ::SendDlgItemMessageA(dialog, 0x470, CB_GETCURSEL, 0, 0);
                             },
                             ChooseFile(0, "other"))});
    CommandAnswered(ID_IMAGE_SAVE_AS, script);
    // Three boxes: the dialog, the question, and the dialog again after No.
    ASSERT_EQ(script.Seen().size(), 3u);
    const ModalSeen& question = script.Seen()[1];
    EXPECT_EQ(question.caption, L"Glimster");
    ASSERT_FALSE(question.texts.empty());
    // Asks about keep.jpg although only "keep" was typed, so the extension is added before the
    // file is looked for.
    EXPECT_EQ(question.texts.back(), WideFromAnsi(ReplaceQuestion(target).c_str()));
    EXPECT_EQ(question.buttons.size(), 2u);
    // The dialog comes back with the name as the user typed it, without the extension that was
    // added for the question.
    EXPECT_EQ(nameShown, "keep");
    EXPECT_EQ(typeShown, 1); // JPEG, as chosen
    EXPECT_EQ(ReadBytes(target), old);
    // The second choice was a bare "other" with the type left alone. That it became other.jpg in
    // this folder shows that both the folder and the type outlived the No.
    EXPECT_EQ(Files(), (std::vector<std::string>{"keep.jpg", "other.jpg"}));
    EXPECT_EQ(Frame()->GetWindowText(), "other.jpg - PHOVU");
    EXPECT_EQ(Doc()->GetImageWidth(), 30);
}

TEST_F(PictureFilesTest, NoThenCancelKeepsEverything) {
    StartWith(ExactSnapshot(30, 20, PatternPixel));
    const std::string target = InFolder("keep.bmp");
    const std::vector<uint8_t> old = BmpBytes(50, 50, 24, false, RedTopRow);
    ASSERT_TRUE(WriteBytes(target, old));
    const std::vector<uint32_t> before = Pixels(Doc()->m_pImage);
    // Three answers: the name, No to replacing it, then Cancel in the dialog that comes back.
    // Nothing may have been written between them.
    DialogScript script({ChooseFile(1, InFolder("keep")), Press(IDNO), Press(IDCANCEL)});
    CommandAnswered(ID_IMAGE_SAVE_AS, script);
    EXPECT_EQ(ReadBytes(target), old);
    EXPECT_EQ(Files(), std::vector<std::string>{"keep.bmp"});
    EXPECT_EQ(Pixels(Doc()->m_pImage), before);
    EXPECT_EQ(Frame()->GetWindowText(), "snap.dat - PHOVU");
}

TEST_F(PictureFilesTest, ReplacingAFileAsksAndYesReplacesItWhole) {
    StartWith(ExactSnapshot(30, 20, PatternPixel));
    const std::string target = InFolder("keep.bmp");
    // Larger than the new file, so that a file only overwritten in place would show.
    ASSERT_TRUE(WriteBytes(target, BmpBytes(50, 50, 24, false, RedTopRow)));
    const std::vector<uint32_t> before = Pixels(Doc()->m_pImage);
    DialogScript script({ChooseFile(1, InFolder("keep")), Press(IDYES)});
    CommandAnswered(ID_IMAGE_SAVE_AS, script);
    EXPECT_EQ(script.Seen().size(), 2u);
    const std::vector<uint8_t> bytes = ReadBytes(target);
    // The old picture had 50 rows of 152 bytes, 7600 in all; the new one has 20 rows of 92, 1840.
    // A leftover tail would make the file far larger than its own header accounts for.
    EXPECT_EQ(bytes.size(), Bmp24FileSize(bytes, 30, 20));
    PixelBuffer saved;
    std::string error;
    ASSERT_TRUE(ReadBmp(target.c_str(), saved, error)) << error;
    EXPECT_EQ(Pixels(saved), before);
    EXPECT_EQ(Frame()->GetWindowText(), "keep.bmp - PHOVU");
}

// The replaced file's attributes stay with its name, as the system's own replacement keeps them.
TEST_F(PictureFilesTest, AReplacedHiddenFileStaysHidden) {
    StartWith(ExactSnapshot(30, 20, PatternPixel));
    const std::string target = InFolder("hidden.bmp");
    ASSERT_TRUE(WriteBytes(target, BmpBytes(50, 50, 24, false, RedTopRow)));
    // Set after the file is written, and on a file that is then replaced through the question, so
    // the attributes have to be carried over by the save.
    ASSERT_TRUE(
        ::SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
    DialogScript script({ChooseFile(1, target), Press(IDYES)});
    CommandAnswered(ID_IMAGE_SAVE_AS, script);
    EXPECT_EQ(script.Seen().size(), 2u);
    EXPECT_EQ(ReadBytes(target).size(), Bmp24FileSize(ReadBytes(target), 30, 20));
    // The mask looks at these two attributes alone; others the system may set do not matter.
    EXPECT_EQ(::GetFileAttributesA(target.c_str()) &
                  (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE),
              static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
    ::SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// A target whose path just fits is saved, though the temporary name beside it is longer
// than the target's own.
TEST_F(PictureFilesTest, ATargetWhosePathJustFitsIsSaved) {
    StartWith(ExactSnapshot(30, 20, PatternPixel));
    std::string folder = m_folder + "\\";
    // 247 characters are the most CreateDirectory accepts for a plain path, which must leave room
    // for a short file name.
    while (folder.size() < 247)
        folder += 'd';
    ASSERT_TRUE(::CreateDirectoryA(folder.c_str(), nullptr)) << folder.size();
    // The separator and "a.bmp" add six characters, giving 253, within the 259 a plain path may
    // have. A temporary name such as ~PHV0000ABCD.tmp has 16 characters, and 247 + 1 + 16 = 264
    // would be beyond it.
    const std::string target = folder + "\\a.bmp";
    ASSERT_EQ(target.size(), 253u);
    DialogScript script({ChooseFile(1, target)});
    CommandAnswered(ID_IMAGE_SAVE_AS, script);
    EXPECT_EQ(script.Seen().size(), 1u) << "a message came after the dialog";
    const std::vector<uint8_t> bytes = ReadBytes(target);
    EXPECT_EQ(bytes.size(), Bmp24FileSize(bytes, 30, 20));
    // The long folder is listed directly, since Files() does not look into subfolders. It also has
    // to be removed by the test itself, or the folder around it could not be.
    EXPECT_EQ(FilesIn(folder), std::vector<std::string>{"a.bmp"});
    ::DeleteFileA(target.c_str());
    ::RemoveDirectoryA(folder.c_str());
}

// What a save ended halfway left (one of our own temporary files, closed, unchanged for ten
// minutes) goes with the next save into that folder; nothing else does.
TEST_F(PictureFilesTest, TheNextSaveRemovesOnlyOurOwnLeftTemporaryFiles) {
    StartWith(ExactSnapshot(30, 20, PatternPixel));
    FILETIME now;
    ::GetSystemTimeAsFileTime(&now);
    // A FILETIME comes in two 32-bit halves. They are joined into 64 bits for the subtraction, so
    // that a borrow from the upper half is not lost.
    ULARGE_INTEGER hourAgo;
    hourAgo.LowPart = now.dwLowDateTime;
    hourAgo.HighPart = now.dwHighDateTime;
    // File times count in units of 100 nanoseconds, ten million to the second. An hour is 3600 *
    // 10 000 000 of them, well beyond the ten minutes after which a file counts as left over.
    hourAgo.QuadPart -= 60ull * 60 * 10000000;
    const FILETIME old = {hourAgo.LowPart, hourAgo.HighPart};
    // Writes a small file and, if asked, makes it an hour old. The asserts return from the lambda
    // only, which is possible because it returns nothing.
    const auto leave = [&](const char* name, bool aged) {
        const std::string path = InFolder(name);
        ASSERT_TRUE(WriteBytes(path, {1, 2, 3}));
        // A file that is not aged keeps the time it was just written, so to the save it looks like
        // one in progress.
        if (!aged)
            return;
        // Write access to the attributes is enough for setting a time. The handle closes when the
        // lambda returns; were it left open, the file would count as held by its save.
        UniqueHandle file(::CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr,
                                        OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(file.IsValid());
        // Only the last write time is changed. The two null arguments leave the creation and
        // access times alone.
        ASSERT_TRUE(::SetFileTime(file.Get(), nullptr, nullptr, &old));
    };
    leave("~PHV0000ABCD.tmp", true);  // a leftover
    leave("~PHV0000ABCE.tmp", true);  // another
    leave("~phv0000abcc.TMP", true);  // not a name we write
    leave("~PHV0000ABCF.tmp", false); // a save under way in another viewer
    leave("~PHV0000ABD0.tmp", true);  // held open by its save
    leave("~PHV1234.tmp", true);      // not one of our names
    // Right length and prefix, but G is no hexadecimal digit.
    leave("~PHV0000ABCG.tmp", true);
    leave("notes.tmp", true);
    // Opened with no sharing, as a save holds its file, so the file cannot be deleted however old
    // it looks. The handle has to be open before the save starts.
    UniqueHandle held(::CreateFileA(InFolder("~PHV0000ABD0.tmp").c_str(), GENERIC_WRITE, 0, nullptr,
                                    OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(held.IsValid());
    DialogScript script({ChooseFile(1, InFolder("new.bmp"))});
    CommandAnswered(ID_IMAGE_SAVE_AS, script);
    EXPECT_EQ(script.Seen().size(), 1u);
    // Released before the comparison and, above all, before the folder is cleared, which could not
    // delete the file otherwise.
    held.Reset();
    // Two of the names left above are absent from the list, ~PHV0000ABCD.tmp and ~PHV0000ABCE.tmp.
    // They alone fit the pattern, are old enough and are closed.
    std::vector<std::string> expected = {"new.bmp",          "notes.tmp",        "~PHV0000ABCF.tmp",
                                         "~PHV0000ABCG.tmp", "~PHV0000ABD0.tmp", "~PHV1234.tmp",
                                         "~phv0000abcc.TMP"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(FilesIn(m_folder), expected);
}

TEST_F(PictureFilesTest, TheQuestionIsAboutTheFileThatWouldBeWritten) {
    StartWith(ExactSnapshot(30, 20, PatternPixel));
    // The chosen name exists, the final one does not: nothing to ask.
    const std::vector<uint8_t> kept = {'k', 'e', 'p', 't'};
    ASSERT_TRUE(WriteBytes(InFolder("fresh"), kept));
    {
        DialogScript script({ChooseFile(1, InFolder("fresh"))});
        CommandAnswered(ID_IMAGE_SAVE_AS, script);
        // One box only, the dialog itself. A question here would mean that the existence of
        // "fresh" was checked instead of "fresh.bmp".
        EXPECT_EQ(script.Seen().size(), 1u);
    }
    EXPECT_EQ(ReadBytes(InFolder("fresh")), kept);
    EXPECT_TRUE(FileExists(InFolder("fresh.bmp")));
    // The chosen name does not exist, the final one does: asked about the final one.
    ASSERT_TRUE(WriteBytes(InFolder("x.jpg.bmp"), kept));
    // The name has a JPEG's extension but the type is BMP, so the save is headed for x.jpg.bmp,
    // which exists. After No the dialog returns and is cancelled.
    DialogScript script({ChooseFile(1, InFolder("x.jpg")), Press(IDNO), Press(IDCANCEL)});
    CommandAnswered(ID_IMAGE_SAVE_AS, script);
    ASSERT_EQ(script.Seen().size(), 3u);
    EXPECT_EQ(script.Seen()[1].texts.back(),
              WideFromAnsi(ReplaceQuestion(InFolder("x.jpg.bmp")).c_str()));
    EXPECT_EQ(ReadBytes(InFolder("x.jpg.bmp")), kept);
    // The name as typed must not appear either, neither as a picture nor as an empty file.
    EXPECT_FALSE(FileExists(InFolder("x.jpg")));
}

TEST_F(PictureFilesTest, AfterSavingAsJpegCancelRotationReturnsToThePictureAsSaved) {
    StartWith(ExactSnapshot(40, 30, PatternPixel));
    const std::vector<uint32_t> decoded = Pixels(Doc()->m_pImage);
    DialogScript script({ChooseFile(2, InFolder("kept"))});
    CommandAnswered(ID_IMAGE_SAVE_AS, script);
    const std::vector<uint32_t> saved = LibraryPixels(InFolder("kept.jpg"), CXIMAGE_FORMAT_JPG);
    ASSERT_EQ(saved.size(), 40u * 30u);
    // The pattern does not survive the compression unchanged.
    ASSERT_NE(saved, decoded);
    EXPECT_EQ(Pixels(Doc()->m_pImage), saved);
    EXPECT_EQ(Pixels(Doc()->m_pRefImage), saved);
    // Two changes in a row, both undone by the cancel. It goes back to the reference copy, so the
    // right result needs that copy to have been read from the saved file as well.
    Command(ID_ROTATE_90);
    Command(ID_IMAGE_MIRROR);
    Command(ID_ROTATE_CANCEL);
    // 40 again and not 30: the quarter turn is undone along with the mirroring.
    EXPECT_EQ(Doc()->GetImageWidth(), 40);
    EXPECT_EQ(Pixels(Doc()->m_pImage), saved);
}

TEST_F(PictureFilesTest, ControlSSavesAsSaveAsDoes) {
    StartWith(ExactSnapshot(30, 20, PatternPixel));
    const std::vector<uint32_t> before = Pixels(Doc()->m_pImage);
    std::vector<std::string> types;
    // The script has to find the full Save As dialog, with its types, although the document
    // already has a path. A save straight to that path would leave the step unused.
    DialogScript script({Inspect([&](HWND dialog) { types = FileTypesOf(dialog); },
                                 ChooseFile(1, InFolder("keys")))});
    PressKeys({VK_CONTROL}, 'S');
    Pump(200);
    EXPECT_EQ(script.StepsLeft(), 0u);
    EXPECT_FALSE(script.TimedOut());
    EXPECT_EQ(types, (std::vector<std::string>{"BMP (*.BMP)", "JPEG (*.JPG)"}));
    PixelBuffer saved;
    std::string error;
    ASSERT_TRUE(ReadBmp(InFolder("keys.bmp").c_str(), saved, error)) << error;
    EXPECT_EQ(Pixels(saved), before);
    EXPECT_EQ(Frame()->GetWindowText(), "keys.bmp - PHOVU");
}

// ---- Save As that cannot write --------------------------------------------------------------

// A folder on a disk of 64 KiB of its own (a tmpfs mounted into the prefix's file system for
// the life of the object; the tests run as root), for writes that run out of room.
class SmallDisk {
public:
    // Throws nothing on failure; the object just stays unmounted, and the test has to ask
    // Mounted() before using the folder.
    SmallDisk() : m_folder(TempPath("small-disk")) {
        ::CreateDirectoryA(m_folder.c_str(), nullptr);
        // Needs Wine's own path translation. Where that is absent the path stays empty, nothing is
        // mounted, and Mounted() remains false.
        m_unixFolder = UnixPath(m_folder);
        if (m_unixFolder.empty())
            return;
        // Single quotes, because RunShell() puts the whole command into double ones.
        const std::string folder = "'" + m_unixFolder + "'";
        // A disk left mounted by a run that was stopped goes first, or this one would lie on it
        // and the wait below would end before the new one is there.
        if (!AwaitCapacity([](ULONGLONG total) { return total > CAPACITY; }, 1)) {
            // Mounts can lie on top of each other, so they are taken off one at a time until the
            // folder is no mount point any more. A failing umount ends the loop, which would
            // otherwise run for ever.
            RunShell("while mountpoint -q " + folder + "; do umount -l " + folder +
                     " || break; done");
            AwaitCapacity([](ULONGLONG total) { return total > CAPACITY; });
        }
        // The size given here has to agree with CAPACITY, by which the wait after it recognises
        // the new disk.
        RunShell("mount -t tmpfs -o size=64k companion-small-disk " + folder);
        // The shell runs beside us; the mount shows in the folder's size once it is done.
        m_bMounted = AwaitCapacity([](ULONGLONG total) { return total <= CAPACITY; });
    }
    ~SmallDisk() {
        // Only a disk this object has mounted is taken off. The wait is needed because the shell
        // runs on its own, and a folder that is still a mount point cannot be removed.
        if (m_bMounted) {
            // Lazily: a file dialog may still hold the folder as its current directory.
            RunShell("umount -l '" + m_unixFolder + "'");
            AwaitCapacity([](ULONGLONG total) { return total > CAPACITY; });
        }
        ::RemoveDirectoryA(m_folder.c_str());
    }
    // A copy would unmount the same folder a second time and remove it under the first object.
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool Mounted() const { return m_bMounted; }
    std::string Folder() const { return m_folder; }

private:
    // The line between the two disks: a total above it is the ordinary disk beneath the folder, a
    // total up to it is the small one.
    static constexpr ULONGLONG CAPACITY = 64 * 1024;

    // Turns a Windows path into the one the shell knows, or gives an empty string when that is not
    // possible.
    static std::string UnixPath(const std::string& path) {
        using ToUnix = char*(CDECL*)(LPCWSTR);
        // The export exists in Wine's kernel32 only, so on Windows the lookup gives null. The cast
        // by way of a plain function pointer avoids the compiler's warning about unlike function
        // types.
        const auto toUnix = reinterpret_cast<ToUnix>(reinterpret_cast<void (*)()>(
            ::GetProcAddress(::GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
        if (!toUnix)
            return {};
        char* unixPath = toUnix(WideFromAnsi(path.c_str()).c_str());
        if (!unixPath)
            return {};
        // Copied first, because the string was allocated on the process heap by Wine and has to be
        // freed by its caller.
        std::string result = unixPath;
        ::HeapFree(::GetProcessHeap(), 0, unixPath);
        return result;
    }
    // Starts the Unix shell through drive Z:, where Wine shows the root of the Unix file system,
    // and does not wait for it. A command that fails reports nothing; callers find out by watching
    // the folder's capacity.
    static void RunShell(const std::string& command) {
        // The command stands in double quotes, so it must not contain any itself.
        std::string line = "Z:\\bin\\sh -c \"" + command + "\"";
        STARTUPINFOA startup = {};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process = {};
        // CreateProcess takes a writable command line, hence the pointer into the string. Both
        // handles are closed at once; that does not end the shell.
        if (::CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                             &startup, &process)) {
            ::CloseHandle(process.hThread);
            ::CloseHandle(process.hProcess);
        }
    }
    // Asks ten times a second until the condition holds. The 300 attempts come to about 30
    // seconds; a single attempt serves as a plain look at the present state. The condition is a
    // bare function pointer, so the lambdas passed in must capture nothing.
    bool AwaitCapacity(bool (*reached)(ULONGLONG total), int attempts = 300) const {
        for (int attempt = 0; attempt < attempts; ++attempt) {
            ULARGE_INTEGER total = {};
            // A failed query must not count. It leaves the total at 0, which would pass for the
            // small disk, being no larger than CAPACITY.
            if (::GetDiskFreeSpaceExA((m_folder + "\\").c_str(), nullptr, &total, nullptr) &&
                reached(total.QuadPart))
                return true;
            ::Sleep(100);
        }
        return false;
    }

    std::string m_folder;
    // The same folder as the shell sees it; empty where the path could not be translated.
    std::string m_unixFolder;
    // True only once the small capacity has been seen, not merely after the mount command was
    // started.
    bool m_bMounted = false;
};

// What stands in the way of the save. Each value selects in the test which old file there is, how
// the viewer is started and whether a question about replacing comes first.
enum class Obstacle {
    HeldWithoutSharing, // another program has the old file open and shares nothing
    HeldForReading,     // another program reads the old file and lets others only read
    ReadOnly,           // the old file is read-only, which Windows does not replace
    MissingFolder,
    FullDisk,
    FullDiskOverTheOpenedFile, // the old file is the document's own, opened from that disk
};

struct SaveFailureCase {
    const char* name;
    Obstacle obstacle;
    // A list, because the same obstacle can be reported with different codes. The test accepts the
    // system's text for any of them.
    std::vector<DWORD> errors; // what the system may give as the reason
};

void PrintTo(const SaveFailureCase& c, std::ostream* os) {
    *os << c.name;
}

class PictureFilesSaveFailureTest : public PictureFilesTest,
                                    public testing::WithParamInterface<SaveFailureCase> {};

TEST_P(PictureFilesSaveFailureTest, KeepsThePictureAndTheOldFileAndSaysWhy) {
    const SaveFailureCase& c = GetParam();
    const bool onSmallDisk =
        c.obstacle == Obstacle::FullDisk || c.obstacle == Obstacle::FullDiskOverTheOpenedFile;
    // A pointer, so that only the two cases that need the small disk mount one; the others run
    // without root. The disk lasts to the end of the test.
    std::unique_ptr<SmallDisk> disk;
    if (onSmallDisk) {
        disk.reset(new SmallDisk);
        ASSERT_TRUE(disk->Mounted()) << "a tmpfs could not be mounted (the tests run as root)";
    }
    const std::string folder = onSmallDisk ? disk->Folder() : m_folder;
    std::string target = folder + "\\picture.bmp";
    UniqueHandle holder;
    std::vector<uint8_t> old;
    std::string caption = "snap.dat - PHOVU";
    // Whether a file already lies at the target, and with it whether the script has to answer the
    // question before the report.
    bool replacing = true;
    switch (c.obstacle) {
    case Obstacle::HeldWithoutSharing:
    case Obstacle::HeldForReading:
        old = BmpBytes(50, 50, 24, false, RedTopRow);
        ASSERT_TRUE(WriteBytes(target, old));
        // The share mode makes the two cases: FILE_SHARE_READ lets others open the file for
        // reading, 0 lets nobody open it. The handle stays open throughout the save.
        holder.Reset(::CreateFileA(target.c_str(), GENERIC_READ,
                                   c.obstacle == Obstacle::HeldForReading ? FILE_SHARE_READ : 0,
                                   nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(holder.IsValid());
        StartWith(ExactSnapshot(30, 20, PatternPixel));
        break;
    case Obstacle::ReadOnly:
        old = BmpBytes(50, 50, 24, false, RedTopRow);
        ASSERT_TRUE(WriteBytes(target, old));
        ASSERT_TRUE(::SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_READONLY));
        StartWith(ExactSnapshot(30, 20, PatternPixel));
        break;
    case Obstacle::MissingFolder:
        // The folder "gone" is not created, so there is no old file and no question, only the
        // failure.
        target = folder + "\\gone\\picture.bmp";
        replacing = false;
        StartWith(ExactSnapshot(30, 20, PatternPixel));
        break;
    case Obstacle::FullDisk:
        replacing = false;
        // 90 000 bytes of BMP do not go onto 64 KiB.
        StartWith(ExactSnapshot(200, 150, PatternPixel));
        break;
    case Obstacle::FullDiskOverTheOpenedFile:
        // Old and new file together do not fit; either alone does.
        old = BmpBytes(120, 100, 24, false, RedTopRow);
        // The old file has 100 rows of 360 bytes, 36 000 in all. With a new one beside it that
        // makes 72 000, more than the 65 536 of the disk, so a save that keeps the old file until
        // the new one is complete must fail.
        ASSERT_TRUE(WriteBytes(target, old));
        StartAndOpen(target);
        ASSERT_EQ(Doc()->GetImageWidth(), 120);
        // A change the file does not hold yet.
        Command(ID_IMAGE_MIRROR);
        // The document was opened from the target itself, so its name is in the caption instead of
        // the snapshot's.
        caption = "picture.bmp - PHOVU";
        break;
    }
    // Recorded after the switch, so that the mirroring in the last case belongs to what must
    // survive the failed save.
    const std::vector<uint32_t> picture = Pixels(Doc()->m_pImage);
    const std::vector<uint32_t> reference = Pixels(Doc()->m_pRefImage);
    const std::vector<std::string> filesBefore = FilesIn(folder);
    // The dialog, then Yes where a file is to be replaced, then OK for the report. The number of
    // steps is also the number of boxes expected, so the dialog must not return after the failure.
    std::vector<DialogScript::Step> steps = {ChooseFile(1, target)};
    if (replacing)
        steps.push_back(Press(IDYES));
    steps.push_back(Press(IDOK));
    DialogScript script(steps);
    CommandAnswered(ID_IMAGE_SAVE_AS, script);

    ASSERT_EQ(script.Seen().size(), steps.size());
    const ModalSeen& report = script.Seen().back();
    EXPECT_EQ(report.caption, L"Glimster");
    ASSERT_FALSE(report.texts.empty());
    // One matching reason is enough. The whole message is compared, path and system text together,
    // so a wrong file name fails just as a wrong reason does.
    bool named = false;
    for (DWORD error : c.errors)
        named =
            named || report.texts.back() ==
                         WideFromAnsi(SaveFailedMessage(target, SystemErrorText(error)).c_str());
    EXPECT_TRUE(named) << AnsiFromWide(report.texts.back().c_str());
    // Nothing written, nothing left behind, the old file whole.
    EXPECT_EQ(FilesIn(folder), filesBefore);
    // Empty when there was no old file. Where there was one, the handle is let go first, because a
    // file held without sharing could not be read back.
    if (!old.empty()) {
        holder.Reset();
        EXPECT_EQ(ReadBytes(target), old);
    }
    // The attribute must have survived the attempt. It is taken off afterwards, since a read-only
    // file could not be deleted when the folder is cleared.
    if (c.obstacle == Obstacle::ReadOnly) {
        EXPECT_EQ(::GetFileAttributesA(target.c_str()) & FILE_ATTRIBUTE_READONLY,
                  static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
        ::SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    // The picture on screen, its reference copy and the caption as they were.
    EXPECT_EQ(Pixels(Doc()->m_pImage), picture);
    EXPECT_EQ(Pixels(Doc()->m_pRefImage), reference);
    EXPECT_EQ(Frame()->GetWindowText(), caption);
    const Screenshot shot = ViewPixels();
    // Row 2, column 4, with the row length taken from the document because the cases use pictures
    // of different widths.
    EXPECT_EQ(shot.At(4, 2), ScreenColour(picture[2 * Doc()->GetImageWidth() + 4]));
}

INSTANTIATE_TEST_SUITE_P(
    Obstacles, PictureFilesSaveFailureTest,
    testing::Values(
        SaveFailureCase{"held_without_sharing",
                        Obstacle::HeldWithoutSharing,
                        {ERROR_ACCESS_DENIED, ERROR_SHARING_VIOLATION}},
        SaveFailureCase{"held_for_reading",
                        Obstacle::HeldForReading,
                        {ERROR_ACCESS_DENIED, ERROR_SHARING_VIOLATION}},
        SaveFailureCase{"read_only", Obstacle::ReadOnly, {ERROR_ACCESS_DENIED}},
        SaveFailureCase{"missing_folder", Obstacle::MissingFolder, {ERROR_PATH_NOT_FOUND}},
        SaveFailureCase{"full_disk", Obstacle::FullDisk, {ERROR_DISK_FULL, ERROR_HANDLE_DISK_FULL}},
        SaveFailureCase{"full_disk_over_the_opened_file",
                        Obstacle::FullDiskOverTheOpenedFile,
                        {ERROR_DISK_FULL, ERROR_HANDLE_DISK_FULL}}),
    [](const testing::TestParamInfo<SaveFailureCase>& info) {
        return std::string(info.param.name);
    });

TEST_F(PictureFilesTest, ADeviceNameIsRefusedAndTheDialogComesBack) {
    StartWith(ExactSnapshot(30, 20, PatternPixel));
    const std::vector<uint32_t> before = Pixels(Doc()->m_pImage);
    // Device names count in any case and with any extension. "Aux.txt" as JPEG becomes
    // "Aux.txt.jpg" and is still refused, since the part before the first dot decides.
    const struct {
        int type;
        const char* typed;
        const char* refused; // the name the message gives
    } cases[] = {
        {1, "NUL", "NUL.bmp"},         {1, "con.bmp", "con.bmp"}, {2, "COM1", "COM1.jpg"},
        {2, "Aux.txt", "Aux.txt.jpg"}, {1, "PRN", "PRN.bmp"},     {2, "LPT1.jpg", "LPT1.jpg"},
    };
    for (const auto& c : cases) {
        // The message is closed with OK, and the dialog comes back for another name; Cancel there
        // ends the command.
        DialogScript script({ChooseFile(c.type, InFolder(c.typed)), Press(IDOK), Press(IDCANCEL)});
        CommandAnswered(ID_IMAGE_SAVE_AS, script);
        ASSERT_EQ(script.Seen().size(), 3u) << c.typed;
        EXPECT_EQ(script.Seen()[1].caption, L"Glimster");
        ASSERT_FALSE(script.Seen()[1].texts.empty());
        EXPECT_EQ(script.Seen()[1].texts.back(),
                  WideFromAnsi(DeviceNameMessage(c.refused).c_str()));
        // A single button: this is a message and not a question, so there is no way to save under
        // the name after all.
        EXPECT_EQ(script.Seen()[1].buttons.size(), 1u);
    }
    EXPECT_TRUE(Files().empty());
    EXPECT_EQ(Pixels(Doc()->m_pImage), before);
    EXPECT_EQ(Frame()->GetWindowText(), "snap.dat - PHOVU");
}

// ---- Send Mail ----------------------------------------------------------------------------

// Our test client as the prefix's Simple MAPI client for the life of the object; what it was
// handed is read back from its log.
class RegisteredMailClient {
public:
    // The client's log file and its answer travel through environment variables of this process.
    // The old log is deleted first, so mails of an earlier test are not counted, and the answer is
    // cleared to its default.
    RegisteredMailClient()
        : m_client("Companion Test Mail", WindowsPath(COMPANION_TEST_MAIL_CLIENT)) {
        m_log = TempPath("mail.log");
        ::DeleteFileA(m_log.c_str());
        ::SetEnvironmentVariableA("COMPANION_TEST_MAIL_LOG", m_log.c_str());
        ::SetEnvironmentVariableA("COMPANION_TEST_MAIL_RESULT", nullptr);
    }
    // A null value removes the variable altogether, so the next test does not inherit a log or an
    // answer. The registration itself ends with m_client.
    ~RegisteredMailClient() {
        ::SetEnvironmentVariableA("COMPANION_TEST_MAIL_LOG", nullptr);
        ::SetEnvironmentVariableA("COMPANION_TEST_MAIL_RESULT", nullptr);
        ::DeleteFileA(m_log.c_str());
    }
    RegisteredMailClient(const RegisteredMailClient&) = delete;
    RegisteredMailClient& operator=(const RegisteredMailClient&) = delete;

    bool Ready() const { return m_client.Ready(); }
    // Sets the code the client will return, as a decimal number. It has to be called before the
    // mail command.
    void Answer(ULONG code) {
        ::SetEnvironmentVariableA("COMPANION_TEST_MAIL_RESULT", std::to_string(code).c_str());
    }
    // One entry per mail: its lines from "session" to "end".
    std::vector<std::vector<std::string>> Mails() const {
        std::vector<std::vector<std::string>> mails;
        // Without entries in the log the result is empty, which the tests rely on that expect no
        // mail to be sent.
        const std::vector<uint8_t> bytes = ReadBytes(m_log);
        std::istringstream text(std::string(bytes.begin(), bytes.end()));
        std::string line;
        std::vector<std::string> mail;
        while (std::getline(text, line)) {
            // The log is read as raw bytes, so lines ended by CR and LF still carry the CR here.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            // An entry counts only once its "end" has been read. Lines after the last "end" belong
            // to an unfinished entry and are dropped.
            if (line == "end") {
                mails.push_back(mail);
                mail.clear();
            } else {
                mail.push_back(line);
            }
        }
        return mails;
    }

private:
    DefaultMailClient m_client;
    std::string m_log;
};

std::vector<std::string> ExpectedMail(HWND window, const std::string& path,
                                      const std::string& name) {
    // Must agree line by line with what the client logs. Session 0 means that no MAPI session
    // existed before, and position -1 that the attachment has no particular place in the text.
    return {"session 0",
            "window " + std::to_string(reinterpret_cast<ULONG_PTR>(window)),
            "flags " + std::to_string(MAPI_DIALOG | MAPI_LOGON_UI),
            "reserved 0",
            "files 1",
            "path " + path,
            "name " + name,
            "position -1"};
}

TEST_F(PictureFilesTest, SendMailSavesThenMailsTheFileJustWritten) {
    RegisteredMailClient client;
    ASSERT_TRUE(client.Ready());
    StartWith(ExactSnapshot(30, 20, PatternPixel));
    DialogScript script({ChooseFile(1, InFolder("mailed"))});
    CommandAnswered(ID_IMAGE_SEND_MAIL, script);
    ASSERT_TRUE(FileExists(InFolder("mailed.bmp")));
    const auto mails = client.Mails();
    ASSERT_EQ(mails.size(), 1u);
    // The expected path is the document's own, because its case may differ from what was typed.
    // That it is the right file is checked separately, without regard to case.
    EXPECT_EQ(mails[0], ExpectedMail(Frame()->m_hWnd, Doc()->GetPathName().Str(), "mailed.bmp"));
    EXPECT_TRUE(SameNoCase(Doc()->GetPathName().Str(), InFolder("mailed.bmp")));
    // The window takes commands again once the client has returned.
    EXPECT_TRUE(::IsWindowEnabled(Frame()->m_hWnd));
}

TEST_F(PictureFilesTest, SendMailAfterACancelledDialogMailsTheDocumentsFile) {
    RegisteredMailClient client;
    ASSERT_TRUE(client.Ready());
    const std::string path = InFolder("opened.bmp");
    ASSERT_TRUE(WriteBytes(path, BmpBytes(9, 9, 24, false, RedTopRow)));
    StartAndOpen(path);
    // Cancel ends only the saving here. The document still has a file from being opened, and that
    // is what goes out.
    DialogScript script({Press(IDCANCEL)});
    CommandAnswered(ID_IMAGE_SEND_MAIL, script);
    const auto mails = client.Mails();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0], ExpectedMail(Frame()->m_hWnd, Doc()->GetPathName().Str(), "opened.bmp"));
    EXPECT_TRUE(SameNoCase(Doc()->GetPathName().Str(), path));
    EXPECT_EQ(Files(), std::vector<std::string>{"opened.bmp"});
}

TEST_F(PictureFilesTest, AfterAFailedSaveNothingIsMailed) {
    RegisteredMailClient client;
    ASSERT_TRUE(client.Ready());
    // The old file can be read but not replaced: it must not go out as the picture.
    const std::string target = InFolder("busy.bmp");
    ASSERT_TRUE(WriteBytes(target, BmpBytes(50, 50, 24, false, RedTopRow)));
    // Sharing for reading matters: the mail client could have attached this file without any
    // error, so only the failed save keeps it from being sent.
    UniqueHandle reader(::CreateFileA(target.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(reader.IsValid());
    StartWith(ExactSnapshot(30, 20, PatternPixel));
    DialogScript script({ChooseFile(1, target), Press(IDYES), Press(IDOK)});
    CommandAnswered(ID_IMAGE_SEND_MAIL, script);
    ASSERT_EQ(script.Seen().size(), 3u);
    ASSERT_FALSE(script.Seen()[2].texts.empty());
    // Only the beginning is compared, up to the path; the reason after it is the system's wording.
    const std::string prefix = "The picture could not be saved to " + target + ": ";
    EXPECT_EQ(AnsiFromWide(script.Seen()[2].texts.back().c_str()).substr(0, prefix.size()), prefix);
    EXPECT_TRUE(client.Mails().empty());
    EXPECT_EQ(Frame()->GetWindowText(), "snap.dat - PHOVU");
}

TEST_F(PictureFilesTest, AClientThatFailsIsReported) {
    RegisteredMailClient client;
    ASSERT_TRUE(client.Ready());
    // The save itself succeeds, so the file is written and the client is called once; only its
    // answer leads to the report.
    client.Answer(MAPI_E_FAILURE);
    StartWith(ExactSnapshot(30, 20, PatternPixel));
    DialogScript script({ChooseFile(2, InFolder("failing")), Press(IDOK)});
    CommandAnswered(ID_IMAGE_SEND_MAIL, script);
    EXPECT_EQ(client.Mails().size(), 1u);
    ASSERT_EQ(script.Seen().size(), 2u);
    EXPECT_EQ(script.Seen()[1].caption, L"Glimster");
    ASSERT_FALSE(script.Seen()[1].texts.empty());
    EXPECT_EQ(script.Seen()[1].texts.back(), LoadWideString(AFX_IDP_FAILED_MAPI_SEND));
}

TEST_F(PictureFilesTest, AMailTheUserAbandonsInTheClientIsNoFailure) {
    RegisteredMailClient client;
    ASSERT_TRUE(client.Ready());
    client.Answer(MAPI_USER_ABORT);
    StartWith(ExactSnapshot(30, 20, PatternPixel));
    DialogScript script({ChooseFile(1, InFolder("abandoned"))});
    CommandAnswered(ID_IMAGE_SEND_MAIL, script);
    EXPECT_EQ(client.Mails().size(), 1u);
    // The save dialog is the only box. MAPI_USER_ABORT counts as the user's decision and is passed
    // over without a message.
    EXPECT_EQ(script.Seen().size(), 1u);
}

TEST_F(PictureFilesTest, WithoutTheFileThereIsNothingToMail) {
    RegisteredMailClient client;
    ASSERT_TRUE(client.Ready());
    // Start-up deleted the snapshot that is still the document's file.
    StartWith(ExactSnapshot(30, 20, PatternPixel));
    // The situation the test depends on: the document has a path, but no file is there.
    ASSERT_FALSE(FileExists(Doc()->GetPathName().Str()));
    // The cancelled dialog leaves no new file, so the mail falls back on the document's path and
    // fails there. The second step closes the report, whose text is the one for a failing client.
    DialogScript script({Press(IDCANCEL), Press(IDOK)});
    CommandAnswered(ID_IMAGE_SEND_MAIL, script);
    EXPECT_TRUE(client.Mails().empty());
    ASSERT_EQ(script.Seen().size(), 2u);
    EXPECT_EQ(script.Seen()[1].texts.back(), LoadWideString(AFX_IDP_FAILED_MAPI_SEND));
    EXPECT_TRUE(Files().empty());
}

// ---- Printing -----------------------------------------------------------------------------

// The page drawn on a printer-like memory context holds, at each view point, what the window
// shows there, and nothing outside the visible part.
void ExpectPageIsTheVisiblePart(CPHOVUView* view, const Screenshot& shot) {
    // Large enough to hold the scroll position plus the whole client area; the asserts in the loop
    // stop the test before a point outside the bitmap would be read.
    const int pageWidth = 2000, pageHeight = 1600;
    CDC printer;
    ASSERT_TRUE(printer.CreateCompatibleDC(nullptr));
    // Marks the memory context as a printer's, so that the view takes its printing path while the
    // result can still be read from memory.
    printer.m_bPrinting = TRUE;
    CBitmap page;
    uint32_t* bits = nullptr;
    // The bits are read as one array, top row first, so page point (x, y) lies at y * pageWidth +
    // x. A new section starts out as zeros, which is what "blank" means in the checks at the end.
    ASSERT_TRUE(page.CreateDIBSection32(pageWidth, pageHeight, &bits));
    HGDIOBJ old = printer.SelectObject(&page);
    const POINT scroll = view->GetScrollPosition();
    // Comes before OnDraw, as it does for every printed page, since it sets up the context that
    // the drawing relies on. GDI may batch its calls, so the bits are read only after the flush
    // that follows.
    view->OnPrepareDC(&printer);
    view->OnDraw(&printer);
    ::GdiFlush();
    const RECT picture = view->GetPictureRect();
    int compared = 0;
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x) {
            // From client to view coordinates: with the view scrolled to (100, 50), client point
            // (0, 0) is compared with page point (100, 50).
            const int pageX = x + scroll.x, pageY = y + scroll.y;
            if (pageX > picture.right || pageY > picture.bottom)
                continue; // background, not picture
            ASSERT_LT(pageX, pageWidth);
            ASSERT_LT(pageY, pageHeight);
            // An ASSERT, so that the first wrong point ends the comparison instead of giving a
            // message for each of thousands. The mask leaves out the unused high byte.
            ASSERT_EQ(bits[pageY * pageWidth + pageX] & 0xFFFFFF, shot.At(x, y))
                << "client " << x << "," << y;
            ++compared;
        }
    // Guards against a loop that skipped everything as background and so would have passed without
    // a comparison.
    EXPECT_GT(compared, 1000);
    // Left of and above the visible part the page stays blank.
    if (scroll.x > 0) {
        // The point just left of the visible part, five rows below its top: for a scroll position
        // of (100, 50) that is page point (99, 55).
        EXPECT_EQ(bits[(scroll.y + 5) * pageWidth + scroll.x - 1] & 0xFFFFFF, 0u);
    }
    if (scroll.y > 0) {
        // Likewise the point just above the visible part, five columns in: (105, 49) for the same
        // position.
        EXPECT_EQ(bits[(scroll.y - 1) * pageWidth + scroll.x + 5] & 0xFFFFFF, 0u);
    }
    // The bitmap has to leave the context before either is destroyed, because GDI does not delete
    // a bitmap that is still selected.
    printer.SelectObject(old);
}

TEST_F(PictureFilesTest, ThePrintedPageIsTheVisiblePartOfTheView) {
    StartWith(ExactSnapshot(900, 700, PatternPixel));
    // Scrolled in both directions, so that the checks of the blank edges, which need a position
    // above zero, really run.
    View()->ScrollToPosition({100, 50});
    ExpectPageIsTheVisiblePart(View(), ViewPixels());
    // Magnified, the page holds the zoomed picture at its view coordinates.
    Command(ID_ZOOM_IN);
    // The screenshot is taken again after the zoom and the new position, since the page is
    // compared with what the window shows at that moment.
    View()->ScrollToPosition({300, 200});
    ExpectPageIsTheVisiblePart(View(), ViewPixels());
}

TEST_F(PictureFilesTest, ControlPReachesThePrintDialogAndCancelPrintsNothing) {
    StartWith(ExactSnapshot(60, 40, PatternPixel));
    ViewPixels();
    // The system's print dialog, or, on a machine without a printer (this Wine prefix has
    // none), the system's own box that says so instead; either is cancelled, and printing
    // stops there.
    DialogScript script({Press(IDCANCEL), Press(IDCANCEL)});
    PressKeys({VK_CONTROL}, 'P');
    Pump(300);
    EXPECT_FALSE(script.TimedOut());
    EXPECT_FALSE(script.SawUnexpected());
    // Two answers are ready but only one box may come, so a leftover step is expected here and
    // StepsLeft() is not checked.
    ASSERT_EQ(script.Seen().size(), 1u);
    // Any caption but the viewer's own shows that the box came from the system.
    EXPECT_NE(script.Seen()[0].caption, L"Glimster");
    EXPECT_TRUE(::IsWindowEnabled(Frame()->m_hWnd));
    EXPECT_TRUE(View()->HasCache());
}

} // namespace
