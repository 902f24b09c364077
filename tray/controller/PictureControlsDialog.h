// CPictureControlsDialog: a generic camera's picture controls (IAMVideoProcAmp and
// IAMCameraControl), one slider per control, applied as the slider moves; what "Video Capture
// Filter..." shows for a camera whose own property pages cannot be created.
#pragma once

#include "tray/controller/PictureControlsDialogRows.h"
#include "tray/resources/resource.h"

#include "framework/ComRef.h"
#include "framework/Dialog.h"

#include <dshow.h>

#include <string>
#include <vector>

class CPictureControlsDialog : public CDialog {
public:
    // Works on the filter's interfaces, asked for here and let go with the dialog.
    explicit CPictureControlsDialog(IBaseFilter* filter, CWnd* parent = nullptr);

    const CRuntimeClass* GetRuntimeClass() const override;
    static const CRuntimeClass classCPictureControlsDialog;

    // The rows as shown; read from the camera when the dialog opens.
    const std::vector<PictureControlRow>& Rows() const { return m_rows; }
    // The dialog open on this thread, if any.
    static CPictureControlsDialog* Current();

    // Control ids of row `row`: its name, slider, value text, Auto box and Default button.
    static UINT NameId(size_t row) { return IDC_PICTURE_FIRST_ROW + static_cast<UINT>(row) * 5; }
    static UINT SliderId(size_t row) { return NameId(row) + 1; }
    static UINT ValueId(size_t row) { return NameId(row) + 2; }
    static UINT AutoId(size_t row) { return NameId(row) + 3; }
    static UINT DefaultId(size_t row) { return NameId(row) + 4; }

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(UINT id, UINT code) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    std::vector<PictureControlReading> ReadControls();
    void AddRow(size_t row, const char* languagePath, HFONT font);
    void OnSliderMoved(HWND slider);
    // Sends the row's value with Auto or Manual, and shows the value.
    void Apply(size_t row, long value, bool automatic);
    void ShowValue(size_t row, long value);

    CComRef<IAMVideoProcAmp> m_pVideoProcAmp;
    CComRef<IAMCameraControl> m_pCameraControl;
    std::vector<PictureControlRow> m_rows;
    CPictureControlsDialog* m_pOuter = nullptr;
};

// "Video Capture Filter..." for a generic camera: its own pages when some can be created, else
// the dialog above; asked again while either is open, that one is brought forward.
void ShowWebcamPictureControls(const CComRef<IBaseFilter>& filter, const std::string& caption);
