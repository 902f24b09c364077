// The main frame: its size for each picture, menu, toolbar with tooltips and docking, and
// the keys that do nothing.
#include "ViewerFixture.h"

#include "framework/Handles.h"
#include "viewer/resources/resource.h"

#include <commctrl.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using MainFrameTest = ViewerTest;

// A picture size and the outer frame size expected for it before the toolbar's width is
// considered. The frame sizes are LONG like RECT's members, so that std::max can take them
// together with the measured toolbar width.
struct FitCase {
    uint16_t width, height;
    LONG frameWidth, frameHeight;
};

// The table's width, or the whole toolbar's where the picture is narrower.
TEST_F(MainFrameTest, FitToPictureKeepsTheCornerAndTakesTheTableSize) {
    StartWith(ExactSnapshot(64, 48, PatternPixel));
    const LONG toolbarWidth = WholeToolbarFrameWidth();
    // 640 x 480 gives 640 + 13 = 653 and 480 + 85 = 565. Sizes below 160 x 120 count as that, so 0
    // x 0 gives 173 x 205. Sums past 800 x 600 stop there: for 480 x 640 the height would be 725
    // and becomes 600.
    const FitCase cases[] = {{640, 480, 653, 565},   {480, 640, 493, 600}, {0, 0, 173, 205},
                             {159, 119, 173, 205},   {786, 514, 799, 599}, {787, 515, 800, 600},
                             {1280, 1024, 800, 600}, {100, 80, 173, 205}};
    // Taken once, ahead of all the cases, so that a corner which creeps a little at each fit is
    // noticed too.
    const RECT before = FrameRect();
    for (const FitCase& c : cases) {
        Frame()->FitToPicture(c.width, c.height);
        const RECT after = FrameRect();
        EXPECT_EQ(after.left, before.left);
        EXPECT_EQ(after.top, before.top);
        // Only the width is raised to the toolbar's: docked across the top it needs room sideways,
        // and the expected heights stay the table's.
        EXPECT_EQ(after.right - after.left, std::max(c.frameWidth, toolbarWidth))
            << c.width << " x " << c.height;
        EXPECT_EQ(after.bottom - after.top, c.frameHeight) << c.width << " x " << c.height;
    }
}

TEST_F(MainFrameTest, TheCornerStaysEvenPastTheScreenEdge) {
    StartWith(ExactSnapshot(64, 48, PatternPixel));
    const int screenWidth = ::GetSystemMetrics(SM_CXSCREEN);
    // The frame's left edge is 100 pixels short of the screen's right edge, so at a width of 653
    // it reaches 553 pixels beyond. Fitting must leave it there and not pull it back into sight.
    Frame()->MoveWindow(screenWidth - 100, 40, 300, 300);
    Frame()->FitToPicture(640, 480);
    const RECT after = FrameRect();
    EXPECT_EQ(after.left, screenWidth - 100);
    EXPECT_EQ(after.top, 40);
    EXPECT_EQ(after.right - after.left, 653);
}

TEST_F(MainFrameTest, TurnsAndEmptyPicturesRefitTheFrame) {
    StartWith(ExactSnapshot(640, 480, PatternPixel));
    EXPECT_EQ(FrameSize().cx, 653);
    EXPECT_EQ(FrameSize().cy, 565);
    // A quarter turn makes the picture 480 x 640, which asks for a frame of 493 x 725, and the
    // height limit cuts that to 600.
    Command(ID_ROTATE_90);
    EXPECT_EQ(FrameSize().cx, 493);
    EXPECT_EQ(FrameSize().cy, 600);
    // Cancelling brings back the 640 x 480 shape, and the frame has to follow it just as it
    // followed the turn.
    Command(ID_ROTATE_CANCEL);
    EXPECT_EQ(FrameSize().cx, 653);
    // No picture at all (no Windows directory): the commands fit the frame to 0 x 0.
}

TEST_F(MainFrameTest, CommandsOnAnEmptyDocumentFitTheSmallestFrame) {
    ::SetEnvironmentVariableA("windir", nullptr);
    // The variable has to be gone before the start. Unlike the other tests this one hands over no
    // snapshot, so the document begins at 0 x 0.
    ASSERT_TRUE(Start());
    for (UINT id : {ID_ROTATE_90, ID_ROTATE_180, ID_ROTATE_270, ID_ROTATE_CANCEL, ID_IMAGE_MIRROR,
                    ID_IMAGE_FLIP}) {
        // Each command starts from 300 x 300 again. Otherwise the size left by the command before
        // it would satisfy the checks even if this one did not refit the frame.
        Frame()->MoveWindow(10, 10, 300, 300);
        Command(id);
        EXPECT_EQ(FrameSize().cx, SmallestFrameWidth()) << id;
        // 205 is the height for the smallest picture counted, 120 + 85.
        EXPECT_EQ(FrameSize().cy, 205) << id;
        EXPECT_EQ(Doc()->GetImageWidth(), 0);
        EXPECT_EQ(Doc()->GetImageHeight(), 0);
    }
}

// One item of a popup menu as read back from Windows. The text is borrowed from the string list
// inside MenuEntries, so an entry must not be used after that list has moved its strings.
struct MenuEntry {
    const char* text;
    UINT id; // 0: separator
};

// Reads the items by position, because separators have no command ID to be found by.
std::vector<MenuEntry> MenuEntries(HMENU menu) {
    std::vector<MenuEntry> entries;
    // Static, since the returned entries point into these strings after the function has ended.
    // The list grows with every call and is not cleared, so that entries of earlier calls keep
    // their texts.
    static std::vector<std::string> texts;
    // Room for 64 strings in advance keeps them in place while entries point at them: growing past
    // it would move them. The four popups of the menu test add 5 + 4 + 5 + 1 = 15.
    texts.reserve(64);
    for (int i = 0; i < ::GetMenuItemCount(menu); ++i) {
        char text[128] = {};
        ::GetMenuStringA(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
        texts.push_back(text);
        const UINT state = ::GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
        entries.push_back(
            {texts.back().c_str(), (state & MF_SEPARATOR) ? 0 : ::GetMenuItemID(menu, i)});
    }
    return entries;
}

TEST_F(MainFrameTest, MenuTextsAndCommands) {
    StartWith(ExactSnapshot(16, 16, PatternPixel));
    HMENU bar = ::GetMenu(Frame()->m_hWnd);
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(::GetMenuItemCount(bar), 4);
    const char* popups[] = {"&File", "&Rotate", "&View", "&Help"};
    // One list for each popup, in the order of the bar. The IDs are written as numbers, so a
    // renumbered command fails here, which it would not if the resource names were used.
    const std::vector<std::vector<std::pair<std::string, UINT>>> expected = {
        {{"Save &As...", 32780}, {"", 0}, {"Sen&d Mail...", 32781}, {"", 0}, {"End(&X)", 57665}},
        {{"Cancel rotation", 32788},
         {"Rotate 90 degrees", 32776},
         {"Rotate 180 degrees", 32778},
         {"Rotate 270 degrees", 32779}},
        {{"&Toolbar", 59392},
         {"", 0},
         {"View &Actual", 32774},
         {"Zoom &In", 32772},
         {"Zoom &Out", 32773}},
        {{"&About Glimster...", 57664}}};
    for (int p = 0; p < 4; ++p) {
        char text[64] = {};
        ::GetMenuStringA(bar, static_cast<UINT>(p), text, sizeof text, MF_BYPOSITION);
        EXPECT_STREQ(text, popups[p]);
        HMENU popup = ::GetSubMenu(bar, p);
        ASSERT_NE(popup, nullptr);
        // What the user sees when the menu opens: every item enabled.
        ::SendMessageA(Frame()->m_hWnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), p);
        // Read after the message above, so that the texts and states are those left by the frame's
        // handling of an opening menu.
        const std::vector<MenuEntry> entries = MenuEntries(popup);
        // Stops the test on a different count, because the loop below indexes both lists by the
        // same `i`.
        ASSERT_EQ(entries.size(), expected[p].size()) << popups[p];
        for (size_t i = 0; i < entries.size(); ++i) {
            EXPECT_EQ(entries[i].text, expected[p][i].first);
            EXPECT_EQ(entries[i].id, expected[p][i].second);
            // Separators carry ID 0 and have no enabled state worth checking.
            if (entries[i].id) {
                EXPECT_FALSE(::GetMenuState(popup, static_cast<UINT>(i), MF_BYPOSITION) &
                             (MF_GRAYED | MF_DISABLED))
                    << entries[i].text;
            }
        }
    }
}

TEST_F(MainFrameTest, ToolbarButtonsInResourceOrder) {
    StartWith(ExactSnapshot(16, 16, PatternPixel));
    CToolBar& bar = Frame()->m_wndToolBar;
    // Stops here on another count, as the loop below relies on 13 entries in `ids`.
    ASSERT_EQ(bar.GetCount(), 13);
    // Zeros are separators. They take up an index too, so the buttons after them are counted from
    // there: the first rotation command is at 3, not 2.
    const UINT ids[] = {32780, 32781, 0, 32788, 32776, 32778, 32779,
                        32786, 32787, 0, 32774, 32772, 32773};
    for (int i = 0; i < 13; ++i) {
        EXPECT_EQ(bar.GetItemID(i), ids[i]) << i;
        TBBUTTON button = {};
        bar.SendMessage(TB_GETBUTTON, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&button));
        if (ids[i]) {
            EXPECT_TRUE(button.fsState & TBSTATE_ENABLED) << i;
        }
    }
    EXPECT_EQ(::GetDlgCtrlID(bar.m_hWnd), AFX_IDW_TOOLBAR);
    EXPECT_TRUE(::GetWindowLongA(bar.m_hWnd, GWL_STYLE) & TBSTYLE_FLAT);
    // Docked at the top of the frame's client, above the view.
    RECT barRect, viewRect;
    ::GetWindowRect(bar.m_hWnd, &barRect);
    ::GetWindowRect(View()->m_hWnd, &viewRect);
    // Equality is allowed, as the view may begin exactly where the bar ends.
    EXPECT_LE(barRect.bottom, viewRect.top);
    EXPECT_EQ(bar.m_nDockSide, CBRS_ALIGN_TOP);
}

// Hovers over a button and reads the tooltip that appears, if one does.
std::wstring HoverTooltip(CToolBar& bar, int index, ViewerTest* test,
                          const std::function<void(DWORD)>& pump) {
    (void)test;
    // The tooltip is provoked by moving the real cursor and also relaying mouse messages by hand,
    // then waited for. `index` is a position in the bar with separators counted.
    RECT item;
    bar.GetItemRect(index, &item);
    // The centre is needed in two systems: client coordinates for the messages' LPARAM, screen
    // coordinates for the cursor and for the MSG's point.
    POINT centre = {(item.left + item.right) / 2, (item.top + item.bottom) / 2};
    POINT screen = centre;
    ::ClientToScreen(bar.m_hWnd, &screen);
    HWND tips = bar.GetToolTips();
    // Away first, so that the tooltip of the previous button goes.
    ::SetCursorPos(0, 0);
    ::SendMessageA(tips, TTM_POP, 0, 0);
    // Gives the old tooltip time to vanish; if it were still visible, the loop at the end would
    // return the previous button's text.
    pump(50);
    ::SetCursorPos(screen.x, screen.y);
    for (int i = 0; i < 3; ++i) {
        MSG relay = {bar.m_hWnd,       WM_MOUSEMOVE, 0, MAKELPARAM(centre.x, centre.y),
                     ::GetTickCount(), screen};
        ::SendMessageA(tips, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&relay));
        ::SendMessageA(bar.m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(centre.x, centre.y));
        pump(30);
    }
    const DWORD start = ::GetTickCount();
    // Polls for up to two seconds, as the control shows its tooltip only after a delay. The
    // unsigned subtraction stays right when the tick count wraps to zero.
    while (::GetTickCount() - start < 2000) {
        if (::IsWindowVisible(tips)) {
            wchar_t text[256] = {};
            ::SendMessageW(tips, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(text));
            return text;
        }
        pump(20);
    }
    // No tooltip in that time counts as empty text. A button expected to have none therefore
    // passes only after the full wait.
    return std::wstring();
}

TEST_F(MainFrameTest, TooltipsAreTheSecondLineOfEachCommandString) {
    // Wide enough for every button to be on screen.
    StartWith(ExactSnapshot(640, 100, PatternPixel));
    ::SetForegroundWindow(Frame()->m_hWnd);
    CToolBar& bar = Frame()->m_wndToolBar;
    ASSERT_NE(bar.GetToolTips(), nullptr);
    struct TipCase {
        int index;
        const wchar_t* text;
    };
    // The indices are those of the toolbar with its separators, which is why 2 and 9 are missing.
    // Index 3, the command that cancels the rotation, is expected to show no tooltip.
    const TipCase cases[] = {{0, L"Save Image As..."},
                             {1, L"Send by mail"},
                             {3, L""},
                             {4, L"Rotate 90 degrees"},
                             {5, L"Rotate 180 degrees"},
                             {6, L"Rotate 270 degrees"},
                             {7, L"Mirror"},
                             {8, L"Flip"},
                             {10, L"View Actual"},
                             {11, L"Zoom In"},
                             {12, L"Zoom Out"}};
    // HoverTooltip is a free function, so the fixture's message pump is passed to it as a
    // callable.
    auto pump = [this](DWORD ms) { Pump(ms); };
    for (const TipCase& c : cases)
        EXPECT_EQ(HoverTooltip(bar, c.index, this, pump), c.text) << "button " << c.index;
    ::SetCursorPos(0, 0);
}

// Takes the popup at position 2 of the bar, the View menu, and sends the message that an opening
// menu would, so that the frame can bring the check mark up to date before it is read.
bool ToolbarItemChecked(HWND frame) {
    HMENU view = ::GetSubMenu(::GetMenu(frame), 2);
    ::SendMessageA(frame, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(view), 2);
    return (::GetMenuState(view, ID_VIEW_TOOLBAR, MF_BYCOMMAND) & MF_CHECKED) != 0;
}

TEST_F(MainFrameTest, TheViewMenuTogglesTheToolbarWithItsCheckMark) {
    StartWith(ExactSnapshot(640, 480, PatternPixel));
    CToolBar& bar = Frame()->m_wndToolBar;
    // Measured with the toolbar showing, for the comparison after it is hidden.
    RECT viewBefore;
    ::GetWindowRect(View()->m_hWnd, &viewBefore);
    EXPECT_TRUE(ToolbarItemChecked(Frame()->m_hWnd));
    EXPECT_TRUE(::IsWindowVisible(bar.m_hWnd));
    Command(ID_VIEW_TOOLBAR);
    EXPECT_FALSE(::IsWindowVisible(bar.m_hWnd));
    EXPECT_FALSE(ToolbarItemChecked(Frame()->m_hWnd));
    RECT viewAfter;
    ::GetWindowRect(View()->m_hWnd, &viewAfter);
    EXPECT_LT(viewAfter.top, viewBefore.top); // the view took the toolbar's room
    Command(ID_VIEW_TOOLBAR);
    EXPECT_TRUE(::IsWindowVisible(bar.m_hWnd));
    EXPECT_TRUE(ToolbarItemChecked(Frame()->m_hWnd));
}

TEST_F(MainFrameTest, TheToolbarDocksOnEverySideAndFloats) {
    StartWith(ExactSnapshot(640, 480, PatternPixel));
    CToolBar& bar = Frame()->m_wndToolBar;
    // Mapped to screen coordinates below, since the window rectangles it is compared with are in
    // those. The rectangle is passed as two points.
    RECT client;
    ::GetClientRect(Frame()->m_hWnd, &client);
    ::MapWindowPoints(Frame()->m_hWnd, nullptr, reinterpret_cast<POINT*>(&client), 2);
    struct SideCase {
        DWORD side;
        const char* name;
    };
    // The top comes last, so the bar is docked in its usual place when the floating part begins.
    for (const SideCase& c :
         {SideCase{CBRS_ALIGN_LEFT, "left"}, SideCase{CBRS_ALIGN_RIGHT, "right"},
          SideCase{CBRS_ALIGN_BOTTOM, "bottom"}, SideCase{CBRS_ALIGN_TOP, "top"}}) {
        Frame()->DockControlBar(&bar, c.side);
        // The layout is measured only once pending messages have been handled.
        Pump();
        RECT barRect, viewRect;
        ::GetWindowRect(bar.m_hWnd, &barRect);
        ::GetWindowRect(View()->m_hWnd, &viewRect);
        EXPECT_EQ(::GetParent(bar.m_hWnd), Frame()->m_hWnd) << c.name;
        const bool vertical = c.side == CBRS_ALIGN_LEFT || c.side == CBRS_ALIGN_RIGHT;
        // On the left and right the bar must be taller than wide, on the top and bottom the
        // reverse.
        EXPECT_EQ(barRect.bottom - barRect.top > barRect.right - barRect.left, vertical) << c.name;
        // On each side the bar must touch the client area's edge, and the view must begin no
        // nearer than the bar's inner edge, so that neither covers the other.
        switch (c.side) {
        case CBRS_ALIGN_LEFT:
            EXPECT_EQ(barRect.left, client.left);
            EXPECT_LE(barRect.right, viewRect.left);
            break;
        case CBRS_ALIGN_RIGHT:
            EXPECT_EQ(barRect.right, client.right);
            EXPECT_GE(barRect.left, viewRect.right);
            break;
        case CBRS_ALIGN_BOTTOM:
            EXPECT_EQ(barRect.bottom, client.bottom);
            EXPECT_GE(barRect.top, viewRect.bottom);
            break;
        default:
            EXPECT_EQ(barRect.top, client.top);
            EXPECT_LE(barRect.bottom, viewRect.top);
            break;
        }
    }
    // Floating: a captioned window of its own, outside the frame.
    Frame()->FloatControlBar(&bar, {client.left + 50, client.bottom + 40});
    Pump();
    HWND floating = bar.GetFloatingWindow();
    ASSERT_NE(floating, nullptr);
    // Floating changes the bar's parent from the frame to the small window, while the frame
    // becomes that window's owner.
    EXPECT_EQ(::GetParent(bar.m_hWnd), floating);
    EXPECT_TRUE(::IsWindowVisible(floating));
    EXPECT_EQ(::GetWindow(floating, GW_OWNER), Frame()->m_hWnd);
    RECT viewRect;
    ::GetWindowRect(View()->m_hWnd, &viewRect);
    EXPECT_EQ(viewRect.top, client.top); // no docked bar is left
    // Its close box hides it; the View menu brings it back, floating still.
    ::SendMessageA(floating, WM_CLOSE, 0, 0);
    EXPECT_FALSE(::IsWindowVisible(floating));
    EXPECT_FALSE(ToolbarItemChecked(Frame()->m_hWnd));
    Command(ID_VIEW_TOOLBAR);
    EXPECT_TRUE(::IsWindowVisible(floating));
    // A button of the floating bar still reaches the document.
    const uint16_t width = Doc()->GetImageWidth();
    ::SendMessageA(bar.m_hWnd, WM_COMMAND, MAKEWPARAM(ID_ROTATE_90, BN_CLICKED),
                   reinterpret_cast<LPARAM>(bar.m_hWnd));
    Pump();
    // A quarter turn swaps the sides, so the new height is the old width, 640.
    EXPECT_EQ(Doc()->GetImageHeight(), width);
}

TEST_F(MainFrameTest, DraggingTheGripperDocksNearASideOrFloatsElsewhere) {
    StartWith(ExactSnapshot(640, 480, PatternPixel));
    CToolBar& bar = Frame()->m_wndToolBar;
    RECT client;
    ::GetClientRect(Frame()->m_hWnd, &client);
    ::MapWindowPoints(Frame()->m_hWnd, nullptr, reinterpret_cast<POINT*>(&client), 2);
    // Plays a whole drag with messages: press on the gripper, one move, release at `to`, which is
    // in screen coordinates. A failed ASSERT inside leaves only the lambda, and the test goes on
    // after the call.
    auto drag = [&](POINT to) {
        const RECT gripper = bar.GetGripperRect();
        ASSERT_FALSE(::IsRectEmpty(&gripper));
        const POINT from = {(gripper.left + gripper.right) / 2, (gripper.top + gripper.bottom) / 2};
        // The gripper has to answer the hit test as HTBORDER, because the press sent next carries
        // that code.
        ASSERT_EQ(::SendMessageA(bar.m_hWnd, WM_NCHITTEST, 0, MAKELPARAM(from.x, from.y)),
                  HTBORDER);
        ::SendMessageA(bar.m_hWnd, WM_NCLBUTTONDOWN, HTBORDER, MAKELPARAM(from.x, from.y));
        // Non-client messages take screen coordinates, but the move and the release take those of
        // the bar's client area.
        POINT local = to;
        ::ScreenToClient(bar.m_hWnd, &local);
        ::SendMessageA(bar.m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(local.x, local.y));
        ::SendMessageA(bar.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(local.x, local.y));
        Pump();
    };
    drag({(client.left + client.right) / 2, client.bottom - 5});
    EXPECT_EQ(bar.m_nDockSide, CBRS_ALIGN_BOTTOM);
    drag({client.right - 3, (client.top + client.bottom) / 2});
    EXPECT_EQ(bar.m_nDockSide, CBRS_ALIGN_RIGHT);
    // 200 pixels in from the left and the top is too far from a side to dock, so the bar must
    // float.
    drag({client.left + 200, client.top + 200});
    EXPECT_TRUE(bar.IsFloating());
    ASSERT_NE(bar.GetFloatingWindow(), nullptr);
    // Dragging the floating window by its caption back to the top docks it there.
    RECT floating;
    ::GetWindowRect(bar.GetFloatingWindow(), &floating);
    ::SendMessageA(bar.GetFloatingWindow(), WM_NCLBUTTONDOWN, HTCAPTION,
                   MAKELPARAM(floating.left + 10, floating.top + 5));
    // The release goes to the bar, not to the floating window whose caption was pressed, so the
    // point is converted for the bar.
    POINT top = {(client.left + client.right) / 2, client.top + 2};
    ::ScreenToClient(bar.m_hWnd, &top);
    ::SendMessageA(bar.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(top.x, top.y));
    Pump();
    EXPECT_EQ(bar.m_nDockSide, CBRS_ALIGN_TOP);
    EXPECT_EQ(::GetParent(bar.m_hWnd), Frame()->m_hWnd);
}

TEST_F(MainFrameTest, EditKeysDoNothingWhileFrameworkKeysWork) {
    StartWith(ExactSnapshot(64, 48, PatternPixel));
    // A copy of the pixels, not a pointer, so that a change made in place by one of the keys would
    // show.
    const std::vector<uint32_t> before(Doc()->m_pImage.Data(),
                                       Doc()->m_pImage.Data() + Doc()->m_pImage.PixelCount());
    const SIZE sizeBefore = FrameSize();
    // A key and the modifiers held down with it; an empty list means the key alone.
    struct KeyCase {
        std::vector<WORD> modifiers;
        WORD key;
    };
    // Both families of editing shortcuts, those with Ctrl and letters and the older ones with Alt,
    // Shift, Insert and Delete, then F6 for moving between panes.
    const KeyCase edits[] = {
        {{VK_CONTROL}, 'Z'},       {{VK_CONTROL}, 'X'},     {{VK_CONTROL}, 'C'},
        {{VK_CONTROL}, 'V'},       {{VK_MENU}, VK_BACK},    {{VK_SHIFT}, VK_DELETE},
        {{VK_CONTROL}, VK_INSERT}, {{VK_SHIFT}, VK_INSERT}, {{}, VK_F6},
        {{VK_SHIFT}, VK_F6}};
    for (const KeyCase& c : edits) {
        PressKeys(c.modifiers, c.key);
        // Stops before the frame is used below, should a key have closed it.
        ASSERT_NE(Frame(), nullptr);
        EXPECT_EQ(Frame()->GetWindowText(), "snap.dat - PHOVU");
        EXPECT_EQ(FrameSize().cx, sizeBefore.cx);
        EXPECT_EQ(std::vector<uint32_t>(Doc()->m_pImage.Data(),
                                        Doc()->m_pImage.Data() + Doc()->m_pImage.PixelCount()),
                  before);
    }
    // The route has no handler for them.
    for (UINT id :
         {ID_EDIT_UNDO, ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE, ID_NEXT_PANE, ID_PREV_PANE}) {
        // Passing a CCmdUI asks about the command's state, and false is the answer when nothing on
        // the route handles the ID.
        CCmdUI state(id);
        EXPECT_FALSE(Frame()->RouteCommand(id, &state)) << id;
    }
    // Ctrl+N reaches the application: a new (untitled) document, the picture kept.
    PressKeys({VK_CONTROL}, 'N');
    EXPECT_EQ(Frame()->GetWindowText(), "Untitled - PHOVU");
    EXPECT_EQ(Doc()->GetImageWidth(), 64);
    EXPECT_EQ(View()->GetTotalSize().cx, 100);
}

TEST_F(MainFrameTest, TheFrameHasTheIconsOfResource128) {
    StartWith(ExactSnapshot(16, 16, PatternPixel));
    // This handle belongs to the window class, so it is not destroyed here.
    const HICON big = reinterpret_cast<HICON>(::GetClassLongPtrA(Frame()->m_hWnd, GCLP_HICON));
    EXPECT_NE(big, nullptr);
    ICONINFO info = {};
    ASSERT_TRUE(::GetIconInfo(big, &info));
    // GetIconInfo creates both bitmaps for the caller, who must delete them. The owners do so even
    // when a later check ends the test.
    const UniqueGdiObject<HBITMAP> colourBitmap(info.hbmColor);
    const UniqueGdiObject<HBITMAP> maskBitmap(info.hbmMask);
    BITMAP colour = {};
    ::GetObjectA(colourBitmap.Get(), sizeof colour, &colour);
    EXPECT_EQ(colour.bmWidth, 32);
    for (UINT id : {IDR_MAINFRAME, IDR_PHOVUTYPE})
        for (int size : {16, 32}) {
            // Loaded without LR_SHARED, so each icon is the test's own and has to be destroyed
            // below.
            HICON icon = static_cast<HICON>(::LoadImageA(
                ::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(id), IMAGE_ICON, size, size, 0));
            EXPECT_NE(icon, nullptr) << id << " at " << size;
            if (icon)
                ::DestroyIcon(icon);
        }
}

} // namespace
