// The still the simulated driver writes: the test pattern at the sensor's size, in the
// configured layout, with the produced size of the last resolution index.
#pragma once

#include "tools/simcam/SimCamSettings.h"

#include <cstddef>
#include <cstdint>
#include <memory>

struct StillFile {
    std::unique_ptr<uint8_t[]> bytes; // the 48-byte header, then the payload
    size_t size = 0;
};

// False when memory runs out or the layout cannot hold the sensor's size.
bool BuildStillFile(const SimCamSettings& settings, StillFile& file);
