// The check on in-memory files: the same findings wherever the index's blocks end, nothing
// written, and the lines counted as the diagnostic counts them.
#include "conversion/index_check.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "e2e/program_runner.h"
#include "environment/diagnostic.h"
#include "environment/line_ends.h"
#include "support/fixed_clock.h"
#include "support/memory_file_system.h"

namespace vornak {
namespace {

using testing::FixedClock;
using testing::MemoryFileSystem;

struct Checked {
  int status;
  std::string out;
};

Checked check(MemoryFileSystem& files, BlockSizes sizes = {}) {
  reset_error_state();
  FixedClock clock;
  Checked got{0, ""};
  got.status = check_index(
      files, clock, [&](std::string_view text) { got.out += text; }, sizes);
  reset_error_state();
  return got;
}

std::string sample() {
  return testing::read_file(std::filesystem::path(VORNAK_SOURCE_DIR) / "examples" / "VORNAK.IDX");
}

// Damage of every kind, in common and uncommon records, with CR LF, LF and CR line ends; after
// each the records line up again.
std::string damaged_index() {
  auto common = [](int n) {
    return "\"VK1:\",\"<AREA>\",\"FILE" + std::to_string(n) + ".TXT\",12," +
           std::to_string(1000 + n) + ",7,880519,\"A text of some length, " + std::to_string(n) +
           "\"\r\n";
  };
  const std::string damages[] = {
      "\"VK1:\",\"<AREA>\",\"NINTH.TXT\",1,2,7,3,\"d\",\"EXTRA\"\r\n"
      "\"VK1:\",\"<AREA>\",\"LOST.TXT\",2,7,3,\"d\"\r\n",           // a field doubled, one lost
      "\"VK1:\",\"<AREA>\",\"QUOTE.TXT\",1,2,7,3,\"d\r\n",          // a closing quote lost
      "A,X,F1,0,1,8,1,d1\nA,X,F2,0,1,8,1,d2\rA,X,F3,0,1,8,1,d3\n",  // regular, uncommon
      // A file name cut at the buffer's size, its rest in the place of a field lost.
      "A,X,\"" + std::string(300, 'f') + "\",1,8,1,d\r\n",
      "\"P\",\"N\",\"LONGFILENAME.TXT\",Aux,12345678,7,880519.5,\"d\"\r\n",
  };
  std::string index;
  int n = 0;
  for (const std::string& damage : damages) {
    for (int i = 0; i < 9; ++i) index += common(++n);
    index += damage;
  }
  return index + common(++n);
}

TEST(IndexCheckTest, FindsTheSameWhereverTheBlocksEnd) {
  MemoryFileSystem files;
  files.files["VORNAK.IDX"] = damaged_index();
  const Checked whole = check(files);
  EXPECT_EQ(whole.status, kFindingsStatus);
  EXPECT_EQ(files.open_handles, 0);  // the index's second opening, for the lines, closed too
  EXPECT_TRUE(whole.out.ends_with(
      "54 records read, 11 headings; findings: 5 irregular records (1 with more than eight "
      "fields, 1 with a quote over a line end, 1 with a field cut, 2 beginning inside a line), 1 "
      "number in the % form, 1 number rounded, 2 file names too wide, 3 number fields with no "
      "number; the index converts to the end\n"))
      << whole.out;
  for (std::size_t block : {1, 7, 64, 65, 1000}) {
    SCOPED_TRACE(block);
    const Checked got = check(files, BlockSizes{block, 4096});
    EXPECT_EQ(got.status, whole.status);
    EXPECT_EQ(got.out, whole.out);
  }
}

// A record of the common shape whose quoted text holds a line end, closed again before the
// commas: the check leaves it to the field readers, which name it, in its name and in its
// description, wherever the blocks end.
TEST(IndexCheckTest, NamesALineEndInAQuotedTextOfACommonRecord) {
  const std::string common = "\"VK1:\",\"<AREA>\",\"FILE.TXT\",12,1000,7,880519,\"Text\"\r\n";
  std::string index;
  for (int i = 0; i < 3; ++i) index += common;
  index += "\"VK1:\",\"<AR\r\nEA>\",\"F.TXT\",1,2,7,3,\"d\"\r\n";       // line 4, into 5
  index += common;                                                      // line 6
  index += "\"VK1:\",\"<AREA>\",\"G.TXT\",1,2,7,3,\"two\nlines\"\r\n";  // line 7, into 8
  index += common;
  MemoryFileSystem files;
  files.files["VORNAK.IDX"] = index;
  for (std::size_t block : {4096, 1, 64, 65}) {
    SCOPED_TRACE(block);
    const Checked got = check(files, BlockSizes{block, 4096});
    EXPECT_EQ(got.status, kFindingsStatus);
    EXPECT_NE(got.out.find("VORNAK.IDX: line 4 (byte 157): a quoted text runs over a line end\n"),
              std::string::npos)
        << got.out;
    EXPECT_NE(got.out.find("VORNAK.IDX: line 7 (byte 248): a quoted text runs over a line end\n"),
              std::string::npos)
        << got.out;
    EXPECT_NE(got.out.find("findings: 2 irregular records (2 with a quote over a line end)"),
              std::string::npos)
        << got.out;
  }
}

// Records of quotes too short to hold the common shape's commas and numbers, at the block's
// start: their bytes are looked at for a line end only as far as they go (found by the fuzz
// target, which read before the block).
TEST(IndexCheckTest, ShortRecordsOfQuotesAreLookedAtOnlyWithinTheirBytes) {
  MemoryFileSystem files;
  files.files["VORNAK.IDX"] = "\"\"r\"\"r\"\r\"\"r\"\r\ro";
  const Checked whole = check(files);
  EXPECT_EQ(whole.status, 62) << whole.out;  // the index ends inside its first record
  for (std::size_t block : {1, 7, 16, 17}) {
    SCOPED_TRACE(block);
    const Checked got = check(files, BlockSizes{block, 4096});
    EXPECT_EQ(got.status, whole.status);
    EXPECT_EQ(got.out, whole.out);
  }
}

TEST(IndexCheckTest, WritesNoListingAndLeavesOneThatIsThere) {
  MemoryFileSystem files;
  files.files["VORNAK.IDX"] = sample();
  EXPECT_EQ(check(files).status, 0);
  EXPECT_EQ(files.files.count("VORNAK.LST"), 0u);
  files.files["VORNAK.LST"] = "kept";
  EXPECT_EQ(check(files).status, 0);
  EXPECT_EQ(files.files["VORNAK.LST"], "kept");
}

TEST(IndexCheckTest, AMissingIndexIsTheFaultItsErrorNumberEndsWith) {
  MemoryFileSystem files;
  const Checked got = check(files);
  EXPECT_EQ(got.status, 53);
  EXPECT_EQ(got.out,
            "VORNAK.IDX: No such file or directory (error 53: file not found)\n"
            "VORNAK.IDX: 0 records read, 0 headings; findings: none; a conversion ends in error "
            "53\n");
}

// The line of each place in `bytes`, the first place at index 0 and one past the end last,
// counted a byte at a time: an LF ends a line, and so does a CR that no LF follows.
std::vector<std::uint64_t> lines_byte_by_byte(const std::string& bytes) {
  std::vector<std::uint64_t> lines{1};
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const bool lone_cr = bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n');
    lines.push_back(lines.back() + (bytes[i] == '\n' || lone_cr ? 1 : 0));
  }
  return lines;
}

// Every byte's line as the check's counter gives it, asked in order, is the line that the
// diagnostic counts in the file anew, and both are the line a count byte by byte gives (the two
// read the file each their own way into the one counter): LF, CR LF, LF CR, CR alone and runs of
// them, a CR at the very end.
TEST(LineCounterTest, CountsLinesAsTheDiagnosticDoes) {
  const std::string text = "a\r\nb\nc\rd\n\re\r\r\n\n\rf\r\n\r\ng\r";
  // Past the counter's 64 KiB reads, with line ends of every kind at and beside their edges and
  // beside the edges of its 16-byte stretches, long runs of no line end and of nothing else.
  const std::string long_text = [] {
    std::string made;
    for (std::size_t i = 0; made.size() < 150'000; ++i)
      made += std::string(i % 40, 'x') +
              (i % 3 == 0   ? "\r"
               : i % 3 == 1 ? "\n"
                            : "\r\n") +
              (i % 500 == 0 ? std::string(5000, 'y') : "") +
              (i % 700 == 350 ? std::string(8000, '\n') : "");  // a run of empty lines
    for (std::size_t edge : {65'535, 65'536, 131'071}) made[edge] = '\r';
    made[65'537] = '\n';
    return made;
  }();
  // Every byte of the short text; of the long one, every 977th and every one around the edges
  // (line_of_byte reads the file again from its start for each).
  std::vector<std::uint64_t> all, sparse;
  for (std::uint64_t byte = 1; byte <= text.size() + 1; ++byte) all.push_back(byte);
  for (std::uint64_t byte = 1; byte <= long_text.size() + 1; byte += 977) sparse.push_back(byte);
  for (std::uint64_t edge : {65'536, 131'072})
    for (std::uint64_t byte = edge - 20; byte <= edge + 20; ++byte) sparse.push_back(byte);
  std::sort(sparse.begin(), sparse.end());
  for (const auto& [lines, bytes] : {std::pair{&text, &all}, std::pair{&long_text, &sparse}}) {
    testing::ScratchDirectory dir;
    testing::write_file(dir / "lines", *lines);
    MemoryFileSystem files;
    files.files["lines"] = *lines;
    const int fd = ::open((dir / "lines").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const std::vector<std::uint64_t> expected = lines_byte_by_byte(*lines);
    // The file read through the file layer, as the check reads it.
    auto counter_of = [&files] {
      const int handle = files.open_for_reading("lines").handle;
      return LineCounter([&files, handle](char* into, std::size_t size) {
        return files.read(handle, into, size);
      });
    };
    for (std::size_t step : {1, 2, 5}) {
      LineCounter counter = counter_of();
      for (std::size_t i = 0; i < bytes->size(); i += step) {
        const std::uint64_t byte = (*bytes)[i];
        ASSERT_EQ(counter.line_of(byte), expected[byte - 1]) << "byte " << byte << " step " << step;
        ASSERT_EQ(line_of_byte(fd, byte), expected[byte - 1]) << "byte " << byte;
      }
    }
    ::close(fd);
    LineCounter counter = counter_of();
    EXPECT_EQ(counter.line_of(lines->size() + 2), 0u);  // past the file's end
  }
}

}  // namespace
}  // namespace vornak
