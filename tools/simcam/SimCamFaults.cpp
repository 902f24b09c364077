// The simulated camera's faults as text, and which request they hold up.
#include "SimCamFaults.h"

#include "tools/simcam/SimCamSettings.h"

#include <sstream>

namespace {

std::vector<std::string> Words(const std::string& line) {
    std::istringstream stream(line);
    std::vector<std::string> words;
    std::string word;
    while (stream >> word)
        words.push_back(word);
    return words;
}

} // namespace

std::string FormatSimCamFaults(const SimCamFaults& faults) {
    std::string text;
    for (const SimCamRequestFault& fault : faults.requests) {
        text += fault.delayMs == SIMCAM_FAULT_HANG ? "hang " : "slow ";
        text += fault.store ? "set " : "get ";
        text += std::to_string(fault.id);
        if (fault.delayMs != SIMCAM_FAULT_HANG)
            text += " " + std::to_string(fault.delayMs);
        text += "\n";
    }
    if (faults.pages == SimCamPageFault::Missing)
        text += "pages missing\n";
    else if (faults.pages == SimCamPageFault::MissingAndReal)
        text += "pages mixed\n";
    if (faults.stream.noFrames)
        text += "frames none\n";
    if (faults.stream.firstFrameDelayMs)
        text += "frames slow " + std::to_string(faults.stream.firstFrameDelayMs) + "\n";
    if (faults.stream.unplugAfterFrames >= 0)
        text += "frames unplug " + std::to_string(faults.stream.unplugAfterFrames) + "\n";
    if (faults.stream.mjpgWithoutTables)
        text += "mjpg bare\n";
    return text;
}

namespace {

bool AddStreamFault(const std::vector<std::string>& words, SimCamStreamFault& stream,
                    std::string& error) {
    const std::string form = words[0] + " " + (words.size() > 1 ? words[1] : "");
    uint32_t number = 0;
    const bool numbered = words.size() == 3 && ParseNumber(words[2], number);
    if (words.size() == 2 && form == "frames none") {
        stream.noFrames = true;
    } else if (words.size() == 2 && form == "frames normal") {
        const bool bare = stream.mjpgWithoutTables;
        stream = SimCamStreamFault();
        stream.mjpgWithoutTables = bare;
    } else if (form == "frames slow" && numbered && number > 0 &&
               number <= SIMCAM_FAULT_MAX_DELAY_MS) {
        stream.firstFrameDelayMs = number;
    } else if (form == "frames unplug" && numbered && number <= 1000000) {
        stream.unplugAfterFrames = static_cast<int32_t>(number);
    } else if (words.size() == 2 && (form == "mjpg bare" || form == "mjpg full")) {
        stream.mjpgWithoutTables = words[1] == "bare";
    } else {
        error = "a stream fault is frames none|normal, frames slow MS, frames unplug N or "
                "mjpg bare|full";
        return false;
    }
    return true;
}

} // namespace

bool AddSimCamFault(const std::vector<std::string>& words, SimCamFaults& faults,
                    std::string& error) {
    if (!words.empty() && (words[0] == "frames" || words[0] == "mjpg"))
        return AddStreamFault(words, faults.stream, error);
    if (words.size() == 2 && words[0] == "pages") {
        if (words[1] == "missing")
            faults.pages = SimCamPageFault::Missing;
        else if (words[1] == "mixed")
            faults.pages = SimCamPageFault::MissingAndReal;
        else if (words[1] == "normal")
            faults.pages = SimCamPageFault::None;
        else {
            error = "pages must be missing, mixed or normal, not \"" + words[1] + "\"";
            return false;
        }
        return true;
    }
    const bool hang = !words.empty() && words[0] == "hang";
    const bool slow = !words.empty() && words[0] == "slow";
    if (!(hang && words.size() == 3) && !(slow && words.size() == 4)) {
        error = "a fault is hang set|get ID, slow set|get ID MS or pages missing|mixed|normal";
        return false;
    }
    SimCamRequestFault fault;
    if (words[1] != "set" && words[1] != "get") {
        error = "a request is set or get, not \"" + words[1] + "\"";
        return false;
    }
    fault.store = words[1] == "set";
    if (!ParseNumber(words[2], fault.id)) {
        error = "a property id must be a number, not \"" + words[2] + "\"";
        return false;
    }
    if (slow && (!ParseNumber(words[3], fault.delayMs) || fault.delayMs == 0 ||
                 fault.delayMs > SIMCAM_FAULT_MAX_DELAY_MS)) {
        error = "a delay is 1 to " + std::to_string(SIMCAM_FAULT_MAX_DELAY_MS) +
                " milliseconds, not \"" + words[3] + "\"";
        return false;
    }
    for (SimCamRequestFault& earlier : faults.requests)
        if (earlier.store == fault.store && earlier.id == fault.id) {
            earlier = fault;
            return true;
        }
    faults.requests.push_back(fault);
    return true;
}

bool ParseSimCamFaults(const std::string& text, SimCamFaults& faults) {
    SimCamFaults parsed;
    std::istringstream stream(text);
    std::string line;
    std::string error;
    while (std::getline(stream, line)) {
        const std::vector<std::string> words = Words(line);
        if (!words.empty() && !AddSimCamFault(words, parsed, error))
            return false;
    }
    faults = parsed;
    return true;
}

uint32_t SimCamRequestDelay(const SimCamFaults& faults, bool store, uint32_t id) {
    for (const SimCamRequestFault& fault : faults.requests)
        if (fault.store == store && fault.id == id)
            return fault.delayMs;
    return 0;
}
