/*
 * Opens, finds and closes numbered channels, keeping three things in step: the list in opening
 * order, the direct table for small numbers, and the text space charged for each channel. Opening
 * makes its checks first, then charges the space, opens the file and, for input, loads the first
 * block; only then does the channel join the set. Closing goes through take, which undoes all
 * three before the file is closed.
 */
#include "environment/channel_set.h"

#include <algorithm>
#include <cerrno>
#include <string>

#include "environment/diagnostic.h"
#include "environment/text_space.h"

namespace vornak {
namespace {

constexpr std::size_t kMaxNameLength = 255;

}  // namespace

// The channel must be in the set, as the search result is used unchecked. Ownership passes to the
// caller, which still has to close it.
std::unique_ptr<ChannelSet::Open> ChannelSet::take(const Open* channel) {
  auto at = std::find_if(open_.begin(), open_.end(),
                         [channel](const auto& open) { return open.get() == channel; });
  std::unique_ptr<Open> taken = std::move(*at);
  open_.erase(at);
  for (Open*& direct : by_number_)
    if (direct == channel) direct = nullptr;
  text_space().give(kRecordSize);
  return taken;
}

void ChannelSet::open_channel(int number, std::string_view name, std::string_view mode_text,
                              int /*record_length*/) {
  const char letter = mode_text.empty() ? '\0' : ascii_upper(mode_text[0]);
  // Append, random and binary access are never used by this program and are left out.
  if (letter != 'I' && letter != 'O') raise_error(errors::channel_not_open_that_way);

  std::string file_name(name.substr(0, kMaxNameLength));
  if (file_name.empty()) raise_error(errors::empty_file_name);
  for (char& c : file_name) c = ascii_upper(c);

  // Checked before the charge below, so a number already in use leaves the text space as it was.
  if (find(number) != nullptr) raise_error(errors::channel_open_twice);
  text_space().take(kRecordSize);

  const bool for_input = letter == 'I';
  Opening opened =
      for_input ? files_.open_for_reading(file_name) : files_.create_for_writing(file_name);
  // From here on the name the file layer reports, if it gives one, stands in for the requested
  // one, in the diagnostics too.
  if (!opened.name.empty()) file_name = opened.name;
  const int handle = opened.handle;
  if (handle < 0) {
    text_space().give(kRecordSize);
    const int err = -handle;
    // A file about to be created need not exist, so ENOENT here points to the path.
    if (opened.reason.empty() && !for_input && err == ENOENT)
      opened.reason = "a directory of its path does not exist";
    note_system_refusal(err, file_name, opened.reason);
    raise_error(for_input ? error_for_errno(err) : error_for_creating(err));
  }
  auto channel = std::make_unique<Open>();
  channel->number = static_cast<std::int16_t>(number);
  if (for_input) {
    // The line of an index fault is counted in the file the run read, under the name it had.
    note_index_file(file_name, files_.native_descriptor(handle));
    channel->input = std::make_unique<InputChannel>(files_, handle, sizes_.input, file_name);
    try {
      channel->input->load_first_block();
    } catch (const RunError&) {
      // The channel is not in the set yet, so take will never return this charge.
      text_space().give(kRecordSize);
      throw;
    }
  } else {
    channel->output =
        std::make_unique<OutputChannel>(files_, handle, sizes_.output, std::move(file_name));
  }
  // Other numbers, such as 16, are found by searching the list. The pointer stays good when the
  // list grows, because each Open is a separate heap object.
  if (number >= 0 && number < kDirectNumbers) by_number_[number] = channel.get();
  open_.push_back(std::move(channel));
}

void ChannelSet::close_channel(int number) {
  const Open* channel = find(number);
  if (channel == nullptr) return;
  // The channel has left the set before its close can fail, so the number is free again even when
  // an error is raised.
  RunError failure = take(channel)->close();
  if (failure.number == 0) return;
  // Puts back the location recorded with the failure, so that the error is raised for that place.
  set_location(failure.location);
  raise_error(failure.number);
}

void ChannelSet::flush_outputs() {
  // A refusal leaves the loop at once, with the later channels not flushed.
  for (const auto& channel : open_)
    if (channel->output != nullptr) channel->output->flush();
}

void ChannelSet::close_all_channels() {
  while (!open_.empty()) take(open_.front().get())->close();
}

}  // namespace vornak
