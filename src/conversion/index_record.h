// A record of the index: its eight fields, in file order.
#pragma once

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
};

}  // namespace vornak
