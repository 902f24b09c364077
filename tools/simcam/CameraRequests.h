// How the simulated driver answers property requests, and how it logs them.
#pragma once

#include "tools/simcam/SimCamSettings.h"

#include <cstdint>
#include <string>

struct SimCamState {
    SimCamSettings settings;
    uint32_t cameraStatus = 0;
};

struct RequestOutcome {
    bool settingsChanged = false;
    bool statusChanged = false;
};

// A property sent to the camera, words as received (missing words are 0).
RequestOutcome ApplyPropertySet(SimCamState& state, uint32_t id, const uint32_t words[4]);
// Fills the answer into the words; false for a property that has no answer.
bool AnswerPropertyGet(const SimCamState& state, uint32_t id, uint32_t words[4]);

// The first four words of a request of length bytes at data; missing bytes read as 0.
void CopyRequestWords(const void* data, uint32_t length, uint32_t words[4]);

// "set 18 0x5 0x13 0x0 0x0" or "get 2 0x0 0x0 0x0 0x0": the direction, the id and the words
// as they arrived, with " length N" added when the length is not 16. No line end.
std::string FormatRequestLine(bool store, uint32_t id, const uint32_t words[4], uint32_t length);
