#include "environment/diagnostic.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>

#include "e2e/program_runner.h"
#include "environment/posix_file_system.h"

namespace vornak {
namespace {

using testing::ScratchDirectory;
using testing::write_file;

class DiagnosticUnitTest : public ::testing::Test {
 protected:
  void SetUp() override { reset_error_state(); }
  void TearDown() override { reset_error_state(); }
};

// The line of `byte` in the file at `path`, as the diagnostic counts it in an open file.
std::uint64_t line_in(const std::filesystem::path& path, std::uint64_t byte) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  std::uint64_t line = line_of_byte(fd, byte);
  if (fd >= 0) ::close(fd);
  return line;
}

TEST_F(DiagnosticUnitTest, LinesAreCountedByEveryKindOfLineEnd) {
  struct Case {
    const char* bytes;
    std::uint64_t byte;
    std::uint64_t line;
  };
  const Case cases[] = {
      {"abc", 1, 1},       {"abc", 3, 1},  {"a\nb", 3, 2},
      {"a\r\nb", 4, 2},    {"a\rb", 3, 2}, {"a\n\rb", 4, 3},  // LF then CR: two line ends here
      {"a\r\nb", 3, 1},     // the LF of a CR LF: still on the first line
      {"a\r", 3, 2},        // one past a last CR
      {"a\r\n\r\n", 6, 3},  // one past a blank last line
      {"a\n", 9, 0},        // the file is shorter than the place
      {"x", 0, 0},          // no place known
  };
  ScratchDirectory dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(std::string(c.bytes)) + " byte " +
                 std::to_string(c.byte));
    write_file(dir / "INDEX", c.bytes);
    EXPECT_EQ(line_in(dir / "INDEX", c.byte), c.line);
  }
  EXPECT_EQ(line_in(dir / "MISSING", 1), 0u);
}

// The file is read again 64 KiB at a time: a CR as the last byte of such a block.
TEST_F(DiagnosticUnitTest, ACrAtTheEndOfABlockIsJudgedByTheNextBlocksFirstByte) {
  ScratchDirectory dir;
  const std::string first_block = std::string(65535, 'a') + "\r";
  write_file(dir / "CR", first_block + "b");
  write_file(dir / "CRLF", first_block + "\nb");
  EXPECT_EQ(line_in(dir / "CR", 65537), 2u);
  EXPECT_EQ(line_in(dir / "CRLF", 65537), 1u);  // the LF itself
  EXPECT_EQ(line_in(dir / "CRLF", 65538), 2u);
  std::string many;
  for (int i = 0; i < 30000; ++i) many += i % 2 ? "record\r\n" : "other\r";
  write_file(dir / "MANY", many + "x");
  EXPECT_EQ(line_in(dir / "MANY", many.size() + 1), 30001u);
}

// The index renamed over while the run reads it: the line is counted in the file the run read,
// not in the one that carries its name now.
TEST_F(DiagnosticUnitTest, TheLineIsCountedInTheFileTheRunRead) {
  ScratchDirectory dir;
  write_file(dir / "INDEX", "a\nb\nc\nd");
  PosixFileSystem files;
  const int handle = files.open_for_reading((dir / "INDEX").string()).handle;
  ASSERT_GE(handle, 0);
  note_index_file((dir / "INDEX").string(), handle);
  write_file(dir / "OTHER", "abcdefg");
  ASSERT_EQ(std::rename((dir / "OTHER").c_str(), (dir / "INDEX").c_str()), 0);
  files.close(handle);
  note_index_fault(7, "what went wrong");
  EXPECT_EQ(diagnostic_line(RunError{62, Location::read_record}),
            "vornak-convert: " + (dir / "INDEX").string() +
                ": line 4 (byte 7): what went wrong (error 62 at 220)\n");
}

TEST_F(DiagnosticUnitTest, ARefusalNamesItsFileOnlyForTheErrorItBecame) {
  note_system_refusal(ENOSPC, "LISTING");
  EXPECT_EQ(diagnostic_line(RunError{61, Location::entry_line}),
            "vornak-convert: LISTING: No space left on device (error 61 at 250)\n");
  // Another error ended the run first: its meaning, not the refusal.
  EXPECT_EQ(diagnostic_line(RunError{14, Location::entry_line}),
            "vornak-convert: out of text space (error 14 at 250)\n");
}

TEST_F(DiagnosticUnitTest, TheFirstIndexFaultIsTheOneReported) {
  note_index_fault(0, "first");
  note_index_fault(7, "second");
  EXPECT_EQ(diagnostic_line(RunError{6, Location::read_record}),
            "vornak-convert: VORNAK.IDX: first (error 6 at 220)\n");
  EXPECT_EQ(screen_fault_line(), "");
  note_screen_fault(EPIPE);
  EXPECT_EQ(screen_fault_line(), "vornak-convert: the screen could not be shown: Broken pipe\n");
}

}  // namespace
}  // namespace vornak
