// What a tray command asks for, the self-timer countdown, and the quit request.
#pragma once

#include "tray/resources/resource.h"

#include <cstddef>
#include <cstdint>

struct TrayCommand {
    enum Kind {
        None,
        Effect,
        Snapshot,
        ToggleSelfTimer,
        QuickLaunch,
        CaptureFilter,
        Exit,
        ToggleAnyWebcam,
        ChooseWebcam,
        LivePreview,
    };
    Kind kind;
    // The effect code for Effect, the resolution index for Snapshot, the webcam's position in
    // the "Webcam" submenu for ChooseWebcam.
    int value;
};

// Commands 32700 to 32799; an effect id whose table entry has no code, and every id the
// menu does not carry, ask for nothing.
TrayCommand ClassifyTrayCommand(int id);

enum : int {
    IDT_SELF_TIMER = 32778,
    SELF_TIMER_PERIOD_MS = 1000,
    SELF_TIMER_START = 5,
};

// One tick of the countdown timer.
struct CountdownStep {
    bool acted;        // false while the camera is absent: the countdown pauses
    const char* text;  // the diagnostic text at the countdown level
    int bitmapId;      // the picture to show, or 0
    bool capture;      // kill the timer, take the snapshot, hide the popup
};
CountdownStep SelfTimerTick(bool present, int& countdown);

constexpr uint32_t COPYDATA_EXIT = 4402;
constexpr size_t COPYDATA_BUFFER = 512;

// The quit request: dwData 4402 and the text "EXIT", case-sensitive, with or without a
// terminator. Data too long for the 512-byte buffer is never one.
bool IsExitRequest(uint32_t dwData, const void* data, size_t size);
