// The built program's arguments: --help and --version answer on standard output, anything else is
// refused on standard error with status 2; in every case no screen is drawn and no file touched.
// (--check alone reads the index: its own tests are damaged_index_e2e_test.cpp's.)
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "e2e/program_runner.h"
#include "support/shell.h"

namespace vornak::testing {
namespace {

struct ArgumentCase {
  const char* name;
  std::vector<std::string> arguments;
  int status;
  std::string out;  // exact, except for the usage text, of which only the start is checked
  std::string err;
};
void PrintTo(const ArgumentCase& c, std::ostream* out) {
  *out << c.name;
}

const std::string kUsageStart = "Usage: vornak-convert [--check | --help | --version]\n";
const std::string kVersion = std::string("vornak-convert ") + VORNAK_VERSION + "\n";
std::string refusal(const std::string& argument) {
  return "vornak-convert: unexpected argument '" + argument +
         "'\nTry 'vornak-convert --help' for more information.\n";
}

class ArgumentTest : public ::testing::TestWithParam<ArgumentCase> {};

TEST_P(ArgumentTest, AnswersOrRefusesWithoutTouchingAFile) {
  const ArgumentCase& c = GetParam();
  ScratchDirectory dir, outputs;
  write_file(dir / "VORNAK.IDX", "A,X,F1,0,1,8,1,d1\r\n");
  write_file(dir / "VORNAK.LST", "an older listing");
  std::string command =
      "cd " + shell_quoted(dir.path().string()) + " && exec " + shell_quoted(VORNAK_BINARY);
  for (const std::string& argument : c.arguments) command += " " + shell_quoted(argument);
  command += " </dev/null >" + shell_quoted((outputs / "out").string()) + " 2>" +
             shell_quoted((outputs / "err").string());
  int raw = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(raw));
  EXPECT_EQ(WEXITSTATUS(raw), c.status);

  std::string out = read_file(outputs / "out");
  if (c.out == kUsageStart)
    EXPECT_TRUE(out.starts_with(kUsageStart)) << out;
  else
    EXPECT_EQ(out, c.out);
  EXPECT_EQ(read_file(outputs / "err"), c.err);
  EXPECT_EQ(read_file(dir / "VORNAK.LST"), "an older listing");
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    names.insert(entry.path().filename().string());
  EXPECT_EQ(names, (std::set<std::string>{"VORNAK.IDX", "VORNAK.LST"}));
}

INSTANTIATE_TEST_SUITE_P(
    CommandLine, ArgumentTest,
    ::testing::Values(
        ArgumentCase{"Help", {"--help"}, 0, kUsageStart, ""},
        ArgumentCase{"Version", {"--version"}, 0, kVersion, ""},
        ArgumentCase{"VersionBeforeHelp", {"--version", "--help"}, 0, kVersion, ""},
        ArgumentCase{"ShortHelp", {"-h"}, 2, "", refusal("-h")},
        ArgumentCase{"Word", {"foo"}, 2, "", refusal("foo")},
        ArgumentCase{"AnIndexName", {"other.idx"}, 2, "", refusal("other.idx")},
        ArgumentCase{"Empty", {""}, 2, "", refusal("")},
        ArgumentCase{"HelpAndAnother", {"--help", "more"}, 2, "", refusal("more")},
        ArgumentCase{"Several", {"a", "b"}, 2, "", refusal("a")},
        // The check is a way of running, alone: with anything else it is refused.
        ArgumentCase{"CheckAndAnother", {"--check", "--help"}, 2, "", refusal("--check")},
        ArgumentCase{"CheckTwice", {"--check", "--check"}, 2, "", refusal("--check")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UsageTest, SaysWhatItReadsAndWritesHowToRunUnattendedAndTheStatuses) {
  std::string usage = run(shell_quoted(VORNAK_BINARY) + " --help");
  for (const char* part : {"VORNAK.IDX", "VORNAK.LST", "current directory", "</dev/null", "--check",
                           "Exit status", "man vornak-convert"})
    EXPECT_NE(usage.find(part), std::string::npos) << part;
  for (std::size_t start = 0, end; (end = usage.find('\n', start)) != std::string::npos;
       start = end + 1)
    EXPECT_LE(end - start, 79u) << usage.substr(start, end - start);
}

}  // namespace
}  // namespace vornak::testing
