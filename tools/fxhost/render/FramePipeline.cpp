#include "tools/fxhost/render/FramePipeline.h"

#include <chrono>

#include "tools/fxhost/render/FrameSink.h"
#include "tools/fxhost/gl/GLFunctions.h"
#include "tools/fxhost/input/InputSource.h"
#include "tools/fxhost/base/Interrupt.h"
#include "tools/fxhost/gl/InputTexture.h"
#include "tools/fxhost/render/LayoutSink.h"
#include "tools/fxhost/session/Legend.h"
#include "tools/fxhost/module/PluginInstance.h"
#include "tools/fxhost/base/ProgressBar.h"
#include "tools/fxhost/gl/ReadbackRing.h"
#include "tools/fxhost/gl/RenderTarget.h"

namespace fxhost {
namespace {

// Frames before a late start: rendered at 1x1 so the module's clock and any
// state it keeps per frame are where a whole run would have them.
void AdvanceToFrame(const PipelineParts& parts, uint64_t firstFrame, double framesPerSecond) {
  if (firstFrame == 0) return;
  const Image onePixel(1, 1, 1, 8);
  InputTexture texture(onePixel, false, true);
  texture.Upload(onePixel);
  RenderTarget target(1, 1);
  for (uint64_t frame = 0; frame < firstFrame; ++frame) {
    ThrowIfInterrupted();
    parts.instance.SetHostTime(static_cast<double>(frame) / framesPerSecond);
    parts.instance.Render(texture.Descriptor(), target.Framebuffer());
  }
  glFinish();
}

}  // namespace

PipelineResult RunFramePipeline(const PipelineParts& parts, uint64_t frameCount, double framesPerSecond,
                                ProgressBar& progress, bool readBack, uint64_t firstFrame) {
  AdvanceToFrame(parts, firstFrame, framesPerSecond);
  const auto start = std::chrono::steady_clock::now();
  ReadbackRing ring(parts.target.Width(), parts.target.Height(), kReadbackSlots);
  uint64_t delivered = 0;
  const ReadbackRing::Consumer deliver = [&](uint64_t frameIndex, const uint8_t* rgba) {
    parts.sink.Consume(frameIndex, rgba);
    ++delivered;
  };

  for (uint64_t frame = firstFrame; frame < frameCount; ++frame) {
    ThrowIfInterrupted();
    if (!parts.input.HasPicture(frame)) break;  // a stream or video that ended early
    if (frame == firstFrame || !parts.input.IsStill()) {
      const Image& picture = parts.input.Picture(frame);
      parts.texture.Upload(parts.legend != nullptr ? parts.legend->ComposeInput(picture) : picture);
      if (parts.layout != nullptr) parts.layout->NoteHoles(frame, picture.holes);
      // A still is uploaded once: its pixels need not sit beside the texture,
      // the render target and the read-back buffer for the rest of the run.
      if (parts.input.IsStill()) parts.input.ReleaseStillPicture();
    }
    parts.instance.SetHostTime(static_cast<double>(frame) / framesPerSecond);
    parts.instance.Render(parts.texture.Descriptor(), parts.target.Framebuffer());
    if (readBack) {
      ring.Start(parts.target.Framebuffer(), frame, deliver);
      ring.Collect(false, deliver);
    } else {
      // Each frame is handed to the GL as a host would present it; without
      // this, a software GL may drop whole frames that nothing ever reads.
      glFlush();
      ++delivered;
    }
    progress.Update(delivered);
  }
  ring.Collect(true, deliver);
  if (!readBack) glFinish();
  progress.Update(delivered);
  parts.sink.Finish();
  progress.Finish();

  PipelineResult result;
  result.frames = delivered;
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return result;
}

}  // namespace fxhost
