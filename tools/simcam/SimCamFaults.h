// Faults the simulated camera can be told to show: requests that hang or answer late,
// property pages that Windows cannot create, and a plain device's stream that goes wrong. Kept
// apart from the settings, whose fixed format older readers share.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// How long a request is held before it is carried out.
constexpr uint32_t SIMCAM_FAULT_HANG = 0xFFFFFFFFu; // until the fault is taken away
constexpr uint32_t SIMCAM_FAULT_MAX_DELAY_MS = 600000;

struct SimCamRequestFault {
    bool store = true; // set (true) or get (false)
    uint32_t id = 0;
    uint32_t delayMs = SIMCAM_FAULT_HANG;
};

// Which pages the filter names: its own; a class nobody registered; that class before its own.
enum class SimCamPageFault { None, Missing, MissingAndReal };

// What the plain device's stream does wrong: it sends nothing; its first frame comes late; it is
// unplugged after so many frames; its MJPG frames come without Huffman tables.
struct SimCamStreamFault {
    bool noFrames = false;
    uint32_t firstFrameDelayMs = 0;
    int32_t unplugAfterFrames = -1; // -1: never
    bool mjpgWithoutTables = false;
};

struct SimCamFaults {
    std::vector<SimCamRequestFault> requests;
    SimCamPageFault pages = SimCamPageFault::None;
    SimCamStreamFault stream;
};

// One fault a line: "hang set 14", "slow get 2 1500", "pages missing", "pages mixed",
// "frames none", "frames slow 1500", "frames unplug 30", "mjpg bare". "frames normal" and
// "mjpg full" take the stream's faults away again.
std::string FormatSimCamFaults(const SimCamFaults& faults);
// False (faults untouched) for a text with any line that is not one of those.
bool ParseSimCamFaults(const std::string& text, SimCamFaults& faults);

// The words of one fault as simcam's command line takes them ("hang", "set", "14"), added to
// the faults: a fault of the same request replaces the earlier one. False with an error text.
bool AddSimCamFault(const std::vector<std::string>& words, SimCamFaults& faults,
                    std::string& error);

// 0 when the request is not held up, else milliseconds or SIMCAM_FAULT_HANG.
uint32_t SimCamRequestDelay(const SimCamFaults& faults, bool store, uint32_t id);
