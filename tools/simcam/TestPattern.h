// The simulated camera's picture: colour bars with the current effect or frame code written
// large across the bottom, and a border while a frame is chosen.
#pragma once

#include "viewer/document/PixelBuffer.h"

#include <cstdint>
#include <string>

// "E7" for effect 7, "F51" for frame 51, "-" before any code; other codes as plain numbers.
std::string EffectLabel(uint32_t effect);

bool IsFrameCode(uint32_t code);

// The effect's marks over a picture: the band across its bottom third with the label written
// large, and a border while a frame is chosen.
void DrawEffectMarks(PixelBuffer& picture, uint32_t effect);

// False when the pixels cannot be obtained.
bool RenderTestPattern(uint16_t width, uint16_t height, uint32_t effect, PixelBuffer& picture);

// The bar colours from left to right, eight of them.
uint32_t TestPatternBarColour(int bar);
