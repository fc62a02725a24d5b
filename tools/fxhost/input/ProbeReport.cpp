/*
 * Builds ffprobe's argument lists and reads its compact output. ParseProbeReport is given the
 * pixel-format listing and the stream listing as one text, and it sorts each line by its leading
 * section name. Stream lines are kept in order, pixel-format lines are indexed by name, and the
 * container's format name is recorded. Each stream is then joined to the description of its pixel
 * format. A stream whose format is not listed keeps known false and its default depth and flags.
 */
#include "tools/fxhost/input/ProbeReport.h"

#include <algorithm>
#include <map>
#include <sstream>

namespace fxhost {
namespace {

using Fields = std::map<std::string, std::string>;

// "key=value|key=value" of one line, escapes undone. The first of each key
// is kept: a pixel format's first component follows its own fields.
Fields SplitFields(const std::string& line) {
  Fields fields;
  std::string part;
  auto finish = [&] {
    const size_t equals = part.find('=');
    // emplace leaves an existing key alone, so the first value wins; a part without '=' is
    // dropped.
    if (equals != std::string::npos) fields.emplace(part.substr(0, equals), part.substr(equals + 1));
    part.clear();
  };
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    // "a\|b" keeps the bar as text; a backslash at the very end of the line falls through and is
    // kept as itself.
    if (c == '\\' && i + 1 < line.size()) {
      const char escaped = line[++i];
      part += escaped == 'n' ? '\n' : escaped == 'r' ? '\r' : escaped == 't' ? '\t' : escaped;
    } else if (c == '|') {
      finish();
    } else {
      part += c;
    }
  }
  finish();
  return fields;
}

std::string Text(const Fields& fields, const std::string& key) {
  const auto found = fields.find(key);
  return found == fields.end() ? std::string() : found->second;
}

uint64_t Number(const Fields& fields, const std::string& key) {
  const std::string text = Text(fields, key);
  // A missing, signed or non-numeric value, or one of more than 19 digits, gives 0. 19 digits stay
  // below 2^64, so stoull cannot throw.
  if (text.empty() || text.size() > 19 || text.find_first_not_of("0123456789") != std::string::npos) return 0;
  return std::stoull(text);
}

uint32_t Number32(const Fields& fields, const std::string& key) {
  // Clamps instead of wrapping: 5000000000 becomes 4294967295.
  return static_cast<uint32_t>(std::min<uint64_t>(Number(fields, key), 0xFFFFFFFFull));
}

bool Flag(const Fields& fields, const std::string& key) { return Text(fields, key) == "1"; }

}  // namespace

std::vector<std::string> ProbeArguments(bool countFrames) {
  std::vector<std::string> arguments = {"-v", "error", "-select_streams", "v"};
  if (countFrames) arguments.push_back("-count_packets");
  arguments.insert(arguments.end(),
                   {"-show_entries",
                    "format=format_name:stream=codec_name,width,height,pix_fmt,nb_read_packets:"
                    "stream_tags=title,handler_name:stream_disposition=attached_pic",
                    "-of", "compact"});
  return arguments;
}

std::vector<std::string> PixelFormatArguments() {
  return {"-v", "error", "-show_entries",
          "pixel_format=name,nb_components:pixel_format_flags=rgb,alpha,palette:component=bit_depth", "-of",
          "compact"};
}

ProbeReport ParseProbeReport(const std::string& text) {
  ProbeReport report;
  std::vector<Fields> streams;
  std::map<std::string, Fields> formats;
  std::stringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    // Drops the carriage return of lines that end in CRLF.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t bar = line.find('|');
    const std::string section = line.substr(0, bar);
    // A line without a bar carries no fields and is skipped.
    if (bar == std::string::npos) continue;
    Fields fields = SplitFields(line.substr(bar + 1));
    if (section == "stream") streams.push_back(std::move(fields));
    // A later line with the same format name replaces the earlier one.
    if (section == "pixel_format") formats[Text(fields, "name")] = fields;
    if (section == "format") report.formatName = Text(fields, "format_name");
  }
  for (const Fields& stream : streams) {
    ProbedStream probed;
    VideoStreamFacts& facts = probed.facts;
    facts.codec = Text(stream, "codec_name");
    facts.pixelFormat = Text(stream, "pix_fmt");
    facts.width = Number32(stream, "width");
    facts.height = Number32(stream, "height");
    facts.attachedPicture = Flag(stream, "disposition:attached_pic");
    facts.title = Text(stream, "tag:title");
    facts.handlerName = Text(stream, "tag:handler_name");
    // Without -count_packets this key is absent, so the count is 0.
    probed.packets = Number(stream, "nb_read_packets");
    const auto format = formats.find(facts.pixelFormat);
    if (format != formats.end()) {
      const Fields& described = format->second;
      probed.known = true;
      facts.components = Number32(described, "nb_components");
      facts.bitDepth = Number32(described, "bit_depth");
      facts.rgb = Flag(described, "flags:rgb");
      facts.palette = Flag(described, "flags:palette");
      facts.alpha = Flag(described, "flags:alpha");
      // A depth of 32 or more, or a name with "f32" or "f16" in it, counts as float: "grayf32le"
      // qualifies by both tests.
      facts.isFloat = facts.bitDepth >= 32 ||
                      facts.pixelFormat.find("f32") != std::string::npos ||
                      facts.pixelFormat.find("f16") != std::string::npos;
    }
    report.streams.push_back(std::move(probed));
  }
  return report;
}

}  // namespace fxhost
