// CPHOVUApp: the viewer's start-up; it opens the camera's snapshot and deletes it.
#pragma once

#include "framework/WinApp.h"

#include <cstddef>

// The snapshot's place: the Windows directory and "\snap.dat", in a buffer of 260
// characters. False when there is no Windows directory or the path does not fit.
constexpr size_t SNAPSHOT_PATH_CAPACITY = 260;
enum class SnapshotPathResult { Built, NoWindowsDirectory, TooLong };
SnapshotPathResult BuildSnapshotPath(char (&path)[SNAPSHOT_PATH_CAPACITY]);

class CPHOVUApp : public CWinApp {
public:
    CPHOVUApp();

    BOOL InitInstance() override;
    BOOL OnCmdMsg(UINT id, CCmdUI* pCmdUI) override;
    void OnAppAbout();
};
