// The picture controls dialog: rows laid out in dialog units from what the camera offers, each
// slider's move sent to the camera at once, and the way "Video Capture Filter..." reaches it.
#include "PictureControlsDialog.h"

#include "tray/device/CaptureDevice.h"
#include "tray/ui/TrayMenu.h"
#include "tray/ui/TrayTables.h"

#include <commctrl.h>

#include <cstdio>

static_assert(PICTURE_CONTROL_FLAG_AUTO == VideoProcAmp_Flags_Auto &&
                  PICTURE_CONTROL_FLAG_AUTO == CameraControl_Flags_Auto,
              "the auto flag of both interfaces");
static_assert(PICTURE_CONTROL_FLAG_MANUAL == VideoProcAmp_Flags_Manual &&
                  PICTURE_CONTROL_FLAG_MANUAL == CameraControl_Flags_Manual,
              "the manual flag of both interfaces");
static_assert(VideoProcAmp_Gain == 9 && CameraControl_Focus == 6, "the table's property numbers");

namespace {

// The dialog open on the user-interface thread (the tray's menu still works meanwhile).
CPictureControlsDialog* s_pCurrent = nullptr;

// A row's layout, in dialog units: name, slider, value, Auto, Default; rows above Close.
constexpr int ROW_HEIGHT = 18;
constexpr int MARGIN = 7;
constexpr int NAME_X = 7, NAME_WIDTH = 100;
constexpr int SLIDER_X = 110, SLIDER_WIDTH = 120;
constexpr int VALUE_X = 232, VALUE_WIDTH = 26;
constexpr int AUTO_X = 262, AUTO_WIDTH = 32;
constexpr int DEFAULT_X = 298, DEFAULT_WIDTH = 40;
constexpr int BUTTON_HEIGHT = 14;

RECT DialogUnits(HWND dialog, int x, int y, int width, int height) {
    RECT rect = {x, y, x + width, y + height};
    ::MapDialogRect(dialog, &rect);
    return rect;
}

HWND AddControl(HWND dialog, const char* className, const char* text, DWORD style, UINT id,
                const RECT& rect, HFONT font) {
    HWND control = ::CreateWindowExA(0, className, text, WS_CHILD | WS_VISIBLE | style, rect.left,
                                     rect.top, rect.right - rect.left, rect.bottom - rect.top,
                                     dialog, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)),
                                     ::GetModuleHandleA(nullptr), nullptr);
    if (control && font)
        ::SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return control;
}

} // namespace

const CRuntimeClass CPictureControlsDialog::classCPictureControlsDialog = {"CPictureControlsDialog",
                                                                           nullptr};

const CRuntimeClass* CPictureControlsDialog::GetRuntimeClass() const {
    return &classCPictureControlsDialog;
}

CPictureControlsDialog::CPictureControlsDialog(IBaseFilter* filter, CWnd* parent)
    : CDialog(IDD_PICTURE_CONTROLS, parent) {
    if (filter) {
        filter->QueryInterface(IID_IAMVideoProcAmp, m_pVideoProcAmp.ReceiveVoid());
        filter->QueryInterface(IID_IAMCameraControl, m_pCameraControl.ReceiveVoid());
    }
}

CPictureControlsDialog* CPictureControlsDialog::Current() {
    return s_pCurrent;
}

std::vector<PictureControlReading> CPictureControlsDialog::ReadControls() {
    std::vector<PictureControlReading> readings;
    for (const PictureControlEntry& entry : g_pictureControls) {
        PictureControlReading reading;
        reading.entry = entry;
        if (entry.family == PictureControlFamily::VideoProcAmp && m_pVideoProcAmp.IsValid()) {
            reading.bRangeRead = SUCCEEDED(
                m_pVideoProcAmp->GetRange(entry.property, &reading.nMinimum, &reading.nMaximum,
                                          &reading.nStep, &reading.nDefault, &reading.nCapsFlags));
            if (reading.bRangeRead)
                reading.bValueRead = SUCCEEDED(
                    m_pVideoProcAmp->Get(entry.property, &reading.nValue, &reading.nFlags));
        } else if (entry.family == PictureControlFamily::CameraControl &&
                   m_pCameraControl.IsValid()) {
            reading.bRangeRead = SUCCEEDED(
                m_pCameraControl->GetRange(entry.property, &reading.nMinimum, &reading.nMaximum,
                                           &reading.nStep, &reading.nDefault, &reading.nCapsFlags));
            if (reading.bRangeRead)
                reading.bValueRead = SUCCEEDED(
                    m_pCameraControl->Get(entry.property, &reading.nValue, &reading.nFlags));
        }
        readings.push_back(reading);
    }
    return readings;
}

BOOL CPictureControlsDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_BAR_CLASSES};
    ::InitCommonControlsEx(&controls);
    m_pOuter = s_pCurrent;
    s_pCurrent = this;
    m_rows = BuildPictureControlRows(ReadControls());

    char languagePath[LANGUAGE_PATH_BUFFER];
    SystemLanguagePath(languagePath);
    char text[TRAY_LANGUAGE_TEXT_SIZE];
    ReadLanguageText(languagePath, KEY_PICTURE_CONTROLS, text);
    ::SetWindowTextA(m_hWnd, text);
    ReadLanguageText(languagePath, KEY_PICTURE_CLOSE, text);
    ::SetDlgItemTextA(m_hWnd, IDCANCEL, text);

    // Close under the last row, and the window grown to hold them: all in dialog units, so
    // that the layout follows the font at every density.
    const int closeY = MARGIN + static_cast<int>(m_rows.size()) * ROW_HEIGHT;
    const RECT close = DialogUnits(m_hWnd, DEFAULT_X, closeY, DEFAULT_WIDTH, BUTTON_HEIGHT);
    ::SetWindowPos(::GetDlgItem(m_hWnd, IDCANCEL), nullptr, close.left, close.top,
                   close.right - close.left, close.bottom - close.top, SWP_NOZORDER);
    RECT client = DialogUnits(m_hWnd, 0, 0, DEFAULT_X + DEFAULT_WIDTH + MARGIN,
                              closeY + BUTTON_HEIGHT + MARGIN);
    const DWORD style = static_cast<DWORD>(::GetWindowLongA(m_hWnd, GWL_STYLE));
    const DWORD exStyle = static_cast<DWORD>(::GetWindowLongA(m_hWnd, GWL_EXSTYLE));
    ::AdjustWindowRectEx(&client, style, FALSE, exStyle);
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, client.right - client.left, client.bottom - client.top,
                   SWP_NOMOVE | SWP_NOZORDER);
    const HFONT font = reinterpret_cast<HFONT>(::SendMessageA(m_hWnd, WM_GETFONT, 0, 0));
    for (size_t row = 0; row < m_rows.size(); ++row)
        AddRow(row, languagePath, font);

    return TRUE;
}

void CPictureControlsDialog::AddRow(size_t row, const char* languagePath, HFONT font) {
    const PictureControlRow& control = m_rows[row];
    const int y = MARGIN + static_cast<int>(row) * ROW_HEIGHT;
    char text[TRAY_LANGUAGE_TEXT_SIZE];
    ReadLanguageText(languagePath, control.entry.key, text);
    AddControl(m_hWnd, "STATIC", text, SS_LEFT | SS_NOPREFIX, NameId(row),
               DialogUnits(m_hWnd, NAME_X, y + 2, NAME_WIDTH, 10), font);
    HWND slider =
        AddControl(m_hWnd, TRACKBAR_CLASSA, "", WS_TABSTOP | TBS_HORZ | TBS_NOTICKS, SliderId(row),
                   DialogUnits(m_hWnd, SLIDER_X, y, SLIDER_WIDTH, BUTTON_HEIGHT), font);
    ::SendMessageA(slider, TBM_SETRANGEMIN, FALSE, 0);
    ::SendMessageA(slider, TBM_SETRANGEMAX, FALSE, control.nPositions - 1);
    ::SendMessageA(slider, TBM_SETPAGESIZE, 0,
                   control.nPositions > 10 ? control.nPositions / 10 : 1);
    ::SendMessageA(slider, TBM_SETPOS, TRUE, control.nPosition);
    AddControl(m_hWnd, "STATIC", "", SS_RIGHT | SS_NOPREFIX, ValueId(row),
               DialogUnits(m_hWnd, VALUE_X, y + 2, VALUE_WIDTH, 10), font);
    ShowValue(row, PictureControlValue(control, control.nPosition));
    if (control.bCanAuto) {
        ReadLanguageText(languagePath, KEY_PICTURE_AUTO, text);
        HWND automatic =
            AddControl(m_hWnd, "BUTTON", text, WS_TABSTOP | BS_AUTOCHECKBOX, AutoId(row),
                       DialogUnits(m_hWnd, AUTO_X, y + 1, AUTO_WIDTH, 12), font);
        ::SendMessageA(automatic, BM_SETCHECK, control.bAuto ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    ReadLanguageText(languagePath, KEY_PICTURE_DEFAULT, text);
    AddControl(m_hWnd, "BUTTON", text, WS_TABSTOP | BS_PUSHBUTTON, DefaultId(row),
               DialogUnits(m_hWnd, DEFAULT_X, y, DEFAULT_WIDTH, BUTTON_HEIGHT), font);
}

void CPictureControlsDialog::ShowValue(size_t row, long value) {
    char text[16];
    std::snprintf(text, sizeof text, "%ld", value);
    ::SetDlgItemTextA(m_hWnd, ValueId(row), text);
}

void CPictureControlsDialog::Apply(size_t row, long value, bool automatic) {
    const PictureControlRow& control = m_rows[row];
    const long flags = automatic ? PICTURE_CONTROL_FLAG_AUTO : PICTURE_CONTROL_FLAG_MANUAL;
    // The dialog's own references: nothing is locked while the camera's code runs.
    if (control.entry.family == PictureControlFamily::VideoProcAmp && m_pVideoProcAmp.IsValid())
        m_pVideoProcAmp->Set(control.entry.property, value, flags);
    else if (control.entry.family == PictureControlFamily::CameraControl &&
             m_pCameraControl.IsValid())
        m_pCameraControl->Set(control.entry.property, value, flags);
    ShowValue(row, value);
}

void CPictureControlsDialog::OnSliderMoved(HWND slider) {
    for (size_t row = 0; row < m_rows.size(); ++row) {
        if (::GetDlgItem(m_hWnd, SliderId(row)) != slider)
            continue;
        const int position = static_cast<int>(::SendMessageA(slider, TBM_GETPOS, 0, 0));
        m_rows[row].nPosition = position;
        // A value the user sets is a manual one.
        m_rows[row].bAuto = false;
        ::CheckDlgButton(m_hWnd, AutoId(row), BST_UNCHECKED);
        Apply(row, PictureControlValue(m_rows[row], position), false);
        return;
    }
}

BOOL CPictureControlsDialog::OnCommand(UINT id, UINT code) {
    if (code == BN_CLICKED && id >= IDC_PICTURE_FIRST_ROW) {
        const size_t row = (id - IDC_PICTURE_FIRST_ROW) / 5;
        if (row < m_rows.size() && id == AutoId(row)) {
            m_rows[row].bAuto = ::IsDlgButtonChecked(m_hWnd, id) == BST_CHECKED;
            Apply(row, PictureControlValue(m_rows[row], m_rows[row].nPosition), m_rows[row].bAuto);
            return TRUE;
        }
        if (row < m_rows.size() && id == DefaultId(row)) {
            PictureControlRow& control = m_rows[row];
            control.nPosition = PictureControlPosition(control, control.nDefault);
            control.bAuto = false;
            ::SendDlgItemMessageA(m_hWnd, SliderId(row), TBM_SETPOS, TRUE, control.nPosition);
            ::CheckDlgButton(m_hWnd, AutoId(row), BST_UNCHECKED);
            Apply(row, control.nDefault, false);
            return TRUE;
        }
    }
    return CDialog::OnCommand(id, code);
}

LRESULT CPictureControlsDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_HSCROLL && lParam) {
        OnSliderMoved(reinterpret_cast<HWND>(lParam));
        return 0;
    }
    if (message == WM_DESTROY && s_pCurrent == this)
        s_pCurrent = m_pOuter;
    return CDialog::WindowProc(message, wParam, lParam);
}

void ShowWebcamPictureControls(const CComRef<IBaseFilter>& filter, const std::string& caption) {
    if (CPictureControlsDialog* open = CPictureControlsDialog::Current()) {
        HWND window = open->m_hWnd;
        if (::IsIconic(window))
            ::ShowWindow(window, SW_RESTORE);
        ::SetForegroundWindow(window);
        ::BringWindowToTop(window);
        return;
    }
    if (!filter.IsValid() || ShowFilterPropertyFrame(filter.Get(), caption))
        return;
    // No page the camera names can be made here (none are registered under Wine): our own.
    CPictureControlsDialog dialog(filter.Get(), nullptr);
    dialog.DoModal();
}
