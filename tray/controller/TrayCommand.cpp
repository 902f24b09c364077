// The tray commands as data, the countdown ticks, the quit request.
#include "TrayCommand.h"

#include "tray/device/CameraContract.h"
#include "tray/ui/TrayTables.h"

#include <cstring>

TrayCommand ClassifyTrayCommand(int id) {
    if (id >= ID_EFFECT_BASE && id < ID_EFFECT_BASE + EFFECT_TABLE_SIZE) {
        const int code = g_effectTable[id - ID_EFFECT_BASE].nCode;
        return code != 0 ? TrayCommand{TrayCommand::Effect, code} : TrayCommand{TrayCommand::None, 0};
    }
    // The menu offers at most indices 0 to 13; index 14 has no command.
    if (id >= ID_SNAP_RESOLUTION_BASE && id < ID_SNAP_RESOLUTION_BASE + RESOLUTION_COUNT - 1)
        return {TrayCommand::Snapshot, id - ID_SNAP_RESOLUTION_BASE};
    if (id >= ID_WEBCAM_CHOICE_BASE && id < ID_WEBCAM_CHOICE_BASE + WEBCAM_CHOICE_COUNT)
        return {TrayCommand::ChooseWebcam, id - ID_WEBCAM_CHOICE_BASE};
    switch (id) {
    case ID_SNAPONE_DELAY:
        return {TrayCommand::ToggleSelfTimer, 0};
    case ID_QUICKLAUNCH:
        return {TrayCommand::QuickLaunch, 0};
    case ID_VIDEO_CAPTURE_FILTER:
        return {TrayCommand::CaptureFilter, 0};
    case ID_MENU_EXIT:
        return {TrayCommand::Exit, 0};
    case ID_ANY_WEBCAM:
        return {TrayCommand::ToggleAnyWebcam, 0};
    case ID_LIVE_PREVIEW:
        return {TrayCommand::LivePreview, 0};
    default:
        return {TrayCommand::None, 0};
    }
}

CountdownStep SelfTimerTick(bool present, int& countdown) {
    static const char* const numbers[] = {"1", "2", "3", "4", "5"};
    if (!present)
        return {false, nullptr, 0, false};
    if (countdown >= 1 && countdown <= SELF_TIMER_START) {
        // Built before the decrement because it needs the old value: countdown 5 gives "5" and
        // IDB_COUNT_1 + 4, then becomes 4.
        const CountdownStep step = {true, numbers[countdown - 1], IDB_COUNT_1 + countdown - 1, false};
        --countdown;
        return step;
    }
    // Countdown 0, or any value outside 1 to 5, lands here and stays unchanged, so further ticks
    // ask for capture again.
    return {true, "Self-Timer Capture", 0, true};
}

bool IsExitRequest(uint32_t dwData, const void* data, size_t size) {
    if (dwData != COPYDATA_EXIT || size > COPYDATA_BUFFER - 1)
        return false;
    // At most 511 bytes are copied into this zeroed buffer, so strcmp finds a terminator; null or
    // empty data compares as "" and gives false.
    char text[COPYDATA_BUFFER] = {};
    if (data && size)
        std::memcpy(text, data, size);
    return std::strcmp(text, "EXIT") == 0;
}
