// Small helpers for tests that drive other programs: a command's output, a word quoted for the
// shell, and a bounded wait.
#pragma once

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace vornak::testing {

// What the command writes on its standard output.
inline std::string run(const std::string& command) {
  std::string output;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    std::size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
    pclose(pipe);
  }
  return output;
}

inline std::string shell_quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Polls until `condition` holds; false when it still does not after `limit`.
template <typename Condition>
bool wait_for(Condition condition, std::chrono::seconds limit = std::chrono::seconds(10)) {
  auto give_up = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > give_up) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
  }
  return true;
}

}  // namespace vornak::testing
