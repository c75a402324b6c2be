// One record of the index: eight fields in the order they stand in the file.
#pragma once

#include <string_view>

#include "environment/text.h"

namespace vornak {

struct IndexRecord {
  Text dir_prefix;
  Text dir_name;
  Text file_name;
  float aux_number = 0;  // read, never used
  float length = 0;
  float type_code = 0;  // 8 means a binary file
  float date = 0;
  Text description;
  // The record's entry line from column 1, when the scanner made it ahead (see plain_line.h);
  // valid until the next record is read. Empty otherwise.
  std::string_view entry_line;
};

}  // namespace vornak
