/*
 * Implements the render command: RegisterRenderOptions binds the command line to a RenderOptions,
 * and RunRender carries out one render from it. RunRender first validates everything that needs
 * neither module nor GL (flag clashes, output kind, frame rate, size, codec). It then opens the
 * input, counts frames and checks every output before the module session is created. After that it
 * builds the input texture, render target, optional legend and layout, a plugin instance with its
 * parameters, and a frame sink, which is wrapped in a LayoutSink when a layout exists.
 * RunFramePipeline drives the frames; stale sequence frames are removed only after it returns, and
 * a summary line ends the run.
 */
#include "tools/fxhost/render/RenderCommand.h"

#include <CLI/CLI.hpp>

#include <cstdio>

#include "tools/fxhost/base/AtomicFile.h"
#include "tools/fxhost/base/Error.h"
#include "tools/fxhost/base/Interrupt.h"
#include "tools/fxhost/base/OutputGuard.h"
#include "tools/fxhost/base/System.h"
#include "tools/fxhost/render/FramePipeline.h"
#include "tools/fxhost/render/FrameSink.h"
#include "tools/fxhost/module/HostLog.h"
#include "tools/fxhost/session/HostSession.h"
#include "tools/fxhost/input/InputSource.h"
#include "tools/fxhost/gl/InputTexture.h"
#include "tools/fxhost/module/ModuleLocator.h"
#include "tools/fxhost/render/LayoutSink.h"
#include "tools/fxhost/session/FrameLayout.h"
#include "tools/fxhost/session/Legend.h"
#include "tools/fxhost/render/FrameRange.h"
#include "tools/fxhost/render/OutputTarget.h"
#include "tools/fxhost/session/RenderRecord.h"
#include "tools/fxhost/render/VideoCodecs.h"
#include "tools/fxhost/render/VideoSink.h"
#include "tools/fxhost/module/PluginInstance.h"
#include "tools/fxhost/base/PngFile.h"
#include "tools/fxhost/base/ProgressBar.h"
#include "tools/fxhost/gl/RenderTarget.h"
#include "tools/fxhost/render/SequenceOutput.h"
#include "tools/fxhost/session/TextureSide.h"

namespace fxhost {
namespace {

// Frames beyond this are surely a typo (at 60 fps, over four days).
constexpr uint64_t kMostFrames = 1ull << 24;

std::string SizeText(uint32_t width, uint32_t height) { return std::to_string(width) + "x" + std::to_string(height); }

// The label passed on is what plus the size, e.g. "the picture 1280x720".
void CheckSize(uint32_t width, uint32_t height, int maximumSide, const char* what) {
  CheckTextureSide(width, height, maximumSide, std::string(what) + " " + SizeText(width, height));
}

// No output may be an input (the module included), and none is replaced
// without -y. Answers the stale frames of a sequence output, to remove once
// the render has finished.
std::vector<std::string> CheckOutputs(const RenderOptions& options, const OutputTarget& target,
                                      const InputSource& input, const std::string& modulePath, uint64_t frameCount,
                                      const FrameSpan& span) {
  // Every output is compared against all input files and the module path.
  GuardedInputs inputs;
  inputs.Add(input.Files());
  inputs.Add(modulePath);
  // Picture and Video each write one file at target.path; Stdout and Null write no file, so they
  // get no file check here.
  const bool oneFile = target.kind == OutputKind::Picture || target.kind == OutputKind::Video;
  std::vector<std::string> staleFrames;
  if (oneFile) CheckOutputFile(target.path, inputs, options.shared.overwrite, "-o");
  if (target.kind == OutputKind::Sequence) {
    // span.first is 0-based, so +1 gives the 1-based file number, while span.end already equals
    // the 1-based last frame (as the frame-range line in RunRender prints them); e.g. frames 11 to
    // 20 check numbers 11..20.
    staleFrames =
        CheckSequenceOutput(target.path, frameCount, span.first + 1, span.end, inputs, options.shared.overwrite);
  }
  if (!options.saveInput.empty()) {
    CheckOutputFile(options.saveInput, inputs, options.shared.overwrite, "--save-input");
    // Only a one-file output can be the same file as --save-input; a sequence pattern is checked
    // frame by frame instead.
    if (oneFile) CheckDistinctOutputs(target.path, options.saveInput);
  }
  // Empty unless the target is a Sequence.
  return staleFrames;
}

}  // namespace

void RegisterRenderOptions(CLI::App& command, RenderOptions& options) {
  RegisterSharedOptions(command, options.shared);
  RegisterLayoutOptions(command, options.shared);
  command.add_option("-o,--output", options.output,
                     "Where frames go: FILE.png (with several frames, the last), a numbered sequence like "
                     "'out/frame_%04d.png' (numbered from 1), a video FILE.mp4, FILE.webm, FILE.mkv or FILE.mov (through "
                     "ffmpeg), '-' for standard output (a NUT stream of the raw RGBA frames, through ffmpeg: "
                     "fxhost render ... -o - | ffmpeg -i - out.mov), or 'null'. An existing output needs -y; "
                     "with -y, frames of an earlier sequence beyond this render's are removed");
  command.add_flag("--null", options.null, "Render and read back, but write nothing (same as -o null)");
  command.add_flag("--render-only", options.renderOnly,
                   "Render without reading anything back and write nothing: the yardstick for --null's speed");
  // The range check keeps 0 out of user input, so options.frames == 0 always means -n was not
  // given.
  command
      .add_option("-n,--frames", options.frames,
                  "Frames to render (default: 1 for a still input, the whole sequence for a sequence)")
      ->check(CLI::Range(uint64_t{1}, kMostFrames));
  command.add_option("-s,--size", options.size,
                     "Picture size WIDTHxHEIGHT: scales the built-in scene (default 1280x720) or resamples the input, "
                     "keeping its shape inside the size with black bars (--stretch fills it)");
  command.add_flag("--pad", options.pad,
                   "Put the picture in a larger texture (next power of two on each side), as some hosts do; the "
                   "module then fills, and fxhost writes, the whole allocated size");
  command.add_option("--fps", options.framesPerSecond,
                     "Frame rate of a video and of the host time (default 60); the effect's own animation advances "
                     "per frame, so a video at a higher rate plays it faster");
  command.add_option("--ffmpeg", options.ffmpeg, "The ffmpeg program used for video output (default: ffmpeg on PATH)");
  std::string codecs;
  // Each entry shows the codec's name, its title and the first container in its list, e.g. "h264
  // (H.264: .mp4)". For "mov" alone, find returns npos and substr keeps the whole word.
  for (const VideoCodec& codec : VideoCodecs()) {
    codecs += std::string(codecs.empty() ? "" : "; ") + codec.name + " (" + codec.title + ": ." +
              std::string(codec.containers).substr(0, std::string(codec.containers).find(' ')) + ")";
  }
  command.add_option("--codec", options.codec,
                     "Video codec: " + codecs + ". Default: h264 for .mp4, .mkv and .mov, vp9 for .webm. HAP plays "
                     "at full frame rate in VJ hosts; ProRes and FFV1 suit editors and archives");
  command.add_option("--crf", options.crf,
                     "Quality of h264 (default 18), h265 (22) and vp9 (30): lower is better and larger, 0 is "
                     "lossless for h264/h265");
  command.add_option("--frame-range", options.frameRange,
                     "Write only frames FIRST to LAST (counted from 1, inclusive) of the whole run, with the same "
                     "pixels, names, range and clock as the whole run writes them: split a long render across "
                     "machines (the frames before FIRST are rendered at 1x1 to advance the clock)");
  command.add_option("--save-input", options.saveInput,
                     "Also write the first input picture exactly as the module receives it (after range mapping "
                     "and scaling) to this PNG");
  command.add_flag("--no-progress", options.noProgress, "Draw no progress bar");
}

void RunRender(const RenderOptions& options) {
  // Ctrl-C and SIGTERM from here on unwind: unfinished files go, ffmpeg ends.
  InterruptWatch interrupts;
  // Everything that needs neither module nor GL is checked first.
  const bool nothingWritten = options.null || options.renderOnly;
  // --null and --render-only stand for -o null, so any other -o (an empty one aside) contradicts
  // them.
  if (nothingWritten && !options.output.empty() && options.output != "null") {
    throw Error(std::string(options.null ? "--null" : "--render-only") + " and -o " + options.output +
                " contradict each other");
  }
  // Without those flags, an empty -o reaches ParseOutputTarget and throws there.
  const OutputTarget target = ParseOutputTarget(nothingWritten ? "null" : options.output);
  const SharedOptions& shared = options.shared;
  // An empty --hole-color gives a default HoleStyle, which the checks below treat as neither shown
  // nor transparent.
  const HoleStyle holeStyle = shared.holeColour.empty() ? HoleStyle{} : ParseHoleStyle(shared.holeColour);
  if (options.pad && (shared.legend || holeStyle.shown)) {
    throw Error(std::string(shared.legend ? "--legend" : "--hole-color") +
                " and --pad cannot go together: --pad writes the host's whole padded texture as the module drew it");
  }
  if (target.kind == OutputKind::Stdout) {
    if (StandardOutputIsTerminal()) {
      throw Error("-o - writes binary frames (a NUT stream) to standard output, and that is a terminal here; "
                  "pipe it into a program, e.g. fxhost render ... -o - | ffplay -");
    }
    // Only the frames go there; fxhost's own lines go to standard error.
    ReserveStandardOutput();
  }
  // Written as a negated range so that NaN fails too: both comparisons are false and the throw
  // runs.
  if (!(options.framesPerSecond > 0.0 && options.framesPerSecond <= 1000.0)) {
    throw Error("--fps must lie above 0 and at most 1000");
  }
  uint32_t width = 0;
  uint32_t height = 0;
  // Without --size, width and height stay 0; the input keeps its own size, and fitted below stays
  // false.
  if (!options.size.empty()) ParseSize(options.size, "--size", &width, &height);

  VideoSettings video;
  video.framesPerSecond = options.framesPerSecond;
  video.ffmpeg = options.ffmpeg;
  video.codec = options.codec;
  // Only a given --crf (anything but the default -1) sets video.quality; otherwise
  // ChooseVideoEncoding uses the codec's default.
  if (options.crf >= 0) video.quality = options.crf;
  // The message names the output, with "null" for an empty -o.
  if (target.kind != OutputKind::Video && (!options.codec.empty() || options.crf >= 0)) {
    throw Error(std::string(options.codec.empty() ? "--crf" : "--codec") + " sets how video is encoded, and -o " +
                (options.output.empty() ? "null" : options.output) + " is no video file");
  }
  CheckOutputTarget(target, video);
  // Only video targets are checked here, against the carriesAlpha flag of the codec that --codec
  // or the container picks.
  if (holeStyle.transparent && target.kind == OutputKind::Video && !ChosenVideoCodec(target, video).carriesAlpha) {
    throw Error(std::string("transparent holes need an output that keeps alpha: PNG, or a video in vp9, ffv1, "
                            "prores-4444 or hap-alpha (") + ChosenVideoCodec(target, video).title + " has none)");
  }
  const std::string modulePath = ModulePath(options.shared, "render");
  InputSource input(MakeInputOptions(options.shared, width, height));
  // A stream of unknown length renders until it ends.
  const uint64_t frameCount =
      options.frames != 0 ? options.frames : (input.PictureCount() != 0 ? input.PictureCount() : kMostFrames);
  const FrameSpan span = ParseFrameRange(options.frameRange, frameCount);

  // Runs before HostSession is created, so a clashing or existing output stops the command before
  // the module is loaded.
  const std::vector<std::string> staleFrames = CheckOutputs(options, target, input, modulePath, frameCount, span);

  HostLog::SetEcho(!options.shared.quiet);
  HostSession session(modulePath, ContextKind(options.shared));
  const std::vector<ParameterSetting> settings = ParseParameterSettings(options.shared, session.Description());
  // The picture is written to the temporary path and committed only after WritePng returns.
  if (!options.saveInput.empty()) {
    PrepareOutputFolder(options.saveInput);
    AtomicFile file(options.saveInput);
    WritePng(file.TemporaryPath(), input.Picture(0), 6);
    file.Commit();
  }

  const Image& first = input.Picture(0);
  // MaximumSide comes from the session, so these size checks must wait until it exists.
  CheckSize(first.width, first.height, session.MaximumSide(), "the picture");
  // With --pad, the next power of two on each side is checked too, e.g. 1280x720 as 2048x1024.
  if (options.pad) {
    CheckSize(InputTexture::NextPowerOfTwo(first.width), InputTexture::NextPowerOfTwo(first.height),
              session.MaximumSide(), "the padded texture");
  }
  std::unique_ptr<Legend> legend;
  if (shared.legend) {
    legend = std::make_unique<Legend>(first.width, first.height, input.Mapping());
    // The legend adds space to the texture, so the composed size is checked as well.
    CheckSize(legend->Width(), legend->TextureHeight(), session.MaximumSide(), "the picture with its legend");
  }
  // Both branches name an existing picture: a conditional between a picture
  // and a temporary one would copy the picture only to read its format.
  const Image composedFirst = legend ? legend->ComposeInput(first) : Image();
  InputTexture texture(legend ? composedFirst : first, options.pad, shared.nearest);
  // The render target takes the texture's hardware size, so with --pad the module draws, and the
  // output holds, the whole padded area.
  RenderTarget renderTarget(texture.HardwareWidth(), texture.HardwareHeight());
  // The picture kept its shape inside --size: the output gets bars.
  const bool fitted = width != 0 && !options.pad && (first.width != width || first.height != height);
  std::unique_ptr<FrameLayout> layout;
  // Without legend, holes or bars, no layout exists and the output size is simply the render
  // target's.
  if (legend || holeStyle.shown || fitted) {
    layout = std::make_unique<FrameLayout>(first.width, first.height, fitted ? width : first.width,
                                           fitted ? height : first.height, legend.get(), holeStyle);
  }
  const uint32_t outputWidth = layout ? layout->Width() : renderTarget.Width();
  const uint32_t outputHeight = layout ? layout->Height() : renderTarget.Height();

  const ModuleDescription& description = session.Description();
  Inform(options.shared, "module: " + description.name + " " + std::to_string(description.pluginMajorVersion) + "." +
                             std::to_string(description.pluginMinorVersion) + " from " + session.Module().Path());
  Inform(options.shared, "input: " + input.Describe() +
                             (options.pad ? ", padded to " + SizeText(texture.HardwareWidth(), texture.HardwareHeight())
                                          : ""));
  Inform(options.shared, "OpenGL: " + session.DescribeGL());

  // The viewport covers the whole render target, padding included.
  const Viewport viewport{0, 0, renderTarget.Width(), renderTarget.Height()};
  PluginInstance instance(session.Module(), viewport);
  instance.SetHostInfo("fxhost", QVX_VERSION);
  // Parameters are set before the sink is made, so the render description passed to MakeFrameSink
  // includes them.
  for (const ParameterSetting& setting : settings) instance.SetParameter(setting);

  // ChooseVideoEncoding can throw here for a wrong container, size or quality, before any frame is
  // rendered.
  if (target.kind == OutputKind::Video) {
    const VideoCodec& codec = ChosenVideoCodec(target, video);
    const VideoEncoding encoding =
        ChooseVideoEncoding(codec, target.container, outputWidth, outputHeight, video.quality);
    Inform(options.shared, std::string("video: ") + codec.title + " (" + encoding.pixelFormat + ") in ." +
                               target.container + " at " + std::to_string(options.framesPerSecond) + " frames/s");
    if (!encoding.note.empty()) Inform(options.shared, "note: " + encoding.note);
  }
  std::unique_ptr<FrameSink> sink =
      MakeFrameSink(target, outputWidth, outputHeight, video, DescribeRender(description, instance, input));
  // layoutSink is a plain pointer to the LayoutSink that sink now owns, so it is valid only while
  // sink lives; the pipeline gets both.
  LayoutSink* layoutSink = nullptr;
  if (layout) {
    auto laidOut = std::make_unique<LayoutSink>(*layout, std::move(sink));
    layoutSink = laidOut.get();
    sink = std::move(laidOut);
  }
  if (!options.frameRange.empty()) {
    Inform(options.shared, "frames " + std::to_string(span.first + 1) + " to " + std::to_string(span.end) + " of " +
                               std::to_string(frameCount) + " (the " + std::to_string(span.first) +
                               " before them rendered at 1x1 for the clock)");
  }

  // The bar counts only the frames inside the span, not the clock-only frames before it.
  ProgressBar progress(span.end - span.first, !options.noProgress && !options.shared.quiet);
  // Frames 0 to span.end are rendered, and written from span.first on; the last argument pair
  // turns read-back off for --render-only.
  const PipelineResult result =
      RunFramePipeline({instance, input, texture, renderTarget, *sink, legend.get(), layoutSink}, span.end,
                       options.framesPerSecond, progress, !options.renderOnly, span.first);

  // Stale frames are removed only after the pipeline returns; if it throws, they stay on disk.
  const std::string staleReport = RemoveStaleFrames(staleFrames, frameCount);

  const std::string done = target.kind == OutputKind::Null ? "rendered" : "wrote " + target.path + ":";
  char summary[512];
  // The rate falls back to 0 when no time was measured, so there is no division by zero; snprintf
  // cuts any text beyond the 512-byte buffer.
  std::snprintf(summary, sizeof summary, "%s %llu frame%s of %s in %.2f s (%.1f frames/s)", done.c_str(),
                static_cast<unsigned long long>(result.frames), result.frames == 1 ? "" : "s",
                SizeText(outputWidth, outputHeight).c_str(), result.seconds,
                result.seconds > 0.0 ? static_cast<double>(result.frames) / result.seconds : 0.0);
  Inform(options.shared, summary);
  if (!staleReport.empty()) Inform(options.shared, staleReport);
}

}  // namespace fxhost
