// The plain video device's picture control settings as the device keeps them between uses:
// each control's range, its value and whether it is left to the camera, and their text.
#pragma once

#include "tools/simcam/FrameMaker.h"

#include <cstdint>
#include <string>

enum PictureControlIndex {
    PICTURE_CONTROL_BRIGHTNESS,
    PICTURE_CONTROL_CONTRAST,
    PICTURE_CONTROL_SATURATION,
    PICTURE_CONTROL_EXPOSURE, // a camera control: kept, not shown in the picture
    PICTURE_CONTROL_COUNT
};

struct PictureControlRange {
    const char* name;
    int32_t minimum;
    int32_t maximum;
    int32_t step;
    int32_t byDefault;
    bool automaticByDefault;
};
const PictureControlRange& PictureControlRangeOf(int index);

struct PictureControlSettings {
    PictureControlSettings();
    int32_t value[PICTURE_CONTROL_COUNT];
    bool automatic[PICTURE_CONTROL_COUNT];
};

// One control a line: "brightness 20 manual", "exposure -5 auto".
std::string FormatPictureControlSettings(const PictureControlSettings& settings);
// False (settings untouched) for a line that is not one of those or a value out of its range;
// controls not named keep their defaults.
bool ParsePictureControlSettings(const std::string& text, PictureControlSettings& settings);

// What the picture is made with: a control left to the camera takes its default.
PictureControls EffectivePictureControls(const PictureControlSettings& settings);
