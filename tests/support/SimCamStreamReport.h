// What the simulated devices' streams report about themselves, for tests: whether a stream runs,
// its frames sent, read from the simulated camera's store as any process reads them.
#pragma once

#include "tools/simcam/LiveStreamReport.h"

#include <windows.h>

#include <cstdint>

// The device's report now; its defaults (never started) when there is none.
LiveStreamReport StreamReportOf(StreamSource source);
bool IsStreamRunning(StreamSource source);
// Since the stream started; written at a low rate while it runs, exactly when it stops.
uint32_t FramesSent(StreamSource source);
// Waits until the report says the stream runs (or does not); false after the time.
bool WaitForStreamRunning(StreamSource source, bool running, DWORD timeoutMs);
