// The two environment settings, read once at start. Neither governs anything on this platform:
// there is no choice of arithmetic to make and no display memory to wait for. They are read so
// that the run behaves the same whatever they hold.
#pragma once

namespace vornak {

enum class SettingChoice { absent_or_other, yes, no };

struct Settings {
  SettingChoice coprocessor = SettingChoice::absent_or_other;  // "87"
  SettingChoice snow_check = SettingChoice::absent_or_other;   // "CGASNOWCHK"
};

// T or Y (either case) is yes, F is no, anything else or nothing is absent_or_other.
SettingChoice setting_choice(const char* value);
Settings read_settings();

}  // namespace vornak
