// For fuzz targets whose parser reads a path: the input written to one
// scratch file per process, rewritten for every input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace qvx::fuzz {

// Writes the bytes to the process's scratch file (under TMPDIR, else /tmp)
// with the given extension and returns its path. Aborts when it cannot be
// written: a run that silently parses nothing would look clean.
std::string WriteScratchFile(const uint8_t* data, size_t size, const std::string& extension);

}  // namespace qvx::fuzz
