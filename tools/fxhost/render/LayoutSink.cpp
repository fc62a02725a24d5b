#include "tools/fxhost/render/LayoutSink.h"

namespace fxhost {

LayoutSink::LayoutSink(const FrameLayout& chosenLayout, std::unique_ptr<FrameSink> sink)
    : layout(chosenLayout),
      output(std::move(sink)),
      frame(static_cast<size_t>(chosenLayout.Width()) * chosenLayout.Height() * 4) {}

void LayoutSink::NoteHoles(uint64_t frameIndex, const std::vector<uint8_t>& pictureHoles) {
  holes.emplace_back(frameIndex, pictureHoles);
}

void LayoutSink::Consume(uint64_t frameIndex, const uint8_t* rgba) {
  // Frames arrive in order: the holes of pictures older than the newest one
  // at or before this frame are no longer needed.
  while (holes.size() > 1 && holes[1].first <= frameIndex) holes.pop_front();
  static const std::vector<uint8_t> none;
  layout.Compose(rgba, holes.empty() ? none : holes.front().second, frame.data());
  output->Consume(frameIndex, frame.data());
}

}  // namespace fxhost
