/*
 * Turns two environment variables into three-way choices by their first character alone: "yes" and
 * "Table" both give yes, "1" gives absent_or_other.
 */
#include "environment/settings.h"

#include <cstdlib>

namespace vornak {

SettingChoice setting_choice(const char* value) {
  if (value == nullptr) return SettingChoice::absent_or_other;
  switch (value[0]) {
    case 'T':
    case 't':
    case 'Y':
    case 'y':
      return SettingChoice::yes;
    case 'F':
    case 'f':
      return SettingChoice::no;
    default:
      return SettingChoice::absent_or_other;
  }
}

Settings read_settings() {
  return Settings{setting_choice(std::getenv("87")), setting_choice(std::getenv("CGASNOWCHK"))};
}

}  // namespace vornak
