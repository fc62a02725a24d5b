/*
 * Tests how the depth channel of an OpenEXR file is picked from its channel names.
 * DefaultExrChannel ranks the names when no channel is asked for, optionally inside one layer, and
 * returns empty when nothing fits. ChooseExrChannel returns an asked channel only if it exists,
 * and otherwise throws errors whose wording is checked piece by piece. QualifiedExrChannelName
 * joins a part name to a channel name for files with several parts.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/fxhost/base/Error.h"
#include "tools/fxhost/input/ExrChannels.h"

namespace fxhost {
namespace {

using Names = std::vector<std::string>;

// Ranking shown by the cases: a depth name (Z, depth, DISTANCE, in any case) comes first, a
// top-level one before a layered one, and among layered ones the name with the fewest dots. Then
// an exact Y (not BY or RY), then R, then a lone channel of any name. With a layer, only names
// inside it count: "lidar.distance" wins over a top-level Z, and a layer that is absent gives
// empty.
TEST(ExrChannelChoice, DefaultPrefersDepthThenYThenRThenTheOnlyOne) {
  struct Case {
    const char* what;
    Names names;
    std::string layer;
    std::string expected;
  };
  const Case cases[] = {
      {"top-level Z over RGB", {"B", "G", "R", "Z"}, "", "Z"},
      {"top-level beats layered", {"ViewLayer.Depth.Z", "depth"}, "", "depth"},
      {"layered depth, fewest dots", {"A.B.Z", "layer.Z", "R"}, "", "layer.Z"},
      {"case does not matter", {"R", "DISTANCE"}, "", "DISTANCE"},
      {"Y without depth", {"BY", "RY", "Y"}, "", "Y"},
      {"R without Y", {"B", "G", "R"}, "", "R"},
      {"the only channel", {"disparity"}, "", "disparity"},
      {"none fits", {"u", "v"}, "", ""},
      {"inside a layer", {"Z", "lidar.distance", "lidar.intensity"}, "lidar", "lidar.distance"},
      {"a layer's own Y", {"Y", "scan.Y", "scan.U"}, "scan", "scan.Y"},
      {"a layer that is not there", {"Z"}, "other", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(DefaultExrChannel(c.names, c.layer), c.expected);
  }
}

TEST(ExrChannelChoice, AskedChannelMustExist) {
  // The choice holds the asked channel, a layer and a flag. Here the asked channel exists and
  // comes back unchanged.
  EXPECT_EQ(ChooseExrChannel({"R", "G", "depth.Z"}, {"depth.Z", {}, false}, "a.exr"), "depth.Z");
  struct Case {
    const char* what;
    Names names;
    ExrChannelChoice choice;
    std::vector<std::string> said;
    std::string notSaid;
  };
  // With the flag set, the error speaks of every frame of a sequence; with it clear, the first
  // case checks that "every frame" is absent. Each error lists the file's channels joined by ", "
  // in the order given. Without a layer, the message must not mention a layer.
  const Case cases[] = {
      {"missing channel", {"B", "G", "R"}, {"Z", {}, false}, {"'a.exr' has no channel 'Z'", "B, G, R"}, "every frame"},
      {"a later frame lacks the first one's channel",
       {"B", "G", "R"},
       {"Y", {}, true},
       {"'a.exr' has no channel 'Y'", "every frame of a sequence"},
       ""},
      {"nothing to pick", {"u", "v"}, {}, {"no depth channel", "--channel", "u, v"}, "layer"},
      {"nothing in the layer", {"Z", "a.u", "a.v"}, {{}, "a", false}, {"in the layer 'a'", "Z, a.u, a.v"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      ChooseExrChannel(c.names, c.choice, "a.exr");
      ADD_FAILURE() << "chose a channel";
    } catch (const Error& error) {
      const std::string message = error.what();
      for (const std::string& part : c.said) EXPECT_NE(message.find(part), std::string::npos) << message;
      // An empty notSaid means no absence check for that case.
      if (!c.notSaid.empty()) {
        EXPECT_EQ(message.find(c.notSaid), std::string::npos) << message;
      }
    }
  }
}

// With one part, names stay as written. With several, "part." is put in front unless the channel
// already starts with the part name and a dot. "leftover" does not start with "left." and so
// becomes "left.leftover". An empty part name adds nothing.
TEST(ExrChannelChoice, PartsQualifyTheirChannels) {
  struct Case {
    std::string part, channel;
    int parts;
    std::string expected;
  };
  const Case cases[] = {
      {"", "Z", 1, "Z"},
      {"depth", "Z", 1, "Z"},  // one part: names as written
      {"depth", "Z", 2, "depth.Z"},
      {"ViewLayer", "ViewLayer.Depth.Z", 3, "ViewLayer.Depth.Z"},
      {"left", "leftover", 2, "left.leftover"},
      {"", "R", 2, "R"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(QualifiedExrChannelName(c.part, c.channel, c.parts), c.expected) << c.part << " " << c.channel;
  }
}

}  // namespace
}  // namespace fxhost
