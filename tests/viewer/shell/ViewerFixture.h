// A fresh viewer application per test, its Windows directory a folder of the test's own, and
// helpers that drive it the way a user does and read back what the user would see.
#pragma once

#include "framework/Handles.h"
#include "support/WindowCapture.h"
#include "viewer/document/PHOVUDoc.h"
#include "viewer/shell/MainFrame.h"
#include "viewer/shell/PHOVUApp.h"
#include "viewer/shell/PHOVUView.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// A snapshot whose stored and produced sizes agree, so that its picture is known exactly:
// BGR24 rows, bottom row first in the file.
std::vector<uint8_t> ExactSnapshot(uint16_t width, uint16_t height,
                                   const std::function<uint32_t(int x, int y)>& pixel);
// A recognisable pattern (0x00BBGGRR) that differs in every pixel of small pictures.
uint32_t PatternPixel(int x, int y);

// What a modal box (message box or dialog) showed before it was closed.
struct ModalSeen {
    std::wstring caption;
    std::vector<std::wstring> texts; // static controls' texts, in order
    std::vector<std::wstring> buttons;
    bool seen = false;
};

// The caption, texts and buttons of a modal box as it shows now.
ModalSeen DescribeModal(HWND dialog);

// The text of the box for a file that could not be opened: the file's name, then the reason
// (`reasonId`, one of the viewer's strings) on a line of its own.
std::wstring CannotOpenText(const std::string& path, UINT reasonId);

// Watches for modal boxes of this thread while it lives; each one found is recorded, given
// to `examine` and closed with OK.
class ModalWatcher {
public:
    explicit ModalWatcher(std::function<void(HWND)> examine = nullptr);
    ~ModalWatcher();
    const std::vector<ModalSeen>& Seen() const { return m_seen; }

private:
    static void CALLBACK OnTimer(HWND, UINT, UINT_PTR, DWORD);
    std::vector<ModalSeen> m_seen;
    std::function<void(HWND)> m_examine;
    UINT_PTR m_timer;
};

class ViewerTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The Windows directory the application looks in.
    std::string WindowsDirectory() const { return m_windowsDirectory; }
    std::string SnapshotPath() const { return m_windowsDirectory + "\\snap.dat"; }
    void PutSnapshot(const std::vector<uint8_t>& bytes);
    // Start-up as the program runs it; the window is shown and painted on TRUE.
    BOOL Start();
    // Start-up with this snapshot in the Windows directory; fails the test if it does not run.
    void StartWith(const std::vector<uint8_t>& bytes);

    CMainFrame* Frame() const;
    CPHOVUView* View() const;
    CPHOVUDoc* Doc() const;

    // Handles what is queued (accelerators included), then the idle update.
    void Pump(DWORD milliseconds = 0);
    // A menu or toolbar command, as WM_COMMAND reaches the frame.
    void Command(UINT id);
    // A key with modifiers, pressed and released through the input queue.
    void PressKeys(const std::vector<WORD>& modifiers, WORD key);
    SIZE FrameSize() const;
    RECT FrameRect() const;
    // The frame's width that shows the toolbar docked across it whole, as measured on screen:
    // the buttons' extent, the bar's gripper and borders, the frame's borders.
    LONG WholeToolbarFrameWidth() const;
    // The smallest frame's width at 96 dots per inch: the rule's for the smallest picture, or
    // the whole toolbar's where that is wider.
    LONG SmallestFrameWidth() const;
    // The view's client area as painted now.
    Screenshot ViewPixels();

    std::unique_ptr<CPHOVUApp> m_app;

private:
    std::string m_windowsDirectory;
    std::string m_savedWindir;
    bool m_hadWindir = false;
};

// 0x00RRGGBB (as read back from the screen) of a picture pixel 0x00BBGGRR.
inline uint32_t ScreenColour(uint32_t picturePixel) {
    return (picturePixel & 0xFF) << 16 | (picturePixel & 0xFF00) | (picturePixel >> 16 & 0xFF);
}
