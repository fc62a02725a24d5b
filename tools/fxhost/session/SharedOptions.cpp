/*
 * Registers the command-line options that several commands share and turns their parsed values
 * into what the rest of fxhost takes: a module path, input options, parameter settings and a GL
 * context kind. RegisterSharedOptions and RegisterLayoutOptions bind CLI11 options to the fields
 * of one SharedOptions, so the parse must finish before the other functions here read it. Sentinel
 * values in SharedOptions (-1, NaN, empty strings) stand for "not given", and MakeInputOptions
 * copies a value only when it was given, so InputOptions keeps its own defaults otherwise. Options
 * that contradict each other (--channel with --layer, --glx with another --gl) are refused with
 * Error when the values are read, not while parsing.
 */
#include "tools/fxhost/session/SharedOptions.h"

#include "tools/fxhost/base/TerminalText.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "tools/fxhost/base/Error.h"
#include "tools/fxhost/gl/GLContext.h"
#include "tools/fxhost/base/PngFile.h"
#include "tools/fxhost/module/ModuleFile.h"
#include "tools/fxhost/module/ModuleLocator.h"

namespace fxhost {

// Every option writes straight into a field of options, so that object must outlive the parse;
// CLI11's range and membership checks reject a value before any of fxhost's own code sees it.
void RegisterSharedOptions(CLI::App& command, SharedOptions& options) {
  // A positional option: the first bare argument lands here, even when the user meant it as the
  // input, which is what ModulePath looks out for.
  command.add_option("module", options.module,
                     "The module to load (default: the Quorvalentix module built or installed with fxhost)");
  command.add_option("-i,--input", options.input,
                     "Input (default: the built-in depth scene): a picture (PNG, PFM, OpenEXR, 32-bit float TIFF, "
                     "JPEG, integer TIFF, ...), a video (mp4, mov, mkv, avi, webm; 8- or 16-bit grey such as FFV1 "
                     "gray16), a numbered sequence like 'in/depth_%04d.png' or 'in/depth_####.exr' (from its lowest "
                     "number; a missing number is an error unless --skip-gaps), a folder of pictures (in natural "
                     "order: 2 before 10), or '-' for standard input. Every frame must have the first one's format. "
                     "PNG and PFM are read by fxhost, OpenEXR and float TIFF through their libraries, anything else "
                     "through ffmpeg and ffprobe on PATH; a damaged file is an error");
  command.add_option("-p,--param", options.parameters,
                     "Set a parameter, by name or index: --param Colormap=Turbo --param \"Show Edges=1\" "
                     "--param Speed=0.8 (repeatable; option values by element name)");
  command.add_flag("--skip-gaps", options.skipGaps,
                     "A numbered sequence with missing numbers: render the files there are instead of stopping");
  // The range keeps any given value at 0 or above, so the default -1 still means "not given" when
  // MakeInputOptions reads it.
  command.add_option("--start-number", options.startNumber,
                     "A numbered sequence: begin at this number (default: the lowest number there is)")
      ->check(CLI::Range(int64_t{0}, int64_t{999999999}));
  command.add_option("--channel", options.channel,
                     "OpenEXR: the channel to read as depth, by its full name ('Z', 'depth.Z', "
                     "'ViewLayer.Depth.Z'; in a multi-part file, part and channel: 'depth.Z'); default: a channel "
                     "named Z, depth or distance (top level first), else Y, else R, else the only one. Every frame "
                     "of a sequence is read from the first frame's channel");
  command.add_option("--layer", options.layer,
                     "OpenEXR: read the depth channel of this layer ('depth' takes depth.Z), by the same rule");
  // As with --start-number, the range keeps -1 free to mean "not given", and its top fits the
  // uint32_t that MakeInputOptions casts to.
  command.add_option("--stream", options.stream,
                     "A video with several video streams: read the Nth (from 0). By default fxhost takes the one "
                     "that looks like depth (a title or handler name with 'depth', else a grey stream with the most "
                     "bits, else the one with the most bits) and prints which it took and why")
      ->check(CLI::Range(int64_t{0}, int64_t{65535}));
  command.add_option("--range", options.range,
                     "Map raw depth to 0..1 before the module sees it: 'auto' (the 1st to 99th percentile of the "
                     "valid pixels of up to 16 frames spread evenly over the whole sequence or video, or of the "
                     "first frame of a stream that does not fit in 16 MB; the default for 16-bit grey and float "
                     "input; fxhost prints the range it used, raw and in --unit), 'equalize' (histogram "
                     "equalization over the valid pixels: every colour covers as many pixels, as depth-camera "
                     "viewers show depth) or MIN:MAX in the input's raw units (millimetres, metres, ...)");
  command.add_option("--valid", options.valid,
                     "Raw values from MIN to MAX (MIN:MAX, inclusive, in raw units) hold depth; everything else is "
                     "'no depth': left out of --range auto, shown as --no-depth and coloured by --hole-color. "
                     "Default: 1 to the largest value for 8- and 16-bit input (0 is no depth); for float input "
                     "finite values above 0 and below 1e9 (renderers write about 1e10 or infinity for empty sky). "
                     "--valid 0:65535 makes 0 a depth");
  command.add_option("--mapping", options.mapping,
                     "How the range is spread over the colours: linear (default) or inverse (1/depth, near depth "
                     "gets more of the colours; for long ranges such as outdoor scenes). --range equalize has a "
                     "curve of its own")
      ->check(CLI::IsMember({"linear", "inverse"}));
  command.add_option("--scale", options.scale,
                     "Units per raw unit, for the legend and the printed range: --scale 0.001 --unit m for "
                     "millimetres, --scale 0.0002 --unit m for depth stored x5000 (default 1). --range and --valid "
                     "stay in raw units");
  command.add_option("--unit", options.unit, "The unit scaled depth is in, shown on the legend's labels (m, mm, ft, ...)");
  command.add_flag("--invert", options.invert, "Make near bright: depth becomes 1 - depth after the range mapping");
  // The field starts as NaN and CLI11 writes it only when the option is given, which is how
  // MakeInputOptions tells a given 0 from no value.
  command.add_option("--no-depth", options.noDepthValue,
                     "Show pixels without depth (outside --valid; for float input also NaN and infinity) as this "
                     "value from 0 to 1 instead of 0");
  command.add_flag("--glx", options.glx,
                   "Make the GL context through GLX on $DISPLAY instead of headless EGL (same as --gl glx)");
  // The accepted kinds come from ContextKinds(), the same list ContextKind takes its default from,
  // so the check and the default agree.
  command.add_option("--gl", options.gl,
                     "How to make the OpenGL 4.1 core context: egl (default: headless, a GPU device if there is "
                     "one, else Mesa's surfaceless platform), egl-device, egl-surfaceless, or glx")
      ->check(CLI::IsMember(ContextKinds()));
  command.add_flag("--nearest", options.nearest,
                   "Sample the input texture with nearest filtering instead of linear");
  command.add_flag("-q,--quiet", options.quiet, "Print no information lines and no module log texts");
  command.add_flag("-y,--overwrite", options.overwrite,
                   "Replace outputs that exist (without it, an existing output stops fxhost before it renders); "
                   "an output is never allowed to be one of the inputs");
}

namespace {

// Names users give inputs: pictures, videos, numbered patterns, folders.
bool LooksLikeInput(const std::string& path) {
  // The error_code overload keeps an unreadable path from throwing; is_directory then answers
  // false.
  std::error_code error;
  // A '%' marks a numbered pattern such as 'in/depth_%04d.png'; a '####' pattern has no '%' and is
  // judged by its extension below, such as .exr.
  if (path.find('%') != std::string::npos || std::filesystem::is_directory(path, error)) return true;
  std::string extension = std::filesystem::path(path).extension().string();
  // Lower-cased so "SCENE.PNG" matches ".png"; going through unsigned char keeps std::tolower
  // defined for bytes above 127.
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  // extension() includes the leading dot, so every entry carries one; a name without an extension
  // gives "" and matches none.
  static const char* kInputExtensions[] = {".png", ".jpg", ".jpeg", ".tif", ".tiff", ".exr", ".pfm", ".mp4",
                                           ".mov", ".mkv", ".avi",  ".webm", ".y4m",  ".nut"};
  return std::find(std::begin(kInputExtensions), std::end(kInputExtensions), extension) != std::end(kInputExtensions);
}

}  // namespace

std::string ModulePath(const SharedOptions& options, const std::string& command) {
  const std::string& module = options.module;
  std::error_code error;
  // Refuses only when all three hold: a module was named (empty means the default module), the
  // name looks like an input, and HasModuleName does not accept it for this platform; 'scene.png'
  // given as the first argument fails here.
  if (!module.empty() && LooksLikeInput(module) && !HasModuleName(module, ThisModulePlatform())) {
    // Whether the file exists only changes the wording; with the error_code overload a failed
    // check reads as "no such module".
    const std::string what = std::filesystem::exists(module, error) ? "it is no module" : "there is no such module";
    throw Error("'" + module + "' was read as the module to load (the first argument names the module), and " + what +
                "; to use it as the input, give it after -i: fxhost " + command + " -i " + module + " ...");
  }
  // An empty name goes through ResolveModulePath too, which picks the default module.
  return ResolveModulePath(module);
}

// Only the commands that write frames register these; elsewhere stretch, legend and holeColour
// stay at their defaults.
void RegisterLayoutOptions(CLI::App& command, SharedOptions& options) {
  command.add_flag("--stretch", options.stretch,
                   "With --size, fill that size exactly; by default the input keeps its shape, fitted inside the size "
                   "with black bars");
  command.add_flag("--legend", options.legend,
                   "Add a colour bar under the picture, labelled with the depth its colours stand for (as --range "
                   "and --mapping mapped them, inverted with --invert), in raw units times --scale with --unit; "
                   "the module renders the bar in the same frame, so it shows cycling, sweep and pulse as they are");
  command.add_option("--hole-color", options.holeColour,
                     "Show pixels without depth (outside --valid: raw 0 by default, and NaN, infinite or 1e9 and "
                     "more in float depth) in this colour, '#RRGGBB', or 'transparent' (PNG, or a video codec with "
                     "alpha), whatever the input's kind; by default they show what the module draws for the "
                     "no-depth value (see --no-depth)");
}

void ParseSize(const std::string& text, const char* option, uint32_t* width, uint32_t* height) {
  // Either 'x' or 'X' splits, at its first occurrence: "640x360" splits at 3, while "640x360x2"
  // fails because the height side "360x2" holds a non-digit.
  const size_t separator = text.find_first_of("xX");
  auto parseSide = [&](const std::string& side, uint32_t* value) {
    // The digit-only test refuses signs, spaces and empty sides; at most nine digits keeps the
    // value below 10^9, which fits in uint32_t, so strtoul cannot overflow and the cast loses
    // nothing.
    if (side.empty() || side.size() > 9 || side.find_first_not_of("0123456789") != std::string::npos) return false;
    *value = static_cast<uint32_t>(std::strtoul(side.c_str(), nullptr, 10));
    return true;
  };
  // The width is parsed first; when the height then fails, Error is thrown even though *width
  // already holds its value.
  if (separator == std::string::npos || !parseSide(text.substr(0, separator), width) ||
      !parseSide(text.substr(separator + 1), height)) {
    throw Error(std::string(option) + " must be WIDTHxHEIGHT like 640x360, not '" + text + "'");
  }
  // "0x360" passes the digit test, so a zero side is refused here.
  if (*width == 0 || *height == 0) throw Error(std::string(option) + " " + text + ": a side of zero pixels");
  // Both sides are held to kLargestSide, the same bound RunSheet applies to the whole sheet.
  if (*width > kLargestSide || *height > kLargestSide) {
    throw Error(std::string(option) + " " + text + " is too large: at most " + std::to_string(kLargestSide) +
                " pixels a side");
  }
}

// A width and height of 0 x 0 ask for the input's own size; the rest is a field-by-field copy into
// InputOptions and its depth and exr parts.
InputOptions MakeInputOptions(const SharedOptions& options, uint32_t width, uint32_t height) {
  InputOptions input;
  input.input = options.input;
  input.width = width;
  input.height = height;
  input.stretch = options.stretch;
  input.depth.range = options.range;
  input.depth.invert = options.invert;
  input.depth.curve = options.mapping;
  input.depth.valid = options.valid;
  input.depth.scale = options.scale;
  input.depth.unit = options.unit;
  // NaN is the "not given" mark; any comparison with NaN is false, so std::isnan is the test, and
  // without a value InputOptions keeps its own no-depth default.
  if (!std::isnan(options.noDepthValue)) input.depth.noDepthValue = options.noDepthValue;
  input.skipGaps = options.skipGaps;
  // CLI11's range keeps a given value between 0 and 999999999, so the cast keeps the number as
  // typed.
  if (options.startNumber >= 0) input.startNumber = static_cast<uint64_t>(options.startNumber);
  input.exr.channel = options.channel;
  input.exr.layer = options.layer;
  // The range check caps a given stream at 65535, so the value fits the uint32_t field.
  if (options.stream >= 0) input.stream = static_cast<uint32_t>(options.stream);
  // Checked after the copy, so the contradiction is reported before any input is opened with these
  // options.
  if (!input.exr.channel.empty() && !input.exr.layer.empty()) {
    throw Error("--channel and --layer contradict each other: give --channel the full name, such as depth.Z");
  }
  return input;
}

std::vector<ParameterSetting> ParseParameterSettings(const SharedOptions& options,
                                                     const ModuleDescription& description) {
  std::vector<ParameterSetting> settings;
  // Arguments are parsed in the order given; the first one ParseParameterSetting rejects throws
  // and stops the rest.
  for (const std::string& argument : options.parameters) settings.push_back(ParseParameterSetting(argument, description));
  // --quiet hides only the range warnings; a setting that fails to parse still throws.
  if (!options.quiet) {
    for (const std::string& warning : RangeWarnings(settings, description)) {
      std::fprintf(stderr, "fxhost: warning: %s\n", warning.c_str());
    }
  }
  return settings;
}

std::string ContextKind(const SharedOptions& options) {
  // --glx together with --gl glx agree and pass; only another --gl kind contradicts.
  if (options.glx && !options.gl.empty() && options.gl != "glx") {
    throw Error("--glx and --gl " + options.gl + " contradict each other");
  }
  if (options.glx) return "glx";
  // The first entry of ContextKinds() is the default kind.
  return options.gl.empty() ? ContextKinds().front() : options.gl;
}

void Inform(const SharedOptions& options, const std::string& line) {
  if (options.quiet) return;
  std::printf("%s\n", EscapeControlCharacters(line).c_str());  // it may quote what a file holds
  // Flushed at once so the line shows before the slow work that follows even when standard output
  // is a pipe, where it would otherwise wait in the buffer.
  std::fflush(stdout);
}

}  // namespace fxhost
