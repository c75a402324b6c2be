/*
 * Checks what a Console leaves in a plain stream of text, where rows become lines without colours,
 * cursor moves or trailing blanks. The fixture stacks a Console on a PlainTerminal on a FakePort;
 * tests drive the console and compare the bytes the port recorded. A row goes out when it ends,
 * and an unfinished one before a clear, a key wait or the finish.
 */
#include "console/plain_terminal.h"

#include <gtest/gtest.h>

#include <memory>

#include "console/console.h"
#include "console/fake_port.h"
#include "environment/errors.h"

namespace vornak {
namespace {

using testing::FakePort;

class PlainTerminalTest : public ::testing::Test {
 protected:
  PlainTerminalTest() {
    auto owned = std::make_unique<FakePort>();
    port = owned.get();
    port->terminal_input = false;
    terminal = std::make_unique<PlainTerminal>(std::move(owned));
    console = std::make_unique<Console>(*terminal);
  }

  // Leaves the cursor on a fresh, empty row, so a caller's next text starts a line of its own.
  void banner_then_progress() {
    console->clear_screen();
    console->locate(2, 30);
    console->set_color(15);
    console->print_text("Q U O R V A N T E");
    console->new_line();
    console->print_text("VORNAK.IDX Conversion Utility");
    console->new_line();
    console->set_color(7);
    console->print_text("credits");
    console->new_line();
    console->new_line();
    console->print_text("file into a readable listing.");
    console->new_line();
    console->locate(15, 1);
    console->print_text("-Press a key to begin conversion-");
    console->new_line();
    EXPECT_EQ(console->read_key(), 0);  // the input's end: no waiting
    console->clear_screen();
    console->print_text("Conversion in process...");
    console->new_line();
  }

  // Owned by terminal, so it is valid only while terminal lives.
  FakePort* port;
  std::unique_ptr<PlainTerminal> terminal;
  std::unique_ptr<Console> console;
};

// Column 30 becomes 29 blanks, but rows skipped by locate leave no empty lines. Only a new_line on
// an empty row does, as after "credits".
const char kBannerLog[] =
    "                             Q U O R V A N T E\n"
    "VORNAK.IDX Conversion Utility\n"
    "credits\n"
    "\n"
    "file into a readable listing.\n"
    "-Press a key to begin conversion-\n"
    "Conversion in process...\n";

TEST_F(PlainTerminalTest, ARunReadsAsItsScreensLineByLine) {
  banner_then_progress();
  console->print_text("This conversion is complete");
  console->new_line();
  console->finish();
  EXPECT_EQ(port->written(), std::string(kBannerLog) + "This conversion is complete\n");
  EXPECT_EQ(port->writes.size(), 8u);  // one write per line
  EXPECT_EQ(port->give_backs, 1);
  // A second finish must neither write again nor give the terminal back twice.
  console->finish();
  EXPECT_EQ(port->give_backs, 1);
}

// The new_line on an empty row makes the blank line before the report, and finish writes the
// unfinished row without its last blank.
TEST_F(PlainTerminalTest, TheErrorReportIsTheLastLine) {
  banner_then_progress();
  console->set_color(15);
  console->set_attribute(7);
  console->new_line();
  console->put_text("Error 53  at pgm-ctr: 185 ");
  console->finish();
  EXPECT_EQ(port->written(), std::string(kBannerLog) + "\nError 53  at pgm-ctr: 185\n");
}

TEST_F(PlainTerminalTest, ARowIsWrittenBeforeAKeyIsAwaited) {
  console->put_text("Go on? ");
  port->type("y");
  EXPECT_EQ(console->read_key(), 'y');
  EXPECT_EQ(port->written(), "Go on?\n");
}

TEST_F(PlainTerminalTest, NoControlSequenceReachesTheOutput) {
  // The explicit length is the 7 bytes of the literal. Escape and byte 1 come out as their code
  // page 437 pictures, so the colour sequence is only text.
  console->put_text(std::string("\x1b[31m\x01\x0c", 7));  // 12 clears: the row goes out first
  // Of 85 dashes, 80 fill a row and 5 start the next; the bell after them leaves no trace.
  console->put_text(std::string(85, '-'));                // the wrap ends the row
  console->put_text("\a");
  console->finish();
  EXPECT_EQ(port->written(), "←[31m☺\n" + std::string(80, '-') + "\n-----\n");
}

// At a terminal these three bytes would make one key, 0. Here each is its own key, and 0 means the
// input has ended, however often it is asked.
TEST_F(PlainTerminalTest, KeysFromAPipeAreSingleBytes) {
  port->type("\x1b[A");
  EXPECT_EQ(console->read_key(), 27);
  EXPECT_EQ(console->read_key(), '[');
  EXPECT_EQ(console->read_key(), 'A');
  EXPECT_EQ(console->read_key(), 0);
  EXPECT_EQ(console->read_key(), 0);
}

}  // namespace
}  // namespace vornak
