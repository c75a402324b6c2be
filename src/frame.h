// The frame around the program, above the console and the channels: the start-up checks, the
// one place that catches the error ending the run and reports it, and the care every end takes.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>

#include "console/console.h"
#include "environment/channel_set.h"
#include "environment/errors.h"
#include "environment/text_space.h"

namespace vornak {

// Exit status of a run that a start-up check refused, and the words of the refusal.
inline constexpr int kRefusedStatus = 1;
inline constexpr const char kTooBigMessage[] = "Program too big to fit in memory";

// What the allocator keeps beside the blocks it hands out: the heap grows by its top pad (glibc's
// M_TOP_PAD, 128 KiB) over each request, so a run whose blocks fit only exactly would fail on one.
inline constexpr std::size_t kAllocatorOverhead = 128 * 1024;

// The memory the run needs beyond its code: the index's block with its slack, the listing's block
// with its marks, the text space, and the allocator's own share.
inline constexpr std::size_t kWorkingMemory =
    InputChannel::kDefaultBlock + InputChannel::kSlack +
    OutputChannel::memory_for(OutputChannel::kDefaultBlock) + TextSpace::kBudget +
    kAllocatorOverhead;

// True when the program may start: the process can get `working_memory` bytes (the platform's
// version always passes here). Asked before anything of the run is allocated, the screen
// included, so a refusal never has to find memory for its own report.
bool pass_start_up_checks(std::size_t working_memory = kWorkingMemory);

// Runs `program` and ends the run: after a normal end, or after the report of the error that
// ended it (on a line of its own below the screen's text, in colour 7), every channel is closed
// and the console is given back. Returns the exit status: 0 after a normal end, the error number
// after an error report. The error, if any, is left in `ended_by`.
int run_to_the_end(Console& console, ChannelSet& channels, const std::function<void()>& program,
                   std::optional<RunError>* ended_by = nullptr);

}  // namespace vornak
