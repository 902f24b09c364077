// CMainFrame: the viewer's top-level window, sized to its picture, with one dockable toolbar.
#pragma once

#include "framework/FrameWnd.h"
#include "framework/ToolBar.h"

#include <cstdint>

class CMainFrame : public CFrameWnd {
public:
    CMainFrame() = default;
    ~CMainFrame() override;

    static const CRuntimeClass classCMainFrame;
    const CRuntimeClass* GetRuntimeClass() const override;

    BOOL PreCreateWindow(CREATESTRUCTA& cs) override;
    // Keeps the top-left corner; the size follows the picture within 800 x 600.
    void FitToPicture(uint16_t width, uint16_t height);

    CToolBar m_wndToolBar;

protected:
    int OnCreate(CREATESTRUCTA* cs) override;
};
