#include "environment/input_channel.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include "environment/diagnostic.h"
#include "environment/end_signals.h"
#include "environment/errors.h"

namespace vornak {
namespace {

constexpr std::uint8_t kEndMark = 0x1A;

}  // namespace

InputChannel::InputChannel(FileSystem& files, int handle, std::size_t block_size, std::string name)
    : files_(files),
      handle_(handle),
      name_(std::move(name)),
      block_size_(block_size),
      // Value-initialised: the slack after the data is defined from the start.
      block_(std::make_unique<std::uint8_t[]>(block_size + kSlack)) {}

InputChannel::~InputChannel() {
  if (!closed_) files_.close(handle_);
}

bool InputChannel::load_block() {
  if (data_ended_) return false;
  block_start_ += static_cast<std::uint64_t>(data_end_ - block_.get());
  // An end signal makes a blocked read() return; the run ends here then.
  long got;
  do {
    end_run_if_signalled();
    got = files_.read(handle_, block_.get(), block_size_);
    end_run_if_signalled();
  } while (got == -EINTR);
  if (got < 0) {
    note_system_refusal(static_cast<int>(-got), name_);
    raise_error(error_for_errno(static_cast<int>(-got)));
  }
  const auto done = static_cast<std::size_t>(got);
  // The data are the bytes before the first end mark; they end at a mark, or at the end of the
  // file.
  const void* mark = std::memchr(block_.get(), kEndMark, done);
  const std::size_t size =
      mark == nullptr
          ? done
          : static_cast<std::size_t>(static_cast<const std::uint8_t*>(mark) - block_.get());
  data_ended_ = size < done || done == 0;
  next_ = block_.get();
  data_end_ = next_ + size;
  return size > 0;
}

int InputChannel::close() {
  if (closed_) return 0;
  closed_ = true;
  int result = files_.close(handle_);
  if (result == 0) return 0;
  note_system_refusal(-result, name_);
  return error_for_errno(-result);
}

}  // namespace vornak
