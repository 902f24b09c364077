// CQuickLaunchDialog: where the user names the program that the camera's snapshot button
// starts; the text is stored as typed when OK is pressed.
#pragma once

#include "framework/Dialog.h"

constexpr char QUICK_LAUNCH_FILTER[] = "exe Files (*.exe)|*.exe||";

class CQuickLaunchDialog : public CDialog {
public:
    explicit CQuickLaunchDialog(CWnd* parent = nullptr);

    const CRuntimeClass* GetRuntimeClass() const override;
    static const CRuntimeClass classCQuickLaunchDialog;

    void OnOpen();
    void OnButtonOK();

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(UINT id, UINT code) override;
};
