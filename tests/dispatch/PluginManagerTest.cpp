// The parameter registry on its own.
#include <gtest/gtest.h>

#include <cstring>

#include "framework/PluginManager.h"
#include "interface/FunctionCodes.h"
#include "tests/support/PlugMainCalls.h"

using qvx::test::BitsOf;

namespace {

// Registry makes the protected FindParameter reachable, so a test can set a record's pending event
// flags directly.
struct Registry : CFFGLPluginManager {
  Registry() : CFFGLPluginManager(false) {}
  void SetPending(uint32_t index, uint64_t flags) { FindParameter(index)->pendingEvents = flags; }
};

// Index 0 is unregistered, so every query takes its not-found path. The range still answers 0 to 1
// rather than a sentinel, and the group and display names answer empty strings, not null.
TEST(ParameterRegistry, EmptyRegistryAnswersTheUnregisteredValues) {
  Registry registry;
  EXPECT_EQ(registry.GetParameterCount(), 0);
  EXPECT_EQ(registry.GetParameterName(0), nullptr);
  EXPECT_EQ(registry.GetParameterDefault(0), 0xFFFFFFFFu);
  EXPECT_EQ(registry.GetParameterType(0), -1);
  EXPECT_EQ(registry.GetParameterRange(0), std::make_pair(0.0f, 1.0f));
  EXPECT_EQ(registry.GetParameterUsage(0), -1);
  EXPECT_EQ(registry.GetParameterVisibility(0), -1);
  EXPECT_EQ(registry.GetElementCount(0), 0xFFFFFFFFu);
  EXPECT_EQ(registry.GetElementName(0, 0), nullptr);
  EXPECT_EQ(registry.GetElementValue(0, 0), 0xFFFFFFFFu);
  EXPECT_EQ(registry.SetElementValue(0, 0, 1.0f), 0xFFFFFFFFu);
  EXPECT_EQ(registry.GetFileExtensionCount(0), 0u);
  EXPECT_EQ(registry.GetSeparatorCount(0), 0u);
  EXPECT_EQ(registry.GetSeparator(0, 0), 0xFFFFFFFFu);
  EXPECT_EQ(registry.GetParameterGroup(0), "");
  EXPECT_EQ(registry.GetParameterDisplayName(0), "");
  EXPECT_EQ(registry.GetPendingEventCount(), 0u);
}

// Only type 10 clamps its default into 0 to 1, so 1.5 becomes 1.0 and -0.25 becomes 0.0. Types 0,
// 11 and 42 keep the given value. The default is compared as the float's bit pattern through
// BitsOf, because GetParameterDefault answers a uint32_t.
TEST(ParameterRegistry, OnlyStandardDefaultsAreClamped) {
  const struct {
    int32_t type;
    float given;
    float stored;
  } cases[] = {{10, 1.5f, 1.0f}, {10, -0.25f, 0.0f}, {10, 0.5f, 0.5f}, {0, 1.5f, 1.5f}, {11, 5.0f, 5.0f}, {42, -3.0f, -3.0f}};
  for (const auto& c : cases) {
    Registry registry;
    registry.AddParameter(3, "p", c.type, c.given);
    EXPECT_EQ(registry.GetParameterDefault(3), BitsOf(c.stored)) << "type " << c.type << " default " << c.given;
    EXPECT_EQ(registry.GetElementCount(3), 1u) << "one blank element whatever the type";
  }
}

// AddOptionParameter fixes the element count. SetOptionElement only fills slots 0 to count-1 of a
// registered index, and slots left unset keep empty names. The option default 5.0 is stored
// unclamped, and a count of 0 gives no elements.
TEST(ParameterRegistry, OptionParameterKeepsItsDefaultAndFixedElementList) {
  Registry registry;
  registry.AddOptionParameter(0, "Choice", 6, 5.0f);
  EXPECT_EQ(registry.GetParameterDefault(0), BitsOf(5.0f));
  EXPECT_EQ(registry.GetParameterRange(0), std::make_pair(0.0f, 1.0f));
  EXPECT_EQ(registry.GetElementCount(0), 6u);
  registry.SetOptionElement(0, 5, "Last", 5.0f);
  registry.SetOptionElement(0, 6, "Beyond", 6.0f);  // ignored: the list never grows
  registry.SetOptionElement(9, 0, "Nobody", 1.0f);  // ignored: unregistered
  EXPECT_EQ(registry.GetElementCount(0), 6u);
  EXPECT_STREQ(registry.GetElementName(0, 5), "Last");
  EXPECT_STREQ(registry.GetElementName(0, 0), "");

  registry.AddOptionParameter(1, "Empty", 0, 0.0f);
  EXPECT_EQ(registry.GetElementCount(1), 0u);
}

// A repeated index is still appended, so the count is 2, yet lookups by index find the earlier
// record. Lookups go by the index key, never by position in the list.
TEST(ParameterRegistry, IndicesAreKeysAndTheFirstDuplicateWins) {
  Registry registry;
  registry.AddParameter(7, "first", 0, 0.0f);
  registry.AddParameter(7, "second", 10, 1.0f);
  EXPECT_EQ(registry.GetParameterCount(), 2);
  EXPECT_STREQ(registry.GetParameterName(7), "first");
  EXPECT_EQ(registry.GetParameterType(7), 0);
  EXPECT_EQ(registry.GetParameterName(0), nullptr) << "position 0 is not index 0";
}

// Editing the caller's buffer after AddParameter leaves the stored name unchanged. For type 100
// the default answers a pointer to text, empty here because no default text was set.
TEST(ParameterRegistry, TextsAreCopiesOfTheCallersTexts) {
  Registry registry;
  char name[] = "Name";
  registry.AddParameter(0, name, 0, 0.0f);
  name[0] = 'X';
  EXPECT_STREQ(registry.GetParameterName(0), "Name");
  registry.AddParameter(1, "Text", 100, 0.0f);
  EXPECT_STREQ(reinterpret_cast<const char*>(registry.GetParameterDefault(1)), "");
}

// Parameters 0, 2 and 3 carry flags. TakePendingEvents fills reports in index order up to the
// capacity and clears only what it reported. With a capacity of 2, index 3 is left for the next
// call.
TEST(ParameterRegistry, PendingEventsAreTakenInOrderUpToTheCapacity) {
  Registry registry;
  for (uint32_t index = 0; index < 4; ++index) registry.AddParameter(index, "p", 0, 0.0f);
  registry.SetPending(0, 1);
  registry.SetPending(2, 4);
  registry.SetPending(3, 8);
  ParameterEventReport reports[2] = {};
  EXPECT_EQ(registry.TakePendingEvents(reports, 0), 0u);
  EXPECT_EQ(registry.GetPendingEventCount(), 3u) << "capacity 0 clears nothing";
  EXPECT_EQ(registry.TakePendingEvents(reports, 2), 2u);
  EXPECT_EQ(reports[0].parameterIndex, 0u);
  EXPECT_EQ(reports[1].parameterIndex, 2u);
  EXPECT_EQ(reports[1].eventFlags, 4u);
  EXPECT_EQ(registry.GetPendingEventCount(), 1u) << "the third stays pending";
  EXPECT_EQ(registry.TakePendingEvents(reports, 2), 1u);
  EXPECT_EQ(reports[0].parameterIndex, 3u);
}

}  // namespace
