// The layout (session/FrameLayout.h) put between a render's frames and the
// sink they go to.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <utility>
#include <vector>

#include "tools/fxhost/render/FrameSink.h"
#include "tools/fxhost/session/FrameLayout.h"

namespace fxhost {

// Lays out every frame before the sink gets it. The pipeline notes each
// picture's holes as it uploads it; a frame takes the holes of the last
// picture uploaded at or before it (a still picture is uploaded once).
class LayoutSink : public FrameSink {
 public:
  LayoutSink(const FrameLayout& layout, std::unique_ptr<FrameSink> output);
  void NoteHoles(uint64_t frameIndex, const std::vector<uint8_t>& holes);
  void Consume(uint64_t frameIndex, const uint8_t* rgba) override;
  void Finish() override { output->Finish(); }

 private:
  const FrameLayout& layout;
  std::unique_ptr<FrameSink> output;
  std::vector<uint8_t> frame;
  std::deque<std::pair<uint64_t, std::vector<uint8_t>>> holes;  // by frame, oldest first
};

}  // namespace fxhost
