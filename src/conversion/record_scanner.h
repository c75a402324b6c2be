// Finds the shapes of the index's records ahead of the reader, in helper threads, and makes the
// entry lines of the plain ones: while the reader takes one record, the scanner looks at the ones
// after it, in the same block and, once it has been read ahead, in the next. A shape depends on
// the block's bytes alone, and the reader takes one only for the record that starts at its own
// position, so what it reads is the same with or without the scanner; the scanner only takes
// work off the reader's thread, and the reader never waits for it. It leaves a block before the
// channel reads into its bytes again.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <thread>

#include "conversion/plain_line.h"
#include "conversion/record_shape.h"
#include "environment/channels.h"

namespace vornak {

class RecordScanner final : public BlockWatcher {
 public:
  // Finding a shape and making its line take far longer than taking a run of records: the block
  // is cut in this many stretches, each scanned by a thread of its own.
  static constexpr int kLanes = 4;

  // Attached to the input channel for its life. The threads start with the first block worth
  // scanning.
  explicit RecordScanner(Channel& input);
  ~RecordScanner();
  RecordScanner(const RecordScanner&) = delete;
  RecordScanner& operator=(const RecordScanner&) = delete;

  // The shape of the common record that starts at the channel's read position, when the scanner
  // has found it already; nullptr otherwise (the reader then takes the record itself).
  const RecordShape* shape_here();

  // Right after the reader took a record from a shape here: the records after it that continue
  // its run (plain, of the same directory pair, with no gap between them), all but the last of
  // them, with their entry lines in one piece of at most `most_line_bytes`. The last is left to
  // be taken the usual way, so that it leaves everything as taking each record in turn would.
  // The run's records count as taken: the channel's read position is after them.
  struct PlainRun {
    std::size_t records = 0;
    std::size_t index_bytes = 0;
    const char* lines = nullptr;
    std::size_t line_bytes = 0;
  };
  PlainRun take_plain_run(std::size_t most_line_bytes);
  void block_leaving() override;
  void channel_leaving() override;

 private:
  // Only blocks with this much left are scanned: less is not worth the threads.
  static constexpr std::size_t kWorthScanning = 16 * 1024;
  // A lane's share of a block, and what its arrays hold: the shapes of a share of records of 32
  // bytes on average, and their lines at 5/4 of the share's size. Where records are shorter, or
  // lines longer, the reader takes the records past that itself.
  static constexpr std::size_t kShareBytes = Channel::kInputBlock / kLanes;
  static constexpr std::size_t kMostShapes = kShareBytes / 32;
  static constexpr std::size_t kLinesRoom =
      kShareBytes + kShareBytes / 4 + kLongestPlainLine + kPlainLineSpill;
  // One stretch of a block and its thread. The stretch is set before the lane is posted;
  // `shapes` is filled before `published` grows.
  enum State : int { kIdle, kPosted, kRunning, kDone, kCancelled, kQuit };
  struct Lane {
    const std::uint8_t* from = nullptr;
    const std::uint8_t* end = nullptr;  // the lane's last record starts before this
    const std::uint8_t* data_end = nullptr;
    std::unique_ptr<RecordShape[]> shapes;
    std::unique_ptr<char[]> lines;  // the entry lines made ahead for the shapes
    // Posted by the reader; running once the thread has taken it, and then done; a scan still
    // posted when its block leaves is cancelled, so the reader never waits for a thread to wake.
    std::atomic<int> state{kIdle};
    std::atomic<std::size_t> published{0};  // the shapes of the present scan ready to take
    std::atomic<bool> stop{false};          // the running scan is to end now
    Lane* wakes[2] = {nullptr, nullptr};    // the lanes of the same scan this one wakes
    std::thread thread;
  };
  // The lanes of one block: there are two, for the block being taken and for the next.
  struct BlockScan {
    Lane lanes[kLanes];
    int lanes_started = 0;
    bool posted = false;
  };

  void look_ahead();
  void post(BlockScan& scan, const std::uint8_t* from, const std::uint8_t* end);
  static void stop(BlockScan& scan);
  static void run(Lane& lane);
  static void scan(Lane& lane);
  static void make_line(Lane& lane, RecordShape& shape, std::size_t& lines_used);
  static bool continues(const RecordShape& before, const RecordShape& shape);

  Channel& input_;
  BlockScan scans_[2];
  int taken_ = 0;              // the scan of the block being taken
  bool looked_ahead_ = false;  // the next block has been read, and posted if worth it
  // Whether the next block is read is asked once in this many records.
  static constexpr int kLookAheadEvery = 32;
  int look_ahead_countdown_ = 1;
  int lane_ = 0;            // the lane the reader takes shapes from
  std::size_t cursor_ = 0;  // the next shape of that lane the reader looks at
  std::size_t known_ = 0;   // the lane's shapes the reader knows to be ready
};

// True when helper threads can run beside the reader's: the scanner is worth it only then.
bool scanning_helps();

}  // namespace vornak
