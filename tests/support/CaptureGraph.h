// Capture graphs for tests: the plain video device (or the Velmora camera with its capture pin)
// found through the system's device enumerator (as a program finds it), rendered with the
// capture graph builder into a CCaptureSink, its formats chosen through IAMStreamConfig and its
// frames' counters read back.
#pragma once

#include "support/CaptureSink.h"

#include "tools/simcam/StreamFormats.h"

#include "framework/ComRef.h"

#include <dshow.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

// The video input device of that friendly name, bound to its filter; none when not listed.
CComRef<IBaseFilter> BindListedDevice(const wchar_t* friendlyName);

// A capture graph from a simulated device into a sink.
struct CaptureGraph {
    CComRef<IGraphBuilder> graph;
    CComRef<ICaptureGraphBuilder2> builder;
    CComRef<IBaseFilter> source;
    CComRef<CCaptureSink> sink;
    CComRef<IMediaControl> control;
    CComRef<IMediaEventEx> events;

    CComRef<IAMStreamConfig> StreamConfig() const {
        CComRef<IAMStreamConfig> config;
        builder->FindInterface(&PIN_CATEGORY_CAPTURE, &MEDIATYPE_Video, source.Get(),
                               IID_IAMStreamConfig, config.ReceiveVoid());
        return config;
    }
    // Stops the graph, waiting for the stop to be done.
    void StopAndWait() const {
        control->Stop();
        OAFilterState state = State_Running;
        control->GetState(2000, &state);
    }
};

// The graph, its builder and the device of that name (the plain device, "Video Device
// (simulated)", unless told) added to it.
::testing::AssertionResult MakeCaptureGraph(CaptureGraph& capture,
                                            const wchar_t* friendlyName = nullptr);
// A new sink added and the capture pin rendered into it.
::testing::AssertionResult RenderIntoSink(CaptureGraph& capture);
// Sets the capability whose media type is of that format; E_INVALIDARG when none is.
HRESULT SetStreamFormat(IAMStreamConfig& config, const StreamFormat& format);
// The frame counter of a frame of that format (MJPG decoded by the image library).
bool ReadJpegCounter(const std::vector<uint8_t>& jpeg, uint16_t width, uint16_t height,
                     uint32_t& counter);
bool ReadCounter(const StreamFormat& format, const CapturedFrame& frame, uint32_t& counter);
// Whether the graph's events bring EC_DEVICE_LOST (a removal) in time.
bool WaitForDeviceLost(const CaptureGraph& capture, DWORD timeoutMs);
