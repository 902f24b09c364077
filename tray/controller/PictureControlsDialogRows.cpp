// The picture controls' rows: the table of controls and the slider arithmetic.
#include "PictureControlsDialogRows.h"

#include "tray/ui/TrayTables.h"

const PictureControlEntry g_pictureControls[17] = {
    {PictureControlFamily::VideoProcAmp, 0, KEY_PICTURE_BRIGHTNESS},
    {PictureControlFamily::VideoProcAmp, 1, KEY_PICTURE_CONTRAST},
    {PictureControlFamily::VideoProcAmp, 2, KEY_PICTURE_HUE},
    {PictureControlFamily::VideoProcAmp, 3, KEY_PICTURE_SATURATION},
    {PictureControlFamily::VideoProcAmp, 4, KEY_PICTURE_SHARPNESS},
    {PictureControlFamily::VideoProcAmp, 5, KEY_PICTURE_GAMMA},
    {PictureControlFamily::VideoProcAmp, 6, KEY_PICTURE_COLOR_ENABLE},
    {PictureControlFamily::VideoProcAmp, 7, KEY_PICTURE_WHITE_BALANCE},
    {PictureControlFamily::VideoProcAmp, 8, KEY_PICTURE_BACKLIGHT},
    {PictureControlFamily::VideoProcAmp, 9, KEY_PICTURE_GAIN},
    {PictureControlFamily::CameraControl, 0, KEY_PICTURE_PAN},
    {PictureControlFamily::CameraControl, 1, KEY_PICTURE_TILT},
    {PictureControlFamily::CameraControl, 2, KEY_PICTURE_ROLL},
    {PictureControlFamily::CameraControl, 3, KEY_PICTURE_ZOOM},
    {PictureControlFamily::CameraControl, 4, KEY_PICTURE_EXPOSURE},
    {PictureControlFamily::CameraControl, 5, KEY_PICTURE_IRIS},
    {PictureControlFamily::CameraControl, 6, KEY_PICTURE_FOCUS},
};

namespace {

long Clamp(const PictureControlRow& row, long value) {
    return value < row.nMinimum ? row.nMinimum : value > row.nMaximum ? row.nMaximum : value;
}

// How far above the minimum, without overflow even across the whole range of a long.
uint64_t Offset(const PictureControlRow& row, long value) {
    return static_cast<uint64_t>(static_cast<int64_t>(value)) -
           static_cast<uint64_t>(static_cast<int64_t>(row.nMinimum));
}

} // namespace

std::vector<PictureControlRow>
BuildPictureControlRows(const std::vector<PictureControlReading>& readings) {
    std::vector<PictureControlRow> rows;
    for (const PictureControlReading& reading : readings) {
        if (!reading.bRangeRead || reading.nMinimum > reading.nMaximum)
            continue;
        PictureControlRow row = {reading.entry,
                                 reading.nMinimum,
                                 reading.nMaximum,
                                 reading.nStep > 0 ? reading.nStep : 1,
                                 0,
                                 false,
                                 1,
                                 0,
                                 false};
        row.nDefault = Clamp(row, reading.nDefault);
        row.bCanAuto = (reading.nCapsFlags & PICTURE_CONTROL_FLAG_AUTO) != 0;
        const uint64_t span = Offset(row, row.nMaximum);
        const uint64_t step = static_cast<uint64_t>(row.nStep);
        const uint64_t steps = span / step + (span % step != 0 ? 1 : 0);
        // A slider counts in int: a wider range is shown in its first positions' steps.
        row.nPositions = static_cast<int>(steps >= 0x7FFFFFFF ? 0x7FFFFFFF : steps + 1);
        row.nPosition =
            PictureControlPosition(row, reading.bValueRead ? reading.nValue : row.nDefault);
        row.bAuto =
            row.bCanAuto && reading.bValueRead && (reading.nFlags & PICTURE_CONTROL_FLAG_AUTO) != 0;
        rows.push_back(row);
    }
    return rows;
}

int PictureControlPosition(const PictureControlRow& row, long value) {
    const uint64_t offset = Offset(row, Clamp(row, value));
    const uint64_t step = static_cast<uint64_t>(row.nStep);
    const uint64_t position = offset / step + (offset % step * 2 >= step ? 1 : 0);
    return position >= static_cast<uint64_t>(row.nPositions) ? row.nPositions - 1
                                                             : static_cast<int>(position);
}

long PictureControlValue(const PictureControlRow& row, int position) {
    if (position <= 0)
        return row.nMinimum;
    const uint64_t offset = static_cast<uint64_t>(position) * static_cast<uint64_t>(row.nStep);
    if (offset / static_cast<uint64_t>(row.nStep) != static_cast<uint64_t>(position) ||
        offset >= Offset(row, row.nMaximum))
        return row.nMaximum;
    return static_cast<long>(
        static_cast<int64_t>(static_cast<uint64_t>(static_cast<int64_t>(row.nMinimum)) + offset));
}
