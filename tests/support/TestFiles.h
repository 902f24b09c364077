// Files and snapshots made by tests: temporary paths, raw bytes, snapshot images.
#pragma once

#include "viewer/snapshot/SnapshotFile.h"

#include <string>
#include <vector>

// A path in the test's temporary directory, unique to this test program's run.
std::string TempPath(const std::string& name);

bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> ReadBytes(const std::string& path);
bool FileExists(const std::string& path);

SnapHeader MakeHeader(uint16_t format, uint16_t storedWidth, uint16_t storedHeight,
                      uint16_t width, uint16_t height, uint32_t dataSize);

// Header followed by the payload; dwDataSize is the payload's length.
std::vector<uint8_t> SnapshotBytes(uint16_t format, uint16_t storedWidth, uint16_t storedHeight,
                                   uint16_t width, uint16_t height,
                                   const std::vector<uint8_t>& payload);

// A snapshot file of this header whose dwDataSize payload bytes are a hole of zeros: a
// payload of gigabytes that takes no room on the disk.
bool WriteHollowSnapshot(const std::string& path, const SnapHeader& header);

// Deterministic pseudo-random bytes.
std::vector<uint8_t> NoiseBytes(size_t count, uint32_t seed);
