// Channel and stream choice: the first byte picks what the rest is.
//   even: ffprobe's compact answer, read into a probe report; its streams
//         then go through the video stream choice (the second byte: a
//         --stream number when its top bit is set)
//   odd:  OpenEXR channel names, one a line; the first line is the layer
//         asked for, the second the channel asked for (either may be empty)
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/fuzz/FuzzCheck.h"
#include "tools/fxhost/base/Error.h"
#include "tools/fxhost/input/ExrChannels.h"
#include "tools/fxhost/input/ProbeReport.h"
#include "tools/fxhost/input/StreamChoice.h"

namespace {

void FuzzStreamChoice(const std::string& text, std::optional<uint32_t> asked) {
  const fxhost::ProbeReport report = fxhost::ParseProbeReport(text);
  std::vector<fxhost::VideoStreamFacts> streams;
  for (const fxhost::ProbedStream& stream : report.streams) {
    fxhost::DescribeSampleKind(stream.facts);
    streams.push_back(stream.facts);
  }
  try {
    const fxhost::StreamChoice choice = fxhost::ChooseVideoStream(streams, asked, "fuzz.mkv");
    QVX_FUZZ_REQUIRE(choice.index < streams.size());
    QVX_FUZZ_REQUIRE(!asked || choice.index == *asked);
    QVX_FUZZ_REQUIRE(!choice.reason.empty());
  } catch (const fxhost::Error&) {
    QVX_FUZZ_REQUIRE(streams.empty() || (asked && *asked >= streams.size()));
  }
}

void FuzzChannelChoice(const std::string& text) {
  std::istringstream lines(text);
  fxhost::ExrChannelChoice choice;
  std::getline(lines, choice.layer);
  std::getline(lines, choice.channel);
  std::vector<std::string> names;
  for (std::string name; std::getline(lines, name);) names.push_back(name);
  const auto offered = [&names](const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
  };

  const std::string fallback = fxhost::DefaultExrChannel(names, choice.layer);
  QVX_FUZZ_REQUIRE(fallback.empty() || offered(fallback));
  try {
    const std::string chosen = fxhost::ChooseExrChannel(names, choice, "fuzz.exr");
    QVX_FUZZ_REQUIRE(offered(chosen));
  } catch (const fxhost::Error&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const std::string text(reinterpret_cast<const char*>(data) + 2, size - 2);
  try {
    if (data[0] % 2 == 0) {
      FuzzStreamChoice(text, (data[1] & 0x80) != 0 ? std::optional<uint32_t>(data[1] & 0x7f) : std::nullopt);
    } else {
      FuzzChannelChoice(std::string(1, static_cast<char>(data[1])) + text);
    }
  } catch (const fxhost::Error&) {
  }
  return 0;
}
