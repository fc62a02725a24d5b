// Frames saved from the window: a PNG of the module's output at the input's
// size (not the window's), with the settings that made it recorded in the
// file as international text chunks (iTXt, UTF-8), so a saved frame says
// which module, input and parameter values it shows.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace fxhost {

// Keyword and text; keywords are 1 to 79 printable Latin-1 characters.
using TextRecord = std::pair<std::string, std::string>;

// Writes the frame (RGBA8 rows, picture top row first) with the records,
// complete or not at all. Throws Error.
void SaveFrame(const std::string& path, uint32_t width, uint32_t height, const std::vector<uint8_t>& rgba,
               const std::vector<TextRecord>& records);

// Puts the records into a PNG file's bytes as iTXt chunks right after the
// header chunk. Throws Error when the bytes are no PNG or a keyword is invalid.
std::vector<uint8_t> AddTextChunks(const std::vector<uint8_t>& png, const std::vector<TextRecord>& records);

// The first free name of a numbered pattern ("play_%04d.png"), counting from
// 1. Throws Error when the pattern holds no number or every name is taken.
std::string NextFreeName(const std::string& pattern);

}  // namespace fxhost
