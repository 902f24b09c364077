// The simulated devices' stream reports read for tests.
#include "SimCamStreamReport.h"

#include "support/ChildProcess.h"

#include "tools/simcam/SimCamStore.h"

// Every question about a stream takes a fresh report from the store, so two calls in a row may see
// different moments; the wait polls until the running flag equals the one asked for.
LiveStreamReport StreamReportOf(StreamSource source) {
    LiveStreamReport report;
    LoadLiveStreamReport(source, report);
    return report;
}

bool IsStreamRunning(StreamSource source) {
    return StreamReportOf(source).running;
}

uint32_t FramesSent(StreamSource source) {
    return StreamReportOf(source).framesSent;
}

bool WaitForStreamRunning(StreamSource source, bool running, DWORD timeoutMs) {
    return WaitUntil(timeoutMs, [&] { return IsStreamRunning(source) == running; });
}
