// Play scripts: what each command line becomes, and the line-numbered errors
// a mistaken script gets before any window opens.
#include <gtest/gtest.h>

#include <GLFW/glfw3.h>

#include <string>

#include "tools/fxhost/base/Error.h"
#include "tools/fxhost/play/PlayScript.h"

namespace fxhost {
namespace {

TEST(PlayScript, ReadsEveryCommandWithItsArguments) {
  const std::vector<ScriptStep> steps = ParsePlayScript(
      "# a comment line\n"
      "wait 3\n"
      "\n"
      "click Colormap            # the list\r\n"
      "click \"Colormap/Turbo\"\n"
      "click \"Show Edges\" 0.25\n"
      "key S\n"
      "key space\n"
      "key 7\n"
      "type \"a b\"\n"
      "resize 640 360\n"
      "touch ready.flag\n"
      "await done.flag 12.5\n"
      "await other.flag\n"
      "quit\n");
  // ASSERT stops the test before the indexing below can run past a short result.
  ASSERT_EQ(steps.size(), 13u);
  EXPECT_EQ(steps[0].command, ScriptCommand::kWait);
  EXPECT_EQ(steps[0].frames, 3);
  EXPECT_EQ(steps[0].line, 2);
  EXPECT_EQ(steps[1].command, ScriptCommand::kClick);
  EXPECT_EQ(steps[1].text, "Colormap");
  EXPECT_EQ(steps[1].at, 0.5f);
  EXPECT_EQ(steps[1].line, 4);
  EXPECT_EQ(steps[2].text, "Colormap/Turbo");
  EXPECT_EQ(steps[3].text, "Show Edges");
  EXPECT_EQ(steps[3].at, 0.25f);
  EXPECT_EQ(steps[4].key, GLFW_KEY_S);
  EXPECT_EQ(steps[5].key, GLFW_KEY_SPACE);
  EXPECT_EQ(steps[6].key, GLFW_KEY_7);
  EXPECT_EQ(steps[7].command, ScriptCommand::kType);
  EXPECT_EQ(steps[7].text, "a b");
  EXPECT_EQ(steps[8].width, 640);
  EXPECT_EQ(steps[8].height, 360);
  EXPECT_EQ(steps[9].command, ScriptCommand::kTouch);
  EXPECT_EQ(steps[9].text, "ready.flag");
  EXPECT_EQ(steps[10].command, ScriptCommand::kAwait);
  EXPECT_EQ(steps[10].seconds, 12.5);
  EXPECT_EQ(steps[11].seconds, 60.0);
  EXPECT_EQ(steps[12].command, ScriptCommand::kQuit);
}

struct BadScript {
  const char* name;
  const char* text;
  const char* message;  // the error must hold this
};

// Counts must be whole numbers from 1, click places must run from 0 to 1, and await needs more
// than 0 seconds. A label with blanks must be quoted, and an unquoted one is refused rather than
// split into words.
const BadScript kBadScripts[] = {
    {"UnknownCommand", "wait 1\njump 3\n", "script line 2: unknown command 'jump'"},
    {"WaitWithoutCount", "wait\n", "usage: wait FRAMES"},
    {"WaitOfZeroFrames", "wait 0\n", "whole number from 1"},
    {"WaitOfAFraction", "wait 2.5\n", "whole number"},
    {"ClickWithoutLabel", "click\n", "usage: click LABEL"},
    {"ClickBeyondTheWidget", "click Blend 1.5\n", "from 0 to 1"},
    {"ClickAtNoNumber", "click Blend half\n", "'half' is no place across the widget"},
    {"ClickOnUnquotedBlanks", "click Show Edges\n", "a label with blanks goes in double quotes"},
    {"ClickWithSurplusWords", "click Blend 0.5 0.5\n", "usage: click LABEL"},
    {"UnclosedQuote", "click \"Show Edges\n", "a quote is not closed"},
    {"UnknownKey", "key pagedown\n", "unknown key 'pagedown'"},
    {"TypeNothing", "type \"\"\n", "nothing to type"},
    {"ResizeToZero", "resize 0 100\n", "whole number from 1"},
    {"AwaitForever", "await f 0\n", "above 0"},
    {"QuitWithArgument", "quit now\n", "usage: quit"},
};

void PrintTo(const BadScript& c, std::ostream* out) { *out << c.name; }

class PlayScriptErrors : public ::testing::TestWithParam<BadScript> {};

TEST_P(PlayScriptErrors, NameTheLineAndTheMistake) {
  const BadScript& bad = GetParam();
  try {
    ParsePlayScript(bad.text);
    FAIL() << "accepted: " << bad.text;
  } catch (const Error& error) {
    EXPECT_NE(std::string(error.what()).find(bad.message), std::string::npos) << error.what();
    // rfind from position 0 can only match at the start, so this checks that every error begins
    // with "script line ".
    EXPECT_EQ(std::string(error.what()).rfind("script line ", 0), 0u) << error.what();
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, PlayScriptErrors, ::testing::ValuesIn(kBadScripts),
                         [](const ::testing::TestParamInfo<BadScript>& caseInfo) { return caseInfo.param.name; });

TEST(PlayScript, AMissingFileIsAnError) {
  // A script file that cannot be opened throws Error before any step runs.
  EXPECT_THROW(LoadPlayScript("/nonexistent/folder/script.txt"), Error);
}

}  // namespace
}  // namespace fxhost
