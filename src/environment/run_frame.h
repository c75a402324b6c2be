// The frame around the program: the start-up checks, the one failure path with its report, and
// the care every end of the run takes.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <type_traits>

#include "environment/channel_set.h"
#include "environment/errors.h"
#include "environment/text_space.h"

namespace vornak {

// Exit status of a run that a start-up check refused.
inline constexpr int kRefusedStatus = 1;

// What the allocator keeps beside the blocks it hands out: the heap grows by its top pad (glibc's
// M_TOP_PAD, 128 KiB) over each request, so a run whose blocks fit only exactly would fail on one.
inline constexpr std::size_t kAllocatorOverhead = 128 * 1024;

// The memory the run needs beyond its code: the index's block with its slack, the listing's block
// with its marks, the text space, and the allocator's own share.
inline constexpr std::size_t kWorkingMemory =
    InputChannel::kDefaultBlock + InputChannel::kSlack +
    OutputChannel::memory_for(OutputChannel::kDefaultBlock) + TextSpace::kBudget +
    kAllocatorOverhead;

// What the frame needs of the screen.
class RunScreen {
 public:
  virtual void set_attribute(std::uint8_t attribute) = 0;
  virtual void new_line() = 0;
  // The bytes at the cursor, with no line break after them.
  virtual void put_text(std::string_view text) = 0;
  // The end of the run: the screen is given back.
  virtual void finish() = 0;

 protected:
  ~RunScreen() = default;
};

// Any screen with those four calls (the console) serves the frame as it is.
template <class Screen>
concept ReportingScreen = !std::is_base_of_v<RunScreen, Screen> && requires(Screen & screen) {
  screen.set_attribute(std::uint8_t{7});
  screen.new_line();
  screen.put_text(std::string_view{});
  screen.finish();
};
template <ReportingScreen Screen>
class ScreenFor final : public RunScreen {
 public:
  explicit ScreenFor(Screen& screen) : screen_(screen) {}
  void set_attribute(std::uint8_t attribute) override { screen_.set_attribute(attribute); }
  void new_line() override { screen_.new_line(); }
  void put_text(std::string_view text) override { screen_.put_text(text); }
  void finish() override { screen_.finish(); }

 private:
  Screen& screen_;
};

// True when the program may start: the process can get `working_memory` bytes (the platform's
// version always passes here). Asked before anything of the run is allocated, the screen
// included, so a refusal never has to find memory for its own report.
bool pass_start_up_checks(std::size_t working_memory = kWorkingMemory);

// The report: colour 7, a new line, then "Error", the number, " at pgm-ctr:" and the location.
void report_error(RunScreen& screen, const RunError& error);

// Runs `program` and ends the run: after a normal end, or after the report of the error that
// ended it, every channel is closed and the screen is given back. Returns the exit status: 0
// after a normal end, the error number after an error report. The error, if any, is left in
// `ended_by`.
int run_to_the_end(RunScreen& screen, ChannelSet& channels, const std::function<void()>& program,
                   std::optional<RunError>* ended_by = nullptr);

template <ReportingScreen Screen>
void report_error(Screen& screen, const RunError& error) {
  ScreenFor<Screen> frame_screen(screen);
  report_error(static_cast<RunScreen&>(frame_screen), error);
}
template <ReportingScreen Screen>
int run_to_the_end(Screen& screen, ChannelSet& channels, const std::function<void()>& program,
                   std::optional<RunError>* ended_by = nullptr) {
  ScreenFor<Screen> frame_screen(screen);
  return run_to_the_end(static_cast<RunScreen&>(frame_screen), channels, program, ended_by);
}

}  // namespace vornak
