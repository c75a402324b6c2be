// The built program's arguments: --help and --version answer on standard output, "--" ends the
// options, anything else is refused on standard error with status 2; in every case but a lone
// "--" no screen is drawn and no file touched. (--check alone reads the index: its own tests are
// damaged_index_e2e_test.cpp's.)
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
  std::string out;  // exact, except for the usage and version texts: only their first lines
  std::string err;
};
void PrintTo(const ArgumentCase& c, std::ostream* out) {
  *out << c.name;
}

const std::string kUsageStart = "Usage: vornak-convert [OPTION]...\n";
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
  if (c.out == kUsageStart || c.out == kVersion)
    EXPECT_TRUE(out.starts_with(c.out)) << out;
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
        ArgumentCase{"OperandAfterTheEnd", {"--", "foo"}, 2, "", refusal("foo")},
        ArgumentCase{"HelpAfterTheEnd", {"--", "--help"}, 2, "", refusal("--help")},
        ArgumentCase{"TheEndTwice", {"--", "--"}, 2, "", refusal("--")},
        ArgumentCase{"HelpThenTheEnd", {"--help", "--"}, 0, kUsageStart, ""},
        // The check is a way of running, alone: with anything else it is refused.
        ArgumentCase{"CheckAndAnother", {"--check", "--help"}, 2, "", refusal("--check")},
        ArgumentCase{"CheckTwice", {"--check", "--check"}, 2, "", refusal("--check")},
        ArgumentCase{"CheckAfterTheEnd", {"--", "--check"}, 2, "", refusal("--check")}),
    [](const auto& test) { return std::string(test.param.name); });

// A lone "--" ends options that are not there: the run is the run without arguments.
TEST(EndOfOptionsTest, ALoneDoubleDashConvertsAsNoArgumentsDo) {
  ScratchDirectory plain, dashed;
  for (const ScratchDirectory* dir : {&plain, &dashed})
    write_file(*dir / "VORNAK.IDX", "A,X,F1,0,1,8,1,d1\r\n");
  std::string program = shell_quoted(VORNAK_BINARY);
  run("cd " + shell_quoted(plain.path().string()) + " && " + program + " </dev/null >/dev/null");
  int raw = std::system(("cd " + shell_quoted(dashed.path().string()) + " && " + program +
                         " -- </dev/null >/dev/null")
                            .c_str());
  ASSERT_TRUE(WIFEXITED(raw));
  EXPECT_EQ(WEXITSTATUS(raw), 0);
  EXPECT_EQ(read_file(dashed / "VORNAK.LST"), read_file(plain / "VORNAK.LST"));
}

// An answer that cannot be written is a failure, told on standard error, as a full disk is.
TEST(AnswerWriteTest, AFailedWriteIsReportedWithStatusOne) {
  for (const char* option : {"--help", "--version"}) {
    SCOPED_TRACE(option);
    ScratchDirectory outputs;
    int raw = std::system((shell_quoted(VORNAK_BINARY) + " " + option + " >/dev/full 2>" +
                           shell_quoted((outputs / "err").string()))
                              .c_str());
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), 1);
    EXPECT_EQ(read_file(outputs / "err"),
              "vornak-convert: standard output: No space left on device\n");
  }
}

TEST(VersionTest, TheVersionThenThePublicDomainAndNoWarranty) {
  std::string version = run(shell_quoted(VORNAK_BINARY) + " --version");
  ASSERT_TRUE(version.starts_with(kVersion)) << version;
  std::string notice = version.substr(kVersion.size());
  EXPECT_NE(notice.find("public domain"), std::string::npos) << notice;
  EXPECT_NE(notice.find("no warranty"), std::string::npos) << notice;
}

TEST(UsageTest, SaysWhatItReadsAndWritesHowToRunUnattendedAndTheStatuses) {
  std::string usage = run(shell_quoted(VORNAK_BINARY) + " --help");
  // The options one a line, as the common command-line tools list theirs.
  for (const char* part : {"\n      --help     display this help and exit\n",
                           "\n      --version  output version information and exit\n",
                           "\n      --         ", "\n      --check    "})
    EXPECT_NE(usage.find(part), std::string::npos) << part;
  for (const char* part : {"VORNAK.IDX", "VORNAK.LST", "current directory", "</dev/null",
                           "Exit status", "man vornak-convert", "SOURCE_DATE_EPOCH", "--check"})
    EXPECT_NE(usage.find(part), std::string::npos) << part;
  for (std::size_t start = 0, end; (end = usage.find('\n', start)) != std::string::npos;
       start = end + 1)
    EXPECT_LE(end - start, 79u) << usage.substr(start, end - start);
}

}  // namespace
}  // namespace vornak::testing
