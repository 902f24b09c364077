// The tray program on a screen of any density (the test program runs at 96, 144 and 192 dots
// per inch): the countdown popup enlarged by whole pixels with its outline, the icon drawn for
// the notification area's size, the quick launch and picture controls dialogs' controls within
// them.
#include "support/Artifacts.h"
#include "support/WindowCapture.h"
#include "support/WineTestSupport.h"

#include "framework/Dpi.h"
#include "framework/Gdi.h"
#include "framework/Handles.h"
#include "framework/WinApp.h"
#include "tray/controller/DormakDlg.h"
#include "tray/controller/PictureControlsDialog.h"
#include "tray/controller/QuickLaunchDialog.h"
#include "tray/resources/resource.h"
#include "tray/ui/ShapedPopup.h"
#include "tray/ui/SystemTray.h"
#include "tray/ui/TrayMenu.h"

// After the framework's windows: the DirectShow headers bring macros that clash with them.
#include "support/CaptureGraph.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

void SaveArtifact(const char* what, const Screenshot& shot) {
    EXPECT_TRUE(WritePng(
        ArtifactPath(std::string(what) + "-dpi" + std::to_string(SystemDpi()) + ".png"), shot));
}

// A bitmap resource's pixels as 0x00RRGGBB rows, top-down.
Screenshot ResourceBitmapPixels(UINT id) {
    UniqueGdiObject<HBITMAP> bitmap(::LoadBitmapA(AfxGetInstanceHandle(), MAKEINTRESOURCEA(id)));
    return BitmapPixels(bitmap.Get());
}

// The countdown as the controller shows it: the 200 x 150 pictures, each pixel a whole square
// of screen pixels, and the outline cut to the same size.
TEST(TrayDpiTest, TheCountdownPopupIsEnlargedByWholePixelsWithItsOutline) {
    const int factor = static_cast<int>(PixelArtFactorForDpi(SystemDpi()));
    CShapedPopup popup;
    popup.ShowAt("", RECT{0, 0, 200, 150}, IDB_POPUP_MASK, IDB_COUNT_5);
    ASSERT_NE(popup.m_hWnd, nullptr);
    RECT rect = {};
    ::GetWindowRect(popup.m_hWnd, &rect);
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.top, 0);
    // One pixel more than the pictures across and down, as at 96 dots per inch.
    EXPECT_EQ(rect.right - rect.left, 200 * factor + 1);
    EXPECT_EQ(rect.bottom - rect.top, 150 * factor + 1);
    EXPECT_TRUE(InWindowRegion(popup.m_hWnd, 200 * factor - 1, 150 * factor - 1));
    EXPECT_FALSE(InWindowRegion(popup.m_hWnd, 200 * factor, 10));

    for (UINT picture : {IDB_COUNT_5, IDB_COUNT_1}) {
        SCOPED_TRACE("picture " + std::to_string(picture));
        popup.ChangePicture(IDB_POPUP_MASK, picture);
        ::RedrawWindow(popup.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        ::ShowWindow(popup.m_hWnd, SW_SHOW);
        // The whole 201 x 151 rectangle (enlarged) from the second picture on.
        EXPECT_TRUE(InWindowRegion(popup.m_hWnd, 200 * factor, 150 * factor));
        const Screenshot expected = ResourceBitmapPixels(picture);
        ASSERT_EQ(expected.width, 200);
        const Screenshot shot = CaptureWindowOnScreen(popup.m_hWnd);
        ASSERT_GE(shot.width, 200 * factor);
        ASSERT_GE(shot.height, 150 * factor);
        int mismatches = 0;
        for (int y = 0; y < 150 * factor && mismatches < 5; ++y)
            for (int x = 0; x < 200 * factor && mismatches < 5; ++x)
                if (shot.At(x, y) != expected.At(x / factor, y / factor)) {
                    ADD_FAILURE() << "(" << x << ", " << y << ") shows " << std::hex
                                  << shot.At(x, y) << ", expected "
                                  << expected.At(x / factor, y / factor);
                    ++mismatches;
                }
        if (picture == IDB_COUNT_5)
            SaveArtifact("tray-countdown", shot);
    }
}

// A move to a denser screen: the window and its outline grow with its pictures, from the
// suggested corner. (Wine never sends it; the test does, as Windows would.)
TEST(TrayDpiTest, TheCountdownPopupFollowsAMoveToADenserScreen) {
    CShapedPopup popup;
    popup.ShowAt("", RECT{0, 0, 200, 150}, IDB_POPUP_MASK, IDB_COUNT_3);
    ASSERT_NE(popup.m_hWnd, nullptr);
    const UINT newDpi = SystemDpi() * 2;
    const int factor = static_cast<int>(PixelArtFactorForDpi(newDpi));
    RECT suggested = {40, 30, 440, 330};
    ::SendMessageA(popup.m_hWnd, WM_DPICHANGED, MAKEWPARAM(newDpi, newDpi),
                   reinterpret_cast<LPARAM>(&suggested));
    RECT rect = {};
    ::GetWindowRect(popup.m_hWnd, &rect);
    EXPECT_EQ(rect.left, 40);
    EXPECT_EQ(rect.top, 30);
    EXPECT_EQ(rect.right - rect.left, 200 * factor + 1);
    EXPECT_EQ(rect.bottom - rect.top, 150 * factor + 1);
    EXPECT_TRUE(InWindowRegion(popup.m_hWnd, 200 * factor, 150 * factor));
    EXPECT_EQ(popup.m_nPixelFactor, static_cast<UINT>(factor));
}

// Whether icon group `id` holds an image drawn at exactly `size` pixels.
bool IconGroupHasSize(UINT id, int size) {
    HINSTANCE instance = AfxGetInstanceHandle();
    HRSRC group = ::FindResourceA(instance, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(14));
    if (!group)
        return false;
    auto* directory = static_cast<BYTE*>(::LockResource(::LoadResource(instance, group)));
    const int imageId = ::LookupIconIdFromDirectoryEx(directory, TRUE, size, size, LR_DEFAULTCOLOR);
    HRSRC image = ::FindResourceA(instance, MAKEINTRESOURCEA(imageId), MAKEINTRESOURCEA(3));
    if (!image)
        return false;
    const auto* header =
        static_cast<const BITMAPINFOHEADER*>(::LockResource(::LoadResource(instance, image)));
    return header && header->biWidth == size;
}

// The notification area shows small icons: the controller hands it the image drawn for that
// size on this screen, not the large one for the shell to shrink.
TEST(TrayDpiTest, TheTrayIconIsTheImageDrawnForTheNotificationAreasSize) {
    const int small = ::GetSystemMetrics(SM_CXSMICON);
    for (bool present : {false, true}) {
        SCOPED_TRACE(present ? "present" : "absent");
        EXPECT_TRUE(IconGroupHasSize(present ? IDI_CAMERA_PRESENT : IDI_CAMERA_ABSENT, small));
        CDormakDlg controller(nullptr);
        controller.m_bTrayIconEnabled = 1;
        controller.m_bHidden = 1;
        controller.ShowTrayIcon(present);
        ASSERT_NE(controller.m_pTrayIcon, nullptr);
        EXPECT_EQ(IconWidth(controller.m_pTrayIcon->m_iconData.hIcon), small);
        controller.m_pTrayIcon->Uninstall();
    }
    EXPECT_TRUE(IconGroupHasSize(IDR_MAINFRAME, ::GetSystemMetrics(SM_CXICON)));
}

// The width and height a text needs in a control's font.
SIZE TextExtent(HWND control, const char* text) {
    const WindowDC dc(control);
    ScopedSelection font(dc.Get(),
                         reinterpret_cast<HGDIOBJ>(::SendMessageA(control, WM_GETFONT, 0, 0)));
    SIZE extent = {};
    ::GetTextExtentPoint32A(dc.Get(), text, static_cast<int>(std::strlen(text)), &extent);
    return extent;
}

RECT RectInDialog(HWND dialog, HWND child) {
    RECT rect;
    ::GetWindowRect(child, &rect);
    ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// Every control of a dialog lies inside it, and every text fits its control in the dialog's
// font (a check box's text beside its box); the number of controls.
int ExpectControlsInsideWithTheirTexts(HWND dialog) {
    RECT client;
    ::GetClientRect(dialog, &client);
    int controls = 0;
    for (HWND child = ::GetWindow(dialog, GW_CHILD); child;
         child = ::GetWindow(child, GW_HWNDNEXT), ++controls) {
        const RECT rect = RectInDialog(dialog, child);
        char text[128] = {};
        ::GetWindowTextA(child, text, sizeof text);
        SCOPED_TRACE(text);
        EXPECT_GE(rect.left, 0);
        EXPECT_GE(rect.top, 0);
        EXPECT_LE(rect.right, client.right);
        EXPECT_LE(rect.bottom, client.bottom);
        if (*text) {
            const SIZE extent = TextExtent(child, text);
            const LONG style = ::GetWindowLongA(child, GWL_STYLE);
            char className[32] = {};
            ::GetClassNameA(child, className, sizeof className);
            const bool checkBox =
                _stricmp(className, "Button") == 0 && (style & BS_TYPEMASK) == BS_AUTOCHECKBOX;
            const int box = checkBox ? ::GetSystemMetrics(SM_CXMENUCHECK) + 2 : 0;
            EXPECT_LE(extent.cx + box, rect.right - rect.left);
            EXPECT_LE(extent.cy, rect.bottom - rect.top);
        }
    }
    return controls;
}

// Every control of the quick launch dialog lies inside it, and every text fits its control in
// the dialog's font.
TEST(TrayDpiTest, TheQuickLaunchDialogsControlsLieInsideItAndTheirTextsFit) {
    bool examined = false;
    WindowScript answer("#32770", "Dialog", [&](HWND dialog) {
        examined = true;
        EXPECT_EQ(ExpectControlsInsideWithTheirTexts(dialog), 5);
        SaveArtifact("tray-quick-launch", CaptureWindowOnScreen(dialog));
        ::SendMessageA(::GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
    });
    CQuickLaunchDialog dialog(nullptr);
    dialog.DoModal();
    EXPECT_TRUE(examined);
}

// The picture controls of the simulated plain device: every row inside the dialog, no two
// controls overlapping, each text fitting; the name of every control a camera may offer fits
// the place for names.
TEST(TrayDpiTest, ThePictureControlsRowsLieInsideTheDialogAndTheirTextsFit) {
    ComApartment com;
    ASSERT_EQ(SimCam({"unregister"}), 0);
    ASSERT_EQ(SimCam({"register", "--no-control"}), 0);
    CComRef<IBaseFilter> camera = BindListedDevice(L"Video Device (simulated)");
    ASSERT_TRUE(camera.IsValid());
    bool examined = false;
    WindowScript answer("#32770", "Picture Controls", [&](HWND dialog) {
        examined = true;
        // Four rows of five controls (the trackbar has no text), and Close.
        EXPECT_EQ(ExpectControlsInsideWithTheirTexts(dialog), 4 * 5 + 1);
        std::vector<RECT> rects;
        for (HWND child = ::GetWindow(dialog, GW_CHILD); child;
             child = ::GetWindow(child, GW_HWNDNEXT))
            rects.push_back(RectInDialog(dialog, child));
        for (size_t i = 0; i < rects.size(); ++i)
            for (size_t j = i + 1; j < rects.size(); ++j) {
                RECT overlap;
                EXPECT_FALSE(::IntersectRect(&overlap, &rects[i], &rects[j])) << i << " " << j;
            }
        HWND name = ::GetDlgItem(dialog, CPictureControlsDialog::NameId(0));
        const RECT nameRect = RectInDialog(dialog, name);
        for (const PictureControlEntry& entry : g_pictureControls)
            EXPECT_LE(TextExtent(name, EnglishLanguageText(entry.key)).cx,
                      nameRect.right - nameRect.left)
                << entry.key;
        // The controls made at run time paint as Wine's expose events come in.
        PumpMessagesUntil(500, [] { return false; });
        SaveArtifact("tray-picture-controls", CaptureWindowOnScreen(dialog));
        ::SendMessageA(::GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
    });
    {
        CPictureControlsDialog dialog(camera.Get(), nullptr);
        dialog.DoModal();
    }
    EXPECT_TRUE(examined);
    camera.Reset();
    SimCam({"unregister"});
}

class AnyCamera : public CameraAnswers {
public:
    int GetProperty(int id, uint32_t payload[4]) override {
        payload[0] = id == 1 ? 1u : 640u * 480u;
        return 0;
    }
};

// What one open item of a menu showed: its text ("-" for a separator, a submenu's text after
// "> "), whether it is the default item, its rectangle and the room its text needs.
struct OpenItem {
    std::string text;
    bool isDefault;
    RECT rect;
    SIZE needed;
};

std::vector<OpenItem> g_openItems;
HMENU g_trackedMenu = nullptr;

void CALLBACK ReadOpenMenu(HWND owner, UINT, UINT_PTR timer, DWORD) {
    ::KillTimer(owner, timer);
    NONCLIENTMETRICSA metrics = {};
    metrics.cbSize = sizeof metrics;
    ::SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    UniqueGdiObject<HFONT> font(::CreateFontIndirectA(&metrics.lfMenuFont));
    // The default item is drawn in bold: its text needs the room of the bold font.
    LOGFONTA boldMenuFont = metrics.lfMenuFont;
    boldMenuFont.lfWeight = FW_BOLD;
    UniqueGdiObject<HFONT> bold(::CreateFontIndirectA(&boldMenuFont));
    const WindowDC screen(nullptr);
    for (int i = 0; i < ::GetMenuItemCount(g_trackedMenu); ++i) {
        const UINT position = static_cast<UINT>(i);
        MENUITEMINFOA info = {};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_SUBMENU;
        ::GetMenuItemInfoA(g_trackedMenu, position, TRUE, &info);
        RECT rect = {};
        ::GetMenuItemRect(owner, g_trackedMenu, position, &rect);
        if (info.fType & MFT_SEPARATOR) {
            g_openItems.push_back({"-", false, rect, {0, 0}});
            continue;
        }
        char text[128] = {};
        ::GetMenuStringA(g_trackedMenu, position, text, sizeof text, MF_BYPOSITION);
        const bool isDefault = (info.fState & MFS_DEFAULT) != 0;
        ScopedSelection selected(screen.Get(), isDefault ? bold.Get() : font.Get());
        RECT needed = {0, 0, 0, 0};
        ::DrawTextA(screen.Get(), text, -1, &needed, DT_CALCRECT | DT_SINGLELINE);
        const std::string shown = info.hSubMenu ? std::string("> ") + text : std::string(text);
        g_openItems.push_back({shown, isDefault, rect, {needed.right, needed.bottom}});
    }
    ::EndMenu();
}

// The tray menu as the user opens it: the items that the program puts in it, in its order and
// with the language file's texts, the title in bold, each tall and wide enough for its text
// in the menu font of this screen.
TEST(TrayDpiTest, TheTrayMenusItemsHoldTheirTexts) {
    ASSERT_TRUE(InstallEnglishLanguageFile());
    char path[LANGUAGE_PATH_BUFFER] = {};
    SystemLanguagePath(path);
    AnyCamera camera;
    TrayMenuState state;
    state.menuId = IDR_TRAYMENU_PRESENT;
    state.present = true;
    int allEffects = -1;
    HMENU menu = BuildTrayMenu(state, camera, path, allEffects);
    ASSERT_NE(menu, nullptr);
    HWND owner = ::CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr,
                                   nullptr);
    g_openItems.clear();
    g_trackedMenu = menu;
    ::SetForegroundWindow(owner);
    ::SetTimer(owner, 1, 300, ReadOpenMenu);
    ::TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_RIGHTBUTTON, 200, 200, 0, owner, nullptr);
    ::DestroyMenu(menu);
    ::DestroyWindow(owner);
    ::DeleteFileA(LanguageFilePath().c_str());

    std::vector<std::string> shown;
    for (const OpenItem& item : g_openItems)
        shown.push_back(item.text);
    const std::vector<std::string> expected = {
        "KORVID Tray", "-", "Video Capture Filter...", "> Effects and Frames",
        "> Snapshot",  "-", "Quick Launch Setting...", "-",
        "Exit"};
    ASSERT_EQ(shown, expected);
    for (size_t i = 0; i < g_openItems.size(); ++i) {
        const OpenItem& item = g_openItems[i];
        SCOPED_TRACE(item.text);
        EXPECT_EQ(item.isDefault, i == 0);
        if (i > 0) {
            EXPECT_GE(item.rect.top, g_openItems[i - 1].rect.bottom);
        }
        EXPECT_GE(item.rect.right - item.rect.left, item.needed.cx);
        EXPECT_GE(item.rect.bottom - item.rect.top, item.needed.cy);
    }
}

} // namespace
