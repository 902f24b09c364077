// The viewer on a screen of any density (the test programs run at 96, 144 and 192 dots per
// inch): one picture pixel per screen pixel at 100 %, a frame that fits the picture as at 96,
// toolbar pictures enlarged by whole pixels, menus and the About box within their windows.
#include "ViewerFixture.h"

#include "framework/Dpi.h"
#include "support/Artifacts.h"
#include "viewer/resources/resource.h"
#include "viewer/shell/MainFrameGeometry.h"

#include <commctrl.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using ViewerDpiTest = ViewerTest;

void SaveArtifact(const char* what, const Screenshot& shot) {
    EXPECT_TRUE(WritePng(
        ArtifactPath(std::string(what) + "-dpi" + std::to_string(SystemDpi()) + ".png"), shot));
}

bool HasScrollBars(HWND window) {
    return (::GetWindowLongA(window, GWL_STYLE) & (WS_HSCROLL | WS_VSCROLL)) != 0;
}

struct PictureSize {
    uint16_t width, height;
};

void PrintTo(const PictureSize& size, std::ostream* os) {
    *os << size.width << "x" << size.height;
}

class ViewerDpiPictureTest : public ViewerTest, public testing::WithParamInterface<PictureSize> {};

// Pictures inside the frame's limits at every density: the whole of each shows at 100 %,
// pixel for pixel, with no scroll bar and no wider band of background than at 96 dots per
// inch (where the rule's extras leave one column and six rows under Wine's metrics), unless
// the frame is only as wide as its whole toolbar.
TEST_P(ViewerDpiPictureTest, AtActualSizeEveryPicturePixelIsOneScreenPixelAndTheFrameFitsIt) {
    const PictureSize picture = GetParam();
    StartWith(ExactSnapshot(picture.width, picture.height, PatternPixel));
    ASSERT_EQ(View()->GetZoom(), ZOOM_ACTUAL);
    EXPECT_FALSE(HasScrollBars(View()->m_hWnd));
    const Screenshot shot = ViewPixels();
    ASSERT_GE(shot.width, picture.width);
    ASSERT_GE(shot.height, picture.height);
    // The band beside it is the toolbar's room where the whole toolbar is the wider.
    if (FrameSize().cx > WholeToolbarFrameWidth())
        EXPECT_LE(shot.width - picture.width, 2);
    else
        EXPECT_EQ(FrameSize().cx, WholeToolbarFrameWidth());
    EXPECT_LE(shot.height - picture.height, 8);
    int mismatches = 0;
    for (int y = 0; y < picture.height && mismatches < 5; ++y)
        for (int x = 0; x < picture.width && mismatches < 5; ++x)
            if (shot.At(x, y) != ScreenColour(PatternPixel(x, y))) {
                ADD_FAILURE() << "client (" << x << ", " << y << ")";
                ++mismatches;
            }
    if (picture.width == 640)
        SaveArtifact("viewer", CaptureWindowOnScreen(Frame()->m_hWnd));
}

INSTANTIATE_TEST_SUITE_P(Pictures, ViewerDpiPictureTest,
                         testing::Values(PictureSize{640, 480}, PictureSize{480, 400},
                                         PictureSize{333, 251}));

// The frame's limits are lengths on the screen: the smallest and the largest frame grow with
// the density; the picture itself keeps its pixels.
TEST_F(ViewerDpiTest, TheFramesLimitsAreInProportionToTheDensity) {
    StartWith(ExactSnapshot(16, 16, PatternPixel));
    const UINT dpi = SystemDpi();
    Frame()->FitToPicture(0, 0);
    RECT client;
    View()->GetClientRect(&client);
    // The smallest frame holds the smallest picture the rule makes room for.
    EXPECT_GE(client.right, ScaleForDpi(FRAME_MIN_PICTURE_WIDTH, dpi));
    EXPECT_GE(client.bottom, ScaleForDpi(FRAME_MIN_PICTURE_HEIGHT, dpi));
    // No wider than that, unless the whole toolbar needs more.
    if (FrameSize().cx > WholeToolbarFrameWidth())
        EXPECT_LE(client.right, ScaleForDpi(FRAME_MIN_PICTURE_WIDTH, dpi) + 2);
    else
        EXPECT_EQ(FrameSize().cx, WholeToolbarFrameWidth());
    // The largest, where it fits the screen (1280 x 1024 here).
    if (ScaleForDpi(FRAME_MAX_HEIGHT, dpi) <= ::GetSystemMetrics(SM_CYSCREEN)) {
        Frame()->FitToPicture(4000, 3000);
        EXPECT_EQ(FrameSize().cx, ScaleForDpi(FRAME_MAX_WIDTH, dpi));
        EXPECT_EQ(FrameSize().cy, ScaleForDpi(FRAME_MAX_HEIGHT, dpi));
    }
}

// Even the smallest frame keeps its menu bar on one line and its toolbar whole.
TEST_F(ViewerDpiTest, TheSmallestFrameKeepsTheMenuBarOnOneLine) {
    StartWith(ExactSnapshot(16, 16, PatternPixel));
    RECT window, client;
    ::GetWindowRect(Frame()->m_hWnd, &window);
    ::GetClientRect(Frame()->m_hWnd, &client);
    POINT clientTop = {0, 0};
    ::ClientToScreen(Frame()->m_hWnd, &clientTop);
    const int aboveClient = clientTop.y - window.top;
    EXPECT_EQ(aboveClient, ::GetSystemMetrics(SM_CYFRAME) + ::GetSystemMetrics(SM_CYCAPTION) +
                               ::GetSystemMetrics(SM_CYMENU));
}

// The 96-dot-per-inch strip's pixels, mapped to the system's button colours as the bar maps
// them, as 0x00RRGGBB rows.
Screenshot ToolbarStrip() {
    UniqueGdiObject<HBITMAP> strip(::CreateMappedBitmap(
        AfxGetInstanceHandle(), static_cast<INT_PTR>(IDR_MAINFRAME), 0, nullptr, 0));
    return BitmapPixels(strip.Get());
}

// Whether `shot` shows image `index` of the strip, each pixel a factor x factor square, with
// its top-left corner at some point of `area`.
bool ShowsImageEnlarged(const Screenshot& shot, const RECT& area, const Screenshot& strip,
                        int index, int imageSize, int factor) {
    for (int top = area.top; top + imageSize * factor <= area.bottom; ++top)
        for (int left = area.left; left + imageSize * factor <= area.right; ++left) {
            bool same = true;
            for (int y = 0; y < imageSize * factor && same; ++y)
                for (int x = 0; x < imageSize * factor && same; ++x)
                    same = shot.At(left + x, top + y) ==
                           strip.At(index * imageSize + x / factor, y / factor);
            if (same)
                return true;
        }
    return false;
}

TEST_F(ViewerDpiTest, ToolbarPicturesAreEnlargedByWholePixelsInsideTheirButtons) {
    StartWith(ExactSnapshot(640, 100, PatternPixel));
    // No button is hot under the mouse.
    ::SetCursorPos(::GetSystemMetrics(SM_CXSCREEN) - 1, ::GetSystemMetrics(SM_CYSCREEN) - 1);
    CToolBar& bar = Frame()->m_wndToolBar;
    ::RedrawWindow(bar.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    Pump(50);
    const int factor = static_cast<int>(PixelArtFactorForDpi(SystemDpi()));
    const Screenshot strip = ToolbarStrip();
    ASSERT_EQ(strip.height, 19);
    const Screenshot shot = CaptureClient(bar.m_hWnd);
    SaveArtifact("viewer-toolbar", shot);
    RECT barClient;
    bar.GetClientRect(&barClient);
    RECT frameClient;
    ::GetClientRect(Frame()->m_hWnd, &frameClient);
    ::MapWindowPoints(Frame()->m_hWnd, nullptr, reinterpret_cast<POINT*>(&frameClient), 2);
    int image = 0;
    for (int index = 0; index < bar.GetCount(); ++index) {
        if (!bar.GetItemID(index))
            continue;
        RECT item;
        bar.GetItemRect(index, &item);
        SCOPED_TRACE("button " + std::to_string(index));
        // The button lies inside the bar, and the bar inside the frame's client.
        EXPECT_GE(item.left, barClient.left);
        EXPECT_LE(item.right, barClient.right);
        EXPECT_LE(item.bottom, barClient.bottom);
        POINT corner = {item.right, item.bottom};
        ::ClientToScreen(bar.m_hWnd, &corner);
        EXPECT_LE(corner.x, frameClient.right);
        EXPECT_LE(corner.y, frameClient.bottom);
        EXPECT_GE(item.right - item.left, 19 * factor);
        EXPECT_GE(item.bottom - item.top, 19 * factor);
        EXPECT_TRUE(ShowsImageEnlarged(shot, item, strip, image, 19, factor));
        ++image;
    }
    EXPECT_EQ(image, 11);
}

// Every button of the docked toolbar lies whole inside the bar's client, the bar inside the
// frame's client, and the frame shows the button there: nothing else covers its centre.
void ExpectEveryToolbarButtonVisible(CMainFrame* frame, const std::string& when) {
    SCOPED_TRACE(when);
    CToolBar& bar = frame->m_wndToolBar;
    RECT barClient;
    bar.GetClientRect(&barClient);
    RECT barWindow;
    ::GetWindowRect(bar.m_hWnd, &barWindow);
    RECT frameClient;
    ::GetClientRect(frame->m_hWnd, &frameClient);
    ::MapWindowPoints(frame->m_hWnd, nullptr, reinterpret_cast<POINT*>(&frameClient), 2);
    EXPECT_GE(barWindow.left, frameClient.left);
    EXPECT_GE(barWindow.top, frameClient.top);
    EXPECT_LE(barWindow.right, frameClient.right);
    EXPECT_LE(barWindow.bottom, frameClient.bottom);
    int buttons = 0;
    for (int index = 0; index < bar.GetCount(); ++index) {
        if (!bar.GetItemID(index))
            continue;
        ++buttons;
        RECT item;
        bar.GetItemRect(index, &item);
        SCOPED_TRACE("button " + std::to_string(index));
        EXPECT_GE(item.left, barClient.left);
        EXPECT_GE(item.top, barClient.top);
        EXPECT_LE(item.right, barClient.right);
        EXPECT_LE(item.bottom, barClient.bottom);
        POINT centre = {(item.left + item.right) / 2, (item.top + item.bottom) / 2};
        ::ClientToScreen(bar.m_hWnd, &centre);
        EXPECT_EQ(::WindowFromPoint(centre), bar.m_hWnd);
    }
    EXPECT_EQ(buttons, 11);
}

// A click of the left mouse button on a toolbar button, as the user gives it.
void ClickToolbarButton(CToolBar& bar, UINT id, const std::function<void(DWORD)>& pump) {
    const int index = static_cast<int>(bar.SendMessage(TB_COMMANDTOINDEX, id));
    RECT item;
    bar.GetItemRect(index, &item);
    POINT centre = {(item.left + item.right) / 2, (item.top + item.bottom) / 2};
    ::ClientToScreen(bar.m_hWnd, &centre);
    ::SetCursorPos(centre.x, centre.y);
    pump(20);
    INPUT inputs[2] = {};
    inputs[0].type = inputs[1].type = INPUT_MOUSE;
    inputs[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    inputs[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    ::SendInput(2, inputs, sizeof(INPUT));
    pump(100);
}

struct ToolbarCase {
    uint16_t width, height;
    bool turned; // a quarter turn after loading: width and height change places
};

void PrintTo(const ToolbarCase& c, std::ostream* os) {
    *os << c.width << "x" << c.height << (c.turned ? " turned" : "");
}

class ViewerDpiToolbarTest : public ViewerTest, public testing::WithParamInterface<ToolbarCase> {};

// Whatever the picture's size, the frame leaves room for the whole toolbar: every button can
// be seen and clicked, Mirror and Flip (found on the toolbar only) among them, before and
// after zooming.
TEST_P(ViewerDpiToolbarTest, EveryButtonIsInsideTheFrameAndMirrorAndFlipCanBeClicked) {
    const ToolbarCase c = GetParam();
    StartWith(ExactSnapshot(c.width, c.height, PatternPixel));
    if (c.turned)
        Command(ID_ROTATE_90);
    ::SetForegroundWindow(Frame()->m_hWnd);
    Pump(50);
    ExpectEveryToolbarButtonVisible(Frame(), "fitted");
    Command(ID_ZOOM_IN);
    ExpectEveryToolbarButtonVisible(Frame(), "zoomed in");
    Command(ID_ZOOM_OUT);
    Command(ID_ZOOM_OUT);
    ExpectEveryToolbarButtonVisible(Frame(), "zoomed out");
    if (c.width == 160 && !c.turned)
        SaveArtifact("viewer-small-picture", CaptureWindowOnScreen(Frame()->m_hWnd));

    const auto pump = [this](DWORD milliseconds) { Pump(milliseconds); };
    const uint16_t width = Doc()->GetImageWidth();
    const uint16_t height = Doc()->GetImageHeight();
    const uint32_t topRight = Doc()->GetImagePixel(0, static_cast<uint16_t>(width - 1));
    ClickToolbarButton(Frame()->m_wndToolBar, ID_IMAGE_MIRROR, pump);
    EXPECT_EQ(Doc()->GetImagePixel(0, 0), topRight) << "Mirror";
    const uint32_t bottomLeft = Doc()->GetImagePixel(static_cast<uint16_t>(height - 1), 0);
    ClickToolbarButton(Frame()->m_wndToolBar, ID_IMAGE_FLIP, pump);
    EXPECT_EQ(Doc()->GetImagePixel(0, 0), bottomLeft) << "Flip";
    ::SetCursorPos(::GetSystemMetrics(SM_CXSCREEN) - 1, ::GetSystemMetrics(SM_CYSCREEN) - 1);
}

INSTANTIATE_TEST_SUITE_P(Pictures, ViewerDpiToolbarTest,
                         testing::Values(ToolbarCase{160, 120, false}, ToolbarCase{640, 480, true},
                                         ToolbarCase{100, 80, false}, ToolbarCase{333, 251, false},
                                         ToolbarCase{480, 640, false}, ToolbarCase{640, 480, false},
                                         ToolbarCase{1280, 1024, true}));

// Docked on any side, or shown again, the toolbar makes a small frame grow to hold it whole;
// shrinking the frame by hand stops where a button would be cut off (the frame's smallest
// size is what the system's sizing loop is told).
TEST_F(ViewerDpiTest, DockingShowingAndShrinkingByHandKeepEveryToolbarButton) {
    StartWith(ExactSnapshot(160, 120, PatternPixel));
    const auto shrink = [this](LONG width, LONG height) {
        ::SetWindowPos(Frame()->m_hWnd, nullptr, 0, 0, width, height,
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        Pump();
    };
    const RECT start = FrameRect();
    for (const DWORD side :
         {CBRS_ALIGN_LEFT, CBRS_ALIGN_BOTTOM, CBRS_ALIGN_RIGHT, CBRS_ALIGN_TOP}) {
        const std::string name = "docked on side " + std::to_string(side);
        Frame()->DockControlBar(&Frame()->m_wndToolBar, side);
        Pump();
        ExpectEveryToolbarButtonVisible(Frame(), name);
        MINMAXINFO limits = {};
        limits.ptMinTrackSize = {1, 1};
        limits.ptMaxTrackSize = {10000, 10000};
        ::SendMessageA(Frame()->m_hWnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
        shrink(limits.ptMinTrackSize.x, limits.ptMinTrackSize.y);
        ExpectEveryToolbarButtonVisible(Frame(), name + ", at the smallest size");
        // Any smaller and the system keeps it at that size.
        shrink(40, 40);
        ExpectEveryToolbarButtonVisible(Frame(), name + ", asked for 40 x 40");
        EXPECT_EQ(FrameRect().left, start.left) << name;
        EXPECT_EQ(FrameRect().top, start.top) << name;
    }
    // Hidden, the toolbar lets the frame shrink; shown again, it widens it.
    Command(ID_VIEW_TOOLBAR);
    shrink(40, 40);
    EXPECT_LT(FrameSize().cx, WholeToolbarFrameWidth());
    Command(ID_VIEW_TOOLBAR);
    ExpectEveryToolbarButtonVisible(Frame(), "shown again");
}

TEST_F(ViewerDpiTest, TheAboutBoxsControlsLieInsideItAndItsIconIsTheScreensSize) {
    StartWith(ExactSnapshot(8, 8, PatternPixel));
    bool examined = false;
    ModalWatcher watcher([&](HWND box) {
        examined = true;
        RECT client;
        ::GetClientRect(box, &client);
        for (HWND child = ::GetWindow(box, GW_CHILD); child;
             child = ::GetWindow(child, GW_HWNDNEXT)) {
            RECT rect;
            ::GetWindowRect(child, &rect);
            ::MapWindowPoints(nullptr, box, reinterpret_cast<POINT*>(&rect), 2);
            EXPECT_GE(rect.left, 0);
            EXPECT_GE(rect.top, 0);
            EXPECT_LE(rect.right, client.right);
            EXPECT_LE(rect.bottom, client.bottom);
            char text[128] = {};
            ::GetWindowTextA(child, text, sizeof text);
            const LONG style = ::GetWindowLongA(child, GWL_STYLE);
            if ((style & SS_TYPEMASK) == SS_ICON) {
                const HICON icon =
                    reinterpret_cast<HICON>(::SendMessageA(child, STM_GETICON, 0, 0));
                EXPECT_EQ(IconWidth(icon), ::GetSystemMetrics(SM_CXICON));
            } else if (*text) {
                // The whole text fits its control in the dialog's font.
                const WindowDC dc(child);
                ScopedSelection font(
                    dc.Get(), reinterpret_cast<HGDIOBJ>(::SendMessageA(child, WM_GETFONT, 0, 0)));
                SIZE extent = {};
                ::GetTextExtentPoint32A(dc.Get(), text, static_cast<int>(strlen(text)), &extent);
                EXPECT_LE(extent.cx, rect.right - rect.left) << text;
                EXPECT_LE(extent.cy, rect.bottom - rect.top) << text;
            }
        }
        SaveArtifact("viewer-about", CaptureWindowOnScreen(box));
    });
    ::SendMessageA(Frame()->m_hWnd, WM_COMMAND, ID_APP_ABOUT, 0);
    EXPECT_TRUE(examined);
}

// The frame's icons are the images drawn for the screen's sizes.
TEST_F(ViewerDpiTest, TheFramesIconsAreDrawnForTheScreensSizes) {
    StartWith(ExactSnapshot(8, 8, PatternPixel));
    for (const auto& kind :
         {std::make_pair(ICON_SMALL, SM_CXSMICON), std::make_pair(ICON_BIG, SM_CXICON)}) {
        HICON icon = reinterpret_cast<HICON>(
            ::SendMessageA(Frame()->m_hWnd, WM_GETICON, static_cast<WPARAM>(kind.first), 0));
        if (!icon)
            icon = reinterpret_cast<HICON>(::GetClassLongPtrA(
                Frame()->m_hWnd, kind.first == ICON_SMALL ? GCLP_HICONSM : GCLP_HICON));
        ASSERT_NE(icon, nullptr);
        const int width = IconWidth(icon);
        EXPECT_EQ(width, ::GetSystemMetrics(kind.second));
        // The resource holds an image of exactly that size, so none is stretched.
        HRSRC group = ::FindResourceA(AfxGetInstanceHandle(), MAKEINTRESOURCEA(IDR_MAINFRAME),
                                      MAKEINTRESOURCEA(14)); // RT_GROUP_ICON
        ASSERT_NE(group, nullptr);
        auto* directory =
            static_cast<BYTE*>(::LockResource(::LoadResource(AfxGetInstanceHandle(), group)));
        const int id =
            ::LookupIconIdFromDirectoryEx(directory, TRUE, width, width, LR_DEFAULTCOLOR);
        HRSRC image = ::FindResourceA(AfxGetInstanceHandle(), MAKEINTRESOURCEA(id),
                                      MAKEINTRESOURCEA(3)); // RT_ICON
        ASSERT_NE(image, nullptr);
        const auto* header = static_cast<const BITMAPINFOHEADER*>(
            ::LockResource(::LoadResource(AfxGetInstanceHandle(), image)));
        EXPECT_EQ(header->biWidth, width);
    }
}

// A move to a screen of another density: the suggested rectangle, and the toolbar's
// pictures for that density. (Wine never sends it; the test does, as Windows would.)
TEST_F(ViewerDpiTest, AMoveToADenserScreenTakesTheSuggestedRectangleAndLargerPictures) {
    StartWith(ExactSnapshot(300, 200, PatternPixel));
    const UINT newDpi = SystemDpi() * 2;
    RECT suggested = FrameRect();
    suggested.right = suggested.left + 2 * (suggested.right - suggested.left);
    suggested.bottom = suggested.top + 2 * (suggested.bottom - suggested.top);
    ::SendMessageA(Frame()->m_hWnd, WM_DPICHANGED, MAKEWPARAM(newDpi, newDpi),
                   reinterpret_cast<LPARAM>(&suggested));
    const RECT after = FrameRect();
    EXPECT_EQ(after.left, suggested.left);
    EXPECT_EQ(after.top, suggested.top);
    EXPECT_EQ(after.right, suggested.right);
    EXPECT_EQ(after.bottom, suggested.bottom);
    const SIZE button = CToolBar::ButtonSizeForDpi({19, 19}, newDpi);
    RECT item;
    Frame()->m_wndToolBar.GetItemRect(0, &item);
    EXPECT_EQ(item.right - item.left, button.cx);
    EXPECT_EQ(item.bottom - item.top, button.cy);
    const auto images =
        reinterpret_cast<HIMAGELIST>(Frame()->m_wndToolBar.SendMessage(TB_GETIMAGELIST, 0, 0));
    int imageWidth = 0, imageHeight = 0;
    ASSERT_TRUE(::ImageList_GetIconSize(images, &imageWidth, &imageHeight));
    EXPECT_EQ(imageWidth, 19 * static_cast<int>(PixelArtFactorForDpi(newDpi)));
    EXPECT_EQ(imageHeight, 19 * static_cast<int>(PixelArtFactorForDpi(newDpi)));
    EXPECT_EQ(::ImageList_GetImageCount(images), 11);
    // And the bar shows them so, in buttons of the new size.
    ::SetCursorPos(::GetSystemMetrics(SM_CXSCREEN) - 1, ::GetSystemMetrics(SM_CYSCREEN) - 1);
    ::RedrawWindow(Frame()->m_wndToolBar.m_hWnd, nullptr, nullptr,
                   RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    Pump(50);
    EXPECT_TRUE(ShowsImageEnlarged(CaptureClient(Frame()->m_wndToolBar.m_hWnd), item,
                                   ToolbarStrip(), 0, 19,
                                   static_cast<int>(PixelArtFactorForDpi(newDpi))));
    // The title bar's icon is the new density's small one.
    const HICON icon =
        reinterpret_cast<HICON>(::SendMessageA(Frame()->m_hWnd, WM_GETICON, ICON_SMALL, 0));
    EXPECT_EQ(IconWidth(icon), SystemMetricForDpi(SM_CXSMICON, newDpi));
}

} // namespace
