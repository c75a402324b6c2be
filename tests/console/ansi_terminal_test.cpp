#include "console/ansi_terminal.h"

#include <gtest/gtest.h>

#include <memory>

#include "console/console.h"
#include "console/fake_port.h"
#include "environment/errors.h"

namespace vornak {
namespace {

using testing::FakePort;

const std::string kBlanks80(80, ' ');

class AnsiTerminalTest : public ::testing::Test {
 protected:
  explicit AnsiTerminalTest(int rows = 25) {
    auto owned = std::make_unique<FakePort>();
    port = owned.get();
    terminal = std::make_unique<AnsiTerminal>(std::move(owned), rows);
    console = std::make_unique<Console>(*terminal);
    port->writes.clear();  // the hidden cursor, checked on its own
  }

  FakePort* port;
  std::unique_ptr<AnsiTerminal> terminal;
  std::unique_ptr<Console> console;
};

TEST(AnsiRenditionTest, PaletteNumbersMapOntoTerminalColours) {
  struct Case {
    std::uint8_t attribute;
    const char* sequence;
  };
  const Case cases[] = {
      {0x07, "\x1b[0m"},        // light grey on black: the terminal's own colours
      {0x87, "\x1b[0;5m"},      // the same, blinking
      {0x70, "\x1b[0;30;47m"},  // black on light grey
      {0x0F, "\x1b[0;1m"},      // bright white on black: the terminal's own colours, bold
      {0x1F, "\x1b[0;97;44m"},  // bright white on blue
      {0x01, "\x1b[0;34;40m"},  // blue
      {0x04, "\x1b[0;31;40m"},  // red
      {0x03, "\x1b[0;36;40m"},  // cyan
      {0x06, "\x1b[0;33;40m"},  // brown
      {0x0E, "\x1b[0;93;40m"},  // yellow, the bright brown
      {0x09, "\x1b[0;94;40m"},  // light blue
      {0x08, "\x1b[0;90;40m"},  // grey
      {0x14, "\x1b[0;31;44m"},  // red on blue
      {0x60, "\x1b[0;30;43m"},  // black on brown
      {0x8F, "\x1b[0;1;5m"},    // blinking
      {0x8E, "\x1b[0;93;40;5m"}, {0xF0, "\x1b[0;30;47;5m"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.attribute));
    EXPECT_EQ(graphic_rendition(c.attribute), c.sequence);
    // Without colours (NO_COLOR) every cell is in the terminal's own colours; blinking stays.
    EXPECT_EQ(graphic_rendition(c.attribute, false), c.attribute & 0x80 ? "\x1b[0;5m" : "\x1b[0m");
  }
}

TEST(AnsiStartTest, HidesTheCursorAndGivesEverythingBackAtTheEnd) {
  auto owned = std::make_unique<FakePort>();
  FakePort* port = owned.get();
  AnsiTerminal terminal(std::move(owned), 25);
  EXPECT_EQ(port->written(), "\x1b[?25l");
  Console console(terminal);
  console.locate(3, 7);
  port->writes.clear();
  console.finish();
  // The cursor mark at the cursor's cell, then a line of its own for whatever follows the run.
  EXPECT_EQ(port->written(), "\x1b[0m\x1b[3;7H\r\n\x1b[?25h");
  EXPECT_EQ(port->give_backs, 1);
  EXPECT_TRUE(port->sleeps.empty());  // no beep to wait for
  console.finish();                   // a second end does nothing
  EXPECT_EQ(port->writes.size(), 1u);
  EXPECT_EQ(port->give_backs, 1);
}

TEST_F(AnsiTerminalTest, DrawsStoredCellsInOneWriteAndPlacesTheCursor) {
  console->locate(3, 5);
  EXPECT_EQ(port->written(), "\x1b[3;5H");
  port->writes.clear();
  console->set_color(14, 1);
  console->put_text("Hi");  // the terminal's cursor ends where the console's does
  console->set_color(7, 0);
  console->put_text("!");
  EXPECT_EQ(port->writes, (std::vector<std::string>{"\x1b[0;93;44mHi", "\x1b[0m!"}));
  port->writes.clear();
  console->put_text("?");  // same colour: no new rendition
  console->locate(3, 5);
  console->locate(std::nullopt, 5);  // nowhere to go: nothing to write
  EXPECT_EQ(port->writes, (std::vector<std::string>{"?", "\x1b[3;5H"}));
}

TEST_F(AnsiTerminalTest, AWholeScreenIsOneWrite) {
  console->locate(1, 1);
  port->writes.clear();
  console->put_text(std::string(400, 'z'));
  ASSERT_EQ(port->writes.size(), 1u);
  const std::string& bytes = port->writes[0];
  EXPECT_EQ(bytes.find("\x1b[1;1H"), std::string::npos);  // already there
  EXPECT_NE(bytes.find("\x1b[5;1H" + std::string(80, 'z')), std::string::npos);
  EXPECT_EQ(bytes.substr(bytes.size() - 6), "\x1b[6;1H");  // the cursor after the wrap
}

TEST_F(AnsiTerminalTest, ShowsCodePageGlyphsAsUtf8) {
  console->put_text(std::string("\x01\xb0\xdb\x00\xff\x7f\x1b", 7));
  EXPECT_EQ(port->written(), "\x1b[1;1H\x1b[0m☺░█ \u00a0⌂←");
}

TEST_F(AnsiTerminalTest, AScrollDrawsRowsOneTo24AgainAndLeavesRow25) {
  console->locate(25, 1);
  console->put_text("keep");
  console->locate(24, 1);
  console->put_text("last");
  port->writes.clear();
  console->new_line();
  ASSERT_EQ(port->writes.size(), 1u);
  const std::string& bytes = port->writes[0];
  EXPECT_EQ(bytes.find("\x1b[1;1H"), 0u);
  EXPECT_NE(bytes.find("\x1b[23;1Hlast" + std::string(76, ' ')), std::string::npos);
  EXPECT_NE(bytes.find("\x1b[24;1H" + kBlanks80), std::string::npos);
  EXPECT_EQ(bytes.find("\x1b[25;"), std::string::npos);
  EXPECT_EQ(bytes.substr(bytes.size() - 7), "\x1b[24;1H");
}

TEST_F(AnsiTerminalTest, AClearDrawsEveryRowInTheColourInUse) {
  console->set_color(std::nullopt, 1);
  console->clear_screen();
  std::string bytes = port->written();
  // The first clear clears the whole terminal, whatever its size, in its own colours.
  EXPECT_EQ(bytes.find("\x1b[0m\x1b[2J\x1b[1;1H\x1b[0;37;44m" + kBlanks80), 0u);
  EXPECT_NE(bytes.find("\x1b[25;1H" + kBlanks80), std::string::npos);
  EXPECT_EQ(bytes.substr(bytes.size() - 6), "\x1b[1;1H");
  port->writes.clear();
  console->clear_screen();
  bytes = port->written();
  EXPECT_EQ(bytes.find("\x1b[2J"), std::string::npos);  // later ones only the grid
  EXPECT_NE(bytes.find("\x1b[25;1H" + kBlanks80), std::string::npos);
}

TEST_F(AnsiTerminalTest, TheEndStartsAFreshLineOnlyWhereTheCursorsRowHoldsText) {
  console->put_text("report");
  console->locate(2, 1);  // a blank row: the prompt can stand there
  port->writes.clear();
  console->finish();
  EXPECT_EQ(port->written(), "\x1b[0m\x1b[2;1H\x1b[?25h");
}

TEST(AnsiNoColourTest, DrawsEveryCellInTheTerminalsColoursKeepingBlink) {
  auto owned = std::make_unique<FakePort>();
  FakePort* port = owned.get();
  AnsiTerminal terminal(std::move(owned), 25, false);
  Console console(terminal);
  port->writes.clear();
  console.set_color(15, 1);
  console.put_text("a");
  console.set_color(7, 0);
  console.put_text("b");
  console.set_color(30, 4);
  console.put_text("c");
  EXPECT_EQ(port->written(), "\x1b[1;1H\x1b[0mab\x1b[0;5mc");
}

TEST_F(AnsiTerminalTest, ABeepIsABellAndTheEndWaitsAQuarterSecondAfterIt) {
  port->clock += std::chrono::seconds(5);
  console->put_text("a\ab");
  EXPECT_EQ(port->written(), "\x1b[1;1H\x1b[0mab\a");
  port->clock += std::chrono::milliseconds(100);
  console->finish();
  ASSERT_EQ(port->sleeps.size(), 1u);
  EXPECT_EQ(port->sleeps[0] - port->clock, std::chrono::milliseconds(150));
}

TEST_F(AnsiTerminalTest, KeysAreDecodedFromTheTerminal) {
  port->type("\x1b[11~x");
  EXPECT_EQ(console->read_key(), 0);
  EXPECT_EQ(console->read_key(), 'x');
  EXPECT_EQ(console->read_key(), 0);  // the input has ended
  EXPECT_TRUE(port->writes.empty());  // nothing echoed, the cursor not moved
}

class ShortAnsiTerminalTest : public AnsiTerminalTest {
 protected:
  ShortAnsiTerminalTest() : AnsiTerminalTest(24) {}
};

TEST_F(ShortAnsiTerminalTest, RowsPastTheTerminalAreNotDrawn) {
  console->clear_screen();
  EXPECT_EQ(port->written().find("\x1b[25;"), std::string::npos);
  port->writes.clear();
  console->locate(25, 1);
  console->put_text("unseen");
  // The cursor as near as the terminal has room for it.
  EXPECT_EQ(port->written(), "\x1b[24;1H\x1b[24;7H");
  port->writes.clear();
  console->finish();
  EXPECT_EQ(port->written(), "\x1b[0m\x1b[24;7H\r\n\x1b[?25h");
}

}  // namespace
}  // namespace vornak
