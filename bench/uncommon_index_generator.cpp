#include "uncommon_index_generator.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string_view>

namespace vornak::bench {
namespace {

// Its own name tables, so that this index stays the same when the common one changes.
constexpr std::array<std::string_view, 6> kHosts = {"VK", "AREA", "DISK ", "BIN", "VOL.", "PUB"};
constexpr std::array<std::string_view, 8> kShelves = {"KELDO.GAMES", "TAV.ARC",   "ORNI.C",
                                                      "KELDO.COMM",  "TAV16.ASM", "ORNI.TXTUTL",
                                                      "KELDO.HAM",   "TAV.MUSIC"};
constexpr std::array<std::string_view, 24> kWords = {
    "quick",  "sorter", "plotter", "archive", "reader", "draw",  "tiny",   "modem",
    "script", "board",  "banner",  "clock",   "maze",   "chess", "spell",  "mailer",
    "disk",   "tools",  "packer",  "viewer",  "tutor",  "notes", "backup", "stars"};
constexpr std::array<std::string_view, 8> kExtensions = {"ARC", "LBR", "COM", "EXE",
                                                         "DOC", "TXT", "ZIP", "TAR"};
constexpr std::string_view kNameBytes = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

std::string decimal(std::uint64_t value) {
  std::string text;
  append_decimal(text, value);
  return text;
}

}  // namespace

UncommonIndexGenerator::UncommonIndexGenerator(std::uint64_t seed) : random_(seed) {}

void UncommonIndexGenerator::change_directory() {
  std::string prefix, name;
  do {
    dir_quoted_ = random_.between(0, 2) != 0;
    prefix = std::string(kHosts[random_.between(0, kHosts.size() - 1)]);
    append_decimal(prefix, random_.between(1, 40));
    prefix += ':';
    // A blank at the end of an unquoted text stays part of it.
    if (!dir_quoted_ && random_.between(0, 3) == 0) prefix += ' ';
    name = "<";
    name += kShelves[random_.between(0, kShelves.size() - 1)];
    if (dir_quoted_ && random_.between(0, 3) == 0) name += ",OLD";
    name += '>';
  } while (prefix == dir_prefix_ && name == dir_name_);
  dir_prefix_ = prefix;
  dir_name_ = name;
  records_left_in_directory_ = random_.between(3, 40);
}

void UncommonIndexGenerator::append_blanks(std::string& out) {
  if (!common_ && random_.between(0, 5) == 0) out.append(random_.between(1, 3), ' ');
}

// A text that is to stand unquoted has no comma, CR or LF and begins with neither a blank nor a
// double quote.
void UncommonIndexGenerator::append_text(std::string& out, const std::string& text, bool quoted) {
  append_blanks(out);
  if (quoted) {
    out += '"';
    out += text;
    out += '"';
    // Blanks between the closing quote and the separator belong to the separator.
    if (!common_ && random_.between(0, 9) == 0) out += "  ";
  } else {
    out += text;
  }
}

void UncommonIndexGenerator::append_file_name(std::string& out) {
  std::string name;
  bool quoted = common_ || random_.between(0, 1) == 0;
  if (common_ || random_.between(0, 2) == 0) {
    std::uint32_t base_length = random_.between(1, 8);
    for (std::uint32_t i = 0; i < base_length; ++i)
      name += kNameBytes[random_.between(0, kNameBytes.size() - 1)];
  } else {
    // 14 to 40 bytes: the name then stands on a line of its own in the listing.
    while (name.size() < 14) {
      if (!name.empty()) name += random_.between(0, 1) == 0 ? '-' : '_';
      name += kWords[random_.between(0, kWords.size() - 1)];
    }
    if (quoted && random_.between(0, 3) == 0) name += ",V2";
    if (name.size() > 36) name.resize(36);
  }
  name += '.';
  name += kExtensions[random_.between(0, kExtensions.size() - 1)];
  append_text(out, name, quoted);
}

// Writes `whole` in one of the forms that give the same value (or, for the long forms, a value
// of 8 to 18 digits), then its comma.
void UncommonIndexGenerator::append_number(std::string& out, std::uint32_t whole) {
  append_blanks(out);
  const std::string digits = decimal(whole);
  switch (common_ ? 0 : random_.between(0, 9)) {
    case 0:
    case 1:
      out += digits;
      break;
    case 2:  // a fraction: 12.5
      out += digits;
      out += random_.between(0, 1) == 0 ? ".5" : ".25";
      break;
    case 3: {  // the point after the first digit and an exponent: 1.5E3, 1.5D3
      out += digits[0];
      if (digits.size() > 1) {
        out += '.';
        out.append(digits, 1);
      }
      out += "EeDd"[random_.between(0, 3)];
      if (random_.between(0, 1) == 0) out += '+';
      append_decimal(out, digits.size() - 1);
      break;
    }
    case 4:  // more digits and a negative exponent: 12340e-1
      out += digits;
      out += "00";
      out += random_.between(0, 1) == 0 ? "E-2" : "d-2";
      break;
    case 5:  // leading zeros up to 8 to 18 digits
      out.append(random_.between(8, 18) - std::min<std::size_t>(digits.size(), 8), '0');
      out += digits;
      break;
    case 6: {  // a value of 8 to 18 digits, too wide for its column
      std::uint32_t count = random_.between(8, 18);
      out += static_cast<char>('1' + random_.between(0, 8));
      for (std::uint32_t i = 1; i < count; ++i)
        out += static_cast<char>('0' + random_.between(0, 9));
      break;
    }
    case 7: {  // a radix form, where the value fits 16 bits
      if (whole <= 32767) {
        char hex[8];
        auto [end, ignored] = std::to_chars(hex, hex + sizeof hex, whole, 16);
        (void)ignored;
        out += "&H";
        out.append(hex, end);
      } else {
        out += '+';
        out += digits;
      }
      break;
    }
    case 8:  // a sign and blanks after the number
      out += '+';
      out += digits;
      out += "  ";
      break;
    default: {  // a whole mantissa without its trailing zeros: 15D2, 1536E0
      std::size_t zeros = 0;
      while (zeros + 1 < digits.size() && digits[digits.size() - 1 - zeros] == '0') ++zeros;
      out.append(digits, 0, digits.size() - zeros);
      out += random_.between(0, 1) == 0 ? 'D' : 'E';
      append_decimal(out, zeros);
      break;
    }
  }
  out += ',';
}

void UncommonIndexGenerator::append_description(std::string& out) {
  std::uint32_t target = common_ ? random_.between(10, 60) : random_.between(0, 70);
  bool quoted = common_ || random_.between(0, 1) == 0;
  std::string text;
  while (text.size() < target) {
    if (!text.empty()) text += quoted && random_.between(0, 3) == 0 ? ", " : " ";
    text += kWords[random_.between(0, kWords.size() - 1)];
  }
  if (!quoted && !text.empty() && random_.between(0, 5) == 0) text += " 5\" disk ";
  append_text(out, text, quoted);
}

void UncommonIndexGenerator::append_line_end(std::string& out) {
  switch (common_ ? 0 : random_.between(0, 4)) {
    case 0:
    case 1:
      out += "\r\n";
      break;
    case 2:
      out += '\n';
      break;
    case 3:
      out += '\r';
      break;
    default:
      out += "\n\r";
      break;
  }
}

void UncommonIndexGenerator::append_record(std::string& out) {
  if (records_left_in_directory_ == 0) change_directory();
  --records_left_in_directory_;
  common_ = dir_quoted_ && random_.between(0, 4) == 0;

  append_text(out, dir_prefix_, dir_quoted_);
  out += ',';
  append_text(out, dir_name_, dir_quoted_);
  out += ',';
  append_file_name(out);
  out += ',';
  std::uint32_t blocks = random_.between(1, 1u << random_.between(0, 15));
  std::uint32_t length = blocks * 128 - (random_.between(0, 3) == 0 ? random_.between(0, 127) : 0);
  append_number(out, blocks);
  append_number(out, length);
  append_number(out, random_.between(0, 4) < 2 ? 8 : 7);
  append_number(
      out, random_.between(80, 89) * 10000 + random_.between(1, 12) * 100 + random_.between(1, 28));
  append_description(out);
  append_line_end(out);
}

}  // namespace vornak::bench
