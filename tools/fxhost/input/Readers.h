// The readers behind FrameReader, one per format; FrameReader.cpp picks among them.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tools/fxhost/input/FrameReader.h"

namespace fxhost {

std::unique_ptr<FrameReader> MakePngReader();    // fxhost's own, through libpng
std::unique_ptr<FrameReader> MakePfmReader();    // fxhost's own
std::unique_ptr<FrameReader> MakeExrReader();    // the OpenEXR library
std::unique_ptr<FrameReader> MakeTiffReader();   // libtiff for float, ffmpeg for the rest
std::unique_ptr<FrameReader> MakeMediaReader();  // ffmpeg, for everything else

// Reads a still file through ffmpeg; extraArguments go before "-i"; stream
// chooses among several video streams (otherwise the one that looks like depth).
RawFrame ReadThroughMedia(const std::string& path, const std::string& name,
                          const std::vector<std::string>& extraArguments = {},
                          std::optional<uint32_t> stream = std::nullopt);

}  // namespace fxhost
