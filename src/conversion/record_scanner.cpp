#include "conversion/record_scanner.h"

#include <cstring>

#include "conversion/plain_line.h"
#include "environment/byte_copy.h"
#include "environment/helper_thread.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vornak {
namespace {

// Shapes are made known to the reader this many at a time.
constexpr std::size_t kPublishEvery = 16;

void spin_pause() {
#if defined(__SSE2__)
  _mm_pause();
#endif
}

// Where a line starts at or after `from`, or `end`.
const std::uint8_t* next_line_start(const std::uint8_t* from, const std::uint8_t* end) {
  const void* line_end = std::memchr(from, '\n', static_cast<std::size_t>(end - from));
  return line_end == nullptr ? end : static_cast<const std::uint8_t*>(line_end) + 1;
}

}  // namespace

bool scanning_helps() {
  return std::thread::hardware_concurrency() >= 1 + RecordScanner::kLanes;
}

RecordScanner::RecordScanner(Channel& input) : input_(input) {
  input_.watch_block(this);
}

RecordScanner::~RecordScanner() {
  channel_leaving();
  input_.watch_block(nullptr);
  for (BlockScan& block : scans_) {
    for (Lane& lane : block.lanes) {
      if (!lane.thread.joinable()) continue;
      lane.state.store(kQuit, std::memory_order_release);
      lane.state.notify_one();
      lane.thread.join();
    }
  }
}

// The block from `from` on, cut where a line starts after each lane's equal share: the same
// memory then does for every block.
void RecordScanner::post(BlockScan& block, const std::uint8_t* from, const std::uint8_t* end) {
  const std::size_t share = static_cast<std::size_t>(end - from) / kLanes;
  block.lanes_started = 0;
  for (int i = 0; i < kLanes && from < end; ++i) {
    Lane& lane = block.lanes[i];
    if (!lane.thread.joinable()) {
      // Written whole once, so that the memory a run takes does not depend on where the records
      // and the stretches fall.
      lane.shapes = std::make_unique_for_overwrite<RecordShape[]>(kMostShapes);
      std::memset(static_cast<void*>(lane.shapes.get()), 0, kMostShapes * sizeof(RecordShape));
      lane.lines = std::make_unique<char[]>(kLinesRoom);
      lane.thread = start_helper_thread([&lane] { run(lane); });
    }
    const std::uint8_t* cut = i + 1 == kLanes || static_cast<std::size_t>(end - from) <= share
                                  ? end
                                  : next_line_start(from + share, end);
    lane.from = from;
    lane.end = cut;
    lane.data_end = end;
    lane.published.store(0, std::memory_order_relaxed);
    lane.stop.store(false, std::memory_order_relaxed);
    ++block.lanes_started;
    from = cut;
  }
  // Waking a thread costs the waker a system call: the reader wakes the first lane only, and each
  // lane wakes two more as it starts.
  for (int i = 0; i < block.lanes_started; ++i) {
    Lane& lane = block.lanes[i];
    for (int k = 0; k < 2; ++k) {
      const int child = 2 * i + 1 + k;
      lane.wakes[k] = child < block.lanes_started ? &block.lanes[child] : nullptr;
    }
  }
  for (int i = 0; i < block.lanes_started; ++i)
    block.lanes[i].state.store(kPosted, std::memory_order_release);
  block.lanes[0].state.notify_one();
  block.posted = true;
}

// The next block's scan starts as soon as the block is read, long before the reader gets there.
void RecordScanner::look_ahead() {
  Channel::Block next = input_.next_block_if_read();
  if (next.data == nullptr) return;
  looked_ahead_ = true;
  if (next.size >= kWorthScanning) post(scans_[taken_ ^ 1], next.data, next.data + next.size);
}

const RecordShape* RecordScanner::shape_here() {
  // The helper's state is asked for only now and then: it shares a cache line with its thread.
  if (!looked_ahead_ && --look_ahead_countdown_ == 0) {
    look_ahead_countdown_ = kLookAheadEvery;
    look_ahead();
  }
  BlockScan& block = scans_[taken_];
  if (!block.posted) {
    // The block was not read ahead in time: scanned from the reader's position. The reader
    // takes the first records itself, until the first lane gets ahead of it.
    if (input_.ready_size() < kWorthScanning) return nullptr;
    post(block, input_.ready_data(), input_.ready_data() + input_.ready_size());
    lane_ = 0;
    cursor_ = known_ = 0;
  }
  const std::uint8_t* here = input_.ready_data();
  while (lane_ + 1 < block.lanes_started && here >= block.lanes[lane_ + 1].from) {
    ++lane_;
    cursor_ = known_ = 0;
  }
  // Never a wait: a shape not found yet is the reader's to find, and the lane's later ones may
  // still be ready in time. The count is asked for only when the known shapes are used up, since
  // its cache line is the lane's.
  Lane& lane = block.lanes[lane_];
  if (cursor_ >= known_) known_ = lane.published.load(std::memory_order_acquire);
  while (cursor_ < known_ && lane.shapes[cursor_].start < here) ++cursor_;
  if (cursor_ >= known_ || lane.shapes[cursor_].start != here) return nullptr;
  // The shapes and lines were made on another core: fetched a few records ahead of their use.
  if (cursor_ + 8 < known_) __builtin_prefetch(&lane.shapes[cursor_ + 8]);
  if (cursor_ + 4 < known_ && lane.shapes[cursor_ + 4].line_size != 0) {
    const char* line = lane.shapes[cursor_ + 4].line;
    __builtin_prefetch(line);
    __builtin_prefetch(line + 64);
  }
  return &lane.shapes[cursor_++];
}

// Out of a block's bytes: a lane not taken up yet is cancelled, a running one stopped.
void RecordScanner::stop(BlockScan& block) {
  if (!block.posted) return;
  for (int i = 0; i < block.lanes_started; ++i) {
    Lane& lane = block.lanes[i];
    int posted = kPosted;
    if (lane.state.compare_exchange_strong(posted, kCancelled, std::memory_order_acq_rel))
      continue;  // its thread never took it
    lane.stop.store(true, std::memory_order_relaxed);
    while (lane.state.load(std::memory_order_acquire) != kDone) spin_pause();
  }
  block.posted = false;
}

RecordScanner::PlainRun RecordScanner::take_plain_run(std::size_t most_line_bytes) {
  if (!looked_ahead_) look_ahead();
  PlainRun run;
  BlockScan& block = scans_[taken_];
  if (!block.posted || cursor_ == 0) return run;
  Lane& lane = block.lanes[lane_];
  if (cursor_ + 1 >= known_) known_ = lane.published.load(std::memory_order_acquire);
  const RecordShape* shape = &lane.shapes[cursor_];
  if (cursor_ >= known_ || shape->start != input_.ready_data()) return run;
  // The record after the last one taken here must continue the run as well.
  const RecordShape* last = &lane.shapes[0] + known_ - 1;
  run.lines = shape->line;
  // The lines of a run stand one after the other in the lane's lines: checked on the way.
  const char* next_line = run.lines;
  for (; shape < last && shape->continues_run && shape[1].continues_run &&
         shape->line == next_line && run.line_bytes + shape->line_size <= most_line_bytes;
       ++shape) {
    ++run.records;
    run.index_bytes += shape->length;
    run.line_bytes += shape->line_size;
    next_line += shape->line_size;
  }
  cursor_ += run.records;
  input_.skip_ready(run.index_bytes);
  return run;
}

// The next block, if its scan was posted, is the one the channel loads now, in the same bytes.
void RecordScanner::block_leaving() {
  stop(scans_[taken_]);
  if (scans_[taken_ ^ 1].posted) taken_ ^= 1;
  looked_ahead_ = false;
  lane_ = 0;
  cursor_ = known_ = 0;
}

void RecordScanner::channel_leaving() {
  stop(scans_[0]);
  stop(scans_[1]);
}

void RecordScanner::run(Lane& lane) {
  for (;;) {
    // A lane is done long before the next block comes: it sleeps at once, and leaves the
    // machine to the reader.
    int state = lane.state.load(std::memory_order_acquire);
    while (state != kPosted && state != kQuit) {
      lane.state.wait(state, std::memory_order_acquire);
      state = lane.state.load(std::memory_order_acquire);
    }
    if (state == kQuit) return;
    if (!lane.state.compare_exchange_strong(state, kRunning, std::memory_order_acq_rel))
      continue;  // cancelled in between
    for (Lane* other : lane.wakes)
      if (other != nullptr) other->state.notify_one();
    scan(lane);
    lane.state.store(kDone, std::memory_order_release);
  }
}

// The entry line of a plain record, into the lane's lines.
void RecordScanner::make_line(Lane& lane, RecordShape& shape, std::size_t& lines_used) {
  const auto* start = reinterpret_cast<const char*>(shape.start);
  std::string_view name(start + shape.text_at[2], shape.text_size[2]);
  std::string_view description(start + shape.text_at[3], shape.text_size[3]);
  if (!is_plain_line(0, name.size(), shape.numbers[1], shape.numbers[3], description.size()) ||
      lines_used + kLongestPlainLine + kPlainLineSpill > kLinesRoom)
    return;
  char* line = lane.lines.get() + lines_used;
  shape.line = line;
  shape.line_size = static_cast<std::uint32_t>(
      make_plain_line(line, 0, name, shape.numbers[2] == kBinaryTypeCode,
                      static_cast<std::uint32_t>(shape.numbers[1]),
                      static_cast<std::uint32_t>(shape.numbers[3]), description));
  lines_used += shape.line_size;
}

// True when `shape` starts where `before` ends and has the same directory pair.
bool RecordScanner::continues(const RecordShape& before, const RecordShape& shape) {
  if (before.start + before.length != shape.start) return false;
  for (int i = 0; i < 2; ++i) {
    if (before.text_size[i] != shape.text_size[i] ||
        !same_bytes(before.start + before.text_at[i], shape.start + shape.text_at[i],
                    shape.text_size[i]))
      return false;
  }
  return true;
}

// Shapes are looked for record after record; where a record is not of the common shape, the scan
// goes on where the next line starts. That is a guess, as is where a lane starts: a shape counts
// only where the reader gets to it.
void RecordScanner::scan(Lane& lane) {
  std::size_t count = 0;
  std::size_t lines_used = 0;
  const std::uint8_t* p = lane.from;
  const std::uint8_t* data_end = lane.data_end;
  while (p < lane.end && static_cast<std::size_t>(data_end - p) >= kShapeWindow &&
         count < kMostShapes && !lane.stop.load(std::memory_order_relaxed)) {
    RecordShape& shape = lane.shapes[count];
    if (find_record_shape(p, static_cast<std::size_t>(data_end - p), shape)) {
      make_line(lane, shape, lines_used);
      if (count > 0 && shape.line_size != 0)
        shape.continues_run = continues(lane.shapes[count - 1], shape);
      p += shape.length;
      if (++count % kPublishEvery == 0) lane.published.store(count, std::memory_order_release);
      continue;
    }
    lane.published.store(count, std::memory_order_release);
    p = next_line_start(p, data_end);
  }
  lane.published.store(count, std::memory_order_release);
}

}  // namespace vornak
