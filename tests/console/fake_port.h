// A terminal port for tests: it keeps every write, hands out scripted input bytes (kTimedOut in
// the script is a pause longer than the wait for a sequence's next byte; after the script, the
// input has ended), and runs on a clock that only moves when told.
#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "console/terminal_port.h"

namespace vornak::testing {

class FakePort final : public vornak::TerminalPort {
 public:
  std::vector<std::string> writes;
  std::deque<int> input;
  bool terminal_input = true;
  int give_backs = 0;
  Clock::time_point clock{};
  std::vector<Clock::time_point> sleeps;

  std::string written() const {
    std::string all;
    for (const auto& bytes : writes) all += bytes;
    return all;
  }
  void type(std::string_view bytes) {
    for (unsigned char byte : bytes) input.push_back(byte);
  }

  void write(std::string_view bytes) override { writes.emplace_back(bytes); }
  int read_byte(int) override {
    if (input.empty()) return kEnd;
    int byte = input.front();
    input.pop_front();
    return byte;
  }
  bool input_is_terminal() const override { return terminal_input; }
  Clock::time_point now() const override { return clock; }
  void sleep_until(Clock::time_point when) override { sleeps.push_back(when); }
  void give_back() override { ++give_backs; }
};

}  // namespace vornak::testing
