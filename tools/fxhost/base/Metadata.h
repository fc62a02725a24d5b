// Settings written into an output file beside its pixels: PNG text chunks,
// a video's container tags. Keys are short Latin-1 words ("Module",
// "Parameter Blend", ...); values are UTF-8 texts.
#pragma once

#include <string>
#include <vector>

namespace fxhost {

struct MetadataEntry {
  std::string key;
  std::string value;
};

using Metadata = std::vector<MetadataEntry>;

}  // namespace fxhost
