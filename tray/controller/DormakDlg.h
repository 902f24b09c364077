// CDormakDlg: the tray program's invisible main dialog and controller: the status monitor,
// the tray icon, the device check, the tray commands and the self-timer countdown.
#pragma once

#include "tray/ui/TrayMenu.h"

#include "framework/Dialog.h"
#include "framework/Handles.h"
#include "tray/controller/LivePreviewWindow.h"
#include "tray/device/WebcamSnapshot.h"

#include <memory>
#include <string>
#include <vector>

class CSystemTray;
class CShapedPopup;

// The capture device as the tray menu asks it.
class CCaptureDeviceAnswers : public CameraAnswers {
public:
    int GetProperty(int id, uint32_t payload[4]) override;
};

class CDormakDlg : public CDialog, public CTrayMenuHost, public CLivePreviewHost {
public:
    explicit CDormakDlg(CWnd* parent = nullptr);
    ~CDormakDlg() override;

    BOOL DestroyWindow() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    bool IsCameraPresent() const override { return m_bPresent == 1; }
    CameraAnswers& MenuCamera() override { return m_cameraAnswers; }
    void DescribeWebcam(TrayMenuState& state) override;

    // The handlers, public so that the tests can drive them as the messages would.
    void OnTimer(UINT_PTR id);
    BOOL OnDeviceChange(UINT eventType, DWORD_PTR data);
    void OnTrayCommand(UINT id);
    LRESULT OnCopyData(HWND sender, const COPYDATASTRUCT* data);
    void OnSysCommand(UINT command, LPARAM parameter);
    void OnWindowPosChanging(WINDOWPOS* position);
    HCURSOR OnQueryDragIcon();

    void SelectDevice(const std::string& displayName, const std::string& friendlyName);
    void ShowTrayIcon(bool present);
    void LaunchProgram(const char* path);
    void TakeSnapshot(int index);
    // When no Velmora camera answered the device check: opens, keeps or closes the generic
    // webcam as the user's choice of camera says (DeviceChoice.h), and sets
    // m_bWebcamConnected.
    void CheckWebcam(const std::vector<std::string>& displayNames,
                     const std::vector<std::string>& friendlyNames);
    void CloseWebcam();
    // The menu's switch: stores the user's new choice and checks the devices again at once.
    void ToggleAnyWebcam();
    // The "Webcam" submenu's k-th item: stored as the user's camera, checked for at once.
    void ChooseWebcam(int k);
    void TakeWebcamSnapshot(int index);
    // A webcam snapshot's thread is done: the viewer on success, else the reason in a box.
    void OnWebcamSnapshotDone(WebcamSnapshotResult result);
    void ShowCountdownPicture(UINT bitmapId);

    // The live preview: offered for a generic webcam, and for the Velmora camera when the
    // user's setting allows it and its filter has a capture pin; one window at most.
    bool OffersLivePreview();
    void OpenLivePreview();
    // What the preview shows of the camera in use; false when there is none.
    bool DescribePreviewSource(LivePreviewSource& source);
    // After each device check: a preview whose camera went says so, one back streams again.
    void CheckPreviewCamera();
    // With the preview open a generic webcam's snapshot is its next frame (at the size asked
    // for, which the preview then shows); false when there is no preview to take it from.
    bool TakeWebcamSnapshotFromPreview(uint32_t width, uint32_t height);
    void OnPreviewSnapshot() override;
    void OnPreviewStill(const GrabbedFrame* frame) override;
    void OnPreviewClosed() override;
    // The effect or frame kept for a generic webcam's pictures (0: none, Normal included), as
    // the look its snapshots get; the effects menu's command stores a new one.
    int WebcamLook();
    PictureLook WebcamPictureLook();
    void ChooseWebcamEffect(int code);
    CLivePreviewWindow* m_pPreview = nullptr;
    bool m_bPreviewStillPending = false;
    // The generic webcam's snapshot size chosen last (the preview's), and the Velmora
    // camera's resolution index chosen last; -1 for none yet.
    int m_nWebcamSizeIndex = -1;
    int m_nVelmoraSnapshotIndex = -1;
    // Whether the poll thread is inside its request, and whether it is to make no more.
    struct PollThreadState {
        CCriticalSection lock;
        bool inRequest = false;
        bool stopping = false;
    };
    // What the poll thread reads: the device-open byte, the event that ends it, and the state
    // it shares with the one who stops it (none: nobody asks).
    struct PollThreadContext {
        const volatile unsigned char* deviceConnected;
        HANDLE stop;
        std::shared_ptr<PollThreadState> state = nullptr;
    };
    static unsigned __stdcall SnapButtonPollThread(void* context);
    // Ends the poll thread: true when it has ended (or never ran). A thread inside a request
    // is not waited for (false): the driver may never answer, and it makes no further request.
    // A thread between requests is waited for, for a bounded time.
    bool StopPollThread();
    // Every way out (the menu's Exit, the EXIT request, a close, the end of the session): the
    // icon goes, what is open on this thread ends, the window goes; nothing waits on the
    // camera. The EXIT request also asks the driver to clear STATUS_EXIT.
    void EndProgram(bool exitRequest);

    unsigned char m_bDeviceConnected = 0;
    // A generic webcam is open (theWebcamDevice): it counts as present for as long as it is
    // listed; m_bDeviceConnected stays 0 meanwhile, so nothing of the Velmora camera's
    // protocol goes to it.
    unsigned char m_bWebcamConnected = 0;
    // How many capture devices the last device check listed.
    size_t m_nListedDevices = 0;
    // The devices the last check that found no Velmora camera listed, and the display names
    // the "Webcam" submenu showed last, in its order.
    std::vector<ListedDevice> m_listedWebcams;
    std::vector<std::string> m_webcamMenuNames;
    unsigned char m_bPresent = 0;
    unsigned char m_bPrevPresent = 0;
    unsigned char m_bTrayIconEnabled = 0;
    unsigned char m_bHidden = 0;
    CSystemTray* m_pTrayIcon = nullptr;
    UINT m_nTrayMessage = 0;
    int m_nSelfTimer = 0;
    int m_nCountdown = 0;
    int m_nPendingIndex = 0;
    CShapedPopup* m_pPopup = nullptr;
    HICON m_hIcon = nullptr;
    int m_bAllowVisible = 0;
    // The bound of every walk over the effect table.
    int m_nEffectCount = 0;

protected:
    BOOL OnInitDialog() override;
    void OnPaint() override;

private:
    void StatusTick();
    // The device check itself, without what follows it.
    void CheckDevices();
    // What the status tick last read of CameraStatus, and whether that read succeeded.
    uint32_t m_nTickStatus = 0;
    bool m_bTickStatusRead = false;
    void CountdownTick();
    void DeleteTrayIcon();
    // Ends what the user left open on this thread (the tray menu, the camera's property
    // frame), each a modal loop of its own under the one that has to end.
    void EndWhatIsOpen();

    CCaptureDeviceAnswers m_cameraAnswers;
    PollThreadContext m_pollContext = {};
    UniqueHandle m_hPollStop;
    UniqueHandle m_hPollThread;
    // One webcam snapshot at a time, on a thread of its own.
    CWebcamSnapshot m_webcamSnapshot;
};

// Posted by a webcam snapshot's thread when it is done; wParam says how it went.
constexpr UINT WM_WEBCAM_SNAPSHOT_DONE = WM_APP + 0x31;

constexpr UINT_PTR IDT_STATUS = 103;
constexpr UINT STATUS_PERIOD_MS = 1000;
constexpr char TRAY_NOTIFICATION_MESSAGE[] = "TrayIcon notification";
