/*
 * Turns a play script into a list of steps, one per line that holds words, with every syntax error
 * naming its line. Lines split into blank-separated words, where double quotes keep blanks inside
 * a word and # begins a comment. Each line's first word picks the command, which checks its word
 * count and converts its arguments within fixed limits. LoadPlayScript reads the whole file and
 * adds the path to any error.
 */
#include "tools/fxhost/play/PlayScript.h"

#include <GLFW/glfw3.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tools/fxhost/base/Error.h"

namespace fxhost {
namespace {

// Upper limits for wait frames, resize sides and await seconds.
constexpr int kMostFrames = 1000000;
constexpr int kLargestWindowSide = 16384;
constexpr double kLongestAwait = 3600.0;

struct NamedKey {
  const char* name;
  int key;
};

// Several names map to one key: esc and escape, return and enter.
constexpr NamedKey kNamedKeys[] = {
    {"space", GLFW_KEY_SPACE},   {"escape", GLFW_KEY_ESCAPE},       {"esc", GLFW_KEY_ESCAPE},
    {"tab", GLFW_KEY_TAB},       {"enter", GLFW_KEY_ENTER},         {"return", GLFW_KEY_ENTER},
    {"backspace", GLFW_KEY_BACKSPACE},
};

// Being noreturn lets KeyCode and the parsers end on Fail with no value after it.
[[noreturn]] void Fail(int line, const std::string& message) {
  throw Error("script line " + std::to_string(line) + ": " + message);
}

// Blank-separated words; "double quotes" keep blanks inside one word.
std::vector<std::string> SplitWords(const std::string& line, int number) {
  std::vector<std::string> words;
  size_t position = 0;
  while (position < line.size()) {
    if (std::isspace(static_cast<unsigned char>(line[position]))) {
      ++position;
      continue;
    }
    if (line[position] == '#') break;
    std::string word;
    if (line[position] == '"') {
      const size_t end = line.find('"', position + 1);
      if (end == std::string::npos) Fail(number, "a quote is not closed");
      word = line.substr(position + 1, end - position - 1);
      position = end + 1;
    } else {
      while (position < line.size() && !std::isspace(static_cast<unsigned char>(line[position]))) {
        word += line[position++];
      }
    }
    words.push_back(word);
  }
  return words;
}

double ParseNumber(const std::string& text, int line, const char* what) {
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  // The whole word must be the number, so "12px" fails; infinities and NaN fail too.
  if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(value)) {
    Fail(line, std::string(what) + " must be a number, not '" + text + "'");
  }
  return value;
}

int ParseCount(const std::string& text, int line, const char* what, int smallest, int largest) {
  const double value = ParseNumber(text, line, what);
  // For example "2.5" or "0" as a frame count fail, while "3" passes.
  if (value != std::floor(value) || value < smallest || value > largest) {
    Fail(line, std::string(what) + " must be a whole number from " + std::to_string(smallest) + " to " +
                   std::to_string(largest) + ", not '" + text + "'");
  }
  return static_cast<int>(value);
}

int KeyCode(const std::string& name, int line) {
  std::string lower;
  // Names match in any case, so "A", "a" and "Escape" all work.
  for (char c : name) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // GLFW numbers letters and digits by their upper-case characters.
  if (lower.size() == 1 && lower[0] >= 'a' && lower[0] <= 'z') return GLFW_KEY_A + (lower[0] - 'a');
  // Digits and letters map by offset from the first key of their run.
  if (lower.size() == 1 && lower[0] >= '0' && lower[0] <= '9') return GLFW_KEY_0 + (lower[0] - '0');
  for (const NamedKey& key : kNamedKeys) {
    if (lower == key.name) return key.key;
  }
  Fail(line, "unknown key '" + name + "' (space, escape, tab, enter, backspace, a letter or a digit)");
}

void ExpectWords(const std::vector<std::string>& words, size_t least, size_t most, int line, const char* usage) {
  if (words.size() < least || words.size() > most) Fail(line, std::string("usage: ") + usage);
}

ScriptStep ParseLine(const std::vector<std::string>& words, int line) {
  ScriptStep step;
  step.line = line;
  // Requires at least one word; ParsePlayScript passes only lines that have words.
  const std::string& command = words.front();
  if (command == "wait") {
    ExpectWords(words, 2, 2, line, "wait FRAMES");
    step.command = ScriptCommand::kWait;
    step.frames = ParseCount(words[1], line, "the frame count", 1, kMostFrames);
  } else if (command == "click") {
    ExpectWords(words, 2, 3, line, "click LABEL [AT]");
    step.command = ScriptCommand::kClick;
    step.text = words[1];
    if (step.text.empty()) Fail(line, "an empty label");
    if (words.size() == 3) {
      // A third word that is no number most often means a label with a blank left unquoted, as in
      // `click Blur amount`, so the message hints at quotes.
      char* end = nullptr;
      std::strtod(words[2].c_str(), &end);
      if (words[2].empty() || end != words[2].c_str() + words[2].size()) {
        Fail(line, "'" + words[2] + "' is no place across the widget (a label with blanks goes in double quotes)");
      }
      const double at = ParseNumber(words[2], line, "the place across the widget");
      // 0 is the widget's left edge and 1 its right edge.
      if (at < 0.0 || at > 1.0) Fail(line, "the place across the widget lies from 0 to 1, not " + words[2]);
      step.at = static_cast<float>(at);
    }
  } else if (command == "key") {
    ExpectWords(words, 2, 2, line, "key NAME");
    step.command = ScriptCommand::kKey;
    step.text = words[1];
    step.key = KeyCode(words[1], line);
  } else if (command == "type") {
    ExpectWords(words, 2, 2, line, "type TEXT");
    step.command = ScriptCommand::kType;
    step.text = words[1];
    if (step.text.empty()) Fail(line, "nothing to type");
  } else if (command == "resize") {
    ExpectWords(words, 3, 3, line, "resize WIDTH HEIGHT");
    step.command = ScriptCommand::kResize;
    step.width = ParseCount(words[1], line, "the width", 1, kLargestWindowSide);
    step.height = ParseCount(words[2], line, "the height", 1, kLargestWindowSide);
  } else if (command == "touch" || command == "await") {
    // touch takes only a file, while await also takes a time limit.
    ExpectWords(words, 2, command == "touch" ? 2 : 3, line, command == "touch" ? "touch FILE" : "await FILE [SECONDS]");
    step.command = command == "touch" ? ScriptCommand::kTouch : ScriptCommand::kAwait;
    step.text = words[1];
    if (step.text.empty()) Fail(line, "an empty file name");
    if (words.size() == 3) {
      step.seconds = ParseNumber(words[2], line, "the seconds");
      // Without a third word the step keeps the default seconds from ScriptStep.
      if (step.seconds <= 0.0 || step.seconds > kLongestAwait) {
        Fail(line, "the seconds lie above 0 and at most " + std::to_string(static_cast<int>(kLongestAwait)));
      }
    }
  } else if (command == "quit") {
    ExpectWords(words, 1, 1, line, "quit");
    step.command = ScriptCommand::kQuit;
  } else {
    Fail(line, "unknown command '" + command + "' (wait, click, key, type, resize, touch, await, quit)");
  }
  return step;
}

}  // namespace

std::vector<ScriptStep> ParsePlayScript(const std::string& text) {
  std::vector<ScriptStep> steps;
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    // Lines count from 1 and include blank and comment lines, so errors point at the file's real
    // line.
    ++number;
    // A trailing carriage return is dropped, so files with Windows line ends parse alike.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::vector<std::string> words = SplitWords(line, number);
    if (!words.empty()) steps.push_back(ParseLine(words, number));
  }
  return steps;
}

std::vector<ScriptStep> LoadPlayScript(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Error("cannot read the script '" + path + "'");
  std::ostringstream text;
  text << in.rdbuf();
  try {
    return ParsePlayScript(text.str());
  } catch (const Error& error) {
    throw Error(path + ": " + error.what());
  }
}

}  // namespace fxhost
