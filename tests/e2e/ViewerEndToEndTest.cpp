// PHOVU.EXE as its own process in the prefix, the snapshot in the prefix's Windows directory.
#include "framework/Handles.h"
#include "support/Artifacts.h"
#include "support/ChildProcess.h"
#include "support/RegisteredWindows.h"
#include "support/TestFiles.h"
#include "support/WindowCapture.h"
#include "support/WindowsFiles.h"
#include "tools/snaptool/BmpFile.h"
#include "viewer/resources/resource.h"
#include "viewer/shell/PHOVUApp.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

const DWORD START_TIMEOUT_MS = 20000;

std::string WindowsSnapshotPath() {
    char directory[MAX_PATH] = {};
    ::GetWindowsDirectoryA(directory, MAX_PATH);
    return std::string(directory) + "\\snap.dat";
}

// A 640 x 480 BGR snapshot of colour bands, so that a screenshot shows what it should.
std::vector<uint8_t> BandSnapshot(uint16_t width, uint16_t height) {
    std::vector<uint8_t> payload;
    for (int storedRow = 0; storedRow < height; ++storedRow) {
        const int y = height - 1 - storedRow;
        for (int x = 0; x < width; ++x) {
            payload.push_back(static_cast<uint8_t>(x * 255 / width));                  // blue
            payload.push_back(static_cast<uint8_t>(y * 255 / height));                 // green
            payload.push_back(static_cast<uint8_t>((x / 80 + y / 60) % 2 ? 220 : 40)); // red
        }
    }
    return SnapshotBytes(SNAP_FORMAT_BGR24, width, height, width, height, payload);
}

// The viewer deletes the file right after opening it, so a moment after its caption shows.
bool GoneWithin(const std::string& path, DWORD timeoutMs) {
    const DWORD start = ::GetTickCount();
    while (FileExists(path)) {
        if (::GetTickCount() - start >= timeoutMs)
            return false;
        ::Sleep(20);
    }
    return true;
}

// The first visible dialog box of the process, whatever its caption; null after the time.
HWND WaitForDialogOf(DWORD processId, DWORD timeoutMs) {
    HWND found = nullptr;
    WaitUntil(timeoutMs, [&] {
        for (HWND window : TopLevelWindows(processId)) {
            char className[64] = {};
            ::GetClassNameA(window, className, sizeof className);
            if (std::string(className) == "#32770" && ::IsWindowVisible(window)) {
                found = window;
                return true;
            }
        }
        return false;
    });
    return found;
}

bool WindowGoneWithin(HWND window, DWORD timeoutMs) {
    const DWORD start = ::GetTickCount();
    while (::IsWindow(window) && ::IsWindowVisible(window)) {
        if (::GetTickCount() - start >= timeoutMs)
            return false;
        ::Sleep(20);
    }
    return true;
}

class Viewer {
public:
    explicit Viewer(const std::string& arguments = std::string()) {
        m_started = m_process.Start("\"" + WindowsPath(COMPANION_PHOVU_EXE) + "\" " + arguments);
    }
    bool Started() const { return m_started; }
    DWORD Id() const { return m_process.Id(); }
    // The exit code, or STILL_ACTIVE when it did not end within the time.
    DWORD WaitForExit(DWORD timeoutMs) {
        DWORD code = STILL_ACTIVE;
        if (m_process.WaitForExit(timeoutMs))
            m_process.ExitCode(code);
        return code;
    }

private:
    bool m_started = false;
    // Whatever happened, nothing of it outlives the test.
    Process m_process;
};

class ViewerEndToEndTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(RunsOnTheRegisteredWindows());
        ::DeleteFileA(WindowsSnapshotPath().c_str());
    }
    void TearDown() override { ::DeleteFileA(WindowsSnapshotPath().c_str()); }
};

TEST_F(ViewerEndToEndTest, ShowsTheSnapshotFittedThenASecondStartEndsSilently) {
    ASSERT_TRUE(WriteBytes(WindowsSnapshotPath(), BandSnapshot(640, 480)));
    {
        Viewer viewer;
        ASSERT_TRUE(viewer.Started());
        HWND frame = WaitForTopLevelWindow("snap.dat - PHOVU", viewer.Id(), START_TIMEOUT_MS);
        ASSERT_NE(frame, nullptr);
        RECT rect;
        ::GetWindowRect(frame, &rect);
        EXPECT_EQ(rect.right - rect.left, 653);
        EXPECT_EQ(rect.bottom - rect.top, 565);
        EXPECT_TRUE(GoneWithin(WindowsSnapshotPath(), 5000));
        ::Sleep(300);
        const Screenshot shot = CaptureWindowOnScreen(frame);
        EXPECT_TRUE(WritePng(ArtifactPath("phovu-snapshot.png"), shot));
        // File > End(&X) ends the program.
        ::PostMessageA(frame, WM_COMMAND, 57665, 0);
        EXPECT_EQ(viewer.WaitForExit(10000), 0u);
    }
    Viewer second;
    ASSERT_TRUE(second.Started());
    const DWORD code = second.WaitForExit(START_TIMEOUT_MS);
    EXPECT_NE(code, STILL_ACTIVE);
    EXPECT_EQ(WaitForTopLevelWindow("snap.dat - PHOVU", second.Id(), 0), nullptr);
    EXPECT_EQ(WaitForTopLevelWindow("Glimster", second.Id(), 0), nullptr);
}

// Another program (this test) reads what the viewer copied, as any program that pastes would:
// the picture as shown, turned and mirrored, pixel for pixel, at 100 % whatever the zoom.
TEST_F(ViewerEndToEndTest, ACopiedPictureIsReadByAnotherProgramPixelForPixel) {
    constexpr int W = 203, H = 117;
    ASSERT_TRUE(WriteBytes(WindowsSnapshotPath(), BandSnapshot(W, H)));
    Viewer viewer;
    ASSERT_TRUE(viewer.Started());
    HWND frame = WaitForTopLevelWindow("snap.dat - PHOVU", viewer.Id(), START_TIMEOUT_MS);
    ASSERT_NE(frame, nullptr);
    // The snapshot's pixel as the screen gives it (0x00RRGGBB).
    const auto band = [](int x, int y) {
        const uint32_t blue = static_cast<uint32_t>(x * 255 / W);
        const uint32_t green = static_cast<uint32_t>(y * 255 / H);
        const uint32_t red = (x / 80 + y / 60) % 2 ? 220 : 40;
        return red << 16 | green << 8 | blue;
    };
    struct CopyCase {
        const char* name;
        std::vector<UINT> commands;
        int width, height;
        std::function<uint32_t(int, int)> pixel;
    };
    const CopyCase cases[] = {
        {"as loaded", {}, W, H, band},
        {"zoomed in", {ID_ZOOM_IN, ID_ZOOM_IN}, W, H, band},
        // A quarter turn clockwise, then mirrored: the picture's transpose.
        {"turned and mirrored", {ID_ROTATE_270, ID_IMAGE_MIRROR}, H, W, [&](int x, int y) {
             return band(y, x);
         }}};
    for (const CopyCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(EmptyTheClipboard());
        for (UINT id : c.commands)
            ::PostMessageA(frame, WM_COMMAND, id, 0);
        ::PostMessageA(frame, WM_COMMAND, ID_PICTURE_COPY, 0);
        Screenshot copied;
        ClipboardDibLayout layout;
        EXPECT_TRUE(WaitUntil(5000, [&] {
            copied = ClipboardDibPixels(&layout);
            return copied.width != 0;
        }));
        HWND owner = ::GetClipboardOwner();
        DWORD ownerProcess = 0;
        ::GetWindowThreadProcessId(owner, &ownerProcess);
        EXPECT_EQ(ownerProcess, viewer.Id());
        ASSERT_EQ(copied.width, c.width);
        ASSERT_EQ(copied.height, c.height);
        EXPECT_EQ(layout.bitsPerPixel, 24);
        int mismatches = 0;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                if (copied.At(x, y) != c.pixel(x, y) && mismatches++ < 3)
                    ADD_FAILURE() << "(" << x << ", " << y << ") " << std::hex << copied.At(x, y)
                                  << ", expected " << c.pixel(x, y);
        EXPECT_EQ(mismatches, 0);
        // A program that asks for a plain bitmap gets the same picture, which the system
        // makes from the device-independent one.
        const Screenshot bitmap = ClipboardBitmapPixels();
        EXPECT_EQ(bitmap.width, c.width);
        EXPECT_TRUE(bitmap.pixels == copied.pixels);
    }
    ::PostMessageA(frame, WM_COMMAND, 57665, 0);
    EXPECT_EQ(viewer.WaitForExit(10000), 0u);
}

TEST_F(ViewerEndToEndTest, TheCommandLineIsIgnored) {
    const std::string other = TempPath("other.dat");
    ASSERT_TRUE(WriteBytes(other, BandSnapshot(200, 100)));
    {
        // With no snapshot in the Windows directory, a named file changes nothing.
        Viewer viewer("\"" + other + "\" /p");
        ASSERT_TRUE(viewer.Started());
        EXPECT_NE(viewer.WaitForExit(START_TIMEOUT_MS), STILL_ACTIVE);
        EXPECT_TRUE(FileExists(other));
    }
    ASSERT_TRUE(WriteBytes(WindowsSnapshotPath(), BandSnapshot(320, 240)));
    Viewer viewer("\"" + other + "\"");
    HWND frame = WaitForTopLevelWindow("snap.dat - PHOVU", viewer.Id(), START_TIMEOUT_MS);
    ASSERT_NE(frame, nullptr);
    RECT rect;
    ::GetWindowRect(frame, &rect);
    EXPECT_EQ(rect.right - rect.left, 333);
    EXPECT_EQ(rect.bottom - rect.top, 325);
    ::PostMessageA(frame, WM_CLOSE, 0, 0);
    EXPECT_EQ(viewer.WaitForExit(10000), 0u);
    ::DeleteFileA(other.c_str());
}

// After a load that stopped with a message: the message is answered, the frame shows without a
// picture and without a file in its caption, the snapshot is deleted, and closing ends the
// program normally.
void AnswerTheMessageThenExpectAnEmptyFrame(Viewer& viewer, HWND box) {
    ::PostMessageA(box, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(WindowGoneWithin(box, START_TIMEOUT_MS));
    // The caption names no file: the snapshot was never read.
    HWND frame = WaitForTopLevelWindow("Glimster", viewer.Id(), START_TIMEOUT_MS);
    ASSERT_NE(frame, nullptr);
    char className[64] = {};
    ::GetClassNameA(frame, className, sizeof className);
    EXPECT_STRNE(className, "#32770"); // the frame, not a box
    EXPECT_TRUE(GoneWithin(WindowsSnapshotPath(), START_TIMEOUT_MS));
    RECT rect;
    ::GetWindowRect(frame, &rect);
    EXPECT_LT(rect.right - rect.left, 173); // never fitted: the load stopped with the message
    ::PostMessageA(frame, WM_CLOSE, 0, 0);
    EXPECT_EQ(viewer.WaitForExit(10000), 0u);
}

// A snapshot cut short, which the viewer reports: the box of its message, once it is up.
HWND StartOnAnUndecodableSnapshot(Viewer& viewer) {
    std::vector<uint8_t> bytes = BandSnapshot(64, 64);
    bytes.resize(100);
    if (!WriteBytes(WindowsSnapshotPath(), bytes) || !viewer.Started())
        return nullptr;
    return WaitForTopLevelWindow("Glimster", viewer.Id(), START_TIMEOUT_MS, "#32770");
}

TEST_F(ViewerEndToEndTest, AnUndecodableSnapshotIsReportedAndStillDeleted) {
    Viewer viewer;
    HWND box = StartOnAnUndecodableSnapshot(viewer);
    ASSERT_NE(box, nullptr);
    char text[256] = {};
    HWND message = ::GetDlgItem(box, 0xFFFF);
    if (message)
        ::GetWindowTextA(message, text, sizeof text);
    EXPECT_STREQ(text, "Invalidate Image file!");
    EXPECT_TRUE(WritePng(ArtifactPath("phovu-invalid-message.png"), CaptureWindowOnScreen(box)));
    AnswerTheMessageThenExpectAnEmptyFrame(viewer, box);
}

// While the message of an undecodable snapshot is up the viewer holds nothing of the file: the
// driver can write the next snapshot in its place, and that one is not deleted afterwards.
TEST_F(ViewerEndToEndTest, TheNextSnapshotWrittenWhileTheMessageIsUpIsKept) {
    Viewer viewer;
    HWND box = StartOnAnUndecodableSnapshot(viewer);
    ASSERT_NE(box, nullptr);
    const std::vector<uint8_t> next = BandSnapshot(32, 32);
    {
        // As the driver writes a snapshot.
        UniqueHandle file(::CreateFileA(WindowsSnapshotPath().c_str(), GENERIC_WRITE,
                                        FILE_SHARE_READ, nullptr, CREATE_ALWAYS, 0, nullptr));
        ASSERT_TRUE(file.IsValid())
            << "the viewer holds the snapshot while its message is up (" << ::GetLastError() << ")";
        DWORD written = 0;
        ASSERT_TRUE(::WriteFile(file.Get(), next.data(), static_cast<DWORD>(next.size()), &written,
                                nullptr));
    }
    ::PostMessageA(box, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(WindowGoneWithin(box, START_TIMEOUT_MS));
    HWND frame = WaitForTopLevelWindow("Glimster", viewer.Id(), START_TIMEOUT_MS);
    ASSERT_NE(frame, nullptr);
    ::Sleep(1000);
    EXPECT_EQ(ReadBytes(WindowsSnapshotPath()), next);
    ::PostMessageA(frame, WM_CLOSE, 0, 0);
    EXPECT_EQ(viewer.WaitForExit(10000), 0u);
    ::DeleteFileA(WindowsSnapshotPath().c_str());
}

// A request to close that reaches the frame while a message of the load shows (another
// program's WM_CLOSE, File > End, taskkill without /F) is carried out once the message is
// answered: the program ends normally and the snapshot is deleted as after any load.
enum class CloseBy { WmClose, End, Taskkill };

struct CloseDuringLoadCase {
    const char* name;
    std::vector<uint8_t> snapshot;
    const char* message;
    CloseBy request;
};

void PrintTo(const CloseDuringLoadCase& c, std::ostream* out) {
    *out << c.name;
}

class ViewerCloseDuringLoadTest : public ViewerEndToEndTest,
                                  public testing::WithParamInterface<CloseDuringLoadCase> {};

TEST_P(ViewerCloseDuringLoadTest, EndsCleanlyAfterTheMessageAndDeletesTheSnapshot) {
    const CloseDuringLoadCase& c = GetParam();
    ASSERT_TRUE(WriteBytes(WindowsSnapshotPath(), c.snapshot));
    Viewer viewer;
    ASSERT_TRUE(viewer.Started());
    HWND box = WaitForTopLevelWindow("Glimster", viewer.Id(), START_TIMEOUT_MS, "#32770");
    ASSERT_NE(box, nullptr);
    char text[256] = {};
    ::GetWindowTextA(::GetDlgItem(box, 0xFFFF), text, sizeof text);
    EXPECT_STREQ(text, c.message);
    HWND frame = ::GetWindow(box, GW_OWNER);
    ASSERT_NE(frame, nullptr);
    switch (c.request) {
    case CloseBy::WmClose:
        ::PostMessageA(frame, WM_CLOSE, 0, 0);
        break;
    case CloseBy::End:
        ::PostMessageA(frame, WM_COMMAND, ID_APP_EXIT, 0);
        break;
    case CloseBy::Taskkill: {
        // It sends WM_CLOSE to every top-level window of the process, the message's included.
        Process taskkill;
        ASSERT_TRUE(taskkill.Start("taskkill.exe /PID " + std::to_string(viewer.Id())));
        ASSERT_TRUE(taskkill.WaitForExit(START_TIMEOUT_MS));
        break;
    }
    }
    // Posted after the request to the viewer's one thread: the request is handled first,
    // inside the message's own loop, then the message is answered.
    if (::IsWindow(box))
        ::PostMessageA(box, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(viewer.WaitForExit(START_TIMEOUT_MS), 0u);
    EXPECT_FALSE(FileExists(WindowsSnapshotPath()));
}

INSTANTIATE_TEST_SUITE_P(
    Messages, ViewerCloseDuringLoadTest,
    testing::Values(CloseDuringLoadCase{"InvalidFileThenWmClose", std::vector<uint8_t>(47, 0),
                                        "Invalidate Image file!", CloseBy::WmClose},
                    CloseDuringLoadCase{"InvalidFileThenEnd", std::vector<uint8_t>(47, 0),
                                        "Invalidate Image file!", CloseBy::End},
                    CloseDuringLoadCase{"InvalidFileThenTaskkill", std::vector<uint8_t>(47, 0),
                                        "Invalidate Image file!", CloseBy::Taskkill},
                    // A picture larger than the address space.
                    CloseDuringLoadCase{
                        "NoMemoryThenWmClose",
                        SnapshotBytes(SNAP_FORMAT_BGR24, 1, 1, 0xFFFF, 0xFFFF, {1, 2, 3}),
                        "fail to allocate resource!", CloseBy::WmClose}),
    [](const testing::TestParamInfo<CloseDuringLoadCase>& info) {
        return std::string(info.param.name);
    });

// The snapshot as a program that is still writing it has it: open for writing with `share`,
// the first `written` bytes of it there.
class SnapshotWriter {
public:
    SnapshotWriter(const std::vector<uint8_t>& bytes, size_t written, DWORD share)
        : m_bytes(bytes), m_nWritten(written) {
        m_file.Reset(::CreateFileA(WindowsSnapshotPath().c_str(), GENERIC_WRITE, share, nullptr,
                                   CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        DWORD done = 0;
        m_bReady = m_file.IsValid() &&
                   ::WriteFile(m_file.Get(), m_bytes.data(), static_cast<DWORD>(m_nWritten), &done,
                               nullptr) &&
                   done == m_nWritten;
    }
    bool Ready() const { return m_bReady; }
    // Writes the rest and closes the file.
    bool Finish() {
        DWORD done = 0;
        const DWORD rest = static_cast<DWORD>(m_bytes.size() - m_nWritten);
        const bool written =
            ::WriteFile(m_file.Get(), m_bytes.data() + m_nWritten, rest, &done, nullptr) &&
            done == rest;
        m_file.Reset();
        return written;
    }
    void Close() { m_file.Reset(); }

private:
    std::vector<uint8_t> m_bytes;
    size_t m_nWritten;
    UniqueHandle m_file;
    bool m_bReady = false;
};

// Started while the snapshot is being written, the viewer waits for its writer.
TEST_F(ViewerEndToEndTest, ASnapshotFinishedWhileTheViewerWaitsIsShownAndDeleted) {
    const std::vector<uint8_t> bytes = BandSnapshot(320, 240);
    SnapshotWriter writer(bytes, bytes.size() / 2, FILE_SHARE_READ);
    ASSERT_TRUE(writer.Ready());
    Viewer viewer;
    ASSERT_TRUE(viewer.Started());
    // The frame of no size is made before the snapshot is looked at; a viewer that did not wait
    // would have read the half file by the time this one is finished.
    ASSERT_NE(WaitForTopLevelWindow("Glimster", viewer.Id(), START_TIMEOUT_MS), nullptr);
    ::Sleep(1000);
    ASSERT_TRUE(writer.Finish());
    HWND frame = WaitForTopLevelWindow("snap.dat - PHOVU", viewer.Id(), START_TIMEOUT_MS);
    ASSERT_NE(frame, nullptr);
    RECT rect;
    ::GetWindowRect(frame, &rect);
    EXPECT_EQ(rect.right - rect.left, 333);
    EXPECT_EQ(rect.bottom - rect.top, 325);
    EXPECT_TRUE(GoneWithin(WindowsSnapshotPath(), 5000));
    ::PostMessageA(frame, WM_CLOSE, 0, 0);
    EXPECT_EQ(viewer.WaitForExit(10000), 0u);
}

// While the viewer waits for the snapshot's writer its window answers; a close of it, or a
// quit, meanwhile ends the viewer without reading the snapshot, which stays for another start:
// nobody has seen it.
class ViewerCloseDuringWaitTest : public ViewerEndToEndTest,
                                  public testing::WithParamInterface<bool> {};

TEST_P(ViewerCloseDuringWaitTest, EndsTheViewerAndKeepsTheSnapshot) {
    const bool quit = GetParam();
    const std::vector<uint8_t> bytes = BandSnapshot(320, 240);
    SnapshotWriter writer(bytes, bytes.size() / 2, FILE_SHARE_READ);
    ASSERT_TRUE(writer.Ready());
    Viewer viewer;
    ASSERT_TRUE(viewer.Started());
    const HWND frame = WaitForTopLevelWindow("Glimster", viewer.Id(), START_TIMEOUT_MS);
    ASSERT_NE(frame, nullptr);
    DWORD_PTR answer = 0;
    EXPECT_NE(::SendMessageTimeoutA(frame, WM_NULL, 0, 0, SMTO_NORMAL, 2000, &answer), 0)
        << "the window does not answer while the viewer waits";
    if (quit)
        ::PostThreadMessageA(::GetWindowThreadProcessId(frame, nullptr), WM_QUIT, 0, 0);
    else
        ::PostMessageA(frame, WM_CLOSE, 0, 0);
    ::Sleep(500);
    ASSERT_TRUE(writer.Finish());
    EXPECT_NE(viewer.WaitForExit(START_TIMEOUT_MS), STILL_ACTIVE);
    EXPECT_EQ(WaitForTopLevelWindow("snap.dat - PHOVU", viewer.Id(), 0), nullptr);
    EXPECT_EQ(ReadBytes(WindowsSnapshotPath()), bytes);
}

INSTANTIATE_TEST_SUITE_P(CloseOrQuit, ViewerCloseDuringWaitTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Quit" : "Close");
                         });

// Another program that has the snapshot open for reading without sharing deletion when the
// viewer deletes it (a virus scanner or a backup looking at the new file): the viewer shows the
// picture and deletes the file as soon as that program lets it go. One that keeps it past the
// viewer's wait leaves it in place, and the viewer goes on as after any snapshot.
struct HeldByReaderCase {
    const char* name;
    DWORD holdMs;
    bool deleted;
};

void PrintTo(const HeldByReaderCase& c, std::ostream* out) {
    *out << c.name;
}

class ViewerReaderHeldSnapshotTest : public ViewerEndToEndTest,
                                     public testing::WithParamInterface<HeldByReaderCase> {};

TEST_P(ViewerReaderHeldSnapshotTest, IsDeletedOnceTheReaderLetsItGo) {
    const HeldByReaderCase& c = GetParam();
    ASSERT_TRUE(WriteBytes(WindowsSnapshotPath(), BandSnapshot(320, 240)));
    UniqueHandle reader(::CreateFileA(WindowsSnapshotPath().c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(reader.IsValid());
    Viewer viewer;
    ASSERT_TRUE(viewer.Started());
    HWND frame = WaitForTopLevelWindow("snap.dat - PHOVU", viewer.Id(), START_TIMEOUT_MS);
    ASSERT_NE(frame, nullptr);
    ::Sleep(c.holdMs);
    EXPECT_TRUE(FileExists(WindowsSnapshotPath())); // not deleted under the reader
    reader.Reset();
    if (c.deleted) {
        EXPECT_TRUE(GoneWithin(WindowsSnapshotPath(), 5000));
    } else {
        ::Sleep(1000);
        EXPECT_TRUE(FileExists(WindowsSnapshotPath()));
    }
    RECT rect;
    ::GetWindowRect(frame, &rect);
    EXPECT_EQ(rect.right - rect.left, 333);
    EXPECT_EQ(rect.bottom - rect.top, 325);
    ::PostMessageA(frame, WM_CLOSE, 0, 0);
    EXPECT_EQ(viewer.WaitForExit(START_TIMEOUT_MS), 0u);
}

INSTANTIATE_TEST_SUITE_P(Readers, ViewerReaderHeldSnapshotTest,
                         testing::Values(HeldByReaderCase{"LetGoWithinTheWait", 1000, true},
                                         HeldByReaderCase{"KeptPastTheWait",
                                                          SNAPSHOT_DELETE_WAIT_MS + 1500, false}),
                         [](const testing::TestParamInfo<HeldByReaderCase>& info) {
                             return std::string(info.param.name);
                         });

// A writer that keeps the snapshot: the viewer ends without a window or a message, and the file
// stays for its writer.
class ViewerHeldSnapshotTest : public ViewerEndToEndTest,
                               public testing::WithParamInterface<DWORD> {};

TEST_P(ViewerHeldSnapshotTest, EndsSilentlyAndKeepsTheFile) {
    const std::vector<uint8_t> bytes = BandSnapshot(320, 240);
    SnapshotWriter writer(bytes, bytes.size() / 2, GetParam());
    ASSERT_TRUE(writer.Ready());
    Viewer viewer;
    ASSERT_TRUE(viewer.Started());
    EXPECT_NE(viewer.WaitForExit(START_TIMEOUT_MS), STILL_ACTIVE);
    EXPECT_EQ(WaitForTopLevelWindow("Glimster", viewer.Id(), 0, "#32770"), nullptr);
    EXPECT_EQ(WaitForTopLevelWindow("snap.dat - PHOVU", viewer.Id(), 0), nullptr);
    writer.Close();
    const std::vector<uint8_t> kept = ReadBytes(WindowsSnapshotPath());
    EXPECT_EQ(kept, std::vector<uint8_t>(bytes.begin(), bytes.begin() + bytes.size() / 2));
}

INSTANTIATE_TEST_SUITE_P(WriterSharing, ViewerHeldSnapshotTest,
                         testing::Values(0, FILE_SHARE_READ,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE),
                         [](const testing::TestParamInfo<DWORD>& info) {
                             return "Share" + std::to_string(info.param);
                         });

// Pictures and payloads that the 32-bit program cannot hold: it says so, shows its window
// without a picture once the box is dismissed, deletes the snapshot and ends normally.
TEST_F(ViewerEndToEndTest, SnapshotsTooLargeForTheProcessAreReportedAndStillDeleted) {
    struct Case {
        const char* name;
        std::function<bool(const std::string& path)> write;
    };
    const Case cases[] = {
        {"65535 x 65535",
         [](const std::string& path) {
             return WriteBytes(path,
                               SnapshotBytes(SNAP_FORMAT_BGR24, 1, 1, 65535, 65535, {1, 2, 3}));
         }},
        {"32767 x 32767",
         [](const std::string& path) {
             return WriteBytes(path, SnapshotBytes(SNAP_FORMAT_I420, 2, 2, 32767, 32767,
                                                   {16, 16, 16, 16, 128, 128}));
         }},
        {"payload of 4 GiB - 16 bytes",
         [](const std::string& path) {
             return WriteHollowSnapshot(path,
                                        MakeHeader(SNAP_FORMAT_BGR24, 1, 1, 1, 1, 0xFFFFFFF0u));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.write(WindowsSnapshotPath()));
        Viewer viewer;
        ASSERT_TRUE(viewer.Started());
        HWND box = WaitForTopLevelWindow("Glimster", viewer.Id(), START_TIMEOUT_MS, "#32770");
        ASSERT_NE(box, nullptr) << "exit code " << viewer.WaitForExit(0);
        char text[256] = {};
        ::GetWindowTextA(::GetDlgItem(box, 0xFFFF), text, sizeof text);
        EXPECT_STREQ(text, "fail to allocate resource!");
        if (&c == &cases[0]) {
            EXPECT_TRUE(
                WritePng(ArtifactPath("phovu-allocation-message.png"), CaptureWindowOnScreen(box)));
        }
        AnswerTheMessageThenExpectAnEmptyFrame(viewer, box);
    }
}

TEST_F(ViewerEndToEndTest, SaveAsThroughTheRealDialogThenAskedBeforeReplacingAndNoGoesBack) {
    ASSERT_TRUE(WriteBytes(WindowsSnapshotPath(), BandSnapshot(320, 240)));
    const std::string typed = TempPath("photo");
    const std::string written = typed + ".bmp";
    ::DeleteFileA(written.c_str());
    Viewer viewer;
    ASSERT_TRUE(viewer.Started());
    HWND frame = WaitForTopLevelWindow("snap.dat - PHOVU", viewer.Id(), START_TIMEOUT_MS);
    ASSERT_NE(frame, nullptr);

    // The user picks File > Save As..., the BMP type, types a name without extension, OK.
    ::PostMessageA(frame, WM_COMMAND, ID_IMAGE_SAVE_AS, 0);
    HWND dialog = WaitForDialogOf(viewer.Id(), 10000);
    ASSERT_NE(dialog, nullptr);
    ::Sleep(200);
    EXPECT_TRUE(WritePng(ArtifactPath("phovu-save-as.png"), CaptureWindowOnScreen(dialog)));
    HWND types = ::GetDlgItem(dialog, 0x470);
    ASSERT_NE(types, nullptr);
    EXPECT_EQ(::SendMessageA(types, CB_GETCOUNT, 0, 0), 2);
    ::SendMessageA(types, CB_SETCURSEL, 0, 0);
    ::SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(0x470, CBN_SELENDOK),
                   reinterpret_cast<LPARAM>(types));
    for (int id : {0x47C, 0x480})
        ::SetDlgItemTextA(dialog, id, typed.c_str());
    ::PostMessageA(dialog, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(WindowGoneWithin(dialog, 10000));

    const std::string caption = written.substr(written.find_last_of('\\') + 1) + " - PHOVU";
    EXPECT_NE(WaitForTopLevelWindow(caption, viewer.Id(), 10000), nullptr) << caption;
    PixelBuffer saved;
    std::string error;
    ASSERT_TRUE(ReadBmp(written.c_str(), saved, error)) << error;
    EXPECT_EQ(saved.Width(), 320);
    EXPECT_EQ(saved.Height(), 240);
    const std::vector<uint8_t> bytes = ReadBytes(written);

    // The same name again: the viewer asks before it replaces the file, and No keeps it.
    ::PostMessageA(frame, WM_COMMAND, ID_IMAGE_SAVE_AS, 0);
    dialog = WaitForDialogOf(viewer.Id(), 10000);
    ASSERT_NE(dialog, nullptr);
    ::SendMessageA(::GetDlgItem(dialog, 0x470), CB_SETCURSEL, 0, 0);
    for (int id : {0x47C, 0x480})
        ::SetDlgItemTextA(dialog, id, typed.c_str());
    ::PostMessageA(dialog, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(WindowGoneWithin(dialog, 10000));
    HWND question = WaitForTopLevelWindow("Glimster", viewer.Id(), 10000, "#32770");
    ASSERT_NE(question, nullptr);
    char text[1024] = {};
    ::GetWindowTextA(::GetDlgItem(question, 0xFFFF), text, sizeof text);
    EXPECT_EQ(std::string(text), written + " already exists. Do you want to replace it?");
    EXPECT_NE(::GetDlgItem(question, IDYES), nullptr);
    EXPECT_NE(::GetDlgItem(question, IDNO), nullptr);
    EXPECT_TRUE(
        WritePng(ArtifactPath("phovu-replace-question.png"), CaptureWindowOnScreen(question)));
    ::PostMessageA(question, WM_COMMAND, IDNO, 0);
    ASSERT_TRUE(WindowGoneWithin(question, 10000));
    EXPECT_EQ(ReadBytes(written), bytes);
    // No goes back to the dialog with the name as it was typed; the user then cancels.
    dialog = WaitForDialogOf(viewer.Id(), 10000);
    ASSERT_NE(dialog, nullptr);
    char name[MAX_PATH] = {};
    for (int id : {0x47C, 0x480})
        if (name[0] == '\0')
            ::GetDlgItemTextA(dialog, id, name, sizeof name);
    EXPECT_EQ(std::string(name), typed.substr(typed.find_last_of('\\') + 1));
    ::PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    ASSERT_TRUE(WindowGoneWithin(dialog, 10000));
    EXPECT_EQ(ReadBytes(written), bytes);

    ::PostMessageA(frame, WM_CLOSE, 0, 0);
    EXPECT_EQ(viewer.WaitForExit(10000), 0u);
    ::DeleteFileA(written.c_str());
}

} // namespace
