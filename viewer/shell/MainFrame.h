// CMainFrame: the viewer's top-level window, sized to its picture, with one dockable toolbar.
#pragma once

#include "framework/FrameWnd.h"
#include "framework/ToolBar.h"

#include <shellapi.h>

#include <cstdint>

class CMainFrame : public CFrameWnd {
public:
    CMainFrame() = default;
    ~CMainFrame() override;

    static const CRuntimeClass classCMainFrame;
    const CRuntimeClass* GetRuntimeClass() const override;

    BOOL PreCreateWindow(CREATESTRUCTA& cs) override;
    // Keeps the top-left corner; the size follows the picture within 800 x 600 (at 96 dots
    // per inch; the limits are lengths on the screen, in proportion to its density), but is
    // never so small that the docked toolbar loses a button.
    void FitToPicture(uint16_t width, uint16_t height);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    CToolBar m_wndToolBar;

protected:
    int OnCreate(CREATESTRUCTA* cs) override;
    // Moved to a screen of another density: the system's suggested rectangle, and the
    // toolbar's pictures and the icons drawn for that density.
    void OnDpiChanged(UINT dpi, const RECT& suggested);
    void LoadIconsForDpi(UINT dpi);
    // Files dropped on the window: the first is opened as the open command opens a file.
    void OnDropFiles(HDROP drop);
};
