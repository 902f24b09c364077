// The live preview window: the stream's frames converted, given their effect and drawn scaled
// to the window, the buttons below them, and what the window says when no picture comes.
#include "LivePreviewWindow.h"

#include "tray/controller/DebugPrint.h"
#include "tray/device/FrameConversionWic.h"
#include "tray/device/WebcamSnapshot.h"
#include "tray/effects/SoftwareEffects.h"
#include "tray/ui/TrayMenu.h"
#include "tray/ui/TrayTables.h"

#include "framework/Dpi.h"
#include "framework/Handles.h"

#include <algorithm>
#include <utility>

namespace {

constexpr UINT IDC_PREVIEW_SNAPSHOT = 1;
constexpr UINT IDC_PREVIEW_CLOSE = 2;
constexpr UINT_PTR IDT_PREVIEW_WATCH = 1;
// The watch tick bounds how late OnWatchTimer notices a missed still or a silent stream: a still
// asked for with a timeout of 1000 ms is given up at the first tick after that, normally within
// another 250 ms.
constexpr UINT PREVIEW_WATCH_MS = 250;
// A stream that sends nothing this long says so (and keeps waiting).
constexpr DWORD NO_PICTURE_MS = 5000;

// Sizes at 96 dots per inch.
constexpr int MARGIN = 7;
constexpr int BUTTON_WIDTH = 88;
constexpr int BUTTON_HEIGHT = 25;
constexpr int BUTTON_GAP = 6;
constexpr int MIN_PICTURE_HEIGHT = 60;
// Before the first frame: the picture area's size.
constexpr int FIRST_WIDTH = 640;
constexpr int FIRST_HEIGHT = 480;

// The same style is used to create the window and in each AdjustWindowRectForDpi call, so the
// computed frame matches the real one. WS_CLIPCHILDREN keeps OnPaint's button strip from being
// drawn over the buttons.
constexpr DWORD WINDOW_STYLE = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;

CLivePreviewWindow* s_pOpen = nullptr;

// MulDiv rounds to the nearest whole number, so 7 at 144 dots per inch is 10.5 and becomes 11.
int Scale(int value, UINT dpi) { return ::MulDiv(value, static_cast<int>(dpi), 96); }

std::string LanguageText(const char* key) {
    char languagePath[LANGUAGE_PATH_BUFFER];
    SystemLanguagePath(languagePath);
    char text[TRAY_LANGUAGE_TEXT_SIZE];
    ReadLanguageText(languagePath, key, text);
    return text;
}

// The message font at this density.
HFONT MakeFont(UINT dpi) {
    // A null result is allowed: the buttons then use the system font, and OnPaint falls back to
    // the stock GUI font.
    NONCLIENTMETRICSA metrics = {};
    metrics.cbSize = sizeof metrics;
    if (!::SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
        return nullptr;
    LOGFONTA font = metrics.lfMessageFont;
    // The metrics are for the system density, so the height is scaled by the ratio of the two: -12
    // at a system density of 96 becomes -18 for a window at 144.
    font.lfHeight = ::MulDiv(font.lfHeight, static_cast<int>(dpi), static_cast<int>(SystemDpi()));
    return ::CreateFontIndirectA(&font);
}

// The 10 by 10 size is only a placeholder until LayOut places the button. For a child window the
// menu argument carries the control id, which comes back in the low word of WM_COMMAND.
HWND MakeButton(HWND parent, const std::string& text, UINT id) {
    return ::CreateWindowExA(0, "BUTTON", text.c_str(),
                             WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 0, 10, 10,
                             parent, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)),
                             ::GetModuleHandleA(nullptr), nullptr);
}

} // namespace

// The caller gets a pointer it doesn't own: the window deletes itself in PostNcDestroy, so the
// pointer is dead once the host has heard OnPreviewClosed.
CLivePreviewWindow* CLivePreviewWindow::Open(CLivePreviewHost& host,
                                             const LivePreviewSource& source) {
    CLivePreviewWindow* window = new (std::nothrow) CLivePreviewWindow(host, source);
    if (!window)
        return nullptr;
    const std::string title = LanguageText(KEY_LIVE_PREVIEW_TITLE);
    if (!window->CreateEx(0,
                          AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW,
                                              ::LoadCursorA(nullptr, MAKEINTRESOURCEA(32512))),
                          title.c_str(), WINDOW_STYLE, CW_USEDEFAULT, CW_USEDEFAULT, 400, 300,
                          nullptr, nullptr)) {
        // A window that existed for a while has deleted itself.
        if (!CWnd::LastCreationReachedWindow())
            delete window;
        return nullptr;
    }
    // The density is known only once the window is on a screen, and it has to be set before the
    // sizes below, which are all scaled by m_nDpi. The 400 by 300 given at creation is replaced
    // here.
    window->ApplyDpi(DpiOfWindow(window->m_hWnd));
    const SIZE client = window->InitialClientSize(FIRST_WIDTH, FIRST_HEIGHT);
    RECT rect = {0, 0, client.cx, client.cy};
    AdjustWindowRectForDpi(&rect, WINDOW_STYLE, false, 0, window->m_nDpi);
    ::SetWindowPos(window->m_hWnd, nullptr, 0, 0, rect.right - rect.left, rect.bottom - rect.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    window->LayOut();
    window->ShowWindow(SW_SHOW);
    // The stream comes last because it needs the window handle for its posted messages. If it
    // fails, the window stays open and shows the reason.
    window->StartStream();
    return window;
}

// The host is kept by reference and is called as late as OnDestroy, so it must outlive the window.
CLivePreviewWindow::CLivePreviewWindow(CLivePreviewHost& host, const LivePreviewSource& source)
    : m_host(host), m_source(source) {}

CLivePreviewWindow::~CLivePreviewWindow() {
    if (m_font)
        ::DeleteObject(m_font);
}

void CLivePreviewWindow::BringForward() {
    if (::IsIconic(m_hWnd))
        ShowWindow(SW_RESTORE);
    ::SetForegroundWindow(m_hWnd);
    ::BringWindowToTop(m_hWnd);
}

void CLivePreviewWindow::ChangeSource(const LivePreviewSource& source) {
    // Only the filter, the format's subtype and the frame size decide whether the stream restarts.
    // Two valid formats without a video header count as different, since there is no size to
    // compare.
    const bool same = source.filter.Get() == m_source.filter.Get() &&
                      source.format.IsValid() == m_source.format.IsValid() &&
                      (!source.format.IsValid() ||
                       (source.format.Get().subtype == m_source.format.Get().subtype &&
                        source.format.VideoHeader() && m_source.format.VideoHeader() &&
                        source.format.VideoHeader()->biWidth ==
                            m_source.format.VideoHeader()->biWidth &&
                        source.format.VideoHeader()->biHeight ==
                            m_source.format.VideoHeader()->biHeight));
    // The source is stored even when the stream keeps running, so a new lookCode takes effect from
    // the next frame.
    m_source = source;
    if (!same || !m_stream.IsRunning())
        StartStream();
}

void CLivePreviewWindow::StartStream() {
    // A still asked of the previous stream is answered with null first, so a frame of the new
    // stream can't be taken for it.
    EndStill(nullptr);
    m_bSizedToFrames = false;
    m_bFrameTold = false;
    const LiveStreamResult result =
        m_stream.Start(m_source.filter.Get(), m_source.inItsGraph,
                       m_source.format.IsValid() ? &m_source.format.Get() : nullptr, m_hWnd,
                       WM_PREVIEW_FRAME, WM_PREVIEW_GRAPH_EVENT);
    // The wait for a first picture counts from here, not from the last frame of an earlier stream,
    // which could bring up the "no picture" text at once.
    m_lastFrameTick = ::GetTickCount();
    m_messageKey = nullptr;
    if (result != LiveStreamResult::Ok) {
        DebugPrint(DBG_EVENT, "live preview failed: %d", static_cast<int>(result));
        m_messageKey = KEY_WEBCAM_NO_PICTURE;
    } else {
        const BITMAPINFOHEADER* header = m_source.format.VideoHeader();
        if (header)
            DebugPrint(DBG_EVENT, "live preview %ldx%ld", header->biWidth,
                       header->biHeight < 0 ? -header->biHeight : header->biHeight);
        else
            DebugPrint(DBG_EVENT, "live preview");
    }
    ::EnableWindow(m_snapshotButton, result == LiveStreamResult::Ok);
    ::SetTimer(m_hWnd, IDT_PREVIEW_WATCH, PREVIEW_WATCH_MS, nullptr);
    Invalidate(FALSE);
}

void CLivePreviewWindow::CameraGone() {
    // The loss can be reported both by the host and by the stream's own graph event, so a repeat
    // does nothing. The key is compared by address, which is why m_messageKey must be set from the
    // constant itself.
    if (!m_stream.IsRunning() && m_messageKey == KEY_LIVE_PREVIEW_LOST)
        return;
    m_stream.Stop();
    EndStill(nullptr);
    m_messageKey = KEY_LIVE_PREVIEW_LOST;
    ::EnableWindow(m_snapshotButton, FALSE);
    DebugPrint(DBG_EVENT, "live preview: camera gone");
    Invalidate(FALSE);
}

// Only one still can be pending: asking again before the answer moves the starting frame and the
// deadline, and the two requests get one answer between them.
bool CLivePreviewWindow::WantStill(DWORD timeoutMs) {
    if (!m_stream.IsRunning())
        return false;
    m_bStillWanted = true;
    m_nStillAfter = m_stream.FramesSeen();
    m_stillDeadline = ::GetTickCount() + timeoutMs;
    return true;
}

void CLivePreviewWindow::EndStill(const GrabbedFrame* frame) {
    if (!m_bStillWanted)
        return;
    // The flag is cleared before the host is called, so each request is answered at most once and
    // the host may ask for another still from inside OnPreviewStill. The frame is the window's own
    // m_frame, reused for later frames, so a host that needs it longer must copy it. OnFrame goes
    // on using the window afterwards, so the host must not close it from this call.
    m_bStillWanted = false;
    m_host.OnPreviewStill(frame);
}

// Destroying the window runs OnDestroy and then PostNcDestroy, which deletes the object, so
// nothing may touch the window after this returns.
void CLivePreviewWindow::Close() { DestroyWindow(); }

void CLivePreviewWindow::OnFrame() {
    if (!m_stream.TakeFrame(m_frame))
        return;
    m_lastFrameTick = ::GetTickCount();
    // The still's frame is the camera's own, before the preview does anything to it; only a
    // frame that came after the asking counts.
    if (m_bStillWanted && m_frame.number >= m_nStillAfter)
        EndStill(&m_frame);
    // Nothing to show while minimised: the frames are only let go.
    if (::IsIconic(m_hWnd))
        return;
    uint32_t width = 0, height = 0;
    const HRESULT converted = PictureFromGrabbedFrame(m_frame, m_converted.pixels, width, height);
    // Told before the failure check, so the diagnostics also show the format and error code of a
    // first frame that could not be converted.
    if (!m_bFrameTold) {
        m_bFrameTold = true;
        DebugPrint(DBG_EVENT, "live preview: first frame %ux%u %s (0x%08lx)", width, height,
                   WebcamSubtypeName(DescribeCaptureFormat(m_frame.type).subtype),
                   static_cast<unsigned long>(converted));
    }
    if (FAILED(converted))
        return;
    m_converted.width = static_cast<int>(width);
    m_converted.height = static_cast<int>(height);
    // Compared before m_picture takes the new size. The first frame counts as resized because
    // m_picture starts at 0 x 0.
    const bool resized =
        m_converted.width != m_picture.width || m_converted.height != m_picture.height;
    const EffectPicture source = {m_converted.pixels.data(), m_converted.width,
                                  m_converted.height, m_converted.width};
    // The buffer is sized before its address is taken below, because resizing may move it.
    m_picture.pixels.resize(m_converted.pixels.size());
    m_picture.width = m_converted.width;
    m_picture.height = m_converted.height;
    const EffectPicture shown = {m_picture.pixels.data(), m_picture.width, m_picture.height,
                                 m_picture.width};
    // Without an effect, or when the effect can't be applied, the converted pixels are shown as
    // they are. Swapping the buffers avoids a copy, and the sizes already set in m_picture still
    // fit.
    if (m_source.lookCode == 0 || !ApplySoftwareEffect(m_source.lookCode, source, shown))
        std::swap(m_picture.pixels, m_converted.pixels);
    // A picture that arrives after the "no picture" text removes it, so a stalled stream recovers
    // without a restart.
    m_messageKey = nullptr;
    // This happens at most once per stream, so a size the user picks later is kept. A maximised
    // window is left alone, and so is one whose new stream has frames as large as the old ones.
    if (resized && !m_bSizedToFrames && !::IsZoomed(m_hWnd)) {
        // The first frames of a stream set the window to their size.
        m_bSizedToFrames = true;
        RECT window = {};
        GetWindowRect(&window);
        const SIZE client = InitialClientSize(m_picture.width, m_picture.height);
        RECT rect = {0, 0, client.cx, client.cy};
        AdjustWindowRectForDpi(&rect, WINDOW_STYLE, false, 0, m_nDpi);
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, rect.right - rect.left, rect.bottom - rect.top,
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // Worked out after any change of window size. When the frame size changed, the black bands may
    // have moved too, so the whole client area is redrawn instead of just the picture.
    const RECT picture = PictureRect();
    ::InvalidateRect(m_hWnd, resized ? nullptr : &picture, FALSE);
}

void CLivePreviewWindow::OnGraphEvent() {
    if (m_stream.DeviceLost())
        CameraGone();
}

void CLivePreviewWindow::OnWatchTimer() {
    const DWORD now = ::GetTickCount();
    // The signed difference stays right when the tick count wraps: asked at 0xFFFFFF00 with 1000
    // ms, the deadline is 0x000002E8, and the difference at that moment is -1000, not yet due.
    if (m_bStillWanted && static_cast<LONG>(now - m_stillDeadline) >= 0)
        EndStill(nullptr);
    // Requiring an empty m_messageKey makes the text appear once per silence and keeps it from
    // replacing another message. Unsigned subtraction survives the tick count's wrap.
    if (m_stream.IsRunning() && m_messageKey == nullptr && now - m_lastFrameTick >= NO_PICTURE_MS) {
        m_messageKey = KEY_WEBCAM_NO_PICTURE;
        Invalidate(FALSE);
    }
}

RECT CLivePreviewWindow::PictureRect() const {
    RECT client = {};
    GetClientRect(&client);
    const int bar = Scale(BUTTON_HEIGHT + 2 * MARGIN, m_nDpi);
    const int areaWidth = client.right;
    const int areaHeight = std::max(0, static_cast<int>(client.bottom) - bar);
    const int width = m_picture.width > 0 ? m_picture.width : FIRST_WIDTH;
    const int height = m_picture.height > 0 ? m_picture.height : FIRST_HEIGHT;
    // The largest of the picture's proportions that fits, in 64-bit arithmetic.
    int shownWidth = areaWidth;
    // Full width is tried first, then full height. At 96 dots per inch an 800 x 600 client leaves
    // 800 x 561 above the buttons; a 640 x 480 picture would need 600 rows, so it becomes 748 x
    // 561, with its left edge at 26.
    int shownHeight = static_cast<int>(static_cast<int64_t>(areaWidth) * height / width);
    if (shownHeight > areaHeight) {
        shownHeight = areaHeight;
        shownWidth = static_cast<int>(static_cast<int64_t>(areaHeight) * width / height);
    }
    const int left = (areaWidth - shownWidth) / 2;
    const int top = (areaHeight - shownHeight) / 2;
    return RECT{left, top, left + shownWidth, top + shownHeight};
}

SIZE CLivePreviewWindow::InitialClientSize(int pictureWidth, int pictureHeight) const {
    // The picture at its own size (larger on a denser screen), within four fifths of the
    // work area of the screen the window is on.
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof monitor;
    ::GetMonitorInfoA(::MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTONEAREST), &monitor);
    const int bar = Scale(BUTTON_HEIGHT + 2 * MARGIN, m_nDpi);
    // If the monitor query fails, the work area stays zero and both limits are zero or less; the
    // checks below then leave the picture at its scaled size.
    const int maxWidth = (monitor.rcWork.right - monitor.rcWork.left) * 4 / 5;
    const int maxHeight = (monitor.rcWork.bottom - monitor.rcWork.top) * 4 / 5 - bar;
    int width = Scale(pictureWidth, m_nDpi);
    int height = Scale(pictureHeight, m_nDpi);
    // Width is limited first, then height, each keeping the proportions. At 96 dots per inch on a
    // 1920 x 1040 work area, a 1920 x 1080 picture becomes 1536 x 864, then 1409 x 793; with the
    // 39 of the button strip the client is 1409 x 832.
    if (maxWidth > 0 && width > maxWidth) {
        height = static_cast<int>(static_cast<int64_t>(height) * maxWidth / width);
        width = maxWidth;
    }
    if (maxHeight > 0 && height > maxHeight) {
        width = static_cast<int>(static_cast<int64_t>(width) * maxHeight / height);
        height = maxHeight;
    }
    // Room for both buttons, their gap and the margins: 196 at 96 dots per inch. A smaller picture
    // gets a client area of at least this width.
    const int minWidth = Scale(2 * BUTTON_WIDTH + BUTTON_GAP + 2 * MARGIN, m_nDpi);
    return SIZE{std::max(width, minWidth), std::max(height, Scale(MIN_PICTURE_HEIGHT, m_nDpi)) + bar};
}

void CLivePreviewWindow::OnPaint() {
    PAINTSTRUCT paint;
    HDC dc = ::BeginPaint(m_hWnd, &paint);
    RECT client = {};
    GetClientRect(&client);
    const RECT picture = PictureRect();
    const int bar = Scale(BUTTON_HEIGHT + 2 * MARGIN, m_nDpi);
    const RECT area = {0, 0, client.right, std::max(0, static_cast<int>(client.bottom) - bar)};
    const RECT buttons = {0, area.bottom, client.right, client.bottom};
    ::FillRect(dc, &buttons, ::GetSysColorBrush(COLOR_BTNFACE));
    // Black around the picture, drawn around it rather than under it, so nothing flickers.
    const HBRUSH black = static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH));
    // Above, below, left and right of the picture. Since PictureRect fills the area in one
    // direction, usually only one opposite pair has any size, and the empty bands are skipped.
    const RECT bands[4] = {{0, 0, area.right, picture.top},
                           {0, picture.bottom, area.right, area.bottom},
                           {0, picture.top, picture.left, picture.bottom},
                           {picture.right, picture.top, area.right, picture.bottom}};
    for (const RECT& band : bands)
        if (band.right > band.left && band.bottom > band.top)
            ::FillRect(dc, &band, black);
    // A message hides the last picture, although m_picture still holds it.
    const bool showPicture = m_messageKey == nullptr && m_picture.width > 0;
    if (showPicture) {
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = m_picture.width;
        // A negative height tells GDI that the rows run from the top down, as PreviewPicture keeps
        // them; a positive one would draw the picture upside down.
        info.bmiHeader.biHeight = -m_picture.height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        ::SetStretchBltMode(dc, COLORONCOLOR);
        ::StretchDIBits(dc, picture.left, picture.top, picture.right - picture.left,
                        picture.bottom - picture.top, 0, 0, m_picture.width, m_picture.height,
                        m_picture.pixels.data(), &info, DIB_RGB_COLORS, SRCCOPY);
    } else {
        ::FillRect(dc, &picture,
                   m_messageKey ? ::GetSysColorBrush(COLOR_GRAYTEXT) : black);
    }
    if (m_messageKey) {
        const std::string text = LanguageText(m_messageKey);
        const HGDIOBJ oldFont = ::SelectObject(dc, m_font ? m_font : ::GetStockObject(DEFAULT_GUI_FONT));
        ::SetBkMode(dc, TRANSPARENT);
        ::SetTextColor(dc, RGB(255, 255, 255));
        RECT textRect = picture;
        ::DrawTextA(dc, text.c_str(), -1, &textRect,
                    DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        ::SelectObject(dc, oldFont);
    }
    ::EndPaint(m_hWnd, &paint);
}

void CLivePreviewWindow::LayOut() {
    RECT client = {};
    GetClientRect(&client);
    const int margin = Scale(MARGIN, m_nDpi);
    const int width = Scale(BUTTON_WIDTH, m_nDpi);
    const int height = Scale(BUTTON_HEIGHT, m_nDpi);
    // Placed from the bottom right corner: in a 400 x 300 client at 96 dots per inch, both tops
    // are at 268, Close starts at 305 and Snapshot at 211.
    const int top = client.bottom - margin - height;
    const int closeLeft = client.right - margin - width;
    const int snapshotLeft = closeLeft - Scale(BUTTON_GAP, m_nDpi) - width;
    ::MoveWindow(m_snapshotButton, snapshotLeft, top, width, height, TRUE);
    ::MoveWindow(m_closeButton, closeLeft, top, width, height, TRUE);
}

void CLivePreviewWindow::ApplyDpi(UINT dpi) {
    m_nDpi = dpi ? dpi : 96;
    HFONT font = MakeFont(m_nDpi);
    // WM_SETFONT doesn't hand over ownership, so the buttons get the new font before the old one
    // is deleted; otherwise they would be left with a deleted font.
    for (HWND button : {m_snapshotButton, m_closeButton})
        ::SendMessageA(button, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    if (m_font)
        ::DeleteObject(m_font);
    m_font = font;
}

void CLivePreviewWindow::OnSize(UINT, int, int) {
    LayOut();
    Invalidate(FALSE);
}

void CLivePreviewWindow::OnDestroy() {
    ::KillTimer(m_hWnd, IDT_PREVIEW_WATCH);
    // Stopped while the window handle still exists, since the stream posts its messages to it.
    m_stream.Stop();
    DebugPrint(DBG_EVENT, "live preview closed");
    if (s_pOpen == this)
        s_pOpen = nullptr;
    // The host hears of the end first: a still still wanted is its to end, unanswered.
    m_bStillWanted = false;
    // The last call to the host, which must drop its pointer here: the object is deleted as soon
    // as the window's destruction ends.
    m_host.OnPreviewClosed();
}

LRESULT CLivePreviewWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        s_pOpen = this;
        m_snapshotButton = MakeButton(m_hWnd, LanguageText(KEY_SNAPONE), IDC_PREVIEW_SNAPSHOT);
        m_closeButton = MakeButton(m_hWnd, LanguageText(KEY_PICTURE_CLOSE), IDC_PREVIEW_CLOSE);
        // Returning -1 makes the creation fail and destroys the half-made window, so Open returns
        // null.
        return (m_snapshotButton && m_closeButton) ? 0 : -1;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDC_PREVIEW_SNAPSHOT && HIWORD(wParam) == BN_CLICKED) {
            m_host.OnPreviewSnapshot();
            return 0;
        }
        if (LOWORD(wParam) == IDC_PREVIEW_CLOSE && HIWORD(wParam) == BN_CLICKED) {
            Close();
            return 0;
        }
        break;
    case WM_PREVIEW_FRAME:
        OnFrame();
        return 0;
    case WM_PREVIEW_GRAPH_EVENT:
        OnGraphEvent();
        return 0;
    case WM_TIMER:
        if (wParam == IDT_PREVIEW_WATCH) {
            OnWatchTimer();
            return 0;
        }
        break;
    case WM_ERASEBKGND:
        return 1; // the paint covers every pixel
    case WM_GETMINMAXINFO: {
        auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
        // The tracking limit is for the outer window, so the frame is added to the smallest client
        // area, which is 196 x 99 at 96 dots per inch.
        RECT rect = {0, 0, Scale(2 * BUTTON_WIDTH + BUTTON_GAP + 2 * MARGIN, m_nDpi),
                     Scale(MIN_PICTURE_HEIGHT + BUTTON_HEIGHT + 2 * MARGIN, m_nDpi)};
        AdjustWindowRectForDpi(&rect, WINDOW_STYLE, false, 0, m_nDpi);
        info->ptMinTrackSize.x = rect.right - rect.left;
        info->ptMinTrackSize.y = rect.bottom - rect.top;
        return 0;
    }
    case WM_DPICHANGED: {
        // The new density is set before the window is resized, because the resize already lays out
        // the buttons through OnSize.
        ApplyDpi(HIWORD(wParam));
        const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
        ::SetWindowPos(m_hWnd, nullptr, suggested->left, suggested->top,
                       suggested->right - suggested->left, suggested->bottom - suggested->top,
                       SWP_NOZORDER | SWP_NOACTIVATE);
        // Needed when the suggested size equals the current one: no size message comes then, yet
        // the buttons must still be scaled.
        LayOut();
        return 0;
    }
    case WM_CLOSE:
        Close();
        return 0;
    default:
        break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
