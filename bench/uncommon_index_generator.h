// A made-up index of the records that the common shape leaves out, the same bytes for the same
// seed on every machine, every record valid so that a conversion runs to the end.
//
// Most records carry one or more of: unquoted text fields (some with blanks inside or at the
// end), file names of 14 to 40 bytes, numbers with a fraction (12.5), exponents (1.5E3, 2D2,
// 25e-1), numbers of 8 to 18 digits, radix numbers (&H1F), blanks before a field or after a
// number, quoted texts with commas inside, and LF, CR or LF CR line ends in place of CR LF. About
// one record in eight is of the common shape. No text passes 255 bytes, no value passes single
// precision and every unquoted field ends with a comma or a line end, so nothing is an error.
#pragma once

#include <cstdint>
#include <string>

#include "index_generator.h"

namespace vornak::bench {

class UncommonIndexGenerator {
 public:
  static constexpr std::uint64_t kSeed = 0x554E434F4D4D4F4EULL;

  explicit UncommonIndexGenerator(std::uint64_t seed = kSeed);

  // Appends one record and its line end to `out`.
  void append_record(std::string& out);

 private:
  void change_directory();
  void append_blanks(std::string& out);
  void append_text(std::string& out, const std::string& text, bool quoted);
  void append_file_name(std::string& out);
  void append_number(std::string& out, std::uint32_t whole);
  void append_description(std::string& out);
  void append_line_end(std::string& out);

  Random random_;
  std::string dir_prefix_;
  std::string dir_name_;
  bool dir_quoted_ = true;
  std::uint32_t records_left_in_directory_ = 0;
  bool common_ = false;  // the record being written is of the common shape
};

}  // namespace vornak::bench
