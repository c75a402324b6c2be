// The numbered channels: 1 reads the index, 2 writes the listing. Opening checks the number, the
// mode letter and the name, and takes the channel's record from the text space; every end of the
// run closes what is still open. The channels know their files' names, so each refusal of the
// system is noted here, with the name, for the diagnostic.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "environment/errors.h"
#include "environment/file_system.h"
#include "environment/input_channel.h"
#include "environment/output_channel.h"

namespace vornak {

// The block sizes of the channels opened: large in the program, small in tests and the fuzz
// target, so that their inputs reach every block edge.
struct BlockSizes {
  std::size_t input = InputChannel::kDefaultBlock;
  std::size_t output = OutputChannel::kDefaultBlock;
};

class ChannelSet {
 public:
  // What a channel's record takes from the text space: its fields and a 128-byte block.
  static constexpr std::size_t kRecordSize = 10 + 128;

  explicit ChannelSet(FileSystem& files, BlockSizes sizes = {}) : files_(files), sizes_(sizes) {}
  ~ChannelSet() { close_all_channels(); }
  ChannelSet(const ChannelSet&) = delete;
  ChannelSet& operator=(const ChannelSet&) = delete;

  void open_channel(int number, std::string_view name, std::string_view mode_text,
                    int record_length);
  // The channel with this number, open for input or for output (else error 54).
  InputChannel& input(int number) { return opened(number, &Open::input); }
  OutputChannel& output(int number) { return opened(number, &Open::output); }

  bool at_end_of_data(int number) { return input(number).at_end_of_data(); }

  // Writes what every output channel holds; the first refusal is raised here. The run's end on
  // another error calls it first: the bytes were made before that error, so a refusal to take
  // them is the run's first fault.
  void flush_outputs();

  // Closing a number that is not open does nothing.
  void close_channel(int number);
  // Closes every channel in the order of opening; refusals are ignored.
  void close_all_channels();

 private:
  struct Open {
    std::int16_t number;
    std::unique_ptr<InputChannel> input;
    std::unique_ptr<OutputChannel> output;
    RunError close() {
      if (output != nullptr) return output->close();
      return RunError{input->close(), current_location()};
    }
  };

  Open* find(int number) const {
    if (number >= 0 && number < kDirectNumbers) return by_number_[number];
    auto n = static_cast<std::int16_t>(number);
    for (const auto& channel : open_)
      if (channel->number == n) return channel.get();
    return nullptr;
  }
  template <class Channel>
  Channel& opened(int number, std::unique_ptr<Channel> Open::*way) {
    Open* channel = find(number);
    if (channel == nullptr || channel->*way == nullptr) [[unlikely]]
      raise_error(errors::channel_not_open_that_way);
    return *(channel->*way);
  }
  // The open `channel` out of the set, its record given back to the text space.
  std::unique_ptr<Open> take(const Open* channel);

  FileSystem& files_;
  BlockSizes sizes_;
  std::vector<std::unique_ptr<Open>> open_;  // in the order of opening
  // The open channels with small numbers by number, found without a search on every operation.
  static constexpr int kDirectNumbers = 16;
  std::array<Open*, kDirectNumbers> by_number_{};
};

}  // namespace vornak
