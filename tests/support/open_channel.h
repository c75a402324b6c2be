// Whether a channel of a set is open: it can be had for reading or for writing.
#pragma once

#include "environment/channel_set.h"
#include "support/run_error.h"

namespace vornak::testing {

inline bool is_open(ChannelSet& channels, int number) {
  return error_of([&] { channels.input(number); }) == 0 ||
         error_of([&] { channels.output(number); }) == 0;
}

}  // namespace vornak::testing
