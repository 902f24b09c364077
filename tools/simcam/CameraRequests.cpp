// The simulated driver's answers to the camera properties.
#include "CameraRequests.h"

#include "tray/device/CameraContract.h"

#include <cstdio>
#include <cstring>

// Applies property sets to the simulated camera's state and answers gets from it. Requests are
// handled as four words, the form CopyRequestWords makes out of raw bytes. ApplyPropertySet tells
// the caller through RequestOutcome which parts it wrote; an unknown id or a refused value leaves
// the state alone and both flags false.
RequestOutcome ApplyPropertySet(SimCamState& state, uint32_t id, const uint32_t words[4]) {
    RequestOutcome outcome;
    switch (id) {
    case CAMPROP_EFFECT:
        state.settings.effect = words[0];
        outcome.settingsChanged = true;
        break;
    case CAMPROP_STILL_RESOLUTION:
        // An index the table does not have leaves the next still at the last good one.
        if (words[0] < static_cast<uint32_t>(STILL_RESOLUTION_COUNT)) {
            state.settings.stillIndex = static_cast<int32_t>(words[0]);
            outcome.settingsChanged = true;
        }
        break;
    case CAMPROP_BUTTON_POLL:
        // A pending press is used up by the first matching poll, which turns it into
        // STATUS_BUTTON; further polls do nothing until buttonPending is set again.
        if (words[0] == CAMERA_BUTTON_POLL_CODE && state.settings.buttonPending) {
            state.settings.buttonPending = false;
            state.cameraStatus |= STATUS_BUTTON;
            outcome.settingsChanged = true;
            outcome.statusChanged = true;
        }
        break;
    case CAMPROP_STATUS_CHANGED:
        if (words[0] == CAMERA_STATUS_STORE_CODE) {
            // The whole status is replaced, so a STATUS_BUTTON set earlier survives only if
            // words[1] carries it.
            state.cameraStatus = words[1];
            outcome.statusChanged = true;
        }
        break;
    default:
        break;
    }
    return outcome;
}

bool AnswerPropertyGet(const SimCamState& state, uint32_t id, uint32_t words[4]) {
    switch (id) {
    case CAMPROP_CAPABILITY:
        words[0] = state.settings.capability;
        return true;
    case CAMPROP_SENSOR_PIXELS:
        words[0] = static_cast<uint32_t>(state.settings.sensorWidth) * state.settings.sensorHeight;
        return true;
    default:
        return false;
    }
}

void CopyRequestWords(const void* data, uint32_t length, uint32_t words[4]) {
    std::memset(words, 0, 4 * sizeof(uint32_t));
    if (!data)
        return;
    const uint32_t count = length < CAMERA_PAYLOAD_BYTES ? length : CAMERA_PAYLOAD_BYTES;
    const auto* bytes = static_cast<const uint8_t*>(data);
    // The low byte comes first: bytes 13 00 00 00 (hex) give 0x13, and a length of 5 fills
    // words[0] and the lowest byte of words[1].
    for (uint32_t i = 0; i < count; ++i)
        words[i / 4] |= static_cast<uint32_t>(bytes[i]) << (8 * (i % 4));
}

std::string FormatRequestLine(bool store, uint32_t id, const uint32_t words[4], uint32_t length) {
    char line[128];
    int used = std::snprintf(line, sizeof line, "%s %u 0x%x 0x%x 0x%x 0x%x", store ? "set" : "get",
                             id, words[0], words[1], words[2], words[3]);
    // snprintf returns the length it wanted to write, so the suffix is added only if that shows
    // the first part fitted.
    if (length != CAMERA_PAYLOAD_BYTES && used > 0 && static_cast<size_t>(used) < sizeof line)
        std::snprintf(line + used, sizeof line - static_cast<size_t>(used), " length %u", length);
    return line;
}
