// Answers this thread's modal boxes one after another, the way a user would: the file dialogs
// with a type and a name, the questions with a button. Every box it did not expect, and every
// box still open when its time is up, is cancelled, so that no test waits for ever.
#pragma once

#include "viewer/shell/ViewerFixture.h"

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

class DialogScript {
public:
    using Step = std::function<void(HWND dialog)>;

    explicit DialogScript(std::vector<Step> steps, DWORD timeoutMs = 20000);
    ~DialogScript();
    DialogScript(const DialogScript&) = delete;
    DialogScript& operator=(const DialogScript&) = delete;

    // Every box that showed, in order, as it was when it was answered.
    const std::vector<ModalSeen>& Seen() const { return m_seen; }
    size_t StepsLeft() const { return m_steps.size() - m_next; }
    bool TimedOut() const { return m_bTimedOut; }
    bool SawUnexpected() const { return m_bUnexpected; }

private:
    static void CALLBACK OnTimer(HWND, UINT, UINT_PTR, DWORD);
    void Tick();

    std::vector<Step> m_steps;
    size_t m_next = 0;
    std::vector<ModalSeen> m_seen;
    HWND m_hLastAnswered = nullptr;
    DWORD m_dwStart;
    DWORD m_dwTimeout;
    bool m_bTimedOut = false;
    bool m_bUnexpected = false;
    UINT_PTR m_timer;
};

// In a file dialog: picks the file type (1-based; 0 leaves it), types the name and presses OK.
DialogScript::Step ChooseFile(int typeIndex, const std::string& name);
// Presses a button of a box (IDOK, IDCANCEL, IDYES, IDNO).
DialogScript::Step Press(int buttonId);
// Records what the box shows through `inspect`, then takes `step`.
DialogScript::Step Inspect(std::function<void(HWND dialog)> inspect, DialogScript::Step step);

// The name a file dialog's name box shows.
std::string FileNameOf(HWND dialog);
// The entries of a file dialog's type list.
std::vector<std::string> FileTypesOf(HWND dialog);
