// CCaptureDevice: the tray program's one way to the camera, through DirectShow and the
// camera's property interface; theCaptureDevice is its one instance.
#pragma once

#include "framework/ComRef.h"
#include "framework/Handles.h"
#include "tray/device/CameraContract.h"

#include <dshow.h>

#include <string>
#include <vector>

// The name under which the bound filter joins the private graph.
constexpr wchar_t CAPTURE_FILTER_GRAPH_NAME[] = L"Webcam Video Capture";

class CCaptureDevice {
public:
    CCaptureDevice() = default;
    virtual ~CCaptureDevice();
    CCaptureDevice(const CCaptureDevice&) = delete;
    CCaptureDevice& operator=(const CCaptureDevice&) = delete;

    // Appends one entry per video input device to both lists, in the enumerator's order;
    // entry j of both always belongs to the same device (an unreadable name is empty).
    // 0 when the enumeration ran, 1 for an empty category, else the failure.
    HRESULT EnumerateDevices(std::vector<std::string>& displayNames,
                             std::vector<std::string>& friendlyNames);

    // Builds the private graph around the filter of the device with this display name.
    HRESULT Open(const std::string& displayName);
    // Binds into m_pFilter the listed device whose display name is exactly this one.
    HRESULT BindByDisplayName(const std::string& displayName);
    // Releases the filter, then the graph, then the builder, and empties both names.
    int Close();

    // 0 when the camera interface took the request (whatever it answered), -1 when no filter
    // is bound or it lacks the camera interface. The request announces 16 bytes.
    int GetProperty(uint32_t id, CameraRequest& request);
    int SetProperty(uint32_t id, CameraRequest& request);
    void SetEffect(int code);
    // One picture from the still pin: -1 without a filter or video control, else 0.
    int TriggerStill();
    // The filter's pages in a modal frame: those of them that can be created; nothing when
    // there are none. Asked again while its frame is open, it brings that frame forward.
    void ShowPropertyPages();

    bool HasFilter();
    // The bound filter, with a reference of the caller's own; none while closed. It stays in
    // the private graph (a live preview streams in that graph).
    CComRef<IBaseFilter> Filter();

    std::string m_strFriendlyName;
    std::string m_strDisplayName;

private:
    int SendRequest(bool store, uint32_t id, CameraRequest& request);
    // Lets go of the filter, the graph and the builder, in that order.
    void ReleaseObjects();
    // True when a frame is open (and is now in front).
    bool BringPropertyFrameForward();

    CComRef<ICaptureGraphBuilder2> m_pBuilder;
    CComRef<IGraphBuilder> m_pGraph;
    CComRef<IBaseFilter> m_pFilter;

    // Held by Open and Close, and by a request only while it takes its reference on the
    // filter: never through a call into the driver.
    CCriticalSection m_lock;
};

extern CCaptureDevice theCaptureDevice;

// A filter's pages in a modal frame titled `caption`: those of them that can be created. False
// at once when there are none. Asked while a frame is open, it brings that one forward.
bool ShowFilterPropertyFrame(IBaseFilter* filter, const std::string& caption);
// True when a filter's property frame is open (and is now in front).
bool BringFilterPropertyFrameForward();

// The video input category's moniker enumerator; S_FALSE (1) when the category is empty.
HRESULT CreateVideoInputEnumerator(CComRef<ICreateDevEnum>& deviceEnumerator,
                                   CComRef<IEnumMoniker>& monikers);
// A moniker's display name in the ANSI code page; empty when it cannot be read.
std::string MonikerDisplayName(IMoniker* moniker);
