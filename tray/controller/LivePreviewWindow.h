// CLivePreviewWindow: the camera's moving picture in a resizable window of its own, with the
// effect or frame chosen for a generic webcam applied as it is shown, a Snapshot button and
// Close. The camera streams only while the window is open.
#pragma once

// Before anything that brings in DirectShow's headers, whose macros would rename its members.
#include "framework/Wnd.h"

#include "tray/device/LiveStream.h"

#include <cstdint>
#include <vector>

// What the window asks of the program that opened it.
class CLivePreviewHost {
public:
    // The Snapshot button: the still, taken as the menu's snapshot command takes it.
    virtual void OnPreviewSnapshot() = 0;
    // A still asked for with WantStill: the first frame that came after the asking, or null
    // when none came in time or the camera went away.
    virtual void OnPreviewStill(const GrabbedFrame* frame) = 0;
    // The window is gone (closed by the user, or by the program); a still asked for and not
    // yet answered gets no OnPreviewStill.
    virtual void OnPreviewClosed() = 0;

protected:
    ~CLivePreviewHost() = default;
};

// What the window shows: the camera, whether it streams in the graph it is in (the Velmora
// camera's private graph), the format it streams in (none: the camera's current one), and
// the effect or frame code done in software on each frame (0: none).
struct LivePreviewSource {
    CComRef<IBaseFilter> filter;
    bool inItsGraph = false;
    CMediaTypeCopy format;
    int lookCode = 0;
};

// A frame turned into the picture the window shows: 0x00RRGGBB pixels, rows top first.
struct PreviewPicture {
    std::vector<uint32_t> pixels;
    int width = 0;
    int height = 0;
};

class CLivePreviewWindow final : public CWnd {
public:
    // Makes and shows the window, streaming from `source`; null when the window cannot be
    // made. A camera that cannot stream gives a window that says so.
    static CLivePreviewWindow* Open(CLivePreviewHost& host, const LivePreviewSource& source);

    // In front of the others, and restored when it was minimised.
    void BringForward();
    // Another format or camera: the stream starts again. The same ones keep it running.
    void ChangeSource(const LivePreviewSource& source);
    void SetLook(int code) { m_source.lookCode = code; }
    // The camera went away: the stream stops at once and the window says so; a still asked
    // for gets none.
    void CameraGone();
    // Asks for the next frame that comes as a still (OnPreviewStill), waiting at most
    // timeoutMs; false when nothing streams.
    bool WantStill(DWORD timeoutMs);
    // Closes the window (and so stops the stream) at once.
    void Close();

    bool IsStreaming() const { return m_stream.IsRunning(); }
    // The size of the frames shown; 0 x 0 before the first.
    int FrameWidth() const { return m_picture.width; }
    int FrameHeight() const { return m_picture.height; }
    // The picture shown, as the last frame gave it.
    const PreviewPicture& Picture() const { return m_picture; }
    // Where the picture is drawn in the client area: the largest rectangle of its proportions
    // in the area above the buttons, centred.
    RECT PictureRect() const;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    CLivePreviewWindow(CLivePreviewHost& host, const LivePreviewSource& source);
    ~CLivePreviewWindow() override;

    void StartStream();
    void OnFrame();
    void OnGraphEvent();
    void OnWatchTimer();
    void OnPaint() override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnDestroy() override;
    void PostNcDestroy() override { delete this; }
    void LayOut();
    void ApplyDpi(UINT dpi);
    // The client size for a picture of this size at the window's density, within the screen.
    SIZE InitialClientSize(int pictureWidth, int pictureHeight) const;
    void EndStill(const GrabbedFrame* frame);

    CLivePreviewHost& m_host;
    LivePreviewSource m_source;
    CLiveStream m_stream;
    PreviewPicture m_picture;
    PreviewPicture m_converted; // the frame before its effect
    GrabbedFrame m_frame;
    HWND m_snapshotButton = nullptr;
    HWND m_closeButton = nullptr;
    HFONT m_font = nullptr;
    UINT m_nDpi = 96;
    // What the picture area says instead of a picture: none, or a language key's text.
    const char* m_messageKey = nullptr;
    bool m_bSizedToFrames = false;
    bool m_bFrameTold = false; // the first frame of the stream is in the diagnostics
    DWORD m_lastFrameTick = 0;
    bool m_bStillWanted = false;
    unsigned m_nStillAfter = 0;
    DWORD m_stillDeadline = 0;
};

// Posted by the preview's sink and graph to its window.
constexpr UINT WM_PREVIEW_FRAME = WM_APP + 0x40;
constexpr UINT WM_PREVIEW_GRAPH_EVENT = WM_APP + 0x41;
