// The frame around the program: the start-up checks, the one failure path with its report, and
// the care every end of the run takes.
#pragma once

#include <cstddef>
#include <functional>

#include "console/console.h"
#include "environment/channel_set.h"
#include "environment/errors.h"
#include "environment/text_space.h"

namespace vornak {

// Exit status of a run that a start-up check refused.
inline constexpr int kRefusedStatus = 1;

// The memory the run needs beyond its code: the index's block and the two read ahead, the quote
// marks of a block, the listing's block, the read-ahead thread's stack and the text space.
inline constexpr std::size_t kWorkingMemory =
    3 * (InputChannel::kDefaultBlock + InputChannel::kSlack) + InputChannel::kDefaultBlock / 8 +
    OutputChannel::kDefaultBlock + ReadAhead::kStackSize + TextSpace::kBudget;

// True when the program may start. Otherwise the refusal's message stands on the console at the
// cursor, with no line break. The platform's version always passes here; the memory check fails
// only when the process cannot get `working_memory` bytes.
bool pass_start_up_checks(Console& console, std::size_t working_memory = kWorkingMemory);

// The report: colour 7, a new line, then "Error", the number, " at pgm-ctr:" and the location.
void report_error(Console& console, const RunError& error);

// Runs `program` and ends the run: after a normal end, or after the report of the error that
// ended it, every channel is closed and the console is given back. Returns the exit status: 0
// after a normal end, the error number after an error report.
int run_to_the_end(Console& console, ChannelSet& channels, const std::function<void()>& program);

}  // namespace vornak
