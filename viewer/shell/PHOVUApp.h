// CPHOVUApp: the viewer's start-up; it opens the camera's snapshot and deletes it.
#pragma once

#include "framework/Handles.h"
#include "framework/WinApp.h"

#include <cstddef>

// The snapshot's place: the Windows directory and "\snap.dat", in a buffer of 260
// characters. False when there is no Windows directory or the path does not fit.
constexpr size_t SNAPSHOT_PATH_CAPACITY = 260;
enum class SnapshotPathResult { Built, NoWindowsDirectory, TooLong };
SnapshotPathResult BuildSnapshotPath(char (&path)[SNAPSHOT_PATH_CAPACITY]);

// What a wait does between two tries, for about `ms`: true to go on, false when the wait has
// to end at once (the user closed the window, or the program was asked to quit).
using WaitPause = bool (*)(DWORD ms);
// Sleeps: the wait of a program with no window to keep answering.
bool SleepBetweenTries(DWORD ms);
// Handles the window's messages meanwhile, so that it paints and answers. To be called under
// a CModalMoment: a close of the frame is then only noted, and ends the wait; a quit message
// ends it too, and is posted again for the message loop.
bool AnswerBetweenTries(DWORD ms);

enum class WaitResult { Done, TimedOut, Stopped };

// A snapshot that another program still has open for writing (the driver while it writes it)
// is not complete yet. Waits up to `waitMs` for the writer to close it; Done once none holds
// it, and `held` then keeps it open against new writers until it has been read and deleted.
// A file that cannot be opened for another reason (missing, no access) is left to the probe.
constexpr DWORD SNAPSHOT_WRITER_WAIT_MS = 5000;
WaitResult WaitForSnapshotWriter(const char* path, DWORD waitMs, UniqueHandle& held,
                                 WaitPause pause = SleepBetweenTries);

// Deletes the snapshot once it has been opened. Another program that has it open without
// sharing deletion (a virus scanner, a backup reading the new file) makes a delete fail; it is
// tried again until that program lets the file go, for up to `waitMs`. Done once the file is
// deleted or gone; TimedOut when it stays (still held, read-only, no access).
constexpr DWORD SNAPSHOT_DELETE_WAIT_MS = 5000;
WaitResult DeleteSnapshot(const char* path, DWORD waitMs, WaitPause pause = SleepBetweenTries);

// Which file a handle has open, as far as a writer could change it: the volume, the file's
// index, its size and when it was last written.
struct SnapshotIdentity {
    DWORD volume = 0;
    DWORD indexHigh = 0;
    DWORD indexLow = 0;
    DWORD sizeHigh = 0;
    DWORD sizeLow = 0;
    FILETIME written = {};
};
bool IdentityOf(HANDLE file, SnapshotIdentity& identity);
// Whether the file at `path` is still the one of `identity`: false once a writer has put
// another snapshot there (or rewritten it), and when it cannot be told.
bool StillTheSameFile(const char* path, const SnapshotIdentity& identity);

class CPHOVUApp : public CWinApp {
public:
    CPHOVUApp();

    BOOL InitInstance() override;
    BOOL OnCmdMsg(UINT id, CCmdUI* pCmdUI) override;
    void OnAppAbout();
};
