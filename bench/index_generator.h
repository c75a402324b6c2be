// A made-up archive index, the same bytes for the same seed on every machine: records as an
// archive's index holds them, about 80 bytes each, with CR LF line ends.
//
// Each record is: quoted directory prefix and name (the pair changes every 20 to 200 records), a
// quoted 8.3 file name, its length in 128-byte blocks, its length in bytes (up to a few million),
// type code 8 or 7, a six-digit YYMMDD date and a quoted description of 10 to 60 characters
// that may hold commas.
#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>

namespace vornak::bench {

// splitmix64: small, fast and fully defined, so the index never depends on the library.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  // A whole number in [low, high].
  std::uint32_t between(std::uint32_t low, std::uint32_t high) {
    return low + static_cast<std::uint32_t>(next() % (high - low + 1));
  }

 private:
  std::uint64_t state_;
};

// Appends `value` in decimal, without leading zeros.
inline void append_decimal(std::string& out, std::uint64_t value) {
  char digits[24];
  auto [end, ignored] = std::to_chars(digits, digits + sizeof digits, value);
  (void)ignored;
  out.append(digits, end);
}

class IndexGenerator {
 public:
  static constexpr std::uint64_t kSeed = 0x564F524E414B31ULL;

  explicit IndexGenerator(std::uint64_t seed = kSeed);

  // Appends one record and its CR LF to `out`.
  void append_record(std::string& out);

 private:
  void change_directory();
  void append_file_name(std::string& out);
  void append_description(std::string& out);

  Random random_;
  std::string dir_prefix_;
  std::string dir_name_;
  std::uint32_t records_left_in_directory_ = 0;
};

// Whole records from the start of the index, the first to reach `min_bytes` ending it.
std::string generate_index(std::size_t min_bytes);

}  // namespace vornak::bench
