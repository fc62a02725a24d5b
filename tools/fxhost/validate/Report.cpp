/*
 * Writes the progress of validation checks as tab-separated lines to a report file, flushing each
 * line, and reads such a file back into a GroupResult. A Check brackets one named check: its
 * constructor writes BEGIN, Expect counts failures and keeps the first reason, and its destructor
 * writes PASS or FAIL, so the outcome is written when the Check goes out of scope. ReadGroupReport
 * replays the lines in order, and a BEGIN with no later PASS or FAIL is left in unfinishedCheck.
 */
#include "tools/fxhost/validate/Report.h"

#include <fstream>
#include <utility>

#include "tools/fxhost/base/Error.h"

namespace fxhost {
namespace {

// Report lines are tab-separated; keep tabs and line ends out of the fields.
std::string Field(const std::string& text) {
  std::string clean = Error::OneLine(text);
  // A tab inside a check name would move the split that ReadGroupReport makes: "FAIL\ta\tb\tx"
  // reads back as check "a" with reason "b\tx".
  for (char& c : clean)
    if (c == '\t') c = ' ';
  return clean;
}

}  // namespace

// Binary: the lines end in "\n" on every system.
ValidateReport::ValidateReport(const std::string& path) : file(std::fopen(path.c_str(), "wb")) {
  // Throwing here means every ValidateReport that exists holds an open file.
  if (file == nullptr) throw Error("cannot write the validation report '" + path + "'");
}

// The constructor guarantees file is not null here.
ValidateReport::~ValidateReport() { std::fclose(file); }

void ValidateReport::Line(const std::string& line) {
  std::fputs(line.c_str(), file);
  std::fputc('\n', file);
  std::fflush(file);  // before the next module call, which may never return
}

void ValidateReport::Begin(const std::string& check) { Line("BEGIN\t" + Field(check)); }
void ValidateReport::Step(const std::string& what) { Line("STEP\t" + Field(what)); }
void ValidateReport::Pass(const std::string& check) { Line("PASS\t" + Field(check)); }
void ValidateReport::Fail(const std::string& check, const std::string& why) {
  Line("FAIL\t" + Field(check) + "\t" + Field(why));
}

Check::Check(ValidateReport& checkReport, std::string checkName) : report(checkReport), name(std::move(checkName)) {
  // BEGIN goes out first, so a child that dies inside the check leaves this name as the unfinished
  // check.
  report.Begin(name);
}

Check::~Check() {
  if (failures == 0) {
    report.Pass(name);
  } else {
    // With 3 failures this reports the first reason followed by " (and 2 more failures)".
    report.Fail(name, failures == 1 ? firstFailure
                                    : firstFailure + " (and " + std::to_string(failures - 1) + " more failures)");
  }
}

bool Check::Expect(bool holds, const std::string& why) {
  if (holds) return true;
  // The post-increment compares the old count, so only the failure that finds the counter at 0
  // stores its text.
  if (failures++ == 0) firstFailure = why;
  return false;
}

GroupResult ReadGroupReport(const std::string& path) {
  GroupResult result;
  std::ifstream in(path, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    // Stripping a trailing carriage return lets a report with CRLF line ends parse the same way.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t tab = line.find('\t');
    // Lines with no tab are skipped, as are kinds other than the four below.
    if (tab == std::string::npos) continue;
    const std::string kind = line.substr(0, tab);
    std::string rest = line.substr(tab + 1);
    if (kind == "BEGIN") {
      // A later BEGIN replaces an earlier one that never got an outcome.
      result.unfinishedCheck = rest;
      result.lastStep.clear();
    } else if (kind == "STEP") {
      result.lastStep = rest;
    } else if (kind == "PASS" || kind == "FAIL") {
      GroupResult::Outcome outcome;
      outcome.passed = kind == "PASS";
      const size_t why = rest.find('\t');
      outcome.check = rest.substr(0, why);
      // A PASS line has no second tab, so why stays empty.
      if (why != std::string::npos) outcome.why = rest.substr(why + 1);
      result.outcomes.push_back(outcome);
      // Clearing here leaves unfinishedCheck set only when the last BEGIN got no outcome.
      result.unfinishedCheck.clear();
      result.lastStep.clear();
    }
  }
  return result;
}

}  // namespace fxhost
