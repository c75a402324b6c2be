/*
 * Drives a Console over a fake terminal and checks the cursor, the stored cells, the colours and
 * the calls the terminal receives. The screen edge cases sit in one table, and each runs on a
 * console of its own, so their order does not matter. The other tests share the fixture's console
 * within one test, where each step starts from the cursor and colour the step before it left.
 */
#include "console/console.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "environment/errors.h"
#include "support/screen_text.h"

namespace vornak {
namespace {

// Records what the console asks of its terminal.
class FakeTerminal final : public Terminal {
 public:
  // Calls in the order they came, as short strings, so a test can compare a whole sequence at
  // once.
  std::vector<std::string> events;
  // Beeps and finished operations are counted apart from the events, so the expected sequences
  // hold no entry for them.
  int beeps = 0;
  int operations = 0;
  int key = 'k';

  // Written as row:first+count, so "2:78+3" is the stretch in columns 78 to 80 of row 2.
  void stored(const Grid&, int row, int first, int count) override {
    events.push_back("stored " + std::to_string(row) + ":" + std::to_string(first) + "+" +
                     std::to_string(count));
  }
  // Tells a row left by a line end or a wrap ("advance") from one left by moving the cursor
  // ("leave").
  void leaving_row(const Grid&, int row, bool by_line_advance) override {
    events.push_back((by_line_advance ? "advance " : "leave ") + std::to_string(row));
  }
  void scrolled(const Grid&) override { events.push_back("scrolled"); }
  void cleared(const Grid&) override { events.push_back("cleared"); }
  void beep() override { ++beeps; }
  void operation_done(const Grid&, int, int) override { ++operations; }
  int read_key(const Grid&, int) override { return key; }
  void finish(const Grid&, int, int) override { events.push_back("finish"); }
};

class ConsoleTest : public ::testing::Test {
 protected:
  // The error state lives outside the fixture, so it is reset on both sides: a test neither
  // inherits it nor leaves it behind.
  void SetUp() override { reset_error_state(); }
  void TearDown() override { reset_error_state(); }

  std::string row_text(int row) const { return testing::row_text(console, row); }

  // Must stay above the console: members are built in this order, and the console is given this
  // terminal when it is built.
  FakeTerminal terminal;
  Console console{terminal};
};

// One row of the table: act runs on a new console, then the cursor is compared with row and
// column, then check looks at the cells.
struct ScreenCase {
  const char* name;
  std::function<void(Console&)> act;
  int row, column;  // where the cursor ends
  std::function<void(const Console&)> check;
};

void no_check(const Console&) {}

// Leaves "row N" in each row, so a scroll can be followed by its digits: column 5 holds the first
// digit and column 6 the second, if there is one.
void fill_rows(Console& console, int first, int last) {
  for (int row = first; row <= last; ++row) {
    console.locate(row, 1);
    console.put_text("row " + std::to_string(row));
  }
}

// Exactly one row of text and one character more, the two sides of the limit that print_text
// observes.
const std::string k80(80, 'x');
const std::string k81(81, 'y');

TEST_F(ConsoleTest, ScreenEdgeCases) {
  const ScreenCase cases[] = {
      {"locate to row 25", [](Console& c) { c.locate(25, 1); }, 25, 1, no_check},
      {"locate keeps an omitted row",
       [](Console& c) {
         c.locate(7, 3);
         c.locate(std::nullopt, 40);
       },
       7, 40, no_check},
      {"locate keeps an omitted column",
       [](Console& c) {
         c.locate(7, 3);
         c.locate(12, std::nullopt);
       },
       12, 3, no_check},
      {"a text that would pass the last column starts on the next row",
       [](Console& c) {
         // 20 characters from column 70 would reach column 89, so the text moves whole to row 6
         // and leaves columns 70 to 80 of row 5 blank.
         c.locate(5, 70);
         c.print_text(std::string(20, 'a'));
       },
       6, 21,
       [](const Console& c) {
         EXPECT_EQ(c.character_at(5, 70), ' ');
         EXPECT_EQ(c.character_at(6, 1), 'a');
         EXPECT_EQ(c.character_at(6, 20), 'a');
       }},
      {"a text that just fits stays on its row",
       [](Console& c) {
         // 10 characters from column 71 end exactly at column 80; filling that column already
         // wraps the cursor to row 6.
         c.locate(5, 71);
         c.print_text("0123456789");
       },
       6, 1, [](const Console& c) { EXPECT_EQ(c.character_at(5, 80), '9'); }},
      {"80 characters at column 1 fill the row; the line end leaves the next row empty",
       [](Console& c) {
         // The wrap after column 80 has moved the cursor to row 4, so the line end goes on to row
         // 5.
         c.locate(3, 1);
         c.print_text(k80);
         c.new_line();
       },
       5, 1,
       [](const Console& c) {
         EXPECT_EQ(c.character_at(3, 1), 'x');
         EXPECT_EQ(c.character_at(3, 80), 'x');
         EXPECT_EQ(c.character_at(4, 1), ' ');
       }},
      {"a text longer than the row is preceded by an empty line, even at column 1",
       [](Console& c) {
         // 81 characters cannot fit even from column 1, so row 3 is left empty, row 4 is filled
         // and the last character lands in row 5.
         c.locate(3, 1);
         c.print_text(k81);
       },
       5, 2,
       [](const Console& c) {
         EXPECT_EQ(c.character_at(3, 1), ' ');
         EXPECT_EQ(c.character_at(4, 80), 'y');
         EXPECT_EQ(c.character_at(5, 1), 'y');
       }},
      {"an empty text starts no line",
       [](Console& c) {
         c.locate(3, 75);
         c.print_text("");
       },
       3, 75, no_check},
      {"put_text does not check the room left",
       [](Console& c) {
         c.locate(3, 78);
         c.put_text("abcd");
       },
       4, 2,
       [](const Console& c) {
         EXPECT_EQ(c.character_at(3, 80), 'c');
         EXPECT_EQ(c.character_at(4, 1), 'd');
       }},
      {"a line end on row 24 scrolls rows 1 to 24 and keeps row 25",
       [](Console& c) {
         // After the scroll row 1 holds "row 2" and row 23 holds "row 24". The new row 24 takes
         // the colour in use, background 1 and foreground 2, hence 0x12.
         fill_rows(c, 1, 25);
         c.set_color(2, 1);
         c.locate(24, 10);
         c.new_line();
       },
       24, 1,
       [](const Console& c) {
         EXPECT_EQ(c.character_at(1, 5), '2');
         EXPECT_EQ(c.character_at(23, 5), '2');
         EXPECT_EQ(c.character_at(23, 6), '4');
         EXPECT_EQ(c.character_at(24, 1), ' ');
         EXPECT_EQ(c.attribute_at(24, 1), 0x12);
         EXPECT_EQ(c.attribute_at(24, 80), 0x12);
         EXPECT_EQ(c.character_at(25, 6), '5');
       }},
      {"a line end on row 25 scrolls and moves to row 24",
       [](Console& c) {
         fill_rows(c, 1, 25);
         c.locate(25, 1);
         c.new_line();
       },
       24, 1,
       [](const Console& c) {
         EXPECT_EQ(c.character_at(23, 6), '4');
         EXPECT_EQ(c.character_at(24, 1), ' ');
         EXPECT_EQ(c.character_at(25, 6), '5');
       }},
      {"the wrap after the last column of row 24 scrolls",
       [](Console& c) {
         // The wrap itself scrolls, so the 'b' stored in row 24 is found one row higher.
         c.locate(24, 79);
         c.put_text("ab");
       },
       24, 1, [](const Console& c) { EXPECT_EQ(c.character_at(23, 80), 'b'); }},
      {"a clear fills every cell with the background in use",
       [](Console& c) {
         c.put_text("gone");
         c.set_color(std::nullopt, 1);
         c.clear_screen();
       },
       1, 1,
       [](const Console& c) {
         EXPECT_EQ(c.character_at(1, 1), ' ');
         EXPECT_EQ(c.attribute_at(1, 1), 0x17);
         EXPECT_EQ(c.attribute_at(25, 80), 0x17);
       }},
      {"a tab writes blanks up to the next stop of 8",
       [](Console& c) {
         // The tab starts at column 3 and fills columns 3 to 8. The attribute 0x47 shows that
         // blanks were really stored there, not just skipped over.
         c.set_color(std::nullopt, 4);
         c.put_text("ab\t|");
       },
       1, 10,
       [](const Console& c) {
         EXPECT_EQ(c.character_at(1, 8), ' ');
         EXPECT_EQ(c.attribute_at(1, 8), 0x47);
         EXPECT_EQ(c.character_at(1, 9), '|');
       }},
      {"a tab at a stop writes a whole tab of blanks",
       [](Console& c) {
         // Column 9 is itself a stop, so the tab fills columns 9 to 16 and the bar lands in column
         // 17.
         c.locate(1, 9);
         c.put_text("\t|");
       },
       1, 18, [](const Console& c) { EXPECT_EQ(c.character_at(1, 17), '|'); }},
      {"a tab in the last column writes one blank and wraps",
       [](Console& c) {
         c.locate(2, 80);
         c.put_text("\t");
       },
       3, 1, no_check},
      {"10 and 13 each end a line",
       [](Console& c) {
         c.locate(2, 5);
         c.put_text("a\rb\nc");
       },
       4, 2,
       [](const Console& c) {
         EXPECT_EQ(c.character_at(3, 1), 'b');
         EXPECT_EQ(c.character_at(4, 1), 'c');
       }},
      {"11 goes home",
       [](Console& c) {
         // The Z also ends the hex escape: a character from 0 to 9 or A to F there would be read
         // as part of it.
         c.locate(9, 9);
         c.put_text("abc\x0bZ");
       },
       1, 2,
       [](const Console& c) {
         EXPECT_EQ(c.character_at(1, 1), 'Z');
         EXPECT_EQ(c.character_at(9, 10), 'b');
       }},
      {"12 clears the screen", [](Console& c) { c.put_text("abc\x0c"); }, 1, 1,
       [](const Console& c) { EXPECT_EQ(c.character_at(1, 1), ' '); }},
      {"28 goes right, from the last column to the next row",
       [](Console& c) {
         c.locate(5, 79);
         c.put_text("\x1c\x1c");
       },
       6, 1, no_check},
      {"28 in the last column of row 24 does nothing",
       [](Console& c) {
         // Unlike a character stored in this column, the move must neither wrap nor scroll.
         c.locate(24, 80);
         c.put_text("\x1c");
       },
       24, 80, no_check},
      {"28 in the last column of row 25 does nothing",
       [](Console& c) {
         c.locate(25, 80);
         c.put_text("\x1c");
       },
       25, 80, no_check},
      {"29 goes left, from column 1 to the end of the row above",
       [](Console& c) {
         // The first move reaches column 1 and the second goes on to column 80 of row 4.
         c.locate(5, 2);
         c.put_text("\x1d\x1d");
       },
       4, 80, no_check},
      {"29 at row 1, column 1 does nothing", [](Console& c) { c.put_text("\x1d"); }, 1, 1,
       no_check},
      {"30 goes up, not past row 1",
       [](Console& c) {
         c.locate(2, 7);
         c.put_text("\x1e\x1e");
       },
       1, 7, no_check},
      {"31 goes down, not past row 24",
       [](Console& c) {
         c.locate(23, 7);
         c.put_text("\x1f\x1f");
       },
       24, 7, no_check},
      {"31 on row 25 does nothing",
       [](Console& c) {
         c.locate(25, 7);
         c.put_text("\x1f");
       },
       25, 7, no_check},
      {"7 stores nothing and leaves the cursor",
       [](Console& c) {
         c.locate(4, 4);
         c.put_text("\a");
       },
       4, 4, [](const Console& c) { EXPECT_EQ(c.character_at(4, 4), ' '); }},
      {"every other byte is stored",
       [](Console& c) { c.put_text(std::string("\x00\x08\x1b\x7f\xff", 5)); }, 1, 6,
       [](const Console& c) {
         // The string is built with its length, as the zero byte at its front would otherwise end
         // it.
         EXPECT_EQ(c.character_at(1, 1), 0x00);
         EXPECT_EQ(c.character_at(1, 2), 0x08);
         EXPECT_EQ(c.character_at(1, 3), 0x1b);
         EXPECT_EQ(c.character_at(1, 4), 0x7f);
         // Holds only if character_at gives an unsigned value; a signed char would compare as -1.
         EXPECT_EQ(c.character_at(1, 5), 0xff);
       }},
  };
  for (const auto& screen : cases) {
    SCOPED_TRACE(screen.name);
    // A new pair for each case: some cases rely on the starting state, cursor at row 1, column 1
    // and attribute 0x07, without setting it.
    FakeTerminal fresh_terminal;
    Console fresh(fresh_terminal);
    screen.act(fresh);
    EXPECT_EQ(fresh.cursor_row(), screen.row);
    EXPECT_EQ(fresh.cursor_column(), screen.column);
    screen.check(fresh);
  }
}

TEST_F(ConsoleTest, ColoursFollowTheAttributeBits) {
  EXPECT_EQ(console.attribute(), 0x07);
  // Foregrounds 16 to 31 are 0 to 15 with the blink bit: 31 gives 15 plus 0x80, so 0x8F.
  console.set_color(31);
  EXPECT_EQ(console.attribute(), 0x8F);
  // 9 modulo 8 is 1, which goes into bits 4 to 6: 0x8F becomes 0x9F.
  console.set_color(std::nullopt, 9);  // background modulo 8; blink and foreground kept
  EXPECT_EQ(console.attribute(), 0x9F);
  console.set_color(7);  // 0 to 15 clears blink, keeps the background
  EXPECT_EQ(console.attribute(), 0x17);
  console.set_color(16, 0, 15);  // the border is taken
  EXPECT_EQ(console.attribute(), 0x80);
  EXPECT_EQ(console.border(), 15);
  console.set_color(15);
  console.put_text("A");
  EXPECT_EQ(console.attribute_at(1, 1), 0x0F);
  console.set_color(7);  // what is on the screen stays
  EXPECT_EQ(console.attribute_at(1, 1), 0x0F);
  console.set_attribute(0x4E);
  EXPECT_EQ(console.attribute(), 0x4E);
}

TEST_F(ConsoleTest, ValuesOutOfRangeAreError5AndChangeNothing) {
  // Some calls pair a good value with a bad one, such as row 1 with column 81. The good one must
  // not be applied either, so all values have to be checked before any is stored.
  const std::function<void(Console&)> refusals[] = {
      [](Console& c) { c.locate(26, 1); },
      [](Console& c) { c.locate(0, 1); },
      [](Console& c) { c.locate(1, 0); },
      [](Console& c) { c.locate(1, 81); },
      [](Console& c) { c.locate(std::nullopt, 81); },
      [](Console& c) { c.set_color(32); },
      [](Console& c) { c.set_color(-1); },
      [](Console& c) { c.set_color(1, 16); },
      [](Console& c) { c.set_color(1, 1, 16); },
      [](Console& c) { c.set_color(1, -1); },
  };
  // These differ from the valid values in the refused calls, so a half-applied call would show.
  // Colour 2 on 3 is attribute 0x32.
  console.locate(3, 4);
  console.set_color(2, 3);
  int index = 0;
  for (const auto& refusal : refusals) {
    SCOPED_TRACE(index++);
    try {
      refusal(console);
      // Reached only when the call threw nothing; the failure is recorded and the state is still
      // compared.
      ADD_FAILURE() << "no error";
    } catch (const RunError& error) {
      EXPECT_EQ(error.number, 5);
    }
    EXPECT_EQ(console.cursor_row(), 3);
    EXPECT_EQ(console.cursor_column(), 4);
    EXPECT_EQ(console.attribute(), 0x32);
    EXPECT_EQ(console.border(), 0);
  }
}

// The terminal hears about stored stretches and row changes, never about single cells, and once
// per operation that it is done.
TEST_F(ConsoleTest, TellsTheTerminalWhatChangedOncePerOperation) {
  console.locate(2, 78);
  // "abc" fills row 2 and wraps, "de" goes to row 3, the bell moves nothing, and 30 goes back up
  // to row 2, column 3. Each stretch is reported before its row is left.
  console.put_text("abcde\a\x1e");
  EXPECT_EQ(terminal.events, (std::vector<std::string>{"leave 1", "stored 2:78+3", "advance 2",
                                                       "stored 3:1+2", "leave 3"}));
  EXPECT_EQ(terminal.beeps, 1);
  EXPECT_EQ(terminal.operations, 2);
  EXPECT_EQ(console.cursor_row(), 2);
  EXPECT_EQ(console.cursor_column(), 3);

  terminal.events.clear();
  // Three more operations, which with the two above make the five expected below. The clear also
  // leaves a row, row 24, before it is reported.
  console.locate(24, 1);
  console.new_line();
  console.clear_screen();
  EXPECT_EQ(terminal.events,
            (std::vector<std::string>{"leave 2", "advance 24", "scrolled", "leave 24", "cleared"}));
  console.set_color(3);  // no change on the screen, nothing to show
  EXPECT_EQ(terminal.operations, 5);
  EXPECT_EQ(console.read_key(), 'k');
  console.finish();
  EXPECT_EQ(terminal.events.back(), "finish");
}

}  // namespace
}  // namespace vornak
