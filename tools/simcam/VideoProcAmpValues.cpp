// The plain video device's picture control settings and their text.
#include "VideoProcAmpValues.h"

#include <sstream>

namespace {

constexpr PictureControlRange RANGES[PICTURE_CONTROL_COUNT] = {
    {"brightness", PICTURE_BRIGHTNESS_MIN, PICTURE_BRIGHTNESS_MAX, 1, 0, false},
    {"contrast", 0, PICTURE_PERCENT_MAX, 1, 100, false},
    {"saturation", 0, PICTURE_PERCENT_MAX, 1, 100, false},
    {"exposure", -8, 0, 1, -5, true},
};

} // namespace

const PictureControlRange& PictureControlRangeOf(int index) {
    return RANGES[index >= 0 && index < PICTURE_CONTROL_COUNT ? index : 0];
}

PictureControlSettings::PictureControlSettings() {
    for (int i = 0; i < PICTURE_CONTROL_COUNT; ++i) {
        value[i] = RANGES[i].byDefault;
        automatic[i] = RANGES[i].automaticByDefault;
    }
}

std::string FormatPictureControlSettings(const PictureControlSettings& settings) {
    std::string text;
    for (int i = 0; i < PICTURE_CONTROL_COUNT; ++i)
        text += std::string(RANGES[i].name) + " " + std::to_string(settings.value[i]) +
                (settings.automatic[i] ? " auto\n" : " manual\n");
    return text;
}

bool ParsePictureControlSettings(const std::string& text, PictureControlSettings& settings) {
    PictureControlSettings parsed;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string name;
        long long value = 0;
        std::string mode;
        std::string more;
        if (!(words >> name))
            continue;
        if (!(words >> value >> mode) || (words >> more) || (mode != "auto" && mode != "manual"))
            return false;
        int index = 0;
        while (index < PICTURE_CONTROL_COUNT && name != RANGES[index].name)
            ++index;
        if (index == PICTURE_CONTROL_COUNT || value < RANGES[index].minimum ||
            value > RANGES[index].maximum)
            return false;
        parsed.value[index] = static_cast<int32_t>(value);
        parsed.automatic[index] = mode == "auto";
    }
    settings = parsed;
    return true;
}

PictureControls EffectivePictureControls(const PictureControlSettings& settings) {
    const auto effective = [&](int index) {
        return settings.automatic[index] ? RANGES[index].byDefault : settings.value[index];
    };
    PictureControls controls;
    controls.brightness = effective(PICTURE_CONTROL_BRIGHTNESS);
    controls.contrast = effective(PICTURE_CONTROL_CONTRAST);
    controls.saturation = effective(PICTURE_CONTROL_SATURATION);
    return controls;
}
