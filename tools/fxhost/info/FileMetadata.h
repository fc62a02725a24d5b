// `fxhost info FILE` on anything that is not a module: the settings fxhost
// recorded in a picture or video (PNG text chunks; a video's container tags,
// read with ffprobe). The file is only ever read, never loaded.
#pragma once

#include <string>
#include <string_view>

#include "tools/fxhost/base/Metadata.h"

namespace fxhost {

struct FileSettings {
  Metadata entries;          // in the order stored
  std::string unreadable;    // why no settings could be read (ffprobe's words); empty when read
  bool holdsLibrary = false; // the file starts with a library header (it was not loaded)
};

// Reads the file's recorded settings. Throws Error when the file is missing,
// is a folder, is a damaged PNG, or ffprobe is missing for a file that is no PNG.
FileSettings ReadFileSettings(const std::string& path);

// The container tags in ffprobe's JSON answer (-show_entries format_tags
// -of json), in the order given, values whole. Throws Error on malformed JSON.
Metadata ParseProbeTags(std::string_view json);

}  // namespace fxhost
