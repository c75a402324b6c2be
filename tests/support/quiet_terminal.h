// A terminal that shows nothing: it keeps the grid as it stood when the key was asked for, and
// answers every key with 0. For running the console and the whole conversion in-process.
#pragma once

#include "console/terminal.h"

namespace vornak::testing {

class QuietTerminal final : public vornak::Terminal {
 public:
  void stored(const Grid&, int, int, int) override {}
  void leaving_row(const Grid&, int, bool) override {}
  void scrolled(const Grid&) override {}
  void cleared(const Grid&) override {}
  void beep() override { ++beeps; }
  void operation_done(const Grid&, int, int) override {}
  int read_key(const Grid& grid, int cursor_row) override {
    at_key = grid;
    key_row = cursor_row;
    ++keys;
    return 0;
  }
  void finish(const Grid&, int, int) override { ++finishes; }

  Grid at_key;
  int key_row = 0;
  int keys = 0;
  int beeps = 0;
  int finishes = 0;
};

}  // namespace vornak::testing
