// Frames saved from the window: a PNG of the module's output at the input's
// size (not the window's), with the settings that made it recorded as render
// records them (RenderRecord.h), so `fxhost info` reads a saved frame back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/fxhost/base/Metadata.h"

namespace fxhost {

// Writes the frame (RGBA8 rows, picture top row first) with the metadata,
// complete or not at all. Throws Error.
void SaveFrame(const std::string& path, uint32_t width, uint32_t height, const std::vector<uint8_t>& rgba,
               const Metadata& metadata);

// The first free name of a numbered pattern ("play_%04d.png"), counting from
// 1. Throws Error when the pattern holds no number or every name is taken.
std::string NextFreeName(const std::string& pattern);

}  // namespace fxhost
