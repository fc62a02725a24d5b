// ChildProcess's wait on real child processes: each way a child can end is
// told apart, a child past its time limit or interrupted is ended, and what
// it printed is read back for messages.
#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "tools/fxhost/base/ChildProcess.h"
#include "tools/fxhost/base/Error.h"
#include "tools/fxhost/base/Interrupt.h"

namespace fxhost {
namespace {

constexpr double kNoLimit = std::numeric_limits<double>::infinity();

struct EndingCase {
  const char* name;
  const char* script;  // for /bin/sh -c
  double timeLimit;    // seconds
  ChildEnding::Kind kind;
  int exitCode;         // kExited
  const char* crash;    // kCrashed: the start of the description
  bool succeeded;
};

const EndingCase kEndings[] = {
    {"ExitsWithZero", "exit 0", kNoLimit, ChildEnding::Kind::kExited, 0, "", true},
    {"ExitsWithThree", "exit 3", kNoLimit, ChildEnding::Kind::kExited, 3, "", false},
    {"EndsWithinItsLimit", "exit 0", 600.0, ChildEnding::Kind::kExited, 0, "", true},
    {"CrashesWithSegv", "kill -SEGV $$", kNoLimit, ChildEnding::Kind::kCrashed, 0, "signal 11, ", false},
    {"AbortsItself", "kill -ABRT $$", kNoLimit, ChildEnding::Kind::kCrashed, 0, "signal 6, ", false},
    // Would sleep for ten minutes: ended at its limit.
    {"OutlivesItsLimit", "exec sleep 600", 0.2, ChildEnding::Kind::kTimedOut, 0, "", false},
};

void PrintTo(const EndingCase& c, std::ostream* out) { *out << c.name; }

class ChildEndingTest : public ::testing::TestWithParam<EndingCase> {};

TEST_P(ChildEndingTest, IsToldApart) {
  const EndingCase& c = GetParam();
  ChildProcess child("/bin/sh", {"-c", c.script});
  const ChildEnding ending = child.WaitAtMost(c.timeLimit);
  EXPECT_EQ(ending.kind, c.kind);
  EXPECT_EQ(ending.Succeeded(), c.succeeded);
  if (c.kind == ChildEnding::Kind::kExited) {
    EXPECT_EQ(ending.exitCode, c.exitCode);
  }
  if (c.kind == ChildEnding::Kind::kCrashed) {
    EXPECT_EQ(ending.crash.rfind(c.crash, 0), 0u) << ending.crash;
  }
  // Once ended, the child is gone for good: a second wait answers at once, the same way.
  EXPECT_EQ(child.Wait(), c.succeeded);
}

INSTANTIATE_TEST_SUITE_P(Endings, ChildEndingTest, ::testing::ValuesIn(kEndings),
                         [](const ::testing::TestParamInfo<EndingCase>& caseInfo) { return std::string(caseInfo.param.name); });

TEST(ChildProcessOutput, TheTailAndLastLineOfWhatItPrintedOnBothStreams) {
  ChildProcess child("/bin/sh", {"-c", "echo first; echo 'last words' >&2; exit 1"});
  const ChildEnding ending = child.WaitAtMost(kNoLimit);
  EXPECT_EQ(ending.kind, ChildEnding::Kind::kExited);
  EXPECT_EQ(ending.exitCode, 1);
  EXPECT_EQ(child.OutputTail(4096), "first\nlast words\n");
  EXPECT_EQ(child.OutputTail(6), "words\n");
  EXPECT_EQ(child.LastOutputLine(), "last words");
}

TEST(ChildProcessStart, AProgramThatIsNotThereThrowsNamingIt) {
  try {
    ChildProcess child("/nonexistent/program", {});
    FAIL() << "started a program that is not there";
  } catch (const Error& error) {
    EXPECT_NE(std::string(error.what()).find("cannot start '/nonexistent/program'"), std::string::npos)
        << error.what();
  }
}

// An interrupt request is noted for the rest of the process, so it is made
// in a process of its own.
TEST(ChildProcessInterruptDeathTest, ARequestEndsTheWaitAndTheChild) {
  EXPECT_EXIT(
      {
        ChildProcess child("/bin/sh", {"-c", "exec sleep 600"});
        NoteInterrupt(15);
        const ChildEnding ending = child.WaitAtMost(kNoLimit);
        std::exit(ending.kind == ChildEnding::Kind::kInterrupted ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace fxhost
