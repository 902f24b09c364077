// The habits of other picture viewers: zoom and scroll by keys and the wheel, the zoom level
// shown for a moment (the ends of the steps said), a file dropped on the window, and
// the picture copied to the clipboard.
#include "ViewerFixture.h"

#include "framework/Dpi.h"
#include "framework/ScrollViewGeometry.h"
#include "support/TestFiles.h"
#include "viewer/resources/resource.h"

#include <commctrl.h>
#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using ViewerHabitsTest = ViewerTest;
// Run again at 144 and 192 dots per inch.
using ViewerDpiHabitsTest = ViewerTest;

POINT ScrollBarPositions(HWND view) {
    SCROLLINFO info = {};
    info.cbSize = sizeof info;
    info.fMask = SIF_POS;
    POINT position = {};
    ::GetScrollInfo(view, SB_HORZ, &info);
    position.x = info.nPos;
    ::GetScrollInfo(view, SB_VERT, &info);
    position.y = info.nPos;
    return position;
}

struct KeyCase {
    std::vector<WORD> modifiers;
    WORD key;
    ZoomState zoom; // after the key
};

TEST_F(ViewerDpiHabitsTest, PlusMinusAndTheActualSizeKeysZoomAsTheToolbarButtons) {
    StartWith(ExactSnapshot(1200, 900, PatternPixel));
    const KeyCase cases[] = {{{}, VK_ADD, {ZOOM_MAGNIFY, 2}},
                             {{}, VK_OEM_PLUS, {ZOOM_MAGNIFY, 3}},
                             {{VK_SHIFT}, VK_OEM_PLUS, {ZOOM_MAGNIFY, 4}}, // "+" above "="
                             {{}, VK_SUBTRACT, {ZOOM_MAGNIFY, 3}},
                             {{}, VK_OEM_MINUS, {ZOOM_MAGNIFY, 2}},
                             {{}, VK_MULTIPLY, ZOOM_ACTUAL},
                             {{}, VK_SUBTRACT, {ZOOM_REDUCE, 2}},
                             {{}, VK_ADD, {ZOOM_REDUCE, 1}},
                             {{}, VK_MULTIPLY, {ZOOM_REDUCE, 1}}, // as View Actual: no change
                             {{}, VK_ADD, {ZOOM_MAGNIFY, 2}},
                             {{VK_CONTROL}, '0', ZOOM_ACTUAL},
                             {{}, VK_OEM_MINUS, {ZOOM_REDUCE, 2}},
                             {{VK_CONTROL}, VK_NUMPAD0, ZOOM_ACTUAL},
                             {{}, '0', ZOOM_ACTUAL}}; // without Ctrl: nothing
    View()->ScrollToPosition({90, 70});
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.key);
        const ZoomState before = View()->GetZoom();
        const POINT scroll = View()->GetScrollPosition();
        const ViewPoint anchor = View()->ViewToPicture({scroll.x, scroll.y});
        PressKeys(c.modifiers, c.key);
        EXPECT_EQ(View()->GetZoom(), c.zoom);
        if (View()->GetZoom() == before)
            continue;
        // As the buttons' commands: the picture point at the top-left corner kept there, as
        // far as the new range allows, and the range the picture's.
        const ViewPoint wanted = View()->ClampScrollPosition(View()->PictureToView(anchor));
        const RECT picture = View()->GetPictureRect();
        EXPECT_EQ(View()->GetTotalSize().cx, picture.right);
        EXPECT_EQ(View()->GetTotalSize().cy, picture.bottom);
        EXPECT_EQ(View()->GetScrollPosition().x, wanted.x);
        EXPECT_EQ(View()->GetScrollPosition().y, wanted.y);
    }
    // The caption never tells the zoom.
    EXPECT_EQ(Frame()->GetWindowText(), "snap.dat - PHOVU");
}

struct ScrollKeyCase {
    std::vector<WORD> modifiers;
    WORD key;
    // The position after the key from the one before, by the scroll bars' own rules.
    std::function<POINT(POINT, SIZE line, SIZE page, POINT end)> moved;
};

TEST_F(ViewerDpiHabitsTest, ArrowsPagesHomeAndEndScrollAsTheScrollBarsDo) {
    StartWith(ExactSnapshot(3000, 2500, PatternPixel));
    const HWND view = View()->m_hWnd;
    RECT client;
    ::GetClientRect(view, &client);
    const SIZE total = View()->GetTotalSize();
    const POINT end = {total.cx - client.right, total.cy - client.bottom};
    ASSERT_GT(end.x, 0);
    ASSERT_GT(end.y, 0);
    const auto clamp = [end](POINT p) {
        return POINT{std::max<LONG>(0, std::min(p.x, end.x)),
                     std::max<LONG>(0, std::min(p.y, end.y))};
    };
    const ScrollKeyCase cases[] = {
        {{},
         VK_DOWN,
         [&](POINT p, SIZE l, SIZE, POINT) {
             return clamp({p.x, p.y + l.cy});
         }},
        {{},
         VK_DOWN,
         [&](POINT p, SIZE l, SIZE, POINT) {
             return clamp({p.x, p.y + l.cy});
         }},
        {{},
         VK_RIGHT,
         [&](POINT p, SIZE l, SIZE, POINT) {
             return clamp({p.x + l.cx, p.y});
         }},
        {{},
         VK_NEXT,
         [&](POINT p, SIZE, SIZE g, POINT) {
             return clamp({p.x, p.y + g.cy});
         }},
        {{},
         VK_UP,
         [&](POINT p, SIZE l, SIZE, POINT) {
             return clamp({p.x, p.y - l.cy});
         }},
        {{},
         VK_PRIOR,
         [&](POINT p, SIZE, SIZE g, POINT) {
             return clamp({p.x, p.y - g.cy});
         }},
        {{},
         VK_LEFT,
         [&](POINT p, SIZE l, SIZE, POINT) {
             return clamp({p.x - l.cx, p.y});
         }},
        {{},
         VK_LEFT,
         [&](POINT p, SIZE l, SIZE, POINT) {
             return clamp({p.x - l.cx, p.y});
         }},
        {{},
         VK_RIGHT,
         [&](POINT p, SIZE l, SIZE, POINT) {
             return clamp({p.x + l.cx, p.y});
         }},
        {{},
         VK_END,
         [](POINT p, SIZE, SIZE, POINT e) {
             return POINT{p.x, e.y};
         }},
        {{},
         VK_HOME,
         [](POINT p, SIZE, SIZE, POINT) {
             return POINT{p.x, 0};
         }},
        {{VK_CONTROL}, VK_END, [](POINT, SIZE, SIZE, POINT e) { return e; }},
        {{VK_CONTROL},
         VK_HOME,
         [](POINT, SIZE, SIZE, POINT) {
             return POINT{0, 0};
         }},
        {{}, VK_UP, [](POINT, SIZE, SIZE, POINT) {
             return POINT{0, 0};
         }}};
    for (const ScrollKeyCase& c : cases) {
        SCOPED_TRACE(c.key);
        const POINT expected =
            c.moved(View()->GetScrollPosition(), View()->GetLineSize(), View()->GetPageSize(), end);
        PressKeys(c.modifiers, c.key);
        EXPECT_EQ(View()->GetScrollPosition().x, expected.x);
        EXPECT_EQ(View()->GetScrollPosition().y, expected.y);
        const POINT bars = ScrollBarPositions(view);
        EXPECT_EQ(bars.x, expected.x);
        EXPECT_EQ(bars.y, expected.y);
    }
    EXPECT_EQ(View()->GetZoom(), ZOOM_ACTUAL);
}

// The wheel as the system sends it: to the view with the focus, the keys held in the low word
// and the mouse on the screen in lParam.
void Wheel(HWND view, UINT message, int delta, WORD keys, POINT client = {0, 0}) {
    POINT screen = client;
    ::ClientToScreen(view, &screen);
    ::SendMessageA(view, message, MAKEWPARAM(keys, static_cast<WORD>(static_cast<short>(delta))),
                   MAKELPARAM(screen.x, screen.y));
}

TEST_F(ViewerHabitsTest, CtrlWheelZoomsAStepAroundThePictureUnderTheMouse) {
    StartWith(ExactSnapshot(1200, 900, PatternPixel));
    const HWND view = View()->m_hWnd;
    View()->ScrollToPosition({100, 80});
    const POINT mouse = {200, 150};
    ASSERT_EQ(View()->ClientToPicture(mouse), (ViewPoint{300, 230}));
    Wheel(view, WM_MOUSEWHEEL, WHEEL_DELTA, MK_CONTROL, mouse);
    Pump();
    EXPECT_EQ(View()->GetZoom(), (ZoomState{ZOOM_MAGNIFY, 2}));
    // The same picture point under the mouse: scrolled to (600 - 200, 460 - 150).
    EXPECT_EQ(View()->GetScrollPosition().x, 400);
    EXPECT_EQ(View()->GetScrollPosition().y, 310);
    EXPECT_EQ(View()->ClientToPicture(mouse), (ViewPoint{300, 230}));
    EXPECT_EQ(ScrollBarPositions(view).x, 400);
    // Thirds of a notch: the third one makes the step.
    Wheel(view, WM_MOUSEWHEEL, 40, MK_CONTROL, mouse);
    Wheel(view, WM_MOUSEWHEEL, 40, MK_CONTROL, mouse);
    EXPECT_EQ(View()->GetZoom(), (ZoomState{ZOOM_MAGNIFY, 2}));
    Wheel(view, WM_MOUSEWHEEL, 40, MK_CONTROL, mouse);
    EXPECT_EQ(View()->GetZoom(), (ZoomState{ZOOM_MAGNIFY, 3}));
    EXPECT_EQ(View()->ClientToPicture(mouse), (ViewPoint{300, 230}));
    // Toward the user: out, through the steps of the buttons, to 10 % and no further.
    const ZoomState outward[] = {{ZOOM_MAGNIFY, 2}, ZOOM_ACTUAL,       {ZOOM_REDUCE, 2},
                                 {ZOOM_REDUCE, 3},  {ZOOM_REDUCE, 4},  {ZOOM_REDUCE, 5},
                                 {ZOOM_REDUCE, 6},  {ZOOM_REDUCE, 7},  {ZOOM_REDUCE, 8},
                                 {ZOOM_REDUCE, 9},  {ZOOM_REDUCE, 10}, {ZOOM_REDUCE, 10}};
    for (const ZoomState& zoom : outward) {
        Wheel(view, WM_MOUSEWHEEL, -WHEEL_DELTA, MK_CONTROL, mouse);
        EXPECT_EQ(View()->GetZoom(), zoom);
        const RECT picture = View()->GetPictureRect();
        EXPECT_EQ(View()->GetTotalSize().cx, picture.right);
    }
    // Two notches at once are two steps; at 1000 % the wheel stays there.
    Wheel(view, WM_MOUSEWHEEL, 2 * WHEEL_DELTA, MK_CONTROL, mouse);
    EXPECT_EQ(View()->GetZoom(), (ZoomState{ZOOM_REDUCE, 8}));
    for (int i = 0; i < 20; ++i)
        Wheel(view, WM_MOUSEWHEEL, WHEEL_DELTA, MK_CONTROL, mouse);
    EXPECT_EQ(View()->GetZoom(), (ZoomState{ZOOM_MAGNIFY, 10}));
    Pump();
    EXPECT_EQ(Frame()->GetWindowText(), "snap.dat - PHOVU");
}

// Units of one notch on the axis: the lines (or characters) the system scrolls per notch, no
// more than a page.
LONG NotchUnits(bool horizontal, SIZE line, SIZE page) {
    UINT lines = 3;
    ::SystemParametersInfoA(horizontal ? SPI_GETWHEELSCROLLCHARS : SPI_GETWHEELSCROLLLINES, 0,
                            &lines, 0);
    return -WheelScrollDistance(WHEEL_DELTA, lines, !horizontal && lines == WHEEL_PAGESCROLL,
                                horizontal ? line.cx : line.cy, horizontal ? page.cx : page.cy);
}

struct WheelCase {
    const char* name;
    UINT message;
    WORD keys;
    std::vector<int> deltas;
    int notches;     // what they come to, in whole notches along the axis (+: toward the end)
    bool horizontal; // the axis they scroll
};

TEST_F(ViewerHabitsTest, TheWheelScrollsDownShiftAndTheTiltAcrossAndPartsOfANotchAddUp) {
    StartWith(ExactSnapshot(3000, 2500, PatternPixel));
    const HWND view = View()->m_hWnd;
    const WheelCase cases[] = {
        {"wheel toward the user", WM_MOUSEWHEEL, 0, {-WHEEL_DELTA}, 1, false},
        {"thirds of a notch", WM_MOUSEWHEEL, 0, {-40, -40, -40}, 1, false},
        {"a tenth at a time", WM_MOUSEWHEEL, 0, std::vector<int>(10, -12), 1, false},
        {"wheel away", WM_MOUSEWHEEL, 0, {WHEEL_DELTA}, -1, false},
        {"Shift and the wheel toward the user", WM_MOUSEWHEEL, MK_SHIFT, {-WHEEL_DELTA}, 1, true},
        {"Shift and thirds", WM_MOUSEWHEEL, MK_SHIFT, {-40, -40, -40, -40, -40, -40}, 2, true},
        {"Shift and the wheel away", WM_MOUSEWHEEL, MK_SHIFT, {WHEEL_DELTA}, -1, true},
        {"tilt to the right", WM_MOUSEHWHEEL, 0, {WHEEL_DELTA}, 1, true},
        {"tilt in quarters", WM_MOUSEHWHEEL, 0, {30, 30, 30, 30}, 1, true},
        {"tilt to the left", WM_MOUSEHWHEEL, 0, {-WHEEL_DELTA}, -1, true}};
    View()->ScrollToPosition({500, 500});
    for (const WheelCase& c : cases) {
        SCOPED_TRACE(c.name);
        const POINT before = View()->GetScrollPosition();
        const LONG notch = NotchUnits(c.horizontal, View()->GetLineSize(), View()->GetPageSize());
        ASSERT_GT(notch, 1);
        for (int delta : c.deltas)
            Wheel(view, c.message, delta, c.keys);
        Pump();
        const POINT after = View()->GetScrollPosition();
        EXPECT_EQ(after.x - before.x, c.horizontal ? c.notches * notch : 0);
        EXPECT_EQ(after.y - before.y, c.horizontal ? 0 : c.notches * notch);
        EXPECT_EQ(ScrollBarPositions(view).x, after.x);
        EXPECT_EQ(ScrollBarPositions(view).y, after.y);
        EXPECT_EQ(View()->GetZoom(), ZOOM_ACTUAL);
    }
}

bool ButtonEnabled(CMainFrame* frame, UINT id) {
    return ::SendMessageA(frame->m_wndToolBar.m_hWnd, TB_ISBUTTONENABLED, id, 0) != 0;
}

// The View menu's item state as the user sees it when the menu opens.
bool MenuItemEnabled(CMainFrame* frame, int popupIndex, UINT id) {
    HMENU popup = ::GetSubMenu(::GetMenu(frame->m_hWnd), popupIndex);
    ::SendMessageA(frame->m_hWnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), popupIndex);
    return !(::GetMenuState(popup, id, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED));
}

// At the ends of the steps the zoom buttons stay enabled, as every command of the viewer is,
// and do nothing more; the label says the end is reached.
TEST_F(ViewerDpiHabitsTest, AtTheEndsOfTheStepsTheButtonsStayAndTheLabelSaysSo) {
    StartWith(ExactSnapshot(320, 240, PatternPixel));
    for (int i = 0; i < 10; ++i)
        Command(ID_ZOOM_IN);
    ASSERT_EQ(View()->GetZoom(), (ZoomState{ZOOM_MAGNIFY, 10}));
    EXPECT_TRUE(ButtonEnabled(Frame(), ID_ZOOM_IN));
    EXPECT_TRUE(MenuItemEnabled(Frame(), 2, ID_ZOOM_IN));
    EXPECT_EQ(View()->GetZoomLabel().Text(), "1000% (largest)");
    Command(ID_VIEW_ACTUAL);
    for (int i = 0; i < 9; ++i)
        PressKeys({}, VK_SUBTRACT);
    ASSERT_EQ(View()->GetZoom(), (ZoomState{ZOOM_REDUCE, 10}));
    EXPECT_TRUE(ButtonEnabled(Frame(), ID_ZOOM_OUT));
    EXPECT_TRUE(MenuItemEnabled(Frame(), 2, ID_ZOOM_OUT));
    EXPECT_EQ(View()->GetZoomLabel().Text(), "10% (smallest)");
    PressKeys({}, VK_SUBTRACT);
    EXPECT_EQ(View()->GetZoom(), (ZoomState{ZOOM_REDUCE, 10}));
}

RECT ScreenRectOf(HWND window) {
    RECT rect;
    ::GetWindowRect(window, &rect);
    return rect;
}

RECT ClientOnScreen(HWND window) {
    RECT rect;
    ::GetClientRect(window, &rect);
    ::MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

TEST_F(ViewerDpiHabitsTest, TheZoomLevelShowsForAMomentInTheViewsCornerAndGoesWithoutATrace) {
    StartWith(ExactSnapshot(400, 300, PatternPixel));
    const CZoomLabel& label = View()->GetZoomLabel();
    // Neither the start-up nor a turn is a zoom command.
    EXPECT_FALSE(label.IsShowing());
    Command(ID_ROTATE_90);
    EXPECT_FALSE(label.IsShowing());
    Command(ID_ROTATE_CANCEL);

    const RECT clientBefore = ClientOnScreen(View()->m_hWnd);
    const Screenshot before = CaptureScreenRect(clientBefore);
    PressKeys({}, VK_ADD);
    ASSERT_TRUE(label.IsShowing());
    EXPECT_EQ(label.Text(), "200%");
    EXPECT_EQ(Frame()->GetWindowText(), "snap.dat - PHOVU");
    // Inside the view's client area, in its bottom-left corner, and drawn on the screen in the
    // tooltip's colour.
    const RECT where = ScreenRectOf(label.m_hWnd);
    const RECT client = ClientOnScreen(View()->m_hWnd);
    EXPECT_GE(where.left, client.left);
    EXPECT_LT(where.left - client.left, ScaleForDpi(20, SystemDpi()));
    EXPECT_LE(where.bottom, client.bottom);
    EXPECT_LT(client.bottom - where.bottom, ScaleForDpi(20, SystemDpi()));
    EXPECT_GT(where.right - where.left, ScaleForDpi(20, SystemDpi()));
    const Screenshot shown = CaptureScreenRect(where);
    const uint32_t labelColour = ScreenColour(::GetSysColor(COLOR_INFOBK));
    EXPECT_GT(std::count(shown.pixels.begin(), shown.pixels.end(), labelColour),
              static_cast<long>(shown.pixels.size() / 3));
    // The view's own pixels are the picture's meanwhile.
    const Screenshot viewWhileShown = CaptureClient(View()->m_hWnd);
    EXPECT_EQ(viewWhileShown.At(0, 0), ScreenColour(PatternPixel(0, 0)));

    // Another command starts the second again, with the new level.
    Pump(600);
    Command(ID_ZOOM_OUT);
    EXPECT_EQ(label.Text(), "100%");
    Pump(600);
    EXPECT_TRUE(label.IsShowing());
    Pump(700);
    EXPECT_FALSE(label.IsShowing());
    Pump(100);
    // Gone: the screen shows what it showed before the zoom, the picture at 100 %.
    const RECT clientAfter = ClientOnScreen(View()->m_hWnd);
    ASSERT_TRUE(::EqualRect(&clientBefore, &clientAfter));
    const Screenshot after = CaptureScreenRect(clientBefore);
    ASSERT_EQ(after.pixels.size(), before.pixels.size());
    EXPECT_TRUE(after.pixels == before.pixels);
    EXPECT_TRUE(CaptureClient(View()->m_hWnd).pixels == before.pixels);
    // A new picture, at 100 %, takes away the level of the zoom before it.
    Command(ID_ZOOM_IN);
    EXPECT_TRUE(label.IsShowing());
    Command(ID_ROTATE_90);
    EXPECT_FALSE(label.IsShowing());
}

// The shell's drop message as the system makes it: a DROPFILES block in movable global memory
// with the paths one after another (ANSI or UTF-16), the list ended by an empty one. Made in this
// process, which is the viewer's here: a drop handle belongs to the process it is given to.
HDROP DropOf(const std::vector<std::string>& paths, bool wide) {
    std::wstring list;
    for (const std::string& path : paths)
        list += WideFromAnsi(path.c_str()) + L'\0';
    list += L'\0';
    std::string ansiList;
    for (const std::string& path : paths)
        ansiList += path + '\0';
    ansiList += '\0';
    const size_t bytes = wide ? list.size() * sizeof(wchar_t) : ansiList.size();
    HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + bytes);
    auto* drop = static_cast<DROPFILES*>(::GlobalLock(memory));
    drop->pFiles = sizeof(DROPFILES);
    drop->pt = {40, 40};
    drop->fNC = FALSE;
    drop->fWide = wide;
    std::memcpy(reinterpret_cast<char*>(drop) + sizeof(DROPFILES),
                wide ? static_cast<const void*>(list.data()) : ansiList.data(), bytes);
    ::GlobalUnlock(memory);
    return static_cast<HDROP>(memory);
}

TEST_F(ViewerHabitsTest, AFileDroppedOnTheWindowOpensAsTheOpenCommandOpensItTheFirstOfSeveral) {
    StartWith(ExactSnapshot(12, 10, PatternPixel));
    EXPECT_TRUE(::GetWindowLongA(Frame()->m_hWnd, GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
    const std::string first = WindowsDirectory() + "\\first.dat";
    const std::string second = WindowsDirectory() + "\\second.dat";
    ASSERT_TRUE(WriteBytes(first, ExactSnapshot(33, 22, PatternPixel)));
    ASSERT_TRUE(WriteBytes(second, ExactSnapshot(50, 40, PatternPixel)));
    Command(ID_ZOOM_IN);
    // In UTF-16, as the desktop's shell drops them.
    ::PostMessageA(Frame()->m_hWnd, WM_DROPFILES,
                   reinterpret_cast<WPARAM>(DropOf({first, second}, true)), 0);
    Pump();
    EXPECT_EQ(Doc()->GetImageWidth(), 33);
    EXPECT_EQ(Doc()->GetImageHeight(), 22);
    EXPECT_EQ(Frame()->GetWindowText(), "first.dat - PHOVU");
    // As any new picture: the frame fitted, the zoom back at 100 %, the reference copy kept.
    EXPECT_EQ(FrameSize().cx, SmallestFrameWidth());
    EXPECT_EQ(View()->GetZoom(), ZOOM_ACTUAL);
    Command(ID_ROTATE_90);
    Command(ID_ROTATE_CANCEL);
    EXPECT_EQ(Doc()->GetImagePixel(21, 32), PatternPixel(32, 21));
    ::DeleteFileA(first.c_str());
    ::DeleteFileA(second.c_str());
}

TEST_F(ViewerHabitsTest, AnUndecodableFileDroppedIsReportedAsTheOpenRoadDoesAndThePictureStays) {
    StartWith(ExactSnapshot(12, 10, PatternPixel));
    const std::string broken = WindowsDirectory() + "\\broken.bmp";
    std::vector<uint8_t> bytes = {'B', 'M'};
    for (int i = 0; i < 300; ++i)
        bytes.push_back(static_cast<uint8_t>(i * 37 + 11));
    ASSERT_TRUE(WriteBytes(broken, bytes));
    std::vector<ModalSeen> opened;
    {
        ModalWatcher watcher;
        m_app->OpenDocumentFile(broken.c_str());
        Pump(300);
        opened = watcher.Seen();
    }
    ASSERT_EQ(opened.size(), 1u);
    ModalWatcher watcher;
    ::PostMessageA(Frame()->m_hWnd, WM_DROPFILES, reinterpret_cast<WPARAM>(DropOf({broken}, false)),
                   0);
    Pump(300);
    ASSERT_EQ(watcher.Seen().size(), 1u);
    EXPECT_EQ(watcher.Seen()[0].caption, opened[0].caption);
    EXPECT_EQ(watcher.Seen()[0].texts, opened[0].texts);
    EXPECT_EQ(watcher.Seen()[0].texts.back(), CannotOpenText(broken, IDS_PICTURE_DAMAGED));
    EXPECT_EQ(Doc()->GetImageWidth(), 12);
    EXPECT_EQ(Doc()->GetImagePixel(9, 11), PatternPixel(11, 9));
    EXPECT_EQ(Frame()->GetWindowText(), "snap.dat - PHOVU");
    ::DeleteFileA(broken.c_str());
}

struct CopyCase {
    const char* name;
    std::vector<UINT> commands;
    std::vector<WORD> modifiers;
    WORD key;
    // The picture as shown: its size and the loaded picture's pixel at each of its points.
    int width, height;
    std::function<uint32_t(int x, int y)> pixel;
};

TEST_F(ViewerHabitsTest, CopyPutsThePictureAsShownOnTheClipboardAtActualSize) {
    constexpr int W = 67, H = 41; // rows of 201 bytes: padded to 204
    StartWith(ExactSnapshot(W, H, PatternPixel));
    const CopyCase cases[] = {
        {"as loaded", {}, {VK_CONTROL, VK_SHIFT}, 'C', W, H,
         [](int x, int y) { return PatternPixel(x, y); }},
        {"zoomed in, by the view's menu",
         {ID_ZOOM_IN, ID_ZOOM_IN},
         {},
         0,
         W,
         H,
         [](int x, int y) { return PatternPixel(x, y); }},
        // A quarter turn anticlockwise: row i, column j shows the loaded (W - 1 - i, j).
        {"turned",
         {ID_ROTATE_90},
         {VK_CONTROL, VK_SHIFT},
         'C',
         H,
         W,
         [](int x, int y) { return PatternPixel(W - 1 - y, x); }},
        {"turned and mirrored",
         {ID_ROTATE_90, ID_IMAGE_MIRROR, ID_ZOOM_OUT},
         {VK_CONTROL, VK_SHIFT},
         'C',
         H,
         W,
         [](int x, int y) { return PatternPixel(W - 1 - y, H - 1 - x); }},
        {"flipped", {ID_ROTATE_CANCEL, ID_IMAGE_FLIP}, {VK_CONTROL, VK_SHIFT}, 'C', W, H,
         [](int x, int y) {
             return PatternPixel(x, H - 1 - y);
         }}};
    for (const CopyCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (UINT id : c.commands)
            Command(id);
        // Ctrl+C alone stays an edit key that does nothing.
        ASSERT_TRUE(EmptyTheClipboard());
        PressKeys({VK_CONTROL}, 'C');
        PressKeys({VK_CONTROL}, VK_INSERT);
        EXPECT_EQ(ClipboardDibPixels().width, 0);
        if (c.key)
            PressKeys(c.modifiers, c.key);
        else
            Command(ID_PICTURE_COPY);
        ClipboardDibLayout layout;
        const Screenshot copied = ClipboardDibPixels(&layout);
        ASSERT_EQ(copied.width, c.width);
        ASSERT_EQ(copied.height, c.height);
        EXPECT_EQ(layout.bitsPerPixel, 24);
        EXPECT_TRUE(layout.bottomUp);
        int mismatches = 0;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                if (copied.At(x, y) != ScreenColour(c.pixel(x, y)) && mismatches++ < 3)
                    ADD_FAILURE() << "(" << x << ", " << y << ")";
        EXPECT_EQ(mismatches, 0);
    }
}

// The view's menu as it was shown, and whether its item is to be chosen.
struct ShownViewMenu {
    std::string text;
    bool greyed = false;
    bool seen = false;
};
ShownViewMenu g_shownViewMenu;
bool g_chooseFromViewMenu = false;

void CALLBACK ReadViewMenu(HWND, UINT, UINT_PTR id, DWORD) {
    const HWND menuWindow = ::FindWindowA("#32768", nullptr);
    if (!menuWindow || !::IsWindowVisible(menuWindow))
        return;
    ::KillTimer(nullptr, id);
    const HMENU menu = reinterpret_cast<HMENU>(::SendMessageA(menuWindow, MN_GETHMENU, 0, 0));
    char text[64] = {};
    ::GetMenuStringA(menu, 0, text, sizeof text, MF_BYPOSITION);
    g_shownViewMenu.text = text;
    g_shownViewMenu.greyed = (::GetMenuState(menu, 0, MF_BYPOSITION) & MF_GRAYED) != 0;
    g_shownViewMenu.seen = true;
    if (g_chooseFromViewMenu) {
        // The keyboard, as a user would: down to the item, then Enter.
        ::PostMessageA(menuWindow, WM_KEYDOWN, VK_DOWN, 0);
        ::PostMessageA(menuWindow, WM_KEYDOWN, VK_RETURN, 0);
    } else {
        ::EndMenu();
    }
}

// The view's own menu, from a right click: Copy, greyed without a picture; chosen, it copies.
// The menus of the frame are as they always were.
TEST_F(ViewerHabitsTest, CopyIsInTheViewsMenuAndGreyedWithoutAPicture) {
    ::SetEnvironmentVariableA("windir", nullptr);
    ASSERT_TRUE(Start());
    HMENU file = ::GetSubMenu(::GetMenu(Frame()->m_hWnd), 0);
    EXPECT_EQ(::GetMenuState(file, ID_PICTURE_COPY, MF_BYCOMMAND), static_cast<UINT>(-1));
    const auto rightClick = [this] {
        g_shownViewMenu = ShownViewMenu();
        const UINT_PTR timer = ::SetTimer(nullptr, 0, 100, ReadViewMenu);
        POINT point = {20, 20};
        ::ClientToScreen(View()->m_hWnd, &point);
        View()->SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(View()->m_hWnd),
                            MAKELPARAM(point.x, point.y));
        ::KillTimer(nullptr, timer);
    };
    ASSERT_TRUE(EmptyTheClipboard());
    g_chooseFromViewMenu = true;
    rightClick();
    EXPECT_TRUE(g_shownViewMenu.seen);
    EXPECT_EQ(g_shownViewMenu.text, "&Copy\tCtrl+Shift+C");
    EXPECT_TRUE(g_shownViewMenu.greyed);
    EXPECT_EQ(ClipboardDibPixels().width, 0);
    // With a picture it is enabled, and choosing it copies the picture.
    const std::string picture = WindowsDirectory() + "\\picture.dat";
    ASSERT_TRUE(WriteBytes(picture, ExactSnapshot(5, 4, PatternPixel)));
    m_app->OpenDocumentFile(picture.c_str());
    Pump();
    rightClick();
    EXPECT_TRUE(g_shownViewMenu.seen);
    EXPECT_FALSE(g_shownViewMenu.greyed);
    const Screenshot copied = ClipboardDibPixels();
    ASSERT_EQ(copied.width, 5);
    EXPECT_EQ(copied.At(4, 3), ScreenColour(PatternPixel(4, 3)));
    ::DeleteFileA(picture.c_str());
}

} // namespace
