// Which object a window belongs to: our own windows from their first message to their last,
// system controls that we subclass, dialogs, and windows that are not ours whatever they keep
// in their extra bytes or user data.
#include "framework/resources/WindowObjectTestIds.h"

#include "framework/Dialog.h"
#include "framework/Wnd.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace {

// Records the messages it gets and what the look-up answered at the first one and in
// OnDestroy.
class CRecordingWnd : public CWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (m_messages.empty())
            m_bFoundAtFirstMessage = FromHandlePermanent(m_hWnd) == this;
        m_messages.push_back(message);
        return CWnd::WindowProc(message, wParam, lParam);
    }

    bool Saw(UINT message) const {
        for (UINT seen : m_messages)
            if (seen == message)
                return true;
        return false;
    }

    std::vector<UINT> m_messages;
    bool m_bFoundAtFirstMessage = false;
    bool m_bFoundInOnDestroy = false;
    bool m_bCreateReturned = false;

protected:
    void OnDestroy() override {
        m_bFoundInOnDestroy = FromHandlePermanent(m_hWnd) == this;
        CWnd::OnDestroy();
    }
};

bool CreateOwnWindow(CWnd& window, HWND parent = nullptr) {
    const DWORD style = parent ? WS_CHILD | WS_VISIBLE : WS_POPUP;
    return window.CreateEx(0, AfxRegisterWndClass(0), "own", style, 0, 0, 40, 40, parent,
                           nullptr) != FALSE;
}

TEST(WindowObjectTest, OurWindowIsFoundFromItsFirstMessageToItsLast) {
    CRecordingWnd window;
    ASSERT_TRUE(CreateOwnWindow(window));
    HWND handle = window.m_hWnd;
    ASSERT_NE(handle, nullptr);
    // Its first messages came before CreateWindowEx handed out the handle.
    ASSERT_FALSE(window.m_messages.empty());
    EXPECT_TRUE(window.m_messages[0] == WM_GETMINMAXINFO || window.m_messages[0] == WM_NCCREATE)
        << window.m_messages[0];
    EXPECT_TRUE(window.m_bFoundAtFirstMessage);
    EXPECT_TRUE(window.Saw(WM_CREATE));
    EXPECT_EQ(CWnd::FromHandlePermanent(handle), &window);

    // The user data stays the application's: what it holds changes nothing.
    EXPECT_EQ(::GetWindowLongPtrA(handle, GWLP_USERDATA), 0);
    ::SetWindowLongPtrA(handle, GWLP_USERDATA, 0x5A5A5A5A);
    EXPECT_EQ(CWnd::FromHandlePermanent(handle), &window);
    window.m_messages.clear();
    ::SendMessageA(handle, WM_NULL, 0, 0);
    EXPECT_TRUE(window.Saw(WM_NULL));

    EXPECT_TRUE(window.DestroyWindow());
    EXPECT_TRUE(window.m_bFoundInOnDestroy);
    ASSERT_FALSE(window.m_messages.empty());
    EXPECT_EQ(window.m_messages.back(), static_cast<UINT>(WM_NCDESTROY));
    EXPECT_EQ(window.m_hWnd, nullptr);
    EXPECT_EQ(CWnd::FromHandlePermanent(handle), nullptr);
}

// A parent that asks, on each notification of a child going, whom the child belongs to.
class CWatchingParent : public CWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_PARENTNOTIFY && LOWORD(wParam) == WM_DESTROY) {
            m_bNotified = true;
            m_pChildObject = FromHandlePermanent(reinterpret_cast<HWND>(lParam));
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }

    bool m_bNotified = false;
    CWnd* m_pChildObject = reinterpret_cast<CWnd*>(1);
};

// A window whose object goes first is destroyed by the object's destructor: its last messages,
// and whoever asks meanwhile, find no object, as the object is half gone.
TEST(WindowObjectTest, AWindowDestroyedByItsObjectsDestructorIsNoLongerItsObjects) {
    CWatchingParent parent;
    ASSERT_TRUE(CreateOwnWindow(parent));
    auto* child = new CRecordingWnd;
    ASSERT_TRUE(CreateOwnWindow(*child, parent.m_hWnd));
    HWND childHandle = child->m_hWnd;
    EXPECT_EQ(CWnd::FromHandlePermanent(childHandle), child);
    delete child;
    EXPECT_FALSE(::IsWindow(childHandle));
    EXPECT_TRUE(parent.m_bNotified);
    EXPECT_EQ(parent.m_pChildObject, nullptr);
    EXPECT_EQ(CWnd::FromHandlePermanent(childHandle), nullptr);
}

LRESULT CALLBACK ForeignProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return ::DefWindowProcA(window, message, wParam, lParam);
}

const char* ForeignClass() {
    static const char* const name = [] {
        WNDCLASSEXA windowClass = {};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = ForeignProcedure;
        windowClass.cbWndExtra = sizeof(LONG_PTR);
        windowClass.hInstance = ::GetModuleHandleA(nullptr);
        windowClass.lpszClassName = "WindowObjectTest.Foreign";
        ::RegisterClassExA(&windowClass);
        return windowClass.lpszClassName;
    }();
    return name;
}

struct ForeignCase {
    const char* what;
    const char* className; // null: the framework's own class, made without an object
    bool pointAtOurObject; // its extra bytes and user data hold the address of our object
};

void PrintTo(const ForeignCase& c, std::ostream* os) {
    *os << c.what;
}

class ForeignWindowTest : public testing::TestWithParam<ForeignCase> {};

TEST_P(ForeignWindowTest, IsNotTakenForOneOfOurs) {
    const ForeignCase& c = GetParam();
    CRecordingWnd ours;
    ASSERT_TRUE(CreateOwnWindow(ours));
    const char* className = c.className ? c.className : AfxRegisterWndClass(0);
    HWND foreign = ::CreateWindowExA(0, className, "foreign", WS_POPUP, 0, 0, 20, 20, nullptr,
                                     nullptr, ::GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(foreign, nullptr);
    if (c.pointAtOurObject) {
        ::SetWindowLongPtrA(foreign, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&ours));
        if (::GetClassLongPtrA(foreign, GCL_CBWNDEXTRA) >= static_cast<LONG_PTR>(sizeof(LONG_PTR)))
            ::SetWindowLongPtrA(foreign, 0, reinterpret_cast<LONG_PTR>(&ours));
    }
    EXPECT_EQ(CWnd::FromHandlePermanent(foreign), nullptr);
    // Nor does our object get its messages.
    ours.m_messages.clear();
    ::SendMessageA(foreign, WM_NULL, 0, 0);
    EXPECT_TRUE(ours.m_messages.empty());
    ::DestroyWindow(foreign);
    EXPECT_EQ(CWnd::FromHandlePermanent(foreign), nullptr);
    EXPECT_EQ(CWnd::FromHandlePermanent(ours.m_hWnd), &ours);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ForeignWindowTest,
                         testing::Values(ForeignCase{"a class of its own", ForeignClass(), true},
                                         ForeignCase{"a system button", "BUTTON", true},
                                         ForeignCase{"an edit control", "EDIT", false},
                                         ForeignCase{"our class without an object", nullptr,
                                                     false}));

TEST(WindowObjectTest, NeitherTheDesktopNorANullHandleIsOurs) {
    EXPECT_EQ(CWnd::FromHandlePermanent(::GetDesktopWindow()), nullptr);
    EXPECT_EQ(CWnd::FromHandlePermanent(nullptr), nullptr);
}

LRESULT CALLBACK LaterSubclass(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
WNDPROC g_laterSuper = nullptr;
int g_laterMessages = 0;

LRESULT CALLBACK LaterSubclass(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    ++g_laterMessages;
    return ::CallWindowProcA(g_laterSuper, window, message, wParam, lParam);
}

// A control of the system's that we subclass: its messages come to us first and go on to the
// control, its user data stays the application's, and a later subclass by someone else still
// passes them on to us.
TEST(WindowObjectTest, ASubclassedEditControlIsOursUntilItGoes) {
    CRecordingWnd parent;
    ASSERT_TRUE(CreateOwnWindow(parent));
    HWND edit = ::CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE, 0, 0, 30, 20, parent.m_hWnd,
                                  nullptr, ::GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(edit, nullptr);
    ::SetWindowLongPtrA(edit, GWLP_USERDATA, 0x1234);

    CRecordingWnd control;
    ASSERT_TRUE(control.SubclassWindow(edit));
    EXPECT_EQ(control.m_hWnd, edit);
    EXPECT_EQ(CWnd::FromHandlePermanent(edit), &control);
    EXPECT_EQ(::GetWindowLongPtrA(edit, GWLP_USERDATA), 0x1234);
    CRecordingWnd second;
    EXPECT_FALSE(second.SubclassWindow(edit));

    ::SetWindowTextA(edit, "typed");
    EXPECT_TRUE(control.Saw(WM_SETTEXT));
    EXPECT_TRUE(control.m_bFoundAtFirstMessage);
    EXPECT_EQ(control.GetWindowText(), "typed");

    g_laterSuper = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrA(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(LaterSubclass)));
    control.m_messages.clear();
    g_laterMessages = 0;
    ::SetWindowTextA(edit, "again");
    EXPECT_GT(g_laterMessages, 0);
    EXPECT_TRUE(control.Saw(WM_SETTEXT));
    EXPECT_EQ(control.GetWindowText(), "again");
    EXPECT_EQ(CWnd::FromHandlePermanent(edit), &control);
    // Undone in the order it was done.
    ::SetWindowLongPtrA(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_laterSuper));

    EXPECT_TRUE(control.DestroyWindow());
    EXPECT_TRUE(control.m_bFoundInOnDestroy);
    EXPECT_EQ(control.m_messages.back(), static_cast<UINT>(WM_NCDESTROY));
    EXPECT_EQ(control.m_hWnd, nullptr);
    EXPECT_EQ(CWnd::FromHandlePermanent(edit), nullptr);
}

// A control that we subclass and whose object goes first: the object's destructor gives the
// control its own procedure back and destroys it, and whoever asks meanwhile finds no object.
TEST(WindowObjectTest, ASubclassedControlWhoseObjectGoesIsNoLongerOurs) {
    CWatchingParent parent;
    ASSERT_TRUE(CreateOwnWindow(parent));
    HWND button = ::CreateWindowExA(0, "BUTTON", "b", WS_CHILD | WS_VISIBLE, 0, 0, 30, 20,
                                    parent.m_hWnd, nullptr, ::GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(button, nullptr);
    const LONG_PTR buttonProcedure = ::GetWindowLongPtrA(button, GWLP_WNDPROC);
    {
        CRecordingWnd control;
        ASSERT_TRUE(control.SubclassWindow(button));
        EXPECT_NE(::GetWindowLongPtrA(button, GWLP_WNDPROC), buttonProcedure);
        EXPECT_EQ(CWnd::FromHandlePermanent(button), &control);
    }
    EXPECT_FALSE(::IsWindow(button));
    EXPECT_TRUE(parent.m_bNotified);
    EXPECT_EQ(parent.m_pChildObject, nullptr);
    EXPECT_EQ(CWnd::FromHandlePermanent(button), nullptr);
    // A new control, perhaps with the old one's handle, is a stranger.
    HWND another = ::CreateWindowExA(0, "BUTTON", "c", WS_CHILD | WS_VISIBLE, 0, 0, 30, 20,
                                     parent.m_hWnd, nullptr, ::GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(another, nullptr);
    EXPECT_EQ(CWnd::FromHandlePermanent(another), nullptr);
    ::DestroyWindow(another);
}

// A modal dialog: found from its first handled message, its commands reach OnCommand, its
// controls answer as they should, and nothing of it is found once it is gone.
class CObjectTestDialog : public CDialog {
public:
    CObjectTestDialog() : CDialog(IDD_OBJECT_TEST_DIALOG) {}

    HWND m_hSeen = nullptr;
    bool m_bFoundInInit = false;
    bool m_bFoundInCommand = false;
    bool m_bUserDataFree = false;
    std::string m_strEditText;
    std::vector<UINT> m_commands;

protected:
    BOOL OnInitDialog() override {
        m_hSeen = m_hWnd;
        m_bFoundInInit = FromHandlePermanent(m_hWnd) == this;
        m_bUserDataFree = ::GetWindowLongPtrA(m_hWnd, GWLP_USERDATA) == 0;
        ::SetDlgItemTextA(m_hWnd, IDC_OBJECT_TEST_EDIT, "in the dialog");
        ::PostMessageA(m_hWnd, WM_COMMAND, MAKEWPARAM(4242, 0), 0);
        return TRUE;
    }
    BOOL OnCommand(UINT id, UINT code) override {
        if (id != IDC_OBJECT_TEST_EDIT) // not the edit control's notifications
            m_commands.push_back(id);
        m_bFoundInCommand = FromHandlePermanent(m_hWnd) == this;
        if (id == 4242) {
            char text[64] = {};
            ::GetDlgItemTextA(m_hWnd, IDC_OBJECT_TEST_EDIT, text, sizeof text);
            m_strEditText = text;
            ::PostMessageA(m_hWnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            return TRUE;
        }
        return CDialog::OnCommand(id, code);
    }
};

TEST(WindowObjectTest, ADialogIsItsObjectsWhileItIsShown) {
    CObjectTestDialog dialog;
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_NE(dialog.m_hSeen, nullptr);
    EXPECT_TRUE(dialog.m_bFoundInInit);
    EXPECT_TRUE(dialog.m_bFoundInCommand);
    EXPECT_TRUE(dialog.m_bUserDataFree);
    EXPECT_EQ(dialog.m_strEditText, "in the dialog");
    EXPECT_EQ(dialog.m_commands, (std::vector<UINT>{4242, IDOK}));
    EXPECT_EQ(dialog.m_hWnd, nullptr);
    EXPECT_FALSE(::IsWindow(dialog.m_hSeen));
    EXPECT_EQ(CWnd::FromHandlePermanent(dialog.m_hSeen), nullptr);
    // A second showing is found the same way.
    CObjectTestDialog again;
    EXPECT_EQ(again.DoModal(), IDOK);
    EXPECT_TRUE(again.m_bFoundInInit);
    EXPECT_EQ(again.m_strEditText, "in the dialog");
}

} // namespace
