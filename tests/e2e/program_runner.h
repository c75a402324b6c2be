// Runs the built program in a directory of its own, with standard input at its end, and collects
// what it left: the exit status, its plain-text screen output and the listing.
#pragma once

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace vornak::testing {

inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

inline void write_file(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// A fresh directory under the system's temporary directory, removed with the object.
class ScratchDirectory {
 public:
  ScratchDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vornak-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~ScratchDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const char* name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

struct RunResult {
  int exit_status = -1;
  int signal = 0;
  std::string screen;  // standard output
  std::optional<std::string> listing;
};

inline RunResult run_program_in(const ScratchDirectory& dir, const std::string& environment = "") {
  std::string command = "cd '" + dir.path().string() + "' && " + environment + " exec '" +
                        VORNAK_BINARY + "' </dev/null >screen.out 2>screen.err";
  int raw = std::system(command.c_str());
  RunResult result;
  if (WIFEXITED(raw)) result.exit_status = WEXITSTATUS(raw);
  if (WIFSIGNALED(raw)) result.signal = WTERMSIG(raw);
  result.screen = read_file(dir / "screen.out");
  std::error_code ec;
  if (std::filesystem::is_regular_file(dir / "VORNAK.LST", ec))
    result.listing = read_file(dir / "VORNAK.LST");
  return result;
}

inline std::string date_text(std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  char text[16];
  std::strftime(text, sizeof text, "%m-%d-%Y", &local);
  return text;
}

}  // namespace vornak::testing
