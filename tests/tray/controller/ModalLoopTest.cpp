// The tray's dialogs run by the framework's own modal loop against the dialog manager's
// (DialogBox): every road in and out of a dialog, its keys, a message box over it and its
// owner give the same record in both.
#include "framework/Dialog.h"
#include "framework/WinApp.h"
#include "tray/resources/resource.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Plays scripted dialogs twice, once in each loop, and compares the lines of text that the two
// runs write down. Cases() holds the scripts; RunCase() plays one and joins the dialog's log with
// what can be seen after DoModal; the tests compare the records with each other and with fixed
// fragments. A script moves on by posted messages that carry the index of the step to run, so a
// step has to ask for the next one or bring about the end of the dialog. A step and its helper
// thread share g_sentEnd, which RunCase() resets before each dialog.
constexpr UINT WM_PROBE_STEP = WM_APP;
constexpr UINT WM_PROBE_SENT_END = WM_APP + 1;
constexpr char BOX_TITLE[] = "Modal loop probe";
constexpr UINT_PTR IDT_PROBE_IDLE = 77;

// An owner that counts the idle notices of the dialog manager.
class CProbeOwner : public CWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        // The count goes up only when both earlier conditions hold, so idle notices from menus are
        // left out. The visibility is taken at the first notice alone, while the count is still 0.
        if (message == WM_ENTERIDLE && wParam == MSGF_DIALOGBOX && m_nIdleNotices++ == 0)
            m_bDialogVisibleAtFirstNotice = ::IsWindowVisible(reinterpret_cast<HWND>(lParam));
        return CWnd::WindowProc(message, wParam, lParam);
    }
    int m_nIdleNotices = 0;
    bool m_bDialogVisibleAtFirstNotice = false;
};

// A dialog that runs its steps one posted message after another, each in the loop that
// dispatches it, and writes down what it sees.
class CLoopProbeDialog : public CDialog {
public:
    using Step = std::function<void(CLoopProbeDialog&)>;

    CLoopProbeDialog(UINT templateId, CWnd* owner, std::vector<Step> steps)
        : CDialog(templateId, owner), m_pOwner(owner), m_steps(std::move(steps)) {}

    void Note(const std::string& text) { m_log.push_back(text); }
    void NoteFocus() {
        // The suffix marks the dialog itself having the focus, where the number is not that of a
        // control.
        Note("focus " + std::to_string(::GetDlgCtrlID(::GetFocus())) +
             (::GetFocus() == m_hWnd ? " (the dialog)" : ""));
    }
    void NoteOwner(const char* when) {
        // Without an owner nothing is written, so the records of such cases hold no owner lines.
        if (m_pOwner)
            Note(std::string("owner ") +
                 (::IsWindowEnabled(m_pOwner->m_hWnd) ? "enabled" : "disabled") + " " + when);
    }
    // Posts the old value and then counts up: OnInitDialog asks for step 0, and the first call
    // from step 0 asks for step 1. Because it is posted, the step runs in whichever loop takes it
    // from the queue, even that of a message box.
    void Next() { ::PostMessageA(m_hWnd, WM_PROBE_STEP, m_nNext++, 0); }
    // The next step once the queue has been empty: a timer's message comes only then.
    void NextAfterIdle() { ::SetTimer(m_hWnd, IDT_PROBE_IDLE, 1, nullptr); }
    // A key press as the keyboard posts it, to the window with the focus.
    void Key(UINT key) {
        // Without a focus window the dialog gets the key. Press and release are queued ahead of a
        // step posted afterwards by Next(), so that step sees the focus the key has left behind.
        HWND target = ::GetFocus() ? ::GetFocus() : m_hWnd;
        ::PostMessageA(target, WM_KEYDOWN, key, 1);
        ::PostMessageA(target, WM_KEYUP, key, 0xC0000001);
    }

    std::vector<std::string> m_log;
    CWnd* m_pOwner;
    // To be set before DoModal, since the dialog can be shown before its first step runs.
    bool m_bKeepHidden = false;

protected:
    BOOL OnInitDialog() override {
        NoteOwner("at start");
        Note(std::string("visible at start ") + (::IsWindowVisible(m_hWnd) ? "yes" : "no"));
        // Step 0 only waits in the queue here; it runs once a loop takes messages, so it can
        // record whether the dialog was visible by then.
        Next();
        return TRUE;
    }
    BOOL OnCommand(UINT id, UINT code) override {
        // Noted before the base class acts on the command, so the line stands ahead of anything
        // that ending the dialog adds to the record.
        if (id == IDOK || id == IDCANCEL || id == IDC_OPEN)
            Note("command " + std::to_string(id));
        return CDialog::OnCommand(id, code);
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        // The timer would repeat, so it is stopped at its first message and one call of
        // NextAfterIdle() gives one step.
        if (message == WM_TIMER && wParam == IDT_PROBE_IDLE) {
            ::KillTimer(m_hWnd, IDT_PROBE_IDLE);
            Next();
            return 0;
        }
        if (message == WM_SHOWWINDOW)
            Note(wParam ? "shown" : "hidden");
        // As the tray's dialog keeps itself out of sight.
        if (message == WM_WINDOWPOSCHANGING && m_bKeepHidden)
            reinterpret_cast<WINDOWPOS*>(lParam)->flags &= ~static_cast<UINT>(SWP_SHOWWINDOW);
        if (message == WM_PROBE_STEP) {
            // Step 0 also records the visibility before its own code runs, as that code may
            // already end the dialog.
            if (wParam == 0)
                Note(std::string("visible at the first step ") +
                     (::IsWindowVisible(m_hWnd) ? "yes" : "no"));
            // An index past the last step does nothing, and the dialog simply goes on running.
            if (wParam < m_steps.size())
                m_steps[wParam](*this);
            return 0;
        }
        // A sent message is handled inside the loop's wait for messages and is not handed to the
        // loop as a posted one, so the loop has to notice the end without receiving a message.
        if (message == WM_PROBE_SENT_END) {
            Note("end from a sent message");
            EndDialog(7);
            return 0;
        }
        return CDialog::WindowProc(message, wParam, lParam);
    }

private:
    std::vector<Step> m_steps;
    size_t m_nNext = 0;
};

// The dialog takes its steps by value, so one case can be run any number of times.
struct LoopCase {
    const char* name;
    UINT templateId;
    bool withOwner;
    bool keepHidden;
    std::vector<CLoopProbeDialog::Step> steps;
};

// Ends a dialog from another thread's sent message. Wine's dialog manager notices the end of a
// dialog from a sent message only at its next posted one: the sender posts one itself, late,
// when the dialog has not ended by then, and says so.
struct SentEnd {
    // Set by the step that starts the thread; in RunCase() a handle that is not null means that
    // this case used the sender.
    HWND dialog = nullptr;
    HANDLE ended = nullptr;
    bool neededAPostedMessage = false;
    static DWORD WINAPI Run(void* context) {
        SentEnd& end = *static_cast<SentEnd*>(context);
        ::SendMessageA(end.dialog, WM_PROBE_SENT_END, 0, 0);
        if (::WaitForSingleObject(end.ended, 5000) != WAIT_OBJECT_0) {
            // Set before the post: the posted message may end the dialog, and RunCase() reads the
            // flag after DoModal.
            end.neededAPostedMessage = true;
            ::PostMessageA(end.dialog, WM_NULL, 0, 0);
        }
        return 0;
    }
};

// Global because a step is handed just the dialog, while the thread and RunCase() must reach the
// same object.
SentEnd g_sentEnd;

// The order matters: the second test picks cases by their position, counted from 0, so a case put
// in the middle shifts the numbers used there.
std::vector<LoopCase> Cases() {
    using D = CLoopProbeDialog;
    return {
        {"Tab moves the focus and Enter presses the focused button",
         IDD_QUICKLAUNCH,
         false,
         false,
         {[](D& d) { d.NoteFocus(), d.Key(VK_TAB), d.Next(); },
          [](D& d) { d.NoteFocus(), d.Key(VK_TAB), d.Next(); },
          [](D& d) { d.NoteFocus(), d.Key(VK_TAB), d.Next(); },
          [](D& d) { d.NoteFocus(), d.Key(VK_RETURN), d.Next(); },
          [](D& d) { d.Note("still running after Enter"), d.EndDialog(9); }}},
        {"Escape cancels", IDD_QUICKLAUNCH, false, false, {[](D& d) { d.Key(VK_ESCAPE); }}},
        {"Enter in the edit box presses the default button",
         IDD_QUICKLAUNCH,
         false,
         false,
         {[](D& d) {
             ::SetFocus(::GetDlgItem(d.m_hWnd, IDC_EDIT_PROGRAM));
             // No further step is asked for: the command that Enter brings about has to end the
             // dialog, with result 1.
             d.NoteFocus(), d.Key(VK_RETURN);
         }}},
        {"Escape ends the tray's dialog without controls",
         IDD_DORMAK_DIALOG,
         false,
         false,
         {[](D& d) { d.Key(VK_ESCAPE); }}},
        {"The close box cancels", IDD_QUICKLAUNCH, false, false, {[](D& d) {
             ::PostMessageA(d.m_hWnd, WM_CLOSE, 0, 0);
         }}},
        {"EndDialog from a posted message", IDD_DORMAK_DIALOG, false, false, {[](D& d) {
             d.EndDialog(3);
             // EndDialog hides the window at once but leaves it in existence until the loop has
             // ended, so the expected answers are "no" here and "yes" for the window.
             d.Note(std::string("visible after EndDialog ") +
                    (::IsWindowVisible(d.m_hWnd) ? "yes" : "no"));
             d.Note(std::string("window after EndDialog ") + (::IsWindow(d.m_hWnd) ? "yes" : "no"));
         }}},
        {"EndDialog from another thread's sent message",
         IDD_DORMAK_DIALOG,
         false,
         false,
         {[](D& d) {
             // Stored before the thread starts, as the thread sends to this handle straight away.
             // Closing the thread's handle does not stop the thread.
             g_sentEnd.dialog = d.m_hWnd;
             ::CloseHandle(::CreateThread(nullptr, 0, SentEnd::Run, &g_sentEnd, 0, nullptr));
         }}},
        {"The window destroyed by its program", IDD_DORMAK_DIALOG, false, false, {[](D& d) {
             ::DestroyWindow(d.m_hWnd);
         }}},
        {"A quit message ends the dialog and is posted again",
         IDD_QUICKLAUNCH,
         false,
         false,
         {[](D&) { ::PostQuitMessage(5); }}},
        {"A message box over the dialog: the dialog's messages go on, the dialog is disabled",
         IDD_QUICKLAUNCH,
         false,
         false,
         {[](D& d) {
              // Must come before the box: MessageBoxA returns only when it is answered, and it is
              // the next step, run by the box's own loop, that answers it.
              d.Next();
              const int answer = ::MessageBoxA(d.m_hWnd, "over the dialog", BOX_TITLE, MB_OK);
              d.Note("box answered " + std::to_string(answer));
              d.Note(std::string("dialog ") +
                     (::IsWindowEnabled(d.m_hWnd) ? "enabled" : "disabled") + " after the box");
              d.EndDialog(IDOK);
          },
          [](D& d) {
              // Message boxes and ordinary dialogs share this window class, so the title is what
              // picks out the box.
              HWND box = ::FindWindowA("#32770", BOX_TITLE);
              d.Note(std::string("box found ") + (box ? "yes" : "no"));
              d.Note(std::string("dialog ") +
                     (::IsWindowEnabled(d.m_hWnd) ? "enabled" : "disabled") + " under the box");
              if (box)
                  ::PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
          }}},
        {"An owner is disabled while the dialog runs and hears when it is idle",
         IDD_QUICKLAUNCH,
         true,
         false,
         {[](D& d) { d.NoteOwner("while running"), d.NextAfterIdle(); },
          [](D& d) {
              const CProbeOwner& owner = *static_cast<CProbeOwner*>(d.m_pOwner);
              // Only whether a notice came is recorded, because the count depends on how often the
              // queue runs empty.
              d.Note(std::string("owner heard idle ") + (owner.m_nIdleNotices > 0 ? "yes" : "no"));
              d.Note(std::string("dialog visible at the first notice ") +
                     (owner.m_bDialogVisibleAtFirstNotice ? "yes" : "no"));
              d.EndDialog(IDCANCEL);
              // Read while DoModal is still running: the owner is expected to be enabled by
              // EndDialog already, not just on return.
              d.NoteOwner("after EndDialog");
          }}},
        {"The tray's dialog kept out of sight through idle moments",
         IDD_DORMAK_DIALOG,
         false,
         true,
         {[](D& d) { d.NextAfterIdle(); }, [](D& d) { d.NextAfterIdle(); },
          [](D& d) {
              // The expected record has a second "shown" before this line and still "no" here:
              // WM_SHOWWINDOW arrives, but with SWP_SHOWWINDOW cleared the window does not become
              // visible.
              d.Note(std::string("visible after idle moments ") +
                     (::IsWindowVisible(d.m_hWnd) ? "yes" : "no"));
              d.EndDialog(4);
          }}},
        {"A quit message with an owner", IDD_QUICKLAUNCH, true, false, {[](D&) {
             ::PostQuitMessage(6);
         }}},
        {"The owner stays disabled when the window is destroyed",
         IDD_QUICKLAUNCH,
         true,
         false,
         {[](D& d) { ::DestroyWindow(d.m_hWnd); }}},
    };
}

// One run of a case in one loop: the dialog's record and what is seen after DoModal.
std::vector<std::string> RunCase(const LoopCase& loopCase, bool ownLoop) {
    CProbeOwner owner;
    if (loopCase.withOwner) {
        // EXPECT rather than ASSERT, because ASSERT returns without a value and this function
        // returns the record.
        EXPECT_TRUE(owner.CreateEx(0, AfxRegisterWndClass(0), "probe owner", WS_OVERLAPPED, 0, 0,
                                   100, 100, nullptr, nullptr));
    }
    // Clears the handle and flag of an earlier run, which would otherwise add the sender's lines
    // to this record.
    g_sentEnd = SentEnd();
    // Manual reset: once set it stays set, so a sender that begins to wait only after DoModal has
    // returned goes on at once.
    g_sentEnd.ended = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
    CLoopProbeDialog dialog(loopCase.templateId, loopCase.withOwner ? &owner : nullptr,
                            loopCase.steps);
    dialog.SetOwnModalLoop(ownLoop);
    dialog.m_bKeepHidden = loopCase.keepHidden;
    const INT_PTR result = dialog.DoModal();
    ::SetEvent(g_sentEnd.ended);
    // A copy, because the dialog's own log is cleared and used again below for the owner's state.
    std::vector<std::string> log = dialog.m_log;
    log.push_back("result " + std::to_string(result));
    log.push_back(std::string("object detached ") + (dialog.m_hWnd == nullptr ? "yes" : "no"));
    if (g_sentEnd.dialog) {
        // The sender is done with its message once the dialog has ended.
        log.push_back(std::string("needed a posted message ") +
                      (g_sentEnd.neededAPostedMessage ? "yes" : "no"));
        // Asked of the saved handle, as the object has let go of its own by now.
        log.push_back(std::string("window gone ") + (::IsWindow(g_sentEnd.dialog) ? "no" : "yes"));
    }
    if (loopCase.withOwner) {
        dialog.m_pOwner = &owner;
        dialog.m_log.clear();
        dialog.NoteOwner("after DoModal");
        log.insert(log.end(), dialog.m_log.begin(), dialog.m_log.end());
        owner.DestroyWindow();
    }
    // Taken out ahead of the general emptying below, which would swallow it unrecorded; left in
    // the queue, it would reach the next dialog's loop.
    MSG quit = {};
    if (::PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE))
        log.push_back("quit posted again with " + std::to_string(quit.wParam));
    // Nothing of the dialog is left in the queue for the next case.
    MSG left = {};
    while (::PeekMessageA(&left, nullptr, 0, 0, PM_REMOVE))
        ::DispatchMessageA(&left);
    ::CloseHandle(g_sentEnd.ended);
    return log;
}

// Every line ends in a line break, the last one too, so a search for "result 1\n" cannot match
// "result 10", and a fragment of several lines matches only neighbouring ones.
std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

TEST(ModalLoopTest, TheOwnLoopRunsEveryDialogRoadAsTheDialogManagerDoes) {
    for (const LoopCase& loopCase : Cases()) {
        SCOPED_TRACE(loopCase.name);
        const std::vector<std::string> managed = RunCase(loopCase, false);
        const std::vector<std::string> own = RunCase(loopCase, true);
        EXPECT_EQ(Joined(own), Joined(managed));
        // The dialog manager's record itself, for what the roads are known to give.
        const std::string record = Joined(managed);
        EXPECT_NE(record.find("result "), std::string::npos);
        EXPECT_NE(record.find("object detached yes"), std::string::npos);
    }
}

// What the records say, so that two equal records cannot both be empty or wrong.
TEST(ModalLoopTest, TheOwnLoopsRecordsAreTheKnownOutcomes) {
    const std::vector<LoopCase> cases = Cases();
    struct Expected {
        // Position in Cases(), counted from 0. Cases 0 and 7 have no entry, so only the comparison
        // of the two loops covers them.
        size_t index;
        const char* line;
    };
    const Expected expected[] = {
        {1, "command 2\nresult 2\n"},
        {2, "command 1\nresult 1\n"},
        {3, "command 2\nresult 2\n"},
        {4, "command 2\nresult 2\n"},
        {5, "visible after EndDialog no\nwindow after EndDialog yes\nresult 3\n"},
        {6, "end from a sent message\nresult 7\nobject detached yes\nneeded a posted message no\n"
            "window gone yes\n"},
        {8, "quit posted again with 5\n"},
        {9, "box found yes\ndialog disabled under the box\nbox answered 1\n"
            "dialog enabled after the box\nresult 1\n"},
        {10, "owner disabled while running\nshown\nowner heard idle yes\n"},
        {10, "owner enabled after EndDialog\nresult 2\n"},
        {11,
         "shown\nvisible at the first step no\nshown\nvisible after idle moments no\nresult 4\n"},
        {12, "owner disabled after DoModal\nquit posted again with 6\n"},
        {13, "result 0\nobject detached yes\nowner disabled after DoModal\n"},
    };
    for (const Expected& one : expected) {
        SCOPED_TRACE(cases[one.index].name);
        // A case with two entries, such as 10, is run once for each. On a failure it is run again
        // for the message, so the record printed comes from a second run.
        EXPECT_NE(Joined(RunCase(cases[one.index], true)).find(one.line), std::string::npos)
            << Joined(RunCase(cases[one.index], true));
    }
}

} // namespace
