/*
 * Tests how a set of numbered channels opens, reads, writes and closes files, run against an
 * in-memory file system that can be told to refuse opens or closes, fail a read, shorten reads or
 * fill up. Most tests build a ChannelSet over that file system, drive channels by number, and turn
 * a raised RunError into its number with error_of, where 0 means nothing was raised. Output passes
 * through blocks, so file contents are generally compared after closing. Error state and the text
 * space are reached through free functions and are shared between tests, so the fixture resets the
 * first and the last test restores the budget of the second.
 */
#include "environment/channel_set.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "environment/diagnostic.h"
#include "environment/errors.h"
#include "environment/text_space.h"
#include "support/memory_file_system.h"
#include "support/open_channel.h"
#include "support/run_error.h"

namespace vornak {
namespace {

using testing::error_of;
using testing::is_open;
using testing::MemoryFileSystem;

// Collects bytes until the end marker value. If a read raises, the bytes gathered so far are lost
// with the local string, so a test that needs them has to keep its own loop.
std::string read_all(InputChannel& channel) {
  std::string bytes;
  for (int c = channel.read_byte(); c != InputChannel::kEndOfData; c = channel.read_byte())
    bytes.push_back(static_cast<char>(c));
  return bytes;
}

// GoogleTest builds a new fixture for each test, so faults and files set in fs never carry over. A
// ChannelSet local to a test is destroyed before fs, which it works on.
class ChannelTest : public ::testing::Test {
 protected:
  void SetUp() override { reset_error_state(); }
  MemoryFileSystem fs;
};

TEST_F(ChannelTest, OpeningChecksComeInOrder) {
  ChannelSet channels(fs);
  fs.files["VORNAK.IDX"] = "x";
  // An empty mode and an unknown letter both give 54, even though the file exists.
  EXPECT_EQ(error_of([&] { channels.open_channel(1, "VORNAK.IDX", "", 128); }), 54);
  EXPECT_EQ(error_of([&] { channels.open_channel(1, "VORNAK.IDX", "X", 128); }), 54);
  EXPECT_EQ(error_of([&] { channels.open_channel(1, "", "Q", 128); }), 54);  // mode before name
  EXPECT_EQ(error_of([&] { channels.open_channel(1, "", "I", 128); }), 64);
  EXPECT_EQ(error_of([&] { channels.open_channel(1, "MISSING", "I", 128); }), 53);
  EXPECT_EQ(fs.files.count("MISSING"), 0u);  // nothing is created
  // None of the five failed attempts may leave number 1 taken, or the next open would give 55.
  EXPECT_FALSE(is_open(channels, 1));
  // Only the first letter counts, in either case; names are upper-cased.
  channels.open_channel(1, "vornak.idx", "input please", 128);
  EXPECT_TRUE(is_open(channels, 1));
  EXPECT_EQ(error_of([&] { channels.open_channel(1, "VORNAK.IDX", "i", 128); }), 55);
  EXPECT_EQ(error_of([&] { channels.open_channel(1, "", "i", 128); }), 64);  // name before 55
}

TEST_F(ChannelTest, NamesAreCutAt255CharactersAndUpperCased) {
  ChannelSet channels(fs);
  // 303 characters: the cut at 255 keeps "a b" and 252 of the 300 x's. The blank inside the name
  // stays.
  std::string long_name = "a b" + std::string(300, 'x');
  channels.open_channel(2, long_name, "o", 0);
  channels.close_channel(2);
  std::string expected = "A B" + std::string(252, 'X');
  EXPECT_EQ(fs.files.count(expected), 1u);
}

TEST_F(ChannelTest, PlatformRefusalsBecomeErrorNumbers) {
  ChannelSet channels(fs);
  fs.open_refusals["VORNAK.LST"] = EISDIR;
  fs.open_refusals["VORNAK.IDX"] = ENOTDIR;
  EXPECT_EQ(error_of([&] { channels.open_channel(2, "VORNAK.LST", "O", 128); }), 75);
  EXPECT_EQ(error_of([&] { channels.open_channel(1, "VORNAK.IDX", "I", 128); }), 76);
  EXPECT_EQ(text_space().in_use(), 0u);  // the records went back
}

// The channel that met a refusal names its file in the diagnostic, as the name was opened, with
// the system's words, or with the program's where the errno alone would mislead.
TEST_F(ChannelTest, ARefusalIsNamedWithItsFileInTheDiagnostic) {
  // fault prepares a new file system before the ChannelSet exists; step then does the work
  // expected to raise. line leaves out the program prefix and the newline, which the check adds.
  struct Case {
    const char* what;
    std::function<void(MemoryFileSystem&)> fault;
    std::function<void(ChannelSet&)> step;
    std::string line;
  };
  // The name is given in lower case while the expected lines say IDX, which shows that the
  // diagnostic uses the upper-cased name.
  auto open_index = [](ChannelSet& channels) { channels.open_channel(1, "idx", "I", 128); };
  auto open_listing = [](ChannelSet& channels) { channels.open_channel(2, "lst", "O", 128); };
  // The six bytes exceed the full-disk case's capacity of 3. The close is part of the step because
  // short text may not reach the file before it.
  auto write_listing = [&](ChannelSet& channels) {
    open_listing(channels);
    channels.output(2).write_text("abcdef");
    channels.close_channel(2);
  };
  // Opening succeeds in the read-error case; the failure comes from read_all, once the single
  // readable byte is used up.
  auto read_index = [&](ChannelSet& channels) {
    open_index(channels);
    read_all(channels.input(1));
  };
  // A missing path means different things by direction. For input the file itself is missing,
  // error 53 with the system's words. Output creates its file, so only a directory can be missing,
  // and that gives 76 with the program's words.
  const Case cases[] = {
      {"missing index", [](MemoryFileSystem&) {}, open_index,
       "IDX: No such file or directory (error 53 at 185)"},
      {"unreadable index", [](MemoryFileSystem& m) { m.open_refusals["IDX"] = EACCES; }, open_index,
       "IDX: Permission denied (error 75 at 185)"},
      {"listing without its directory",
       [](MemoryFileSystem& m) { m.open_refusals["LST"] = ENOENT; }, open_listing,
       "LST: a directory of its path does not exist (error 76 at 185)"},
      {"full disk", [](MemoryFileSystem& m) { m.disk_capacity = 3; }, write_listing,
       "LST: No space left on device (error 61 at 250)"},
      {"read error", [](MemoryFileSystem& m) { m.files["IDX"] = "abc", m.read_error_after = 1; },
       read_index, "IDX: Input/output error (error 72 at 185)"},
      {"close refused", [](MemoryFileSystem& m) { m.close_refusal = EIO; }, write_listing,
       "LST: Input/output error (error 72 at 185)"},
  };
  for (const Case& c : cases) {
    // SetUp runs once for the whole test, so each case has to clear the shared error state itself.
    reset_error_state();
    MemoryFileSystem files;
    c.fault(files);
    ChannelSet channels(files);
    // Has to be set before the step, because the expected lines include a position: 185 in five
    // cases, 250 for the full disk.
    set_location(Location::open_index);
    std::optional<RunError> error;
    try {
      c.step(channels);
    } catch (const RunError& raised) {
      error = raised;
    }
    // ASSERT rather than EXPECT, since the next line dereferences the optional. A case that raises
    // nothing therefore ends the whole test.
    ASSERT_TRUE(error.has_value()) << c.what;
    EXPECT_EQ(diagnostic_line(*error), "vornak-convert: " + c.line + "\n") << c.what;
  }
}

TEST_F(ChannelTest, OutputEmptiesAnExistingFileAtOnce) {
  fs.files["VORNAK.LST"] = "old contents";
  ChannelSet channels(fs);
  channels.open_channel(2, "VORNAK.LST", "O", 128);
  // Checked while the channel is still open, so the emptying must come from the open and not from
  // the close.
  EXPECT_EQ(fs.files["VORNAK.LST"], "");
}

// One input file and the data expected from it; largest_read caps how many bytes a single read
// returns.
struct EndCase {
  const char* name;
  std::string file;
  std::string data;
  std::size_t largest_read;
  // GoogleTest finds this by argument-dependent lookup and prints the name instead of the whole
  // struct.
  friend void PrintTo(const EndCase& c, std::ostream* out) { *out << c.name; }
};

class ChannelEndTest : public ChannelTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(ChannelEndTest, DeliversBytesUpToTheEndMarkOrTheEnd) {
  const EndCase& c = GetParam();
  fs.files["IN"] = c.file;
  fs.largest_read = c.largest_read;
  ChannelSet channels(fs);
  channels.open_channel(1, "IN", "I", 128);
  InputChannel& in = channels.input(1);
  // Asked before any read, so the answer cannot depend on a byte having been taken. A file that
  // starts with the mark counts as empty although bytes follow it.
  EXPECT_EQ(in.at_end_of_data(), c.data.empty());
  EXPECT_EQ(read_all(in), c.data);
  EXPECT_TRUE(in.at_end_of_data());
  EXPECT_EQ(in.read_byte(), InputChannel::kEndOfData);  // the end stays
  EXPECT_TRUE(channels.at_end_of_data(1));
}

const std::size_t kBlock = InputChannel::kDefaultBlock;

// The literals are split after \x1A because a hex escape takes in every hex digit that follows:
// "\x1Acd" would be a single escape. The case names become part of the test names, so they must be
// unique and free of blanks. ManyShortReads needs 142 reads of 7 bytes and one of 6.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChannelEndTest,
    ::testing::Values(EndCase{"Empty", "", "", kBlock}, EndCase{"Plain", "abc", "abc", kBlock},
                      EndCase{"MarkInTheMiddle",
                              "ab\x1A"
                              "cd",
                              "ab", kBlock},
                      EndCase{"MarkFirst",
                              "\x1A"
                              "abc",
                              "", kBlock},
                      EndCase{"ExactBlock", std::string(kBlock, 'x'), std::string(kBlock, 'x'),
                              kBlock},
                      EndCase{"MarkOpensSecondBlock",
                              std::string(kBlock, 'x') + "\x1A"
                                                         "yz",
                              std::string(kBlock, 'x'), kBlock},
                      EndCase{"OneMoreThanABlock", std::string(kBlock, 'x') + "y",
                              std::string(kBlock, 'x') + "y", kBlock},
                      EndCase{"ShortReads",
                              "abc\x1A"
                              "def",
                              "abc", 1},
                      EndCase{"ManyShortReads", std::string(1000, 'q'), std::string(1000, 'q'), 7}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(ChannelTest, AtEndLoadsTheNextBlockWithoutTakingAByte) {
  fs.files["IN"] = "ab";
  fs.largest_read = 1;  // every block holds one byte
  ChannelSet channels(fs);
  channels.open_channel(1, "IN", "I", 128);
  InputChannel& in = channels.input(1);
  EXPECT_EQ(in.read_byte(), 'a');
  // The one-byte block holding 'a' is used up, so answering means loading the block with 'b',
  // which must still be there for the next read.
  EXPECT_FALSE(in.at_end_of_data());
  EXPECT_EQ(in.read_byte(), 'b');
  // Steps back within the block just loaded, so the same 'b' is delivered twice.
  in.unread_byte();
  EXPECT_EQ(in.read_byte(), 'b');
  EXPECT_TRUE(in.at_end_of_data());
}

TEST_F(ChannelTest, ChannelOperationsCheckNumberAndDirection) {
  fs.files["IN"] = "a";
  ChannelSet channels(fs);
  channels.open_channel(1, "IN", "I", 128);
  channels.open_channel(2, "OUT", "O", 128);
  // An open channel of the wrong direction and a number that is not open give the same error, 54.
  EXPECT_EQ(error_of([&] { channels.at_end_of_data(2); }), 54);
  EXPECT_EQ(error_of([&] { channels.at_end_of_data(3); }), 54);
  EXPECT_EQ(error_of([&] { channels.output(1).write_text("x"); }), 54);
  EXPECT_EQ(error_of([&] { channels.output(3).write_line_end(); }), 54);
  EXPECT_EQ(error_of([&] { channels.output(1).advance_to_column(5); }), 54);
  channels.close_channel(1);
  channels.close_channel(1);  // closing twice is harmless
  EXPECT_EQ(error_of([&] { channels.at_end_of_data(1); }), 54);
  channels.open_channel(1, "IN", "I", 128);  // the number is free again
}

TEST_F(ChannelTest, WritesCountColumnsAndAdvance) {
  ChannelSet channels(fs);
  channels.open_channel(2, "OUT", "O", 128);
  OutputChannel& out = channels.output(2);
  // Six characters, with \r and \n counted like the others.
  out.write_text("ab\r\ncd");  // a line end inside a text does not reset the count
  EXPECT_EQ(out.column(), 6);
  out.write_line_end();
  EXPECT_EQ(out.column(), 0);
  out.write_text("12345");
  // The target counts from 1 and column() from 0: reaching 15 means column() 14, and 14 - 5 = 9
  // blanks.
  out.advance_to_column(15);  // 9 blanks
  EXPECT_EQ(out.column(), 14);
  out.advance_to_column(15);  // nothing
  out.write_text("123456");
  out.advance_to_column(15);  // at 20: a line end, then 14 blanks
  out.write_text("x");
  out.advance_to_column(0);  // a line end, no blanks
  out.write_text("y");
  // 300 is treated like 0, not as a distance: after "y" it writes a line end and no blanks.
  out.advance_to_column(300);
  out.advance_to_column(300);  // at 0 already: nothing
  out.write_text("");
  channels.close_channel(2);
  EXPECT_EQ(fs.files["OUT"], "ab\r\ncd\r\n12345" + std::string(9, ' ') + "123456\r\n" +
                                 std::string(14, ' ') + "x\r\ny\r\n");
}

TEST_F(ChannelTest, AdvanceWritesUpTo255Blanks) {
  ChannelSet channels(fs);
  channels.open_channel(2, "OUT", "O", 128);
  // The largest target that still pads: 256 - 1 = 255 blanks from column 0.
  channels.output(2).advance_to_column(256);
  EXPECT_EQ(channels.output(2).column(), 255);
  channels.close_channel(2);
  EXPECT_EQ(fs.files["OUT"], std::string(255, ' '));
}

TEST_F(ChannelTest, LargeOutputKeepsEveryByteInOrder) {
  ChannelSet channels(fs);
  channels.open_channel(2, "OUT", "O", 128);
  std::string expected;
  for (int i = 0; i < 20000; ++i) {
    std::string piece = std::to_string(i) + ",";
    channels.output(2).write_text(piece);
    expected += piece;
  }
  // Longer than three blocks, so it cannot fit in one whatever the pieces before it left there.
  std::string huge(3 * OutputChannel::kDefaultBlock + 5, 'h');
  channels.output(2).write_text(huge);
  expected += huge;
  channels.output(2).write_line_end();
  expected += "\r\n";
  channels.close_channel(2);
  EXPECT_EQ(fs.files["OUT"], expected);  // closing adds nothing
}

TEST_F(ChannelTest, FullDiskEndsWith61AfterEveryByteThatFit) {
  fs.disk_capacity = 100000;
  ChannelSet channels(fs);
  channels.open_channel(2, "OUT", "O", 128);
  // The writes offer 1,000,000 bytes to a disk of 100,000. Both the loop and the close are inside,
  // so the error may come from either.
  int error = error_of([&] {
    for (int i = 0; i < 100000; ++i) channels.output(2).write_text("0123456789");
    channels.close_channel(2);
  });
  EXPECT_EQ(error, 61);
  EXPECT_EQ(fs.files["OUT"].size(), 100000u);
  channels.close_all_channels();  // the failed bytes are not tried again
  EXPECT_EQ(fs.files["OUT"].size(), 100000u);
}

TEST_F(ChannelTest, FullDiskFoundAtCloseStillClosesTheChannel) {
  fs.disk_capacity = 3;
  ChannelSet channels(fs);
  channels.open_channel(2, "OUT", "O", 128);
  // Outside error_of, so an error here would fail the test: the text must be accepted now and the
  // full disk noticed only at the close.
  channels.output(2).write_text("abcdef");
  EXPECT_EQ(error_of([&] { channels.close_channel(2); }), 61);
  EXPECT_FALSE(is_open(channels, 2));
  EXPECT_EQ(fs.files["OUT"], "abc");
  EXPECT_EQ(fs.open_handles, 0);
}

// Blocks of every size: every byte in order, pieces cut at the block's end, and a full disk
// that leaves only the bytes that fit, never tried again.
TEST_F(ChannelTest, BlocksKeepTheOrderAndTheFullDiskRule) {
  // Comes to exactly 20000 bytes, the numbers 0 to 4221 with their commas.
  std::string expected;
  for (int i = 0; expected.size() < 20000; ++i) expected += std::to_string(i) + ",";
  // Capacity -1 means no limit. The others are all below 20000, so each must end in 61. 10007 is
  // no multiple of 7, 64 or 4096, so there the disk fills inside a block.
  for (std::size_t block : {std::size_t{1}, std::size_t{7}, std::size_t{64}, std::size_t{4096}})
    for (long capacity : {-1L, 0L, 1L, 1000L, static_cast<long>(block), 10007L}) {
      SCOPED_TRACE(std::to_string(block) + " " + std::to_string(capacity));
      MemoryFileSystem files;
      files.disk_capacity = capacity;
      ChannelSet channels(files, BlockSizes{4096, block});
      channels.open_channel(2, "OUT", "O", 128);
      int error = error_of([&] {
        for (std::size_t at = 0; at < expected.size(); at += 10)
          channels.output(2).write_text(std::string_view(expected).substr(at, 10));
        // Skipped when a write raises, which is why the open handles are counted only after
        // close_all_channels.
        channels.close_channel(2);
      });
      channels.close_all_channels();  // the failed bytes are not tried again
      EXPECT_EQ(files.open_handles, 0);
      if (capacity < 0) {
        EXPECT_EQ(error, 0);
        EXPECT_EQ(files.files["OUT"], expected);
      } else {
        EXPECT_EQ(error, 61);
        EXPECT_EQ(files.files["OUT"], expected.substr(0, static_cast<std::size_t>(capacity)));
      }
    }
}

// Small blocks, whole or short reads: the bytes up to the end mark, or up to a failed read,
// which is error 72 only where the data reach it; nothing is read after the data end.
TEST_F(ChannelTest, SmallBlocksEndAtTheMarkOrAtTheFailedRead) {
  constexpr std::size_t kSmall = 4096;
  std::string file;
  for (int i = 0; file.size() < 3 * kSmall; ++i) file += std::to_string(i) + ",";
  std::string marked = file;
  // The mark is at 8197. A read error at 8197 strikes before the mark can be read and gives 72;
  // one at 8198 lies behind the mark and must go unnoticed.
  const std::size_t mark = 2 * kSmall + 5;
  // Overwrites a byte instead of inserting one, so both files have the same length, 12290 bytes.
  // Without a mark, every error position from 0 to 12288 is therefore reached.
  marked[mark] = '\x1A';
  const long block = static_cast<long>(kSmall);
  for (const std::string* bytes : {&file, &marked})
    for (long error_after :
         {-1L, 0L, 1L, 1000L, block, block + 1, 2 * block + 5, 2 * block + 6, 3 * block})
      for (std::size_t largest : {static_cast<std::size_t>(-1), std::size_t{700}}) {
        SCOPED_TRACE(std::to_string(bytes == &marked) + " " + std::to_string(error_after) + " " +
                     std::to_string(largest));
        const std::size_t data_end = bytes == &marked ? mark : file.size();
        // A read at the error's byte fails, so the data reach it when it is not past their end.
        const bool fails = error_after >= 0 && static_cast<std::size_t>(error_after) <= data_end;
        const std::size_t taken = fails ? static_cast<std::size_t>(error_after) : data_end;
        MemoryFileSystem files;
        files.files["IN"] = *bytes;
        files.read_error_after = error_after;
        files.largest_read = largest;
        ChannelSet channels(files, BlockSizes{kSmall, kSmall});
        // Declared outside the lambda so that the bytes delivered before a failing read survive
        // the exception and can be compared.
        std::string got;
        int error = error_of([&] {
          channels.open_channel(1, "IN", "I", 128);
          InputChannel& in = channels.input(1);
          for (int c = in.read_byte(); c != InputChannel::kEndOfData; c = in.read_byte())
            got.push_back(static_cast<char>(c));
          // Asking again at the end must be answered from memory; the unchanged count proves that
          // no further read was made.
          const int reads = files.reads;
          EXPECT_TRUE(in.at_end_of_data());
          EXPECT_EQ(in.read_byte(), InputChannel::kEndOfData);
          EXPECT_EQ(files.reads, reads);
        });
        EXPECT_EQ(error, fails ? 72 : 0);
        // Compared through EXPECT_TRUE so that a failure prints two sizes and not thousands of
        // bytes.
        EXPECT_TRUE(got == bytes->substr(0, taken)) << got.size() << " of " << taken;
      }
}

TEST_F(ChannelTest, ReadErrorBecomes72) {
  fs.files["IN"] = std::string(200000, 'a');
  fs.read_error_after = 70000;
  ChannelSet channels(fs);
  channels.open_channel(1, "IN", "I", 128);
  // Only the reading is wrapped: the open has to succeed, and the error belongs to a later block.
  EXPECT_EQ(error_of([&] { read_all(channels.input(1)); }), 72);
}

TEST_F(ChannelTest, CloseAllClosesInOrderAndIgnoresRefusals) {
  fs.files["IN"] = "abc";
  // Makes both closes fail, so the first refusal must not keep the second channel from being
  // closed.
  fs.close_refusal = EIO;
  ChannelSet channels(fs);
  channels.open_channel(2, "OUT", "O", 128);
  channels.open_channel(1, "IN", "I", 128);
  channels.output(2).write_text("kept");
  channels.close_all_channels();
  EXPECT_FALSE(is_open(channels, 1));
  EXPECT_FALSE(is_open(channels, 2));
  // The pending text is still written out, although the close that follows is refused.
  EXPECT_EQ(fs.files["OUT"], "kept");
  EXPECT_EQ(fs.open_handles, 0);
  EXPECT_EQ(text_space().in_use(), 0u);
}

TEST_F(ChannelTest, CloseRefusalIsRaisedAfterTheChannelLeaves) {
  fs.files["IN"] = "abc";
  ChannelSet channels(fs);
  channels.open_channel(1, "IN", "I", 128);
  // Set after the open so that only the close meets it. EBADF gives 51, whereas EIO at a close
  // gives 72.
  fs.close_refusal = EBADF;
  EXPECT_EQ(error_of([&] { channels.close_channel(1); }), 51);
  EXPECT_FALSE(is_open(channels, 1));
}

TEST_F(ChannelTest, ChannelRecordsComeFromTheTextSpace) {
  // Room for exactly one channel record, so the second open fails with 14, before its file is
  // created.
  text_space().set_budget(ChannelSet::kRecordSize);
  fs.files["IN"] = "abc";
  {
    // The inner scope destroys the set with channel 1 still open; its record must be back in the
    // text space by the check at the end.
    ChannelSet channels(fs);
    channels.open_channel(1, "IN", "I", 128);
    EXPECT_EQ(error_of([&] { channels.open_channel(2, "OUT", "O", 128); }), 14);
    EXPECT_EQ(fs.files.count("OUT"), 0u);
  }
  // The text space outlives this test, so the small budget would otherwise starve the tests that
  // run after it.
  text_space().set_budget(TextSpace::kBudget);
  EXPECT_EQ(text_space().in_use(), 0u);
}

}  // namespace
}  // namespace vornak
