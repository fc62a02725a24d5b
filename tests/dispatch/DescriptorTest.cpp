// The descriptor's fixed fields and the thumbnail's pixel count.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/PluginDescriptor.h"
#include "framework/ThumbnailImage.h"

namespace {

uint32_t NoFactory(CFFGLPlugin** instance) {
  *instance = nullptr;
  return 0xFFFFFFFFu;
}

PluginIdentity IdentityFor(const char* id, const char* name) {
  CFFGLPluginDescriptor descriptor(NoFactory, id, name, 2, 1, 1, 0, 0, "d", "a", 0, nullptr, nullptr, nullptr);
  return *descriptor.GetIdentity();
}

// Three cases per field: a text exactly the field's width, a shorter one that is NUL-padded, and a
// longer one that is cut. For example, "ABCDEF" keeps only "ABCD", and the 17-character name keeps
// its first 16 characters with no terminator.
TEST(Descriptor, NameAndIdentifierFieldsAreCopiedUpToTheirWidth) {
  const struct {
    const char* id;
    const char* name;
    std::string idBytes;
    std::string nameBytes;
  } cases[] = {
      {"ABCD", "Exactly16Chars!!", "ABCD", "Exactly16Chars!!"},
      {"AB", "Short", std::string("AB\0\0", 4), std::string("Short\0\0\0\0\0\0\0\0\0\0\0", 16)},
      {"ABCDEF", "Seventeen chars!!", "ABCD", "Seventeen chars!"},
  };
  for (const auto& c : cases) {
    const PluginIdentity identity = IdentityFor(c.id, c.name);
    // Building the strings with an explicit length compares every byte of the field, including the
    // padding NULs that a plain C-string comparison would stop at.
    EXPECT_EQ(std::string(identity.uniqueIdentifier, 4), c.idBytes);
    EXPECT_EQ(std::string(identity.name, 16), c.nameBytes);
  }
}

// The descriptor is given a description size of 5 but a null extended-data pointer, so this also
// checks how a size without a block is reported.
TEST(Descriptor, TextsAreOwnedAndAnEmptyBlockIsNull) {
  std::string description = "changing";
  CFFGLPluginDescriptor descriptor(NoFactory, "ABCD", "n", 2, 1, 7, 8, 0, description.c_str(), "about", 5,
                                   nullptr, nullptr, nullptr);
  // The caller's text is changed after construction, so the later check only passes if the
  // descriptor kept its own copy.
  description[0] = 'X';
  EXPECT_STREQ(descriptor.GetDetails()->description, "changing");
  EXPECT_EQ(descriptor.GetDetails()->extendedDataSize, 0u) << "a size without a block counts as none";
  EXPECT_EQ(descriptor.GetDetails()->extendedData, nullptr);
  // Constructing a descriptor registers it, and the one just made is the one returned.
  EXPECT_EQ(qvx::GetRegisteredDescriptor(), &descriptor);
}

// The picture is 4 x 2, so 8 pixels are kept. Ten given pixels lose their last two, and five given
// pixels get three zeros appended.
TEST(Thumbnail, PixelListIsTrimmedOrPaddedToWidthTimesHeight) {
  std::vector<uint32_t> ten = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  ThumbnailImage trimmed(4, 2, std::move(ten));
  EXPECT_TRUE(ten.empty()) << "the list is taken over";
  EXPECT_EQ(std::vector<uint32_t>(trimmed.GetPixelData(), trimmed.GetPixelData() + 8),
            (std::vector<uint32_t>{1, 2, 3, 4, 5, 6, 7, 8}));

  ThumbnailImage padded(4, 2, std::vector<uint32_t>{1, 2, 3, 4, 5});
  EXPECT_EQ(std::vector<uint32_t>(padded.GetPixelData(), padded.GetPixelData() + 8),
            (std::vector<uint32_t>{1, 2, 3, 4, 5, 0, 0, 0}));
  EXPECT_EQ(GetThumbnail(), &padded) << "the last image constructed is the registered one";
}

// Static initialisation reaches the framework's stand-in and a plug-in's own
// picture in no fixed order: the plug-in's must be the one registered either way.
TEST(Thumbnail, StandInNeverReplacesThePluginsPicture) {
  ThumbnailImage plugin(2, 1, std::vector<uint32_t>{7, 8});
  ThumbnailImage standIn(2, 1, std::vector<uint32_t>{1, 2}, ThumbnailRole::kStandIn);
  EXPECT_EQ(GetThumbnail(), &plugin) << "a stand-in made after the plug-in's picture";
  ThumbnailImage secondPlugin(2, 1, std::vector<uint32_t>{9, 9});
  EXPECT_EQ(GetThumbnail(), &secondPlugin) << "a plug-in's picture replaces what came before";
}

}  // namespace
