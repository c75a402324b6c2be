/*
 * Makes index records out of one random sequence. append_record draws the fields in the order they
 * stand in the line and appends them to the caller's string, while the directory pair and the
 * count of records left in it carry over from one record to the next. Since all draws share one
 * generator, adding, dropping or moving a draw changes the records after it. generate_index starts
 * afresh from the default seed at each call.
 */
#include "index_generator.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace vornak::bench {
namespace {

constexpr std::array<std::string_view, 4> kSystems = {"KELDO", "TAV", "TAV16", "ORNI"};
constexpr std::array<std::string_view, 16> kCategories = {
    "ARC",    "BASIC",   "COMM",   "FILER", "DSKUTL", "EDITOR", "GAMES", "GRAPHICS",
    "PASCAL", "PRINTER", "TXTUTL", "ASM",   "C",      "HAM",    "MUSIC", "SYSUTL"};
constexpr std::array<std::string_view, 16> kExtensions = {"ARC", "LBR", "COM", "EXE", "DOC", "TXT",
                                                          "BAS", "PAS", "C",   "ASM", "SQ",  "LQR",
                                                          "HLP", "DAT", "H",   "ZIP"};
constexpr std::array<std::string_view, 32> kWords = {
    "program", "utility", "version", "file",     "disk",   "modem",  "sorted", "menu",
    "driven",  "color",   "help",    "public",   "domain", "small",  "fast",   "update",
    "docs",    "text",    "printer", "listing",  "source", "editor", "game",   "terminal",
    "archive", "library", "screen",  "keyboard", "with",   "for",    "and",    "the"};
// The letters stand twice, so 52 draws in 62 give a letter and 10 a digit.
constexpr std::string_view kNameBytes =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

}  // namespace

IndexGenerator::IndexGenerator(std::uint64_t seed) : random_(seed) {}

void IndexGenerator::change_directory() {
  // A new pair each time, so that every change is a change of heading.
  std::string prefix, name;
  // The prefix or the name alone may repeat; only the same pair is drawn again. At the first call
  // both fields are empty, so the first draw stands.
  do {
    prefix.clear();
    prefix += "VK";
    append_decimal(prefix, random_.between(1, 4));
    prefix += ':';
    name.clear();
    name += '<';
    name += kSystems[random_.between(0, kSystems.size() - 1)];
    name += '.';
    name += kCategories[random_.between(0, kCategories.size() - 1)];
    name += '>';
  } while (prefix == dir_prefix_ && name == dir_name_);
  dir_prefix_ = prefix;
  dir_name_ = name;
  records_left_in_directory_ = random_.between(20, 200);
}

void IndexGenerator::append_file_name(std::string& out) {
  std::uint32_t base_length = random_.between(1, 8);
  for (std::uint32_t i = 0; i < base_length; ++i)
    out += kNameBytes[random_.between(0, kNameBytes.size() - 1)];
  if (random_.between(0, 15) != 0) {
    out += '.';
    out += kExtensions[random_.between(0, kExtensions.size() - 1)];
  }
}

void IndexGenerator::append_description(std::string& out) {
  // Short descriptions are the common ones: the smaller of two draws leans towards 10.
  std::uint32_t target = 10 + std::min(random_.between(0, 50), random_.between(0, 50));
  std::size_t start = out.size();
  while (out.size() - start < target) {
    if (out.size() != start) out += random_.between(0, 5) == 0 ? ", " : " ";
    if (random_.between(0, 9) == 0) {
      out += 'v';
      append_decimal(out, random_.between(1, 9));
      out += '.';
      append_decimal(out, random_.between(0, 9));
    } else {
      out += kWords[random_.between(0, kWords.size() - 1)];
    }
  }
  // The last word may run past the target and is cut: at a target of 10, "keyboard, disk" becomes
  // "keyboard, ", and its final blank then a full stop.
  out.resize(start + target);
  if (out.back() == ' ' || out.back() == ',') out.back() = '.';
  if (out[start] >= 'a' && out[start] <= 'z') out[start] = static_cast<char>(out[start] - 32);
}

void IndexGenerator::append_record(std::string& out) {
  if (records_left_in_directory_ == 0) change_directory();
  --records_left_in_directory_;

  out += '"';
  out += dir_prefix_;
  out += "\",\"";
  out += dir_name_;
  out += "\",\"";
  append_file_name(out);
  out += "\",";

  // Lengths spread over orders of magnitude, up to 32767 blocks of 128 bytes (about 4 MB); most
  // are whole blocks, as on the disks the archive came from.
  std::uint32_t magnitude = random_.between(0, 14);
  // Each doubling is equally likely: magnitude 0 gives 1 block, 3 gives 8 to 15, 14 gives 16384 to
  // 32767.
  std::uint32_t blocks = random_.between(1u << magnitude, (2u << magnitude) - 1);
  std::uint32_t length = blocks * 128;
  // Taking off at most 127 bytes leaves the block count right: 3 blocks are 384 bytes, and 100
  // less, 284, still need 3.
  if (random_.between(0, 3) == 0) length -= random_.between(0, 127);
  append_decimal(out, blocks);
  out += ',';
  append_decimal(out, length);
  out += ',';
  out += random_.between(0, 4) < 2 ? '8' : '7';
  out += ',';

  std::uint32_t year = random_.between(80, 89);
  std::uint32_t month = random_.between(1, 12);
  std::uint32_t day = random_.between(1, 28);
  // 87, 3 and 9 give 870309; a year of 80 or more keeps it at six digits.
  append_decimal(out, year * 10000 + month * 100 + day);
  out += ",\"";
  append_description(out);
  out += "\"\r\n";
}

std::string generate_index(std::size_t min_bytes) {
  IndexGenerator generator;
  std::string index;
  // The last record begins below min_bytes and is far shorter than 512 bytes, so the string need
  // not grow on the way.
  index.reserve(min_bytes + 512);
  while (index.size() < min_bytes) generator.append_record(index);
  return index;
}

}  // namespace vornak::bench
