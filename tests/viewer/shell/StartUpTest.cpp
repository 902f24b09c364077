// Start-up: the snapshot in the Windows directory is shown and deleted; without one the
// program ends; the command line never matters.
#include "ViewerFixture.h"

#include "support/TestFiles.h"

#include <string>
#include <vector>

namespace {

struct PathCase {
    size_t directoryLength; // 0: the variable is not set
    SnapshotPathResult result;
};

void PrintTo(const PathCase& c, std::ostream* os) {
    *os << "windows directory of " << c.directoryLength << " characters";
}

class SnapshotPathTest : public testing::TestWithParam<PathCase> {};

TEST_P(SnapshotPathTest, BuiltWithinTheBuffer) {
    // The variable is put back right after the one call under test and before the expectations, so
    // a failed expectation cannot leave the test's directory in the environment of later tests.
    char saved[1024] = {};
    const DWORD savedLength = ::GetEnvironmentVariableA("windir", saved, sizeof saved);
    const PathCase& c = GetParam();
    std::string directory = "C:\\";
    // "C:\" already gives 3 characters, so a length of 250 appends 247 letters. For length 0
    // nothing is appended, and the string is not used to set the variable: a null value removes it
    // instead.
    directory.append(c.directoryLength > 3 ? c.directoryLength - 3 : 0, 'w');
    ::SetEnvironmentVariableA("windir", c.directoryLength ? directory.c_str() : nullptr);
    // Left without a value on purpose of the last check: on failure the first character is '\0'
    // because BuildSnapshotPath itself ends the buffer there.
    char path[SNAPSHOT_PATH_CAPACITY];
    const SnapshotPathResult result = BuildSnapshotPath(path);
    ::SetEnvironmentVariableA("windir", savedLength ? saved : nullptr);
    EXPECT_EQ(result, c.result);
    if (result == SnapshotPathResult::Built)
        EXPECT_EQ(std::string(path), directory + "\\snap.dat");
    else
        EXPECT_EQ(path[0], '\0');
}

// The name adds 9 characters. 251 + 9 is 260, which leaves no room for the terminator, so 250 and
// 251 are the two sides of the limit. At 259 the directory alone would still fit and the name is
// what does not; at 600 the directory itself is too long.
INSTANTIATE_TEST_SUITE_P(
    Lengths, SnapshotPathTest,
    testing::Values(PathCase{10, SnapshotPathResult::Built},
                    // 250 + "\snap.dat" is 259 characters and the terminator: it fits.
                    PathCase{250, SnapshotPathResult::Built},
                    PathCase{251, SnapshotPathResult::TooLong},
                    PathCase{259, SnapshotPathResult::TooLong},
                    PathCase{600, SnapshotPathResult::TooLong},
                    PathCase{0, SnapshotPathResult::NoWindowsDirectory}));

using StartUpTest = ViewerTest;

TEST_F(StartUpTest, ShowsTheSnapshotFittedAndDeletesIt) {
    StartWith(ExactSnapshot(640, 480, PatternPixel));
    EXPECT_FALSE(FileExists(SnapshotPath()));
    EXPECT_TRUE(Frame()->IsWindowVisible());
    EXPECT_EQ(Frame()->GetWindowText(), "snap.dat - PHOVU");
    // The whole window rectangle is measured, not the client area: 13 more than the picture's 640
    // across and 85 more than its 480 down.
    EXPECT_EQ(FrameSize().cx, 653);
    EXPECT_EQ(FrameSize().cy, 565);
    EXPECT_EQ(Doc()->GetImageWidth(), 640);
    EXPECT_EQ(Doc()->GetImageHeight(), 480);
    // The first repaint built the cache and set 100 %.
    EXPECT_TRUE(View()->HasCache());
    EXPECT_EQ(View()->GetZoom(), ZOOM_ACTUAL);
    // One less than the picture on each axis, the same value that PictureRectSize is expected to
    // give for 640 x 480 at actual size.
    EXPECT_EQ(View()->GetTotalSize().cx, 639);
    EXPECT_EQ(View()->GetTotalSize().cy, 479);
}

TEST_F(StartUpTest, WithoutASnapshotStartUpDeclines) {
    EXPECT_FALSE(Start());
    // The frame of no size exists until the framework takes it down; it never grew.
    ASSERT_NE(Frame(), nullptr);
    EXPECT_LT(FrameSize().cx, 173);
    EXPECT_NE(Frame()->GetWindowText(), "snap.dat - PHOVU");
}

TEST_F(StartUpTest, WithoutAWindowsDirectoryAnEmptyWindowShows) {
    ::SetEnvironmentVariableA("windir", nullptr);
    // The file is put into the fixture's temporary directory although the variable is gone, so
    // that its survival can be checked at the end. TearDown restores the variable.
    PutSnapshot(ExactSnapshot(8, 8, PatternPixel));
    ASSERT_TRUE(Start());
    EXPECT_TRUE(Frame()->IsWindowVisible());
    EXPECT_EQ(Frame()->GetWindowText(), "Glimster");
    EXPECT_EQ(Doc()->GetImageHeight(), 0);
    EXPECT_FALSE(View()->HasCache());
    EXPECT_LT(FrameSize().cx, 173);
    // Nothing was looked for, so nothing was deleted.
    EXPECT_TRUE(FileExists(SnapshotPath()));
}

TEST_F(StartUpTest, AnUndecodableSnapshotIsReportedAndStillDeleted) {
    // The watcher has to exist before Start: the message box runs its own loop inside
    // InitInstance, and Start does not return until the watcher's timer, dispatched by that loop,
    // has posted OK.
    ModalWatcher watcher;
    // Shorter than its header says.
    std::vector<uint8_t> bytes = ExactSnapshot(32, 32, PatternPixel);
    // The header still announces 32 x 32 pixels, 3072 bytes of payload, but 3062 are left.
    bytes.resize(bytes.size() - 10);
    PutSnapshot(bytes);
    ASSERT_TRUE(Start());
    // An ASSERT, because the lines below index the first entry.
    ASSERT_EQ(watcher.Seen().size(), 1u);
    EXPECT_EQ(watcher.Seen()[0].caption, L"Glimster");
    ASSERT_FALSE(watcher.Seen()[0].texts.empty());
    EXPECT_EQ(watcher.Seen()[0].texts.back(), L"Invalidate Image file!");
    EXPECT_FALSE(FileExists(SnapshotPath()));
    EXPECT_TRUE(Frame()->IsWindowVisible());
    EXPECT_EQ(Doc()->GetImageWidth(), 0);
    EXPECT_EQ(Doc()->GetImageHeight(), 0);
    // The caption names no file that was never read.
    EXPECT_EQ(Frame()->GetWindowText(), "Glimster");
}

// Each time a window of this thread is shown while it lives, with the size it is shown at.
class ShowRecorder {
public:
    struct Shown {
        HWND window;
        SIZE size;
    };
    // The hook sees messages sent to windows of this thread before their window procedures do. Its
    // callback is static and gets no object, so the list is static too. It is cleared here so that
    // shows from an earlier recorder do not count, which also means that one recorder may live at
    // a time.
    ShowRecorder()
        : m_hook(::SetWindowsHookExA(WH_CALLWNDPROC, OnSent, nullptr, ::GetCurrentThreadId())) {
        s_shown.clear();
    }
    ~ShowRecorder() { ::UnhookWindowsHookEx(m_hook); }
    bool Hooked() const { return m_hook != nullptr; }
    // Every window of the thread is recorded, children and message boxes included, because the
    // frame's handle is not known until start-up has created it. The choice of window is therefore
    // made afterwards.
    std::vector<Shown> ShowsOf(HWND window) const {
        std::vector<Shown> shows;
        for (const Shown& shown : s_shown)
            if (shown.window == window)
                shows.push_back(shown);
        return shows;
    }

private:
    static LRESULT CALLBACK OnSent(int code, WPARAM wParam, LPARAM lParam) {
        const CWPSTRUCT* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
        // A window that is moved or resized without being shown gets this message as well, but
        // without SWP_SHOWWINDOW, and is not recorded.
        if (code == HC_ACTION && sent->message == WM_WINDOWPOSCHANGED) {
            const WINDOWPOS* position = reinterpret_cast<const WINDOWPOS*>(sent->lParam);
            if (position->flags & SWP_SHOWWINDOW)
                s_shown.push_back({sent->hwnd, {position->cx, position->cy}});
        }
        // The message is passed on in every case, so other hooks still see it. The first argument
        // is ignored by the system.
        return ::CallNextHookEx(nullptr, code, wParam, lParam);
    }
    static std::vector<Shown> s_shown;
    HHOOK m_hook;
};

std::vector<ShowRecorder::Shown> ShowRecorder::s_shown;

// NotLookedFor still has a decodable file on disk; what is missing is the variable that leads to
// it.
enum class SnapshotAtStart { Decodable, Undecodable, Absent, NotLookedFor };

// "started" is the expected result of InitInstance, "shown" whether the frame ever becomes
// visible.
struct FirstShowCase {
    const char* name;
    SnapshotAtStart snapshot;
    bool started;
    bool shown;
};

void PrintTo(const FirstShowCase& c, std::ostream* os) {
    *os << c.name;
}

// ViewerTest is already a test class, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second testing::Test base.
class FirstShowTest : public ViewerTest, public testing::WithParamInterface<FirstShowCase> {};

// The frame appears once, at the size it keeps: never as a frame of no size while the
// snapshot is read, and not at all when there is nothing to show.
TEST_P(FirstShowTest, TheFrameAppearsOnceAtItsSize) {
    const FirstShowCase& c = GetParam();
    std::vector<uint8_t> bytes = ExactSnapshot(640, 480, PatternPixel);
    if (c.snapshot == SnapshotAtStart::Undecodable)
        bytes.resize(bytes.size() - 10);
    if (c.snapshot != SnapshotAtStart::Absent)
        PutSnapshot(bytes);
    if (c.snapshot == SnapshotAtStart::NotLookedFor)
        ::SetEnvironmentVariableA("windir", nullptr);
    // Set before Start, since the frame is both created and shown inside it.
    ShowRecorder recorder;
    ASSERT_TRUE(recorder.Hooked());
    // A message is said over a frame on screen, with its taskbar button.
    bool frameShownUnderMessage = false;
    // The callback runs while the message is still open, in the middle of Start. The state of the
    // frame at that moment could not be read after Start has returned.
    ModalWatcher watcher(
        [&](HWND) { frameShownUnderMessage = Frame() && Frame()->IsWindowVisible(); });
    EXPECT_EQ(Start(), c.started ? TRUE : FALSE);
    ASSERT_NE(Frame(), nullptr);
    const std::vector<ShowRecorder::Shown> shows = recorder.ShowsOf(Frame()->m_hWnd);
    if (!c.shown) {
        EXPECT_TRUE(shows.empty());
        EXPECT_FALSE(Frame()->IsWindowVisible());
        return;
    }
    // Two entries would mean that the frame was hidden and shown again.
    ASSERT_EQ(shows.size(), 1u);
    EXPECT_TRUE(Frame()->IsWindowVisible());
    // The recorded size is from the moment of showing, FrameSize from after the pump. Equal values
    // mean that the frame was not resized once it was on screen.
    EXPECT_EQ(shows[0].size.cx, FrameSize().cx);
    EXPECT_EQ(shows[0].size.cy, FrameSize().cy);
    if (c.snapshot == SnapshotAtStart::Decodable) {
        EXPECT_EQ(FrameSize().cx, 653);
        EXPECT_EQ(FrameSize().cy, 565);
    }
    EXPECT_EQ(watcher.Seen().size(), c.snapshot == SnapshotAtStart::Undecodable ? 1u : 0u);
    EXPECT_EQ(frameShownUnderMessage, c.snapshot == SnapshotAtStart::Undecodable);
}

// Without the variable the viewer still starts and shows an empty frame, whereas a known directory
// without the file ends start-up.
INSTANTIATE_TEST_SUITE_P(
    Snapshots, FirstShowTest,
    testing::Values(FirstShowCase{"decodable", SnapshotAtStart::Decodable, true, true},
                    FirstShowCase{"undecodable", SnapshotAtStart::Undecodable, true, true},
                    FirstShowCase{"absent", SnapshotAtStart::Absent, false, false},
                    FirstShowCase{"no Windows directory", SnapshotAtStart::NotLookedFor, true,
                                  true}));

// The path opened here is made of the registry key name and the application name checked below, so
// a change to either has to be made in both places.
TEST_F(StartUpTest, TheProfileLivesUnderTheWizardKey) {
    StartWith(ExactSnapshot(4, 4, PatternPixel));
    UniqueRegKey key;
    EXPECT_EQ(::RegOpenKeyExA(HKEY_CURRENT_USER,
                              "Software\\Local AppWizard-Generated Applications\\Glimster", 0,
                              KEY_READ, key.Receive()),
              ERROR_SUCCESS);
    EXPECT_STREQ(m_app->m_pszAppName, "Glimster");
    EXPECT_STREQ(m_app->m_pszRegistryKey, "Local AppWizard-Generated Applications");
    EXPECT_EQ(m_app->m_nMaxRecentFiles, 0u);
}

} // namespace
