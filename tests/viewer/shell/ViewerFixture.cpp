// The viewer fixture: one application per test and a temporary Windows directory.
#include "ViewerFixture.h"

#include "framework/FrameworkIds.h"
#include "support/TestFiles.h"
#include "viewer/document/PixelBuffer.h"
#include "viewer/shell/MainFrameGeometry.h"

#include <algorithm>

// The caller describes the picture from the top down, while the payload holds the bottom row
// first, each pixel as blue, green, red with no padding at the row's end.
std::vector<uint8_t> ExactSnapshot(uint16_t width, uint16_t height,
                                   const std::function<uint32_t(int x, int y)>& pixel) {
    std::vector<uint8_t> payload;
    payload.reserve(static_cast<size_t>(width) * height * 3);
    for (int storedRow = 0; storedRow < height; ++storedRow) {
        // With a height of 3, stored row 0 is picture row 2 and stored row 2 is picture row 0.
        const int y = height - 1 - storedRow;
        for (int x = 0; x < width; ++x) {
            const uint32_t value = pixel(x, y);
            payload.push_back(PixelBlue(value));
            payload.push_back(PixelGreen(value));
            payload.push_back(PixelRed(value));
        }
    }
    return SnapshotBytes(SNAP_FORMAT_BGR24, width, height, width, height, payload);
}

// The casts keep the low eight bits, so the channels wrap on larger pictures: at x = 51, y = 1 the
// first is 256 and becomes 0. x and y weigh differently in the first channel, so turned or
// mirrored pictures can be told apart.
uint32_t PatternPixel(int x, int y) {
    return MakePixel(static_cast<uint8_t>(x * 5 + y), static_cast<uint8_t>(y * 3 + 40),
                     static_cast<uint8_t>((x ^ y) * 7));
}

namespace {

// A timer callback gets no pointer of the caller's, so it finds its watcher here. Only one may
// live at a time: a second would take the place of the first, and its end would leave none.
ModalWatcher* g_watcher = nullptr;

struct ChildTexts {
    ModalSeen* seen;
};

BOOL CALLBACK CollectChild(HWND child, LPARAM parameter) {
    ModalSeen* seen = reinterpret_cast<ModalSeen*>(parameter);
    char className[64] = {};
    ::GetClassNameA(child, className, sizeof className);
    wchar_t text[512] = {};
    ::GetWindowTextW(child, text, 512);
    // The type of a static control is a number in the low style bits, not a flag of its own, so it
    // must be masked out before comparing.
    const bool icon = (::GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON;
    // Static controls without text and icons are left out; a button is recorded even if its text
    // is empty.
    if (_stricmp(className, "Static") == 0 && text[0] && !icon)
        seen->texts.push_back(text);
    else if (_stricmp(className, "Button") == 0)
        seen->buttons.push_back(text);
    return TRUE;
}

BOOL CALLBACK FindDialog(HWND window, LPARAM parameter) {
    char className[64] = {};
    ::GetClassNameA(window, className, sizeof className);
    // The system uses this window class for dialogs and message boxes alike. Returning FALSE ends
    // the search at the first visible one; if there is none, the caller's handle stays null.
    if (std::string(className) == "#32770" && ::IsWindowVisible(window)) {
        *reinterpret_cast<HWND*>(parameter) = window;
        return FALSE;
    }
    return TRUE;
}

} // namespace

// Built from the string resources, the path first and the reason second, so tests need not repeat
// the wording.
std::wstring CannotOpenText(const std::string& path, UINT reasonId) {
    return FormatWideString(AFX_IDP_FAILED_TO_OPEN_DOC,
                            {WideFromAnsi(path.c_str()), LoadWideString(reasonId)});
}

ModalSeen DescribeModal(HWND dialog) {
    ModalSeen seen;
    seen.seen = true;
    wchar_t caption[256] = {};
    ::GetWindowTextW(dialog, caption, 256);
    seen.caption = caption;
    ::EnumChildWindows(dialog, CollectChild, reinterpret_cast<LPARAM>(&seen));
    return seen;
}

ModalWatcher::ModalWatcher(std::function<void(HWND)> examine) : m_examine(std::move(examine)) {
    g_watcher = this;
    // Without a window the timer message goes to the thread's queue, so a modal dialog's own
    // message loop delivers it while the test's code is blocked in the call that opened the
    // dialog.
    m_timer = ::SetTimer(nullptr, 0, 50, OnTimer);
}

ModalWatcher::~ModalWatcher() {
    ::KillTimer(nullptr, m_timer);
    // A tick already queued can still be dispatched after the timer is gone; the null pointer
    // makes OnTimer ignore it.
    g_watcher = nullptr;
}

void CALLBACK ModalWatcher::OnTimer(HWND, UINT, UINT_PTR, DWORD) {
    if (!g_watcher)
        return;
    HWND dialog = nullptr;
    ::EnumThreadWindows(::GetCurrentThreadId(), FindDialog, reinterpret_cast<LPARAM>(&dialog));
    if (!dialog)
        return;
    // Described before the examining function runs, since that may change the dialog. The closing
    // message further down is posted, not sent, so the dialog ends only after this callback has
    // returned. One still open at the next tick is recorded again.
    g_watcher->m_seen.push_back(DescribeModal(dialog));
    if (g_watcher->m_examine)
        g_watcher->m_examine(dialog);
    // OK for dialogs and message boxes alike (a box with only OK takes IDOK).
    ::PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
}

void ViewerTest::SetUp() {
    m_windowsDirectory = TempPath("windows");
    ::CreateDirectoryA(m_windowsDirectory.c_str(), nullptr);
    ::DeleteFileA(SnapshotPath().c_str());
    char saved[1024] = {};
    const DWORD length = ::GetEnvironmentVariableA("windir", saved, sizeof saved);
    // A length of 0 means no value; one of the buffer's size or more means that it did not fit and
    // nothing usable was stored. In both cases the tear-down removes the variable instead of
    // restoring it.
    m_hadWindir = length > 0 && length < sizeof saved;
    m_savedWindir = saved;
    ::SetEnvironmentVariableA("windir", m_windowsDirectory.c_str());
    // Made only after windir points to the temporary directory, so nothing the application does
    // can see the real one.
    m_app = std::make_unique<CPHOVUApp>();
    m_app->m_nCmdShow = SW_SHOWNORMAL;
}

void ViewerTest::TearDown() {
    // The window may already be gone if the test closed it or the start failed.
    if (m_app && m_app->m_pMainWnd && m_app->m_pMainWnd->m_hWnd)
        m_app->m_pMainWnd->DestroyWindow();
    Pump();
    MSG msg;
    // Takes out the quit message that closing the frame or Pump has left; otherwise it would end
    // the message loop of the next test in this thread.
    while (::PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
    // Only after the window is destroyed and its messages are handled, as these still reach the
    // application object.
    m_app.reset();
    ::SetEnvironmentVariableA("windir", m_hadWindir ? m_savedWindir.c_str() : nullptr);
    ::DeleteFileA(SnapshotPath().c_str());
    ::RemoveDirectoryA(m_windowsDirectory.c_str());
}

void ViewerTest::PutSnapshot(const std::vector<uint8_t>& bytes) {
    // A failed ASSERT leaves only this function: the test is marked as failed, but the caller goes
    // on.
    ASSERT_TRUE(WriteBytes(SnapshotPath(), bytes));
}

BOOL ViewerTest::Start() {
    const BOOL started = m_app->InitInstance();
    Pump();
    return started;
}

void ViewerTest::StartWith(const std::vector<uint8_t>& bytes) {
    PutSnapshot(bytes);
    ASSERT_TRUE(Start());
    // In this order because each lookup builds on the one before: the view is found through the
    // frame, the document through the view.
    ASSERT_NE(Frame(), nullptr);
    ASSERT_NE(View(), nullptr);
    ASSERT_NE(Doc(), nullptr);
}

CMainFrame* ViewerTest::Frame() const {
    return dynamic_cast<CMainFrame*>(m_app->m_pMainWnd);
}

CPHOVUView* ViewerTest::View() const {
    CMainFrame* frame = Frame();
    // Null without a main window, or when the active view is of another class; Doc passes the null
    // on.
    return frame ? dynamic_cast<CPHOVUView*>(frame->GetActiveView()) : nullptr;
}

CPHOVUDoc* ViewerTest::Doc() const {
    CPHOVUView* view = View();
    return view ? view->GetDocument() : nullptr;
}

void ViewerTest::Pump(DWORD milliseconds) {
    const DWORD start = ::GetTickCount();
    // Runs at least once, so 0 milliseconds means one pass over the queue and one idle call. The
    // unsigned difference at the end stays right when the tick count wraps.
    do {
        MSG msg;
        while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // Reading the message removed it, so it is posted again. The return has to follow at
            // once, or the loop would fetch the same message for ever.
            if (msg.message == WM_QUIT) {
                // Kept for the tear-down, which drains it.
                ::PostQuitMessage(static_cast<int>(msg.wParam));
                return;
            }
            // The application sees each message first, as in its own loop; one it has used, such
            // as a shortcut key, must not be dispatched again.
            if (!m_app || !m_app->PreTranslateMessage(&msg)) {
                ::TranslateMessage(&msg);
                ::DispatchMessageA(&msg);
            }
        }
        if (m_app)
            m_app->OnIdle(0);
        if (milliseconds)
            ::Sleep(5);
    } while (::GetTickCount() - start < milliseconds);
}

void ViewerTest::Command(UINT id) {
    ::SendMessageA(Frame()->m_hWnd, WM_COMMAND, MAKEWPARAM(id, 0), 0);
    // The command's handler has finished by now; this handles what it posted. A command that opens
    // a modal dialog does not come back until that closes, so a ModalWatcher must exist
    // beforehand.
    Pump();
}

// For Ctrl, Shift and S the order is Ctrl down, Shift down, S down, S up, Shift up, Ctrl up.
// Sending all of it in one call keeps other input from getting in between.
void ViewerTest::PressKeys(const std::vector<WORD>& modifiers, WORD key) {
    std::vector<INPUT> inputs;
    auto add = [&inputs](WORD vk, bool up) {
        INPUT input = {};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = vk;
        input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
        inputs.push_back(input);
    };
    for (WORD modifier : modifiers)
        add(modifier, false);
    add(key, false);
    add(key, true);
    for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it)
        add(*it, true);
    ::SetForegroundWindow(Frame()->m_hWnd);
    ::SetFocus(View()->m_hWnd);
    Pump();
    ::SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    // The keys arrive through the system's input queue some time after the call, so one pass over
    // the messages would not be enough.
    Pump(200);
}

RECT ViewerTest::FrameRect() const {
    RECT rect = {};
    ::GetWindowRect(Frame()->m_hWnd, &rect);
    return rect;
}

// The right edge of the last button, plus the borders of the toolbar, plus those of the frame.
// With buttons up to 500, a bar 510 wide with a client of 506 and a frame 816 wide with a client
// of 800, it is 500 + 4 + 16 = 520.
LONG ViewerTest::WholeToolbarFrameWidth() const {
    const CToolBar& bar = Frame()->m_wndToolBar;
    LONG buttons = 0;
    for (int index = 0; index < bar.GetCount(); ++index) {
        RECT item;
        bar.GetItemRect(index, &item);
        buttons = std::max(buttons, item.right);
    }
    RECT barWindow, barClient, frameClient;
    ::GetWindowRect(bar.m_hWnd, &barWindow);
    ::GetClientRect(bar.m_hWnd, &barClient);
    ::GetClientRect(Frame()->m_hWnd, &frameClient);
    return buttons + (barWindow.right - barWindow.left - barClient.right) +
           (FrameSize().cx - frameClient.right);
}

LONG ViewerTest::SmallestFrameWidth() const {
    // Even an empty picture's frame may be narrower than the toolbar needs, so the wider of the
    // two counts.
    return std::max<LONG>(FrameSizeForPicture(0, 0).width, WholeToolbarFrameWidth());
}

SIZE ViewerTest::FrameSize() const {
    const RECT rect = FrameRect();
    return {rect.right - rect.left, rect.bottom - rect.top};
}

Screenshot ViewerTest::ViewPixels() {
    ::UpdateWindow(View()->m_hWnd);
    // Handling messages and the idle call can make parts of the view invalid again, hence the
    // second update before the capture.
    Pump();
    ::UpdateWindow(View()->m_hWnd);
    return CaptureClient(View()->m_hWnd);
}
