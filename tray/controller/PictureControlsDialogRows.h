// The picture controls dialog's rows, free of the platform: which controls a camera offers,
// their names, and slider positions from values and back (a slider counts steps from the minimum).
#pragma once

#include <cstdint>
#include <vector>

// The two DirectShow interfaces a camera's picture controls come through.
enum class PictureControlFamily { VideoProcAmp, CameraControl };

// The flags both interfaces use for a control's mode (VideoProcAmp_Flags_*, CameraControl_Flags_*).
constexpr long PICTURE_CONTROL_FLAG_AUTO = 0x1;
constexpr long PICTURE_CONTROL_FLAG_MANUAL = 0x2;

// One control the dialog may show: its interface, its property number there, its language key.
struct PictureControlEntry {
    PictureControlFamily family;
    long property;
    const char* key;
};

// Every control asked for, in the dialog's order: the video processing amplifier's
// (VideoProcAmp_Brightness 0 .. VideoProcAmp_Gain 9), then the camera's (CameraControl_Pan 0 ..
// CameraControl_Focus 6).
extern const PictureControlEntry g_pictureControls[17];

// What the camera said of one control: GetRange and Get.
struct PictureControlReading {
    PictureControlEntry entry;
    bool bRangeRead = false;
    long nMinimum = 0, nMaximum = 0, nStep = 0, nDefault = 0, nCapsFlags = 0;
    bool bValueRead = false;
    long nValue = 0, nFlags = 0;
};

// A row of the dialog.
struct PictureControlRow {
    PictureControlEntry entry;
    long nMinimum, nMaximum, nStep, nDefault;
    bool bCanAuto;
    // The slider runs 0..nPositions - 1; the last position is the maximum.
    int nPositions;
    int nPosition;
    bool bAuto;
};

// One row per control whose range was read and makes sense (minimum <= maximum); a step of 0
// or less counts as 1. A control whose value could not be read stands at its default.
std::vector<PictureControlRow>
BuildPictureControlRows(const std::vector<PictureControlReading>& readings);
// The slider position nearest to `value` (clamped to the range), rounding half away from the
// minimum.
int PictureControlPosition(const PictureControlRow& row, long value);
// The value at a slider position (clamped to the range).
long PictureControlValue(const PictureControlRow& row, int position);
