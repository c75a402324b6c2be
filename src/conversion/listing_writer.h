// Lays out the listing: the dated title block, a heading block for each directory and one entry
// line for each record. Every piece goes to the listing's channel as soon as it is made; the
// writer keeps no line of its own.
#pragma once

#include <string>
#include <string_view>

#include "conversion/index_record.h"
#include "conversion/picture.h"
#include "environment/channel_set.h"
#include "environment/clock.h"
#include "environment/errors.h"
#include "environment/text.h"

namespace vornak {

// The type letter's column, and the type code that makes it B (every other code makes it A).
inline constexpr int kTypeLetterColumn = 15;
inline constexpr float kBinaryTypeCode = 8;

// A heading block: an empty line, the directory's name, the column heading and the rule.
inline constexpr std::string_view kDirectoryLabel = "Directory ";
inline constexpr std::string_view kColumnHeading = " Filename   Type Length   Date    Description";
inline constexpr std::string_view kHeadingRule = "==============================================";
// Its bytes besides the directory's prefix and name: the texts and four line ends.
inline constexpr std::size_t kHeadingBytesBesidesPair =
    kDirectoryLabel.size() + kColumnHeading.size() + kHeadingRule.size() + 4 * 2;
void write_directory_heading(OutputChannel& out, std::string_view dir_prefix,
                             std::string_view dir_name);

class ListingWriter {
 public:
  // The entry line's columns right of the type letter: length, date, description.
  static constexpr std::string_view kEntryPicture = " ####### ####### &";
  // A joined description may not reach this many characters (error 15).
  static constexpr std::size_t kJoinLimit = 32768;

  // The archive host's name that opens the title line is fixed when the program is built.
  ListingWriter(ChannelSet& channels, int channel, Clock& clock,
                std::string_view title_host_name = VORNAK_TITLE_HOST_NAME);
  ~ListingWriter();
  ListingWriter(const ListingWriter&) = delete;
  ListingWriter& operator=(const ListingWriter&) = delete;

  // The title line with today's date, an empty line and the note on type letters.
  void write_title();
  // An empty line, the directory's name, the column heading and the rule.
  void write_directory_heading(const IndexRecord& record);
  // The record's name, type letter at column 15, length, date and description. A pending numeric
  // fault ends the run before the letter, or after the complete line.
  void write_entry_line(const IndexRecord& record);
  // Today's date as MM-DD-YYYY, read from the clock now; valid until the next call.
  std::string_view date_text();

 private:
  // A blank and the description, as the entry line's text field takes them (error 15 when they
  // reach kJoinLimit): charged to the text space in full, and shown from where they lie.
  void charge_blank_and(const Text& description);

  ChannelSet& channels_;
  int channel_;
  Clock& clock_;
  std::string title_host_name_;
  Text date_;
  Picture picture_;
  std::size_t joined_charge_ = 0;  // what the joined description holds of the text space
};

}  // namespace vornak
